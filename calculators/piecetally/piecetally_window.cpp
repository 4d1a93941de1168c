/*
 * Counts pieces by weight: the user weighs a known number of them, the weight of one is memorized,
 * and from then on the scale's weight is divided by it. The buttons lead through next, memorize
 * and finish, and only finish turns counting on. Each refresh reads the scale's properties into
 * the mode texts and flags, picks the page to show from those flags, and then updates the count.
 * programTab_ holds the page the window last chose, and remembered_ the control that gets the
 * focus when the normal page returns.
 */
#include "calculators/piecetally/piecetally_window.hpp"

#include <cmath>

#include "common/split_string.hpp"
#include "common/program_codes.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::calculators {

const CalculatorIdentity kPieceTally{"PieceTally", common::program_code::kPieceTally, "PieceTally202.Ini",
                                     " PieceTally C10-2018"};

namespace piecetally {

namespace {

// Pairs a program's code with the name shown to the user.
struct ProgramName {
    int32_t code;
    const char* name;
};
// Programs that can be named in the list of running applications; a code not listed here is shown
// by its number.
constexpr ProgramName kProgramNames[] = {
    {common::program_code::kCrateway, "Crateway"},
    {common::program_code::kTariffDesk, "TariffDesk"},
    {common::program_code::kOverseasDesk, "OverseasDesk"}};
// Most characters the text about running applications may hold; anything beyond is cut off, the
// closing full stop included.
constexpr size_t kApplicationsWidth = 200;

std::string programName(const std::string& code) {
    for (const ProgramName& p : kProgramNames) {
        if (code == std::to_string(p.code)) {
            return p.name;
        }
    }
    // An unknown code such as 1234 is shown as "App#1234", so the user still sees that something
    // is running.
    return "App#" + code;
}

// Trailing blanks are dropped before each addition, and the text never grows past its field.
void addTo(std::string& text, const std::string& part) {
    text = (rt::clip(text) + part).substr(0, kApplicationsWidth);
}

}  // namespace

// Turns a list of program codes into a sentence. The codes of the first two known programs give
// "Running Applications are: Crateway, TariffDesk.", and a single code gives "Running Application
// is: Crateway."
std::string applicationsText(const std::string& programCodes) {
    common::cSplitString words;
    words.Split(programCodes, 0);
    // No codes give an empty text and not a heading with nothing after it.
    if (words.NF() == 0) {
        return {};
    }
    std::string text = words.NF() == 1 ? "Running Application is:" : "Running Applications are:";
    // Words are counted from 1 up to and including NF(). The comma goes before each word but the
    // first, so none is left hanging at the end.
    for (int16_t i = 1; i <= words.NF(); ++i) {
        if (i > 1) {
            addTo(text, ",");
        }
        addTo(text, " " + programName(words.GetWord(i)));
    }
    addTo(text, ".");
    return text;
}

}  // namespace piecetally

