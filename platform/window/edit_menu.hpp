#pragma once
// The runtime's standard Edit menu: Cut, Copy and Paste as standard commands, which act on the
// field that has the focus (see Standard). A frame appends the rows to its table:
//
//   window().add(qm::win::editMenu());

#include <vector>

#include "platform/window/control.hpp"

namespace qm::win {

inline std::vector<ControlDef> editMenu() {
    constexpr const char* kMenu = "?EDITMENU";
    return {{.kind = ControlKind::Menu, .label = kMenu, .text = "&Edit"},
            {.kind = ControlKind::Item,
             .label = "?CUT",
             .text = "Cu&t",
             .parent = kMenu,
             .standard = Standard::Cut},
            {.kind = ControlKind::Item,
             .label = "?COPY",
             .text = "&Copy",
             .parent = kMenu,
             .standard = Standard::Copy},
            {.kind = ControlKind::Item,
             .label = "?PASTE",
             .text = "&Paste",
             .parent = kMenu,
             .standard = Standard::Paste}};
}

}  // namespace qm::win
