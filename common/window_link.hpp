#pragma once
// A window-model window as other programs know it: a handle of the window port, the messages
// posted to that handle raised as the window's events (the bridge posts the number of the
// event to raise: the designated event of the sign-on, or CloseWindow), and the handle brought
// to the foreground (a second start of the program does that) raising BringToFront. The
// handle goes with the object.
//
//   WindowLink link(window());
//   gbs.MYMAINWINDOWHANDLE = link.handle();

#include "platform/os/window_port.hpp"
#include "platform/window/window.hpp"

namespace qm::common {

class WindowLink {
  public:
    explicit WindowLink(win::Window& window);
    ~WindowLink();
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;

    // 0 when the installed window port gives out no handles of its own.
    os::WindowHandle handle() const { return handle_; }

  private:
    os::HeadlessWindows* port_ = nullptr;
    os::WindowHandle handle_ = 0;
};

}  // namespace qm::common
