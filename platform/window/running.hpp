#pragma once
// The windows that run in the process and the handlers and modal waits in hand on the GUI
// thread, innermost last: what the session end and the timers under a modal window need to
// know. Internal to the window library (see session.hpp).

#include <vector>

namespace qm::win {

class WindowManager;

class RunningWindows {
  public:
    struct Entry {
        WindowManager* manager = nullptr;  // null for a modal wait outside the model
        bool waiting = false;              // a modal wait for the user, else a handler
    };
    struct State {
        std::vector<WindowManager*> windows;  // opened and not yet closed, oldest first
        std::vector<Entry> frames;
    };

    // A handler (waiting = false) or a modal wait of the manager, for the object's lifetime.
    class Frame {
      public:
        Frame(WindowManager* m, bool waiting);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
    };

    static State& state();
    static void opened(WindowManager& m);
    static void closed(WindowManager& m);
    static bool runTimers();
    static WindowManager* current();
};

}  // namespace qm::win