namespace {

using win::ControlKind;
using namespace piecetally;

constexpr const char* kTab1 = "?TAB1:NORMAL";
constexpr const char* kSetupTab1 = "?SETUP:TAB1";
constexpr const char* kSetupTab2 = "?SETUP:TAB2";
constexpr const char* kCountTab = "?COUNT:TAB1";
constexpr const char* kTab2 = "?TAB2:WRONGMODE";
constexpr const char* kTab3 = "?TAB3:NOCONNECTEDSCALE";
constexpr const char* kTab5 = "?TAB5";

// A fixed line of instruction. It gets no label, so code that must find or change a line has to
// define its control in full instead.
win::ControlDef text(const char* parent, const char* line) {
    return {.kind = ControlKind::Prompt, .text = line, .parent = parent};
}

// The order of the tabs matters, because pages are chosen by position. On the inner sheet Setup1
// is 1, Setup2 is 2 and Count1 is 3, the numbers startSetup, next and finish use; moving a tab
// means changing them.
std::vector<win::ControlDef> frontTabs() {
    return {
        {.kind = ControlKind::Tab, .label = kTab1, .text = "Norm", .parent = frame::kSheet},
        {.kind = ControlKind::Option, .label = kSetupOption, .parent = kTab1, .boxed = false},
        {.kind = ControlKind::Radio,
         .label = kSetupRadio,
         .text = "Setup Calculator",
         .parent = kSetupOption,
         .cell = {0, 0}},
        {.kind = ControlKind::Radio,
         .label = kCountRadio,
         .text = "Count Pieces",
         .parent = kSetupOption,
         .cell = {0, 1}},
        // The steps of the setup and the count, chosen by the window as the user goes on.
        {.kind = ControlKind::Sheet, .label = kInnerSheet, .parent = kTab1, .tabStrip = false},
        {.kind = ControlKind::Tab, .label = kSetupTab1, .text = "Setup1", .parent = kInnerSheet},
        text(kSetupTab1, "Calculator Setup: Part 1"),
        text(kSetupTab1, "(1)  Make sure there's nothing on the scale."),
        text(kSetupTab1, "(2)  Make sure the scale is zeroed."),
        text(kSetupTab1,
             "(3)  Count at least 20 or as many as 50 pieces. Place them on the scale."),
        text(kSetupTab1, "(4)  Enter the number of pieces:"),
        {.kind = ControlKind::Entry,
         .label = kSetupCount,
         .parent = kSetupTab1,
         .picture = "@n-14"},
        {.kind = ControlKind::Button, .label = kNext, .text = "Next >>", .parent = kSetupTab1},
        {.kind = ControlKind::Tab, .label = kSetupTab2, .text = "Setup2", .parent = kInnerSheet},
        text(kSetupTab2, "Calculator Setup: Part 2"),
        text(kSetupTab2, "(5)  Wait for the scale reading to stabilize."),
        text(kSetupTab2, "(6)  Press the \"Memorize\"."),
        {.kind = ControlKind::Button, .label = kMemorize, .text = "Memorize", .parent = kSetupTab2},
        {.kind = ControlKind::Button, .label = kBack, .text = "< Back", .parent = kSetupTab2},
        {.kind = ControlKind::Button, .label = kFinish, .text = "Finish >>", .parent = kSetupTab2},
        {.kind = ControlKind::Tab, .label = kCountTab, .text = "Count1", .parent = kInnerSheet},
        text(kCountTab, "Calculator is Counting Pieces"),
        text(kCountTab, "As you put pieces on the scale, they get counted automatically."),
        {.kind = ControlKind::String,
         .label = kPieceCount,
         .parent = kCountTab,
         .picture = "@n14",
         .font = {.points = 16, .weight = win::kWeightBold}},
        {.kind = ControlKind::Check,
         .label = kFreeze,
         .text = " Freeze the Count",
         .parent = kCountTab},
        {.kind = ControlKind::Tab, .label = kTab2, .text = "Wrong Scale", .parent = frame::kSheet},
        {.kind = ControlKind::Prompt,
         .label = "?STRBADSCALE",
         .text = "The selected scale cannot be used for piece-counting.",
         .parent = kTab2},
        {.kind = ControlKind::Tab,
         .label = kTab3,
         .text = "Forced Postal Mode",
         .parent = frame::kSheet},
        {.kind = ControlKind::Prompt,
         .label = "?STRPOSTALAPP1",
         .text = "Piece-counting is disabled because a postal application is running.",
         .parent = kTab3},
        {.kind = ControlKind::String, .label = kPostalApps, .parent = kTab3},
        {.kind = ControlKind::Prompt,
         .label = "?STRPOSTALAPP3",
         .text = "Calculator will be re-enabled when the postal application closes,",
         .parent = kTab3},
    };
}

// The page chooseTab falls back to when there is no scale to judge; it is also the one in front at
// the start.
std::vector<win::ControlDef> backTabs() {
    return {
        {.kind = ControlKind::Tab,
         .label = kTab5,
         .text = "Startup Blank",
         .parent = frame::kSheet},
        {.kind = ControlKind::Prompt,
         .label = "?STRNOACTIVESCALE",
         .text = "No Active Scale Specified",
         .parent = kTab5},
    };
}

// The piece count as typed. It can be 0 or less, so callers test it before they divide by it.
int32_t pieces(const win::Window& w) {
    return w.value(kSetupCount).toLong();
}

// Shows a notice with an OK button. The caption comes first here, but second in rt::message.
void tell(const char* caption, const char* text) {
    rt::message(text, caption, static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
}

}  // namespace

PieceTallyWindow::PieceTallyWindow(program::Context& context,
                                   std::shared_ptr<common::ScaleBridge> scaleBridge)
    : ScaleCalculatorWindow(kPieceTally, context, std::move(scaleBridge)) {}

ToolLayout PieceTallyWindow::layout() const {
    // The status tab holds the scale's mode and the choice of the mode to ask for: the user
    // brings it to the front beside the page the window has chosen. The tabs are captioned
    // without the designer's numbering ("Tab 4: ").
    return {.frontTabs = frontTabs(),
            .backTabs = backTabs(),
            .statusCaption = "Status",
            .statusToChoose = true,
            .requireParent = frame::kStatusTab,
            .openSteelyardParent = kTab5};
}

void PieceTallyWindow::initialSettings() {
    window().setChoice(frame::kRequire, frame::kPrecisionMode);
    // Until the first refresh has read the scale's properties, the scale counts as unable to do
    // high resolution.
    noHighResolution_ = true;
    // Of the pages the window chooses, only the one in front has a tab to click.
    for (const int page : {kNormalTab, kWrongScaleTab, kForcedTab}) {
        window().hide(pageTab(page));
    }
    // programTab_ has to match the page in front from the start, since chooseTab later hides the
    // page it names.
    programTab_ = kBlankTab;
    window().setChoice(frame::kSheet, kBlankTab);
}

// Finds the tab control for a page number. Pages count from 1 and the members from 0, so page 1 is
// tabs[0]; a number outside the sheet gives kNoControl.
win::ControlId PieceTallyWindow::pageTab(int page) const {
    const std::vector<win::ControlId> tabs = window().members(frame::kSheet);
    return page >= 1 && static_cast<size_t>(page) <= tabs.size()
               ? tabs[static_cast<size_t>(page - 1)]
               : win::kNoControl;
}

// Starts the setup over and drops what an earlier one memorized. The counting choice stays
// disabled until finish enables it, so the user cannot skip the setup.
void PieceTallyWindow::startSetup() {
    window().setChoice(kSetupOption, 1);
    window().disable(kCountRadio);
    counting_ = false;
    // Zero means that no unit weight is memorized; count() does nothing while it is so.
    unitWeight_ = 0;
    window().setChoice(kInnerSheet, 1);
    remember(kSetupCount);
}

// Moves the focus and notes where it went, so that chooseTab can put it back there after another
// page has been in front.
void PieceTallyWindow::remember(const char* control) {
    remembered_ = control;
    window().select(control);
}

// Goes on to the second setup page only with a weight on the scale and a piece count above zero.
// The weight is tested first, so with both missing the user is told about the scale.
void PieceTallyWindow::next() {
    if (weight() == 0.0) {
        tell("Setup Step 1", "Scale reads zero.");
        return;
    }
    if (pieces(window()) > 0) {
        window().setChoice(kInnerSheet, 2);
        // Each arrival on the second page asks for a new "Memorize" before "Finish >>" opens, even
        // if a unit weight was memorized before going back.
        window().enable(kMemorize);
        window().disable(kFinish);
        remember(kMemorize);
        return;
    }
    tell("Setup Step 1", "Item count is zero.");
    window().select(remembered_);
}

void PieceTallyWindow::memorize() {
    // A count set to 0 or below after "Next >>" would leave the unit weight undefined: it is
    // refused as "Next >>" refuses it.
    const int32_t n = pieces(window());
    if (weight() != 0.0 && n > 0) {
        // The weight of one piece: 25 pieces that weigh 0.5 lb together give 0.02 lb.
        unitWeight_ = weight() / n;
        // One press is enough, so the focus moves on to "Finish >>", which is enabled first to be
        // able to take it.
        window().disable(kMemorize);
        window().enable(kFinish);
        window().select(kFinish);
        return;
    }
    // The message names the weight first when both are wrong; then the user is taken back to the
    // first page, where the count can be corrected.
    tell("Setup Step 2", weight() == 0.0 ? "Scale reads zero." : "Item count is zero.");
    back();
}

// Leaves the memorized unit weight alone, as next() locks "Finish >>" again until a new one is
// taken.
void PieceTallyWindow::back() {
    window().setChoice(kInnerSheet, 1);
    remember(kSetupCount);
}

// Reached only after memorize has enabled its button, so a unit weight is there when counting
// starts with the next refresh.
void PieceTallyWindow::finish() {
    counting_ = true;
    window().setChoice(kSetupOption, 2);
    window().enable(kCountRadio);
    window().setChoice(kInnerSheet, 3);
    remember(kFreeze);
}

void PieceTallyWindow::toolAccepted(win::ControlId id) {
    if (is(id, kSetupOption)) {
        // Only the setup choice needs a step. The counting choice is enabled by finish, when
        // counting is already on, and choosing setup disables it again.
        if (window().choice(kSetupOption) == 1) {
            startSetup();
        }
    } else if (is(id, kNext)) {
        next();
    } else if (is(id, kMemorize)) {
        memorize();
    } else if (is(id, kBack)) {
        back();
    } else if (is(id, kFinish)) {
        finish();
    }
}

// The order matters: modeTexts sets forced_, noHighResolution_ and applications_, and chooseTab
// decides by them.
bool PieceTallyWindow::refreshSteps() {
    modeTexts();
    chooseTab();
    count();
    return false;
}

void PieceTallyWindow::modeTexts() {
    win::Window& w = window();
    const int32_t bits = properties().SCALEPROPERTIES;
    // Set before the text is chosen, so chooseTab sees the flag whichever branch runs below.
    forced_ = (bits & kForcedToClassifier) != 0;
    // Cleared on each refresh, so names from an earlier forced mode do not linger once it has
    // ended.
    applications_.clear();
    if ((bits & kIsHighResolution) != 0) {
        w.setText(frame::kStatus1, "STEELYARD: Set to High Resolution mode");
    } else if (forced_) {
        w.setText(frame::kStatus1, "STEELYARD: Forced to Postal Classifier mode by postal app(s)");
        applications_ = applicationsText(runningApplications());
    } else {
        w.setText(frame::kStatus1, "STEELYARD: Defaulted to Postal Classifier mode");
    }
    w.setText(frame::kStatus1A, applications_);
    // The scale's ability is a separate bit from its present mode: a scale that can do high
    // resolution may be in classifier mode just now.
    noHighResolution_ = (bits & kCanBeHighResolution) == 0;
    w.setText(frame::kStatus2, noHighResolution_
                                   ? "PROPERTIES: Scale has NO high resolution mode"
                                   : "PROPERTIES: Scale can be set to High Resolution mode");
    // The classifier bit is tested first and wins if both setting bits are on.
    if ((bits & kSetToClassifier) != 0) {
        w.setText(frame::kStatus3, "SETTING: Scale is set to Postal Classifier mode");
    } else if ((bits & kSetToHighResolution) != 0) {
        w.setText(frame::kStatus3, "SETTING: Scale is set to High Resolution mode");
    } else {
        w.setText(frame::kStatus3, "PROPERTIES: Scale is set to neither mode");
    }
}

// Picks the page by the first reason that applies: no usable scale, a scale without high
// resolution, a forced postal mode, and otherwise the normal page. It touches the sheet only when
// the page has to change.
void PieceTallyWindow::chooseTab() {
    win::Window& w = window();
    int tab = kNormalTab;
    // A scale service with no scale connected has no scale to judge: the page that says so
    // and opens the scale service, not the one that calls the scale unfit for counting.
    if (w.disabled(frame::kConfigure) ||
        (w.disabled(frame::kPrimaryRadio) && w.disabled(frame::kOtherRadio)) ||
        properties().ISCONNECTEDSCALE == 0) {
        tab = kBlankTab;
    } else if (noHighResolution_) {
        tab = kWrongScaleTab;
    } else if (forced_) {
        w.setText(kPostalApps, applications_);
        tab = kForcedTab;
    }
    // The status tab that the user has brought to the front stays there until the page the
    // window would show changes.
    const int front = w.choice(frame::kSheet);
    // With the status tab in front and the normal page still the right one, nothing moves. If the
    // scale is then forced to postal mode, tab differs from programTab_ and the forced page
    // replaces the status tab.
    if (front == tab || (front == kStatusTab && tab == programTab_)) {
        return;
    }
    // The old page is noted before programTab_ is overwritten, because it is hidden only after the
    // new one is visible and in front.
    const int previous = programTab_;
    programTab_ = tab;
    w.unhide(pageTab(tab));
    w.setChoice(frame::kSheet, tab);
    // Without this test, bringing the same page back to the front would end in hiding it.
    if (previous != tab) {
        w.hide(pageTab(previous));
    }
    // Puts the focus back on the setup or counting control the user was last led to.
    if (tab == kNormalTab) {
        w.select(remembered_);
    }
}

void PieceTallyWindow::count() {
    // While frozen, the last count simply stays on the screen. The test for zero keeps the
    // division below from running without a unit weight. With 0.02 lb a piece, 0.509 lb is 25.45
    // pieces and shows as 25.
    if (!counting_ || window().value(kFreeze).toLong() != 0 || unitWeight_ == 0.0) {
        return;
    }
    // An exact half rounds away from zero.
    window().setValue(kPieceCount, static_cast<double>(std::lround(weight() / unitWeight_)));
}

}  // namespace qm::calculators
