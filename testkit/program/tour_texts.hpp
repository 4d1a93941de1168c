#pragma once
// A look of the desktop tour: every text of several lines in front of a window shows all of
// its lines, each whole: no line is wider than the text's room, and lines taller than the
// control scroll within it rather than being cut at its bottom edge.
//
//   for (CutText& c : cutTexts(name, w, ui)) { fault(std::move(c.fault)); }
//
// GUI thread only, with the window shown.

#include <string>
#include <vector>

#include "platform/qtui/qt_ui.hpp"
#include "platform/window/window.hpp"

namespace qm::program {

struct CutText {
    std::string label;  // the control's
    std::string fault;  // naming the window (by `name`), the control and its text
};

std::vector<CutText> cutTexts(const std::string& name, win::Window& w, qtui::QtUi& ui);

}  // namespace qm::program
