/*
 * Turns each accepted button into one step of the dialogue with the scale, and each finished step
 * into the next page. TakeAccepted disables the button and gives the step to steps_, whose worker
 * runs it on dialogue_; the end of a step arrives as the kStepDone event, where TakeWindowEvent
 * takes the resulting page and show() turns to it. Until "Done" or "Terminate this calibration"
 * clears notFinished_, a request to close is swallowed. The window thread and the worker share
 * dialogue_, so show() belongs before a step is submitted or after its result was taken.
 */
#include "weighstation/program/calibration_window.hpp"

#include <string>
#include <vector>

namespace qm::station {

namespace {

using win::ControlDef;
using win::ControlKind;

constexpr win::EventCode kStepDone = 1040;
constexpr const char* kProcedure = "CalibrateR465";
constexpr const char* kSheet = "?SHEET1";
constexpr const char* kStart = "?BTNSTARTCALIBRATION";
constexpr const char* kClear = "?BTNSCALEISCLEAR";
constexpr const char* kPlaced = "?BTNWEIGHTPLACED";
constexpr const char* kDone = "?CLOSE";
constexpr const char* kTerminate = "?BTNTERMINATE";
constexpr const char* kDiagnostic = "?LOC:RESPONSES";

struct Page {
    std::vector<const char*> lines;
    const char* button;  // null: none
    const char* buttonText;
};

// The entries stand in the order of CalibrationPage, whose values start at 1: show() looks up
// entry page - 1, so Failed (6) reads the sixth entry. A page added or moved here has to move in
// the enum as well.
const std::vector<Page>& pages() {
    static const std::vector<Page> kPages = {
        {{"(1) Please remove everything from the Kestrelon R465 scale.",
          "(2) Unplug the power, wait 20 seconds, then plug it in again.",
          "(3) Wait 10 seconds. Now you can press the \"Start Calibration\" button."},
         kStart,
         "Start Calibration"},
        {{"The scale is setting itself up for calibration.", "This may take a moment"},
         nullptr,
         nullptr},
        {{"It is now required that there be nothing on the scale.",
          "Please make sure the scale is clear, before pressing the button."},
         kClear,
         "Yes, There's Nothing On The Scale"},
        {{"Now place the 5-lb calibration weight carefully at center of scale.",
          "When the weight has been placed, give it a 10-seconds wait.", "Then press the button."},
         kPlaced,
         "Yes, weight has been placed"},
        {{"Calibration Was Successful", "(1) Now remove the 5-lb weight from the scale.",
          "(2) Unplug the power, wait 20 seconds, then plug it in again.",
          "(3) Wait 10 seconds more. Then press the \"Done\" button."},
         kDone,
         "Done"},
        {{"An Error has Occurred During Calibration",
          "(1) Remove from the scale whatever might be on it (if anything)",
          "(2) Unplug the power, wait 20 seconds, then plug it in again.",
          "(3) Wait another 10 seconds. Then, press the \"Terminate this calibration\" "
          "button."},
         kTerminate,
         "Terminate this calibration"},
    };
    return kPages;
}

std::vector<ControlDef> controls() {
    // The wizard turns the pages itself: no tabs to click.
    std::vector<ControlDef> rows{
        {.kind = ControlKind::Sheet, .label = kSheet, .cell = {0, 0}, .tabStrip = false}};
    int n = 0;
    for (const Page& p : pages()) {
        const std::string tab = "?TAB" + std::to_string(++n);
        rows.push_back(
            {.kind = ControlKind::Tab, .label = tab, .text = std::to_string(n), .parent = kSheet});
        int row = 0;
        for (const char* line : p.lines) {
            rows.push_back(
                {.kind = ControlKind::Prompt, .text = line, .parent = tab, .cell = {row++, 0}});
        }
        // row has counted the prompts by now, so the button lands just below them: the four lines
        // of the success page take rows 0 to 3 and "Done" goes to row 4.
        if (p.button != nullptr) {
            rows.push_back({.kind = ControlKind::Button,
                            .label = p.button,
                            .text = p.buttonText,
                            .parent = tab,
                            .cell = {row, 0}});
        }
    }
    rows.push_back(
        {.kind = ControlKind::Text, .label = kDiagnostic, .cell = {1, 0}, .hidden = true});
    return rows;
}

}  // namespace

CalibrationWindow::CalibrationWindow(scale::cScaleDriver& driver, const win::WindowSettings& places)
    : dialogue_(driver), places_(places), steps_(*this, kStepDone) {}

win::Level CalibrationWindow::Init() {
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    window().setCaption(kCalibrationCaption);
    window().add(controls());
    setCloseControl(kDone);
    Open();
    show(CalibrationPage::Start);
    places_.Fetch(kProcedure, window());
    return win::Level::Benign;
}

win::Level CalibrationWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    return l;
}

