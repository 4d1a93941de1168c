/*
 * Asks the user for a scale's model or its maximum load, each in a window of its own. Init builds
 * the controls and opens the window, TakeAccepted acts on the control just answered, and Kill
 * stores the window's settings under the name Init fetched them by. The result stays blank or 0
 * unless OK was accepted, so cancelling needs no code of its own here. SpecifyCorrectModel and
 * SpecifyMaxWeight create the window, run it and hand back that result.
 */
#include "weighstation/program/ask_windows.hpp"

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::station {

namespace {

using win::ControlKind;

// Labels tie each control to the code that reads it. kTyped and kTypedOnly are separate fields on
// the two tabs, so OK has to look at the tab in front to know which one counts.
constexpr const char* kOk = "?OK";
constexpr const char* kCancel = "?CANCEL";
constexpr const char* kSheet = "?SHEET";
constexpr const char* kList = "?LISTMODEL";
constexpr const char* kTypePrompt = "?TYPEPROMPT";
constexpr const char* kTyped = "?LOC:SPECIFIEDMODEL";
constexpr const char* kTypedOnly = "?LOC:SPECIFIEDMODEL2";
constexpr const char* kWeight = "?LOC:SPECIFIEDMAXWEIGHT";

// The row is the first free one under the caller's own controls: 1 below the sheet, 3 below the
// weight field.
void addButtons(win::Window& w, int row) {
    // OK is the dialog's default button: Enter in its field answers it.
    w.add({.kind = ControlKind::Button,
           .label = kOk,
           .text = "OK",
           .cell = {row, 0},
           .key = {win::KeyCode::Enter, win::NoModifier}});
    w.add({.kind = ControlKind::Button, .label = kCancel, .text = "Cancel", .cell = {row, 1}});
}

}  // namespace

// places is kept by reference, so it must outlive the window.
SpecifyModelWindow::SpecifyModelWindow(ULONG modelCode, const win::WindowSettings& places)
    : question_(modelQuestion(modelCode)), places_(places) {}

win::Level SpecifyModelWindow::Init() {
    // On any other level the window is left unopened, which Kill checks for with wasOpened.
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    win::Window& w = window();
    w.setCaption(kModelCaption);
    w.add({
        {.kind = ControlKind::Sheet, .label = kSheet, .cell = {0, 0, 1, 2}},
        {.kind = ControlKind::Tab, .label = "?TAB1", .text = "Choose", .parent = kSheet},
        {.text = "This program does not know the scale's", .parent = "?TAB1", .cell = {0, 0}},
        {.text = "exact model.  Please select a model:", .parent = "?TAB1", .cell = {1, 0}},
        {.kind = ControlKind::DropList,
         .label = kList,
         .parent = "?TAB1",
         .cell = {2, 0},
         .format = {.columns = {{.field = 1, .width = 120}}}},
        {.label = kTypePrompt, .text = "Type it in:", .parent = "?TAB1", .cell = {3, 0}},
        {.kind = ControlKind::Entry,
         .label = kTyped,
         .parent = "?TAB1",
         .cell = {4, 0},
         .picture = "@s20"},
        {.kind = ControlKind::Tab, .label = "?TAB2", .text = "Type", .parent = kSheet},
        {.text = "This program does not know the scale's", .parent = "?TAB2", .cell = {0, 0}},
        {.text = "exact model.  Please specify the model", .parent = "?TAB2", .cell = {1, 0}},
        {.text = "number of this scale:", .parent = "?TAB2", .cell = {2, 0}},
        {.kind = ControlKind::Entry,
         .label = kTypedOnly,
         .parent = "?TAB2",
         .cell = {3, 0},
         .picture = "@s20"},
    });
    addButtons(w, 1);
    for (const auto& e : question_.entries) {
        entries_.add(e);
    }
    w.setSource(kList,
                win::queueSource(entries_, {win::field(&ModelQuestion::Entry::MODQ_MODELNAME)}));
    setCloseControl(kCancel);
    Open();
    // Tabs count from 1: a question that can only be typed opens on the second.
    w.setChoice(kSheet, question_.typingOnly ? 2 : 1);
    // Hidden until choose meets the row that asks for typing; TakeAccepted reads this hidden state
    // to tell whether the typed text counts.
    w.hide(kTypePrompt);
    w.hide(kTyped);
    w.setSelectedRow(kList, 1);
    places_.Fetch("SpecifyCorrectModel", w);
    return win::Level::Benign;
}

// Row 1 counts as no choice. With five entries and lastOpensTyping set, row 5 clears chosen_ and
// shows the typing field, while row 3 takes its entry's name and code and hides the field again.
void SpecifyModelWindow::choose(int row) {
    const bool other = question_.lastOpensTyping && row == static_cast<int>(entries_.count());
    const ModelQuestion::Entry* e = entries_.get(static_cast<size_t>(row));
    chosen_ = row <= 1 || other || e == nullptr
                  ? SpecifiedModel{}
                  : SpecifiedModel{e->MODQ_MODELNAME, e->MODQ_MODELASSUMEDCODE};
    window().setHidden(kTypePrompt, !other);
    window().setHidden(kTyped, !other);
}

win::Level SpecifyModelWindow::TakeAccepted() {
    win::Window& w = window();
    if (field() == w.id(kList)) {
        choose(w.selectedRow(kList));
    } else if (field() == w.id(kOk)) {
        // The answer has three sources, in this order: the second tab's field, the first tab's
        // field while it is shown, or else what choose left in chosen_. Typed models get code 0.
        // Text typed before going back to a listed model sits in a hidden field and so is ignored.
        if (w.choice(kSheet) == 2) {
            chosen_ = {rt::clip(w.value(kTypedOnly).text()), 0};
        } else if (!w.hidden(kTyped)) {
            chosen_ = {rt::clip(w.value(kTyped).text()), 0};
        }
        accepted_ = true;
        post(win::events::CloseWindow);
    }
    return WindowManager::TakeAccepted();
}

win::Level SpecifyModelWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    // Init may have returned before Open, and then there is no placement to store.
    if (wasOpened()) {
        places_.Update("SpecifyCorrectModel", window());
    }
    return l;
}

