#pragma once
// A look of the desktop tour: in every drop list in front of a window, the list is opened and
// Enter pressed in it, as a user picks the item in hand. The key must take that item and close
// the list only: the window still runs with no other control pressed (the default button would
// close a dialog with the choice not yet taken), and the list's choice is the item picked.
//
//   for (std::string& f : enterInOpenLists(name, w, ui)) { fault(std::move(f)); }
//
// GUI thread only, with the window shown on a real X server.

#include <string>
#include <vector>

#include "platform/qtui/qt_ui.hpp"
#include "platform/window/window.hpp"

namespace qm::program {

// The faults found, each naming the window (by `name`) and the list.
std::vector<std::string> enterInOpenLists(const std::string& name, win::Window& w, qtui::QtUi& ui);

}  // namespace qm::program
