#pragma once
// A look of the desktop tour: the Alt letters of a window. Every captioned control in front (a
// button, check box, radio, group, tab, the prompt that names a field) shows a letter, none of
// them shown twice among the controls in front at once nor by a menu of the bar over them; a
// radio of a group with a letter may go without one where its caption has none left (the
// group's letter and the arrow keys reach it). The menus of the bar each show a letter of their
// own, and so do the items of each menu among themselves. Each letter of a control is then
// typed with Alt on the X server (xdotool), as a keyboard types it, and must reach its control
// and no other: a button takes the press, a prompt puts the keyboard into its field, a group
// into one of its controls, a tab shows its page; a menu of the bar opens. What a letter did is
// taken back (the page shown, the keyboard's place, the events it left the window), so the tour
// goes on as it was.
//
//   for (std::string& f : letterFaults(name, w, ui)) { fault(std::move(f)); }
//
// GUI thread only, with the window shown and in front on a real X server.

#include <QString>
#include <string>
#include <vector>

#include "platform/qtui/qt_ui.hpp"
#include "platform/window/window.hpp"

namespace qm::program {

// A caption as the user reads it: each mark dropped, "&&" the one ampersand it shows.
QString readText(const QString& caption);

// The faults found, each naming the window by `name`.
std::vector<std::string> letterFaults(const std::string& name, win::Window& w, qtui::QtUi& ui);

}  // namespace qm::program
