#pragma once
// Inside the window model: how window runs tell the frame registry about frames and children.

#include "platform/window/window.hpp"

namespace qm::win::detail {

// A frame's window opened or closed (WindowManager::Open and close).
void frameOpened(Window& frame);
void frameClosed(Window& frame);
// Ends the frame's children before the frame goes (modeless.cpp).
void closeChildren(Window& frame);

}  // namespace qm::win::detail
