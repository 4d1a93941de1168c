#pragma once
// Application frames. A frame is one window that holds the modeless windows opened while it is
// open as its child windows, inside its own area: a child's place is measured from the frame's
// client area, a child brought to the front brings its frame along, and the frame's children
// close before it does. The frame's Window menu arranges its children (the standard commands
// below) and lists them, so that the user can bring any one of them to the front.
//
//   window().setFrame(true);
//   window().add(win::windowMenu());   // "&Window": Tile, Cascade and the open windows

#include <cstddef>
#include <vector>

#include "platform/window/control.hpp"
#include "platform/window/window.hpp"

namespace qm::win {

enum class Arrangement { Tile, TileVertically, TileHorizontally, Cascade };

// The places of `count` windows arranged inside the area: side by side (vertically), one
// above the other (horizontally), in a grid of about as many columns as rows (tile), or each
// a step down and right of the one before at two thirds of the area (cascade).
std::vector<Rect> arrangedRects(Arrangement how, Rect area, size_t count);

// The frame open now, which a modeless window opened now goes into; null when there is none.
Window* openFrame();
// The frame's open children, in the order they opened.
std::vector<Window*> childWindows(const Window& frame);
// Places the frame's shown children as asked, inside its client area (nothing happens while
// the frame's size is not known).
void arrangeChildren(Window& frame, Arrangement how);

// The standard Window menu of a frame: "&Tile" and "&Cascade", then the open child windows.
std::vector<ControlDef> windowMenu();
// The standard "P&rint Setup..." item, in the menu named.
ControlDef printSetupItem(const std::string& menu);

}  // namespace qm::win
