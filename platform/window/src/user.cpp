/*
 * Does to a window what a user does with mouse and keyboard. Actions on a control look it up,
 * return false when it is missing or out of reach, change the window's state and only then post an
 * event, so the handler finds the new value in place. The handler does not run here; the event
 * waits in the window's queue. True means the user could do it, even if nothing changed or the
 * typed text was refused.
 */
#include "platform/window/user.hpp"

#include <algorithm>

#include "platform/window/pictures.hpp"

namespace qm::win::user {

namespace {

// Counts from 1, as choice does, and 0 means the control is not among the owner's members.
int memberIndex(const Window& w, ControlId owner, ControlId member) {
    const std::vector<ControlId> m = w.members(owner);
    const auto at = std::find(m.begin(), m.end(), member);
    return at == m.end() ? 0 : static_cast<int>(at - m.begin()) + 1;
}

double held(const Range& r, double v) {
    // std::clamp needs its low bound first, and a range may be given the other way round.
    return r.set() ? std::clamp(v, std::min(r.low, r.high), std::max(r.low, r.high)) : v;
}

bool isField(ControlKind k) {
    return k == ControlKind::Entry || k == ControlKind::Spin;
}

}  // namespace

bool click(Window& w, Ref ref) {
    const ControlId c = w.id(ref);
    if (c == kNoControl || !w.reachable(c)) {
        return false;
    }
    switch (w.kind(c)) {
        case ControlKind::Button:
        case ControlKind::Item:
            // A standard command is the backend's to carry out on the field with the focus.
            if (!isEditCommand(w.standard(c))) {
                w.post(events::Accepted, c);
            }
            return true;
        case ControlKind::Check:
            // Any value but 0 counts as checked and turns to 0.
            w.setValue(c, Value(w.value(c).real() != 0 ? 0 : 1));
            w.post(events::Accepted, c);
            return true;
        case ControlKind::Radio: {
            const ControlId option = w.parent(c);
            const int n = memberIndex(w, option, c);
            // The option around the buttons holds the choice and gets the event. A button already
            // chosen reports success without one, a radio that is no member fails.
            if (n == 0 || w.choice(option) == n) {
                return n != 0;
            }
            w.setChoice(option, n);
            w.post(events::Accepted, option);
            return true;
        }
        case ControlKind::Tab:
            return chooseTab(w, w.parent(c), memberIndex(w, w.parent(c), c));
        default:
            return focus(w, c);
    }
}

bool type(Window& w, Ref ref, std::string_view text) {
    const ControlId c = w.id(ref);
    if (c == kNoControl || !isField(w.kind(c)) || !w.reachable(c)) {
        return false;
    }
    if (!w.userTyped(c, text)) {
        return true;  // refused: the text stays for correction, the value as it was
    }
    w.setValue(c, w.value(c));  // shown through its picture, as it is used
    if (w.control(c).immediate) {
        w.post(events::NewSelection, c);
    }
    return true;
}

namespace {

// The field is accepted, or its refused text reported.
void accept(Window& w, ControlId c) {
    // The refusal left by the last typing decides, so on Enter a field still holding bad text is
    // reported again.
    w.post(w.refusal(c).empty() ? events::Accepted : events::Refused, c);
}

}  // namespace

bool enter(Window& w, Ref ref, std::string_view text) {
    if (!type(w, ref, text)) {
        return false;
    }
    // type also returns true for refused text, so that case arrives here and is posted as Refused.
    accept(w, w.id(ref));
    return true;
}

bool spin(Window& w, Ref ref, int steps) {
    const ControlId c = w.id(ref);
    if (c == kNoControl || w.kind(c) != ControlKind::Spin || !w.reachable(c)) {
        return false;
    }
    const Range r = w.range(c);
    // A step of 0 counts as 1. With a range of 0 to 10 and a step of 5, one step up from 8 gives
    // 13, held at 10.
    const double step = r.step != 0 ? r.step : 1;
    w.setValue(c, Value(held(r, w.value(c).real() + steps * step)));
    w.post(events::NewSelection, c);
    return true;
}

bool selectRow(Window& w, Ref list, int row) {
    const ControlId c = w.id(list);
    if (c == kNoControl || w.kind(c) != ControlKind::List || !w.reachable(c) || row < 1 ||
        static_cast<size_t>(row) > w.rows(c)) {
        return false;
    }
    w.setSelectedRow(c, row);
    // Unlike in choose, a row already selected is reported again.
    w.post(events::NewSelection, c);
    return true;
}

bool chooseTab(Window& w, Ref sheet, int tab) {
    const ControlId s = w.id(sheet);
    const std::vector<ControlId> m = w.members(s);
    // A sheet without a tab strip has no captions to click: its pages are the program's.
    if (s == kNoControl || tab < 1 || static_cast<size_t>(tab) > m.size() || !w.reachable(s) ||
        !w.control(s).tabStrip) {
        return false;
    }
    const ControlId t = m[static_cast<size_t>(tab - 1)];
    // The sheet can be in reach while one of its pages is hidden or disabled, so the page is
    // tested by itself.
    if (w.hidden(t) || w.disabled(t)) {
        return false;
    }
    if (w.choice(s) != tab) {
        w.setChoice(s, tab);
        w.post(events::NewSelection, s);
    }
    return true;
}

bool choose(Window& w, Ref drop, int row) {
    const ControlId c = w.id(drop);
    if (c == kNoControl || w.kind(c) != ControlKind::DropList || !w.reachable(c) || row < 1 ||
        static_cast<size_t>(row) > w.rows(c)) {
        return false;
    }
    if (w.selectedRow(c) != row) {
        w.setSelectedRow(c, row);
        w.post(events::Accepted, c);
    }
    return true;
}

bool choose(Window& w, Ref drop, std::string_view text) {
    const ControlId c = w.id(drop);
    for (size_t row = 1; row <= w.rows(c); ++row) {
        // The first row that matches is taken, and choose by row number makes the tests for kind
        // and reach.
        if (rt::clipView(w.choiceText(c, row)) == rt::clipView(text)) {
            return choose(w, c, static_cast<int>(row));
        }
    }
    return false;
}

namespace {

// The list whose row is being edited, when the user can reach it; kNoControl otherwise.
ControlId editedList(const Window& w, Ref list) {
    const ControlId c = w.id(list);
    return c != kNoControl && w.reachable(c) && w.editingRow(c) != 0 ? c : kNoControl;
}

}  // namespace

bool completeEdit(Window& w, Ref list, std::vector<std::string> texts) {
    const ControlId c = editedList(w, list);
    if (c == kNoControl) {
        return false;
    }
    // One text for each column: missing ones are added empty and extra ones dropped.
    texts.resize(w.format(c).columns.size());
    w.userEdited(c, std::move(texts));
    w.editRow(c, 0);
    w.post(events::EditCompleted, c);
    return true;
}

bool cancelEdit(Window& w, Ref list) {
    const ControlId c = editedList(w, list);
    if (c == kNoControl) {
        return false;
    }
    w.editRow(c, 0);
    w.post(events::EditCancelled, c);
    return true;
}

bool doubleClick(Window& w, Ref ref) {
    const ControlId c = w.id(ref);
    if (c == kNoControl || !w.reachable(c)) {
        return false;
    }
    w.post(events::DoubleClick, c);
    return true;
}

bool focus(Window& w, Ref ref) {
    const ControlId c = w.id(ref);
    if (c == kNoControl || !w.reachable(c)) {
        return false;
    }
    // Selected tells of a change, so a control that already has the focus posts none.
    if (w.focus() != c) {
        w.select(c);
        w.post(events::Selected, c);
    }
    return true;
}

bool press(Window& w, Key key) {
    // Enter presses the button in hand before the window's default button, as Space does.
    const bool enter = key == Key{KeyCode::Enter, NoModifier};
    if (enter && w.kind(w.focus()) == ControlKind::Button && w.reachable(w.focus())) {
        return click(w, w.focus());
    }
    // A control that owns the key settles the matter: if click fails, the key is not tried as an
    // alert or as Escape. An Escape given to a button therefore clicks it and does not close the
    // window.
    if (const ControlId c = w.controlForKey(key); c != kNoControl) {
        return click(w, c);
    }
    if (w.alerted(key)) {
        w.post(Event{events::AlertKey, w.focus(), key});
        return true;
    }
    if (key == Key{KeyCode::Escape, NoModifier}) {
        closeBox(w);
        return true;
    }
    if (enter && isField(w.kind(w.focus())) && w.reachable(w.focus())) {
        accept(w, w.focus());
        return true;
    }
    return false;
}

void closeBox(Window& w) {
    w.post(events::CloseWindow);
}

void activate(Window& w) {
    w.post(events::GainFocus);
}

}  // namespace qm::win::user
