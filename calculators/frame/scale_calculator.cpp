/*
 * Builds the calculator window and turns timer ticks, bridge signals and accepted controls into
 * calls on the scale client and on the tool's hooks. Init adds the controls, signs on while the
 * window is hidden, then opens it and makes the first scale choice; the open-window event shows it
 * and lets the timer refresh. Whichever way a refresh starts, it updates the same weight, reading
 * text and scale properties, which the tool reads in its hooks. Changing the scale choice also
 * refreshes, so a refresh can run inside another, and the first comes before the window is shown.
 */
#include "calculators/frame/scale_calculator.hpp"

#include "common/split_string.hpp"
#include "kit/desktop/private_settings.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/ui.hpp"
#include "switchboard/switchboard.h"

namespace qm::calculators {

namespace {

using win::ControlDef;
using win::ControlKind;
using namespace frame;

constexpr int kTimerHundredths = 33;
// The one signal code that takeSignal acts on; a signal with another code is taken from the bridge
// and dropped.
constexpr int32_t kNewText = 901;
constexpr win::Colour kBlue = 0xFF0000;
constexpr win::Colour kGrey = 0x808080;
constexpr const char* kAppListWord = "REGISTEREDPOSTALAPPLIST";

// A cell is row, column, rows spanned, columns spanned, counted inside the parent: the reading at
// {0, 0, 1, 2} takes columns 0 and 1, which leaves column 2 for ZERO.
std::vector<ControlDef> scalePanelRows() {
    return {
        {.kind = ControlKind::Menu, .label = kFileMenu, .text = "&File"},
        {.kind = ControlKind::Item,
         .label = kFileOpenSteelyard,
         .text = "Open &Steelyard",
         .parent = kFileMenu},
        {.kind = ControlKind::Item, .label = kExit, .text = "E&xit", .parent = kFileMenu},
        {.kind = ControlKind::Group, .label = kScalePanel, .cell = {0, 0, 1, 2}},
        {.kind = ControlKind::String,
         .label = kReading,
         .parent = kScalePanel,
         .cell = {0, 0, 1, 2},
         .font = {.points = 14, .weight = win::kWeightBold},
         .align = win::Align::Right},
        {.kind = ControlKind::Button,
         .label = kZero,
         .text = "ZERO",
         .parent = kScalePanel,
         .cell = {0, 2}},
        {.kind = ControlKind::String, .label = kModel, .parent = kScalePanel, .cell = {1, 0, 1, 2}},
        {.kind = ControlKind::Button,
         .label = kConfigure,
         .text = "Configure",
         .parent = kScalePanel,
         .cell = {1, 2}},
        {.kind = ControlKind::Option,
         .label = kSelectScale,
         .parent = kScalePanel,
         .cell = {2, 0, 1, 3},
         .boxed = false},
        {.kind = ControlKind::Radio,
         .label = kPrimaryRadio,
         .text = " Primary Scale",
         .parent = kSelectScale,
         .cell = {0, 0}},
        {.kind = ControlKind::Radio,
         .label = kOtherRadio,
         .text = " Other Scale",
         .parent = kSelectScale,
         .cell = {0, 1}},
        {.kind = ControlKind::String,
         .label = kScaleTitle,
         .parent = kScalePanel,
         .cell = {3, 0, 1, 3}},
        {.kind = ControlKind::String,
         .label = kScaleStatus,
         .parent = kScalePanel,
         .cell = {4, 0, 1, 3}},
    };
}

// The tool's states, chosen by the tool: the page in front, without tabs to click unless the
// user may also look at the status tab.
ControlDef sheetRow(const ToolLayout& tool) {
    return {.kind = ControlKind::Sheet,
            .label = kSheet,
            .cell = {1, 0, 1, 2},
            .tabStrip = tool.statusToChoose};
}

// The tool's extra rows go in between the third status line and ?STRSTATUSMSG1A, so that last line
// follows whatever the tool adds.
std::vector<ControlDef> statusTabRows(const ToolLayout& tool) {
    std::vector<ControlDef> rows{
        {.kind = ControlKind::Tab,
         .label = kStatusTab,
         .text = tool.statusCaption,
         .parent = kSheet},
        {.kind = ControlKind::String, .label = kStatus1, .parent = kStatusTab},
        {.kind = ControlKind::String, .label = kStatus2, .parent = kStatusTab},
        {.kind = ControlKind::String, .label = kStatus3, .parent = kStatusTab},
    };
    rows.insert(rows.end(), tool.statusTabExtras.begin(), tool.statusTabExtras.end());
    rows.push_back({.kind = ControlKind::String, .label = kStatus1A, .parent = kStatusTab});
    return rows;
}

// ?OPTIONREQUIRE and ?BTNOPENSTEELYARD, on a tab of the tool or below the sheet.
std::vector<ControlDef> placedRows(const ToolLayout& tool) {
    // Rows 0 and 1 of the window belong to the scale panel and the sheet, so controls placed on
    // the window start at row 2. Inside a tab they get the default cell instead.
    const bool requireOnWindow = tool.requireParent.empty();
    const bool openOnWindow = tool.openSteelyardParent.empty();
    return {
        {.kind = ControlKind::Prompt,
         .text = "Set Scale to",
         .parent = tool.requireParent,
         .cell = requireOnWindow ? win::Cell{2, 0} : win::Cell{}},
        {.kind = ControlKind::Option,
         .label = kRequire,
         .parent = tool.requireParent,
         .cell = requireOnWindow ? win::Cell{3, 0} : win::Cell{}},
        {.kind = ControlKind::Radio,
         .label = kRequireClassifier,
         .text = "Weight Classifier",
         .parent = kRequire,
         .cell = {0, 0}},
        {.kind = ControlKind::Radio,
         .label = kRequirePrecision,
         .text = "Hi-Resolution",
         .parent = kRequire,
         .cell = {0, 1}},
        {.kind = ControlKind::Button,
         .label = kOpenSteelyard,
         .text = "Open Steelyard",
         .parent = tool.openSteelyardParent,
         .cell = openOnWindow ? win::Cell{2, 1} : win::Cell{}},
        {.kind = ControlKind::Button, .label = kClose, .text = "Close", .cell = {4, 1}},
    };
}

void append(std::vector<ControlDef>& to, const std::vector<ControlDef>& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

}  // namespace

// Members are initialised in the order the class declares them: identity_ must stay ahead of
// settingsFile_, which reads its iniFile, and settingsFile_ ahead of settings_. The parameter
// identity has been moved from by then, so the code reads identity_.
ScaleCalculatorWindow::ScaleCalculatorWindow(CalculatorIdentity identity, program::Context& context,
                                             std::shared_ptr<common::ScaleBridge> scaleBridge)
    : identity_(std::move(identity)),
      context_(context),
      settingsFile_(desktop::privateSettingsFile(context.settingsFolder(), identity_.iniFile)),
      settings_(settingsFile_),
      scale_(std::move(scaleBridge)),
      link_(window()) {
    scale_.Init(settingsFile_, identity_.code, 0);
}

// Members are destroyed in reverse order, so bridge_ goes before link_, whose handle it was given
// at sign-on. Keep that order in the class.
ScaleCalculatorWindow::~ScaleCalculatorWindow() = default;

// Runs from Init and not from the constructor, because layout() is virtual and a call during base
// construction would not reach the tool's override. The sheet's row comes before the tabs that
// name it as parent, and the status tab goes between the tool's front and back tabs.
void ScaleCalculatorWindow::build() {
    const ToolLayout tool = layout();
    std::vector<ControlDef> rows = scalePanelRows();
    rows.push_back(sheetRow(tool));
    append(rows, tool.frontTabs);
    append(rows, statusTabRows(tool));
    append(rows, tool.backTabs);
    append(rows, placedRows(tool));
    window().setCaption(identity_.title);
    window().setWindowIcon("scale");
    window().add(rows);
    window().setTimer(kTimerHundredths);
}

win::Level ScaleCalculatorWindow::Init() {
    context_.error().SetProcedureName(kProcedure);
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    build();
    setCloseControl(kClose);
    // Hidden until opened() shows it, so a start that the sign-on refuses ends without a window on
    // the screen.
    window().hideWindow();
    // The sign-on needs the link's window handle, and a result other than 0 ends Init before
    // Open().
    if (bridge_.signOn(identity_.code, link_.handle(), kSignOnBits) != 0) {
        return win::Level::Cancel;
    }
    Open();
    for (const char* blank : {kModel, kStatus1, kStatus2, kStatus3, kStatus1A}) {
        window().setText(blank, "");
    }
    scale_.showTitle(window(), kScaleTitle);
    initialSettings();
    startScaleChoice();
    afterScaleChoice();
    // Fetch comes after the tool's defaults, so that what it restores replaces them and not the
    // reverse. The require option is passed to the scale client later, in opened(), and so with
    // the restored choice.
    settings_.Fetch(kProcedure, window());
    return win::Level::Benign;
}

// Both radios stay disabled until scaleChoiceUpdate finds out which scales there are. The last
// call refreshes, so the tool's refreshSteps runs here for the first time, before afterScaleChoice
// and openStepsBefore; it must not count on what those set up.
void ScaleCalculatorWindow::startScaleChoice() {
    window().setChoice(kSelectScale, 1);
    window().disable(kPrimaryRadio);
    window().disable(kOtherRadio);
    window().setText(kScaleStatus, "");
    window().enable(kZero);
    applyScaleChoice();
}

win::Level ScaleCalculatorWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    // Init can return before Open() and Fetch; the test keeps such a start from saving controls
    // that were never filled from the file.
    if (wasOpened()) {
        settings_.Update(kProcedure, window());
    }
    context_.error().SetProcedureName();
    return l;
}

win::Level ScaleCalculatorWindow::TakeWindowEvent() {
    switch (eventCode()) {
        case desktop::kBridgeWakeUp:
            takeSignal();
            break;
        case win::events::CloseWindow:
            win::setCursor(win::Cursor::Cross);
            break;
        case win::events::Timer:
            // Ticks that come before the open-window steps are ignored.
            if (opened_) {
                refresh();
            }
            break;
        default:
            break;
    }
    const win::Level l = WindowManager::TakeWindowEvent();
    // The frame's open steps wait until the base class has handled the event.
    if (eventCode() == win::events::OpenWindow) {
        opened();
    }
    return l;
}

void ScaleCalculatorWindow::opened() {
    openStepsBefore();
    window().showWindow();
    opened_ = true;
    // Puts the reading up at once, without waiting for the first tick.
    refresh();
    scale_.ResetSelection();
    applyRequire();
    openStepsAfter();
}

// Takes one signal for each wake-up. A text whose first word is the list word replaces the stored
// list with the words after it: three words leave words 2 and 3, and the list word alone empties
// the list, so that old program codes do not linger.
void ScaleCalculatorWindow::takeSignal() {
    MSG1 m{};
    if (BRIDGE_GETNEXTSIGNAL(&m) != kNewText) {
        return;
    }
    common::cSplitString words;
    words.Split(m.TEXTMESSAGE.view(), 1);
    if (words.NF() < 1 || words.GetWord(1) != kAppListWord) {
        return;
    }
    rt::FixedText<200> list;
    list.clear();
    if (words.NF() > 1) {
        words.Recombine(list, 2, words.NF());
    }
    runningApplications_ = list.str();
}

// Polls the service, then takes the reading, then shows it; the tool's step comes after weight_,
// readingText_ and properties_ are set, so it works with this round's values.
void ScaleCalculatorWindow::refresh() {
    scale_.PollScaleService();
    common::BYTE firstSeen = 0;
    if (scale_.CheckScaleService(firstSeen) != 0) {
        window().enable(kConfigure);
        window().enable(kOpenSteelyard);
        if (firstSeen != 0) {
            scale_.PollScaleService();
            // This ends in applyScaleChoice, which calls refresh again. The inner refresh runs to
            // its end before this one goes on to take its own reading.
            scaleChoiceUpdate();
        }
    } else {
        window().disable(kConfigure);
        window().disable(kOpenSteelyard);
    }
    common::GSR reading{};
    const bool read = scale_.StatusText(reading) != 0;
    // All three must hold: a status was read, its code is kWeight, and the client's reading group
    // holds a weight. Otherwise weight_ is 0.0, so a caller must ask weightValid() to tell an
    // empty result from a true zero.
    weightValid_ = read && reading.SCALEREADERRCODE == common::read_error::kWeight &&
                   scale::holdsWeight(scale_.M_GRP_WEIGHTREADING);
    weight_ = weightValid_ ? reading.WEIGHTINPOUNDS : 0.0;
    scale_.showStatus(window(), {&readingText_, window().id(kReading), window().id(kScaleStatus)},
                      reading);
    scale_.GetScaleProperties(properties_);
    // A tool that returns true keeps its own state of ZERO and its own model and title texts,
    // since the frame's are then skipped.
    if (refreshSteps()) {
        return;
    }
    showScaleTexts();
}

void ScaleCalculatorWindow::showScaleTexts() {
    window().setDisabled(kZero, (properties_.SCALEPROPERTIES & scale::property::kCanZero) == 0);
    window().setText(kModel, scale_.ModelText());
    scale_.showTitle(window(), kScaleTitle);
    // Scale number 0 turns the model text grey; any other number turns it blue.
    window().setFontColour(kModel, scale_.CurrentScaleNumber() != 0 ? kBlue : kGrey);
}

void ScaleCalculatorWindow::scaleChoiceUpdate() {
    if (scale_.HasAlternateScale() != 0) {
        window().enable(kOtherRadio);
    } else {
        window().disable(kOtherRadio);
        // Without another scale the choice goes back to the first, so it cannot rest on a disabled
        // radio.
        window().setChoice(kSelectScale, 1);
    }
    window().setDisabled(kPrimaryRadio, scale_.CurrentScaleNumber() == 0);
    applyScaleChoice();
}

// A choice of 0 means that neither radio is set and is turned into 1. The closing refresh shows
// the chosen scale's reading at once.
void ScaleCalculatorWindow::applyScaleChoice() {
    if (window().choice(kSelectScale) == 0) {
        window().setChoice(kSelectScale, 1);
    }
    // The scale client serves the other scale with the first one as well.
    if (window().choice(kSelectScale) == 2) {
        scale_.UseAlternateScale();
    } else {
        scale_.UsePrimaryScale();
    }
    refresh();
}

// Anything but the precision choice lifts the requirement, also when no radio is set.
void ScaleCalculatorWindow::applyRequire() {
    if (window().choice(kRequire) == kPrecisionMode) {
        scale_.RequirePrecisionScale();
    } else {
        scale_.UnRequirePrecisionScale();
    }
}

win::Level ScaleCalculatorWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    const win::ControlId f = field();
    if (is(f, kFileOpenSteelyard) || is(f, kOpenSteelyard)) {
        scale_.SetCustomization(0);
    } else if (is(f, kConfigure)) {
        scale_.SetCustomization(scale_.M_CUSTOMIZATIONCODE);
        // The scales may differ after configuring, so the radios and the choice are worked out
        // again.
        scaleChoiceUpdate();
    } else if (is(f, kZero)) {
        // The dashes stand until the next reading replaces them at the next tick.
        window().setText(kReading, kZeroing);
        scale_.ZeroScale();
    } else if (is(f, kRequire)) {
        applyRequire();
    } else if (is(f, kSelectScale)) {
        applyScaleChoice();
    } else if (is(f, kExit)) {
        // Exit is posted as a press of Close, the control Init named as the close control, so both
        // leave by one path.
        post(win::events::Accepted, kClose);
    } else {
        // The tool hears only of controls that the frame has not handled above.
        toolAccepted(f);
    }
    return l;
}

}  // namespace qm::calculators
