#pragma once
// The desktop's ways of ending a program: SIGTERM (from the session manager, a service
// manager or kill) and the desktop session's own end. Both end the session of the window
// model (every window closes after its orderly close-down) and close the dialogs that are not
// windows of the model (message boxes), so that nothing open holds the program up.
//
// The signal handler only writes a byte to a pipe; the GUI thread reads it and does the work.
// One watch per process (the desktop's); it puts the previous SIGTERM handling back when it
// goes.

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace qm::qtui::detail {

class SessionEndWatch {
  public:
    SessionEndWatch();
    ~SessionEndWatch();
    SessionEndWatch(const SessionEndWatch&) = delete;
    SessionEndWatch& operator=(const SessionEndWatch&) = delete;

    // The end itself, on the GUI thread.
    static void endSession();

  private:
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    QMetaObject::Connection commitData_;
};

}  // namespace qm::qtui::detail
