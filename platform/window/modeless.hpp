#pragma once
// Modeless windows: a window procedure that runs beside the others instead of inside its
// caller, where the original ran a window "on its own thread". It lives on the GUI thread
// like every window: startModeless runs its Init and returns at once; from then on its events
// are taken one at a time, in the order they were posted, whenever the GUI thread waits (the
// backend's loop, a modal window's run), but never inside one of its own handlers. When it
// closes, its Kill runs and the procedure object is destroyed.
//
//   qm::win::WindowLink viewer = qm::win::startModeless(std::make_unique<LogViewer>(log));
//   viewer.post(kReloadLog);  // from any thread; does nothing once the viewer has closed
//
// Everything here but WindowLink belongs to the GUI thread.

#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/window/manager.hpp"
#include "platform/window/types.hpp"

namespace qm::win {

// The owner's way to reach a modeless window: it posts events while the window is open.
class WindowLink {
  public:
    WindowLink() = default;
    // Whether the window is still open.
    bool open() const;
    // Queues an event for the window; false (nothing queued) once the window has closed.
    bool post(EventCode code, ControlId control = kNoControl) const;

  private:
    friend class ModelessWindows;
    struct Box {
        mutable std::mutex mutex;
        Window* window = nullptr;
    };
    std::shared_ptr<Box> box_;
};

// Starts the procedure beside the open windows. A procedure whose Init fails or opens no
// window is killed and destroyed at once, and the link is closed from the start.
WindowLink startModeless(std::unique_ptr<WindowManager> procedure);

// Runs the waiting events of every modeless window (of one window) whose handler is not in
// hand; true when any event ran. Backends call it while the GUI thread waits.
bool runModeless();
bool runModeless(Window& window);

// Modeless windows open now.
size_t modelessCount();

// Ends every modeless window (a program does this when its main window has closed, before it
// stops its libraries): each gets the close-down event and runs it; one that still does not
// close is killed.
void closeModeless();

}  // namespace qm::win