MaxWeightWindow::MaxWeightWindow(double lowest, double highest, double current,
                                 const win::WindowSettings& places)
    : lowest_(lowest), highest_(highest), current_(current), places_(places) {}

win::Level MaxWeightWindow::Init() {
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    win::Window& w = window();
    w.setCaption(kMaxWeightCaption);
    w.add({
        {.text = "Please specify the maximum weight", .cell = {0, 0, 1, 2}},
        {.text = "load for this scale model:", .cell = {1, 0, 1, 2}},
        {.kind = ControlKind::Entry, .label = kWeight, .cell = {2, 0}, .picture = "@n4"},
    });
    addButtons(w, 3);
    w.setValue(kWeight, current_);
    // The weight is what the question asks for: it opens in hand, so that typing replaces it
    // and Enter answers with what was typed.
    w.setFirstField(kWeight);
    setCloseControl(kCancel);
    Open();
    places_.Fetch("SpecifyMaxWeight", w);
    return win::Level::Benign;
}

// Only an accepted weight sets accepted_ and closes the window; after either message it stays open
// for another try, and cancelling leaves the result at 0.
win::Level MaxWeightWindow::TakeAccepted() {
    win::Window& w = window();
    if (field() == w.id(kOk)) {
        const double value = w.value(kWeight).real();
        if (const std::string why = w.refusal(kWeight); !why.empty()) {
            // What was typed does not read as a weight: it is refused, never taken as the
            // weight the field held before.
            rt::message(why, w.caption(), static_cast<rt::Buttons>(rt::Button::Ok),
                        rt::Icon::Exclamation);
            w.select(kWeight);
        } else if (const auto complaint = maxWeightComplaint(value, lowest_, highest_)) {
            rt::message(*complaint, "Bad Weight");
            // The refused number is replaced by lowest_, so the next try starts from there.
            w.setValue(kWeight, lowest_);
        } else {
            accepted_ = value;
            post(win::events::CloseWindow);
        }
    }
    return WindowManager::TakeAccepted();
}

win::Level MaxWeightWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        places_.Update("SpecifyMaxWeight", window());
    }
    return l;
}

SpecifiedModel SpecifyCorrectModel(ULONG modelCode, const win::WindowSettings& places) {
    SpecifyModelWindow w(modelCode, places);
    w.Run();
    return w.result();
}

double SpecifyMaxWeight(double lowest, double highest, double current,
                        const win::WindowSettings& places) {
    MaxWeightWindow w(lowest, highest, current, places);
    w.Run();
    return w.result();
}

}  // namespace qm::station
