#pragma once
// A look of the desktop tour: in every drop list in front of a window, the list is opened and
// Enter typed in it, as a user picks the item in hand, and opened again and Escape typed. Each
// key must close the list only: the window still runs with no other control pressed (the
// default button would close a dialog with the choice not yet taken, Cancel would close it),
// Enter makes the item picked the list's choice and Escape leaves the choice as it was. The keys
// are typed on the X server (xdotool), as a keyboard types them.
//
//   for (std::string& f : keysInOpenLists(name, w, ui)) { fault(std::move(f)); }
//
// GUI thread only, with the window shown on a real X server.

#include <string>
#include <vector>

#include "platform/qtui/qt_ui.hpp"
#include "platform/window/window.hpp"

namespace qm::program {

// Types keys (xdotool's names: "Down Return") on the X server that DISPLAY names, as a
// keyboard types them, while the window thread goes on taking its events; false when xdotool
// could not type them.
bool typeOnTheServer(const std::string& keys);

// The events the window has waiting, left waiting in their order.
std::vector<win::Event> waitingEvents(win::Window& w);

// The faults found, each naming the window (by `name`) and the list.
std::vector<std::string> keysInOpenLists(const std::string& name, win::Window& w, qtui::QtUi& ui);

}  // namespace qm::program
