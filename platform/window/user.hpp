#pragma once
// What a person does to a window, turned into the model's changes and queued events. The Qt
// backend calls these from its widgets' signals; headless tests call them directly. Each one
// first checks that the control is within the user's reach (shown, enabled, its tab in front)
// and returns false, changing nothing, when it is not.

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/types.hpp"
#include "platform/window/window.hpp"

namespace qm::win::user {

// A button, menu item or check box (which toggles) (a standard edit command raises nothing:
// the backend carries it out), or a radio (which becomes its option's
// choice and accepts the option), or a tab (which comes to the front: NewSelection on its
// sheet).
bool click(Window& w, Ref control);
// Types into an entry or spin box: the text is read through the picture and range into the
// value (readTyped). A text that does not read is kept in the field with its refusal and
// leaves the value as it was. The value is accepted when the user leaves the field or presses
// Enter; until then only a field marked immediate raises an event: a NewSelection for every
// edit that reads.
bool type(Window& w, Ref control, std::string_view text);
// type() followed by the Accepted of the field, or its Refused when the text does not read.
bool enter(Window& w, Ref control, std::string_view text);
// Steps a spin box by `steps` steps of its range (negative steps down), held within the
// range; NewSelection on the spin box.
bool spin(Window& w, Ref control, int steps);
// Chooses a list row (NewSelection on the list) or the n-th tab of a sheet.
bool selectRow(Window& w, Ref list, int row);
bool chooseTab(Window& w, Ref sheet, int tab);
// Picks a row of a drop list: its text becomes the value, and the drop list is accepted
// (a row already chosen changes nothing and raises nothing). By text: the first row that
// shows it, trailing blanks not counting; false when none does.
bool choose(Window& w, Ref drop, int row);
bool choose(Window& w, Ref drop, std::string_view text);
// Ends the edit in place of a list's row with the texts typed into its columns (Enter, or
// Tab out of its last column): EditCompleted on the list. False when no row is being edited.
bool completeEdit(Window& w, Ref list, std::vector<std::string> texts);
// Drops the edit (Escape): EditCancelled on the list.
bool cancelEdit(Window& w, Ref list);
// A double click on a control (a list row, a day cell).
bool doubleClick(Window& w, Ref control);
// Moves the focus to a control (Selected).
bool focus(Window& w, Ref control);
// A key: Enter presses the button that has the focus; otherwise a key accepts the control that
// carries it, else raises AlertKey when the window alerts
// it, else Escape closes the window. False when nothing took the key.
bool press(Window& w, Key key);
// The window's close box (or Alt+F4).
void closeBox(Window& w);
// The window comes to the front.
void activate(Window& w);

}  // namespace qm::win::user
