#pragma once
// A program's desktop: installs the Qt window backend and turns the runtime's hooks into real
// dialogs (message boxes, the stop dialog that ends the program or goes on) and the desktop's
// clipboard, for the life of the object. Create it after the QApplication:
//
//   int main(int argc, char** argv) {
//       QApplication app(argc, argv);
//       qm::qtui::Desktop desktop;
//       MainWindow w;                    // a qm::win::WindowManager
//       w.Run();
//   }
//
// Dialogs asked for from another thread are shown on the GUI thread while that thread waits.
// The system beep is the desktop's. Tall scroll bars are drawn from kept pictures, so that
// a repaint stays on the GUI thread (src/paint_cache_style.hpp). When the desktop session ends or
// the program is asked to terminate (SIGTERM), every window closes after its orderly close-down,
// whatever is open, and message boxes asked for after that go to standard error.

#include <QObject>
#include <QWidget>
#include <memory>

#include "platform/qtui/qt_ui.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::qtui {

namespace detail {
class SessionEndWatch;
}

class Desktop {
  public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    QtUi& ui() { return ui_; }

  private:
    QtUi ui_;
    win::Ui* previousUi_ = nullptr;
    rt::MessageHook previousMessage_;
    rt::StopHook previousStop_;
    rt::ClipboardHook previousClipboard_;
    rt::BeepHook previousBeep_;
    std::unique_ptr<detail::SessionEndWatch> sessionEnd_;
};

// The dialogs themselves, on the calling (GUI) thread.
// The window a new box or dialog stands over: the modal window in front (it may not have the
// activation yet: a dialog whose opening asks something), else the active window. A box put
// over another window opens away from the window that asks, under the modal one.
QWidget* dialogOwner();

rt::Button showMessage(const rt::MessageRequest& request);
rt::StopChoice showStop(const std::string& message);

}  // namespace qm::qtui
