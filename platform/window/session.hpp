#pragma once
// What goes on for windows other than the one in front: the end of the session, and the
// timers of windows that wait under a modal window.
//
// The end of the session (a termination request, the end of the desktop session) ends the
// program after its orderly close-down, whatever window is open: every window that runs gets
// the close-down event (the session-end target first, ahead of its other events), and a window
// that opens while the session ends gets it right after its opening event. A modal window
// closes first, so the handler that opened it goes on and its own window then closes in turn.
// The session counts as ending until the last running window has closed.
//
// A window whose handler opened a modal window (or a message box) still takes its timer ticks
// while the modal window waits for the user: a scale reading goes on under the About box. Only
// the ticks run, one at a time, and never inside a tick of the same window.
//
//   qm::win::requestSessionEnd();           // the backend, on SIGTERM or the desktop's request
//   qm::win::setSessionEndTarget();         // a host's main window, while its handler runs
//
// GUI thread only.

#include "platform/window/types.hpp"

namespace qm::win {

void requestSessionEnd();
bool sessionEnding();

// The life of a program (the program kit holds one from before its start-up to its end).
// While one lives, a termination request holds until the program ends, also when it comes while
// no window runs (in start-up, between two windows): message boxes after it are not shown, and
// a window that opens after it closes right after its opening event. Without one, the end of
// the session is over once the last running window has closed.
class ProgramSession {
  public:
    ProgramSession();
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;
};

// The window whose handler runs now (the innermost one), else the window opened last, is the
// one told first when the session ends. A second call replaces the first; a target that has
// closed is forgotten.
void setSessionEndTarget();

// Runs the waiting timer ticks of the windows held under a modal wait; true when any ran.
// Backends call it while a modal window or a message box waits.
bool runTimersUnderModal();

// Marks a modal wait that is not a window of this model (a message box) for its lifetime, so
// that the windows under it keep their timers.
class ModalWait {
  public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;
};

}  // namespace qm::win