void CalibrationWindow::show(CalibrationPage page) {
    page_ = page;
    // The enum value serves as the 1-based tab number, the same count that controls() gives the
    // tabs.
    window().setChoice(kSheet, static_cast<int>(page));
    // Each page's one button is in hand, so that Space or Enter answers it at once.
    if (const char* button = pages().at(static_cast<size_t>(page) - 1).button) {
        window().select(button);
    }
    std::string seen;
    for (const std::string& r : dialogue_.responses()) {
        seen += r + "\r\n";
    }
    window().setText(kDiagnostic, seen);
}

void CalibrationWindow::run(Step step) {
    // The worker gets a pointer to the dialogue, not to the window. dialogue_ has to outlive the
    // step; steps_ is declared last and so destroyed first, while the dialogue still exists. The
    // stop token is not looked at, so a step that has begun goes through to its end.
    CalibrationDialogue* d = &dialogue_;
    steps_.submit([d, step](const std::stop_token&) { return (d->*step)(); });
}

win::Level CalibrationWindow::TakeAccepted() {
    const win::ControlId f = field();
    auto is = [&](const char* label) { return f == window().id(label); };
    if (is(kStart)) {
        // Disabled before the step is submitted, so a second press cannot queue the same step
        // again.
        window().disable(kStart);
        show(CalibrationPage::Preparing);
        run(&CalibrationDialogue::start);
    } else if (is(kClear)) {
        window().disable(kClear);
        run(&CalibrationDialogue::scaleIsClear);
    } else if (is(kPlaced)) {
        window().disable(kPlaced);
        run(&CalibrationDialogue::weightPlaced);
    } else if (is(kDone)) {
        // The flag falls before the base class handles the button below, so that the close that
        // follows is not refused in TakeWindowEvent.
        notFinished_ = false;
    } else if (is(kTerminate)) {
        // "Done" lies on another page: the wizard ends here without it.
        notFinished_ = false;
        post(win::events::CloseWindow);
    }
    return WindowManager::TakeAccepted();
}

win::Level CalibrationWindow::TakeNewSelection() {
    // The pages are the wizard's to turn, not the tabs'.
    if (field() == window().id(kSheet)) {
        window().setChoice(kSheet, static_cast<int>(page_));
    }
    return WindowManager::TakeNewSelection();
}

win::Level CalibrationWindow::TakeWindowEvent() {
    switch (eventCode()) {
        case win::events::CloseWindow:
            // Returning here keeps the event from the base class, so the window stays open; a step
            // still running keeps its window too.
            if (notFinished_) {
                return win::Level::Benign;
            }
            break;
        case kStepDone:
            // take() can come back empty; the page then stays as it is.
            if (const auto page = steps_.take()) {
                show(*page);
            }
            break;
        default:
            break;
    }
    return WindowManager::TakeWindowEvent();
}

scale::BYTE CalibrateR465(scale::cScaleDriver& driver, const win::WindowSettings& places) {
    CalibrationWindow w(driver, places);
    w.Run();
    return 0;
}

}  // namespace qm::station
