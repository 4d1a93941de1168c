#pragma once
// The backend that shows windows: Qt when a window system is present, the headless driver in
// tests and in processes without one. The window manager talks to it only through this
// interface; one backend serves the whole process.

#include "platform/window/types.hpp"
#include "platform/window/window.hpp"

namespace qm::win {

enum class Cursor { Normal, Wait, Cross };

class Ui {
  public:
    virtual ~Ui() = default;

    // The window opens (its widgets are made) and closes (they go).
    virtual void opened(Window& w) = 0;
    virtual void closed(Window& w) = 0;
    // A property of a control (or of the window, for control 0) changed.
    virtual void changed(Window& w, ControlId id, Prop prop) = 0;
    // A control was created while the window runs.
    virtual void added(Window& w, ControlId id) = 0;
    // The window's procedure handles one event between these two calls: a backend may hold
    // what handlers change back and forth (a group hidden and shown again) until no event is
    // left waiting, and show only where it ended. Calls nest (a handler that runs a window's
    // event itself).
    virtual void eventBegins(Window&) {}
    virtual void eventEnds(Window&) {}
    // Returns once the window has an event to take; runs the backend's own loop meanwhile.
    virtual void wait(Window& w) = 0;
    // An event was posted to the window, perhaps from another thread.
    virtual void wake(Window& w) = 0;
    virtual void setCursor(Cursor c) = 0;
    virtual Cursor cursor() const = 0;
};

// The process's backend: the one installed, else a headless driver without a script (so a
// window that would wait for a person closes at once instead of blocking the process).
Ui& ui();
// Installs a backend (null goes back to the default) and returns the previous one.
Ui* setUi(Ui* ui);

// The mouse cursor over every window of the process: the busy cursor during long work.
void setCursor(Cursor c);

// Shows the busy cursor for its lifetime, then the one before.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    Cursor previous_;
};

}  // namespace qm::win
