#pragma once
// The main window's table: sheets, tabs, the named areas the option routines fill, the entries,
// the results, the lists and the buttons, in one declarative list. No coordinates: every row
// takes a cell of its container's grid.

#include <vector>

#include "platform/window/control.hpp"

namespace qm::tariffdesk {

// The title the window carries in its table; the supported rate case is added when it opens.
inline constexpr const char* kWindowTitle = "TariffDesk (2020-11-06) -- ";

// The window's rows: the frame first (sheets, tabs, areas), then the option rows, each under
// the container its parent names, then the frame's own controls.
std::vector<win::ControlDef> mainLayout(std::vector<win::ControlDef> optionRows);

}  // namespace qm::tariffdesk
