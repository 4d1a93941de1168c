#pragma once
// A real X server for the desktop tests: Xvfb on a display number it picks itself (tests of
// both builds run side by side, each on its own), reached only through its local socket. The
// test program's QApplication is then made on it, so its windows are mapped, painted and
// grabbed as on a user's desktop.
//
//   QApplication& app = qm::testkit::desktopApp();   // first use starts the server
//   QScreen* s = app.primaryScreen();                  // 1366x768 logical pixels

#include <sys/types.h>

#include <QApplication>
#include <string>

#include "testkit/xvfb.hpp"

namespace qm::testkit {

class XServer {
  public:
    using Access = Xvfb::Access;

    // A screen of width x height device pixels, 24-bit colour. A server that does not start
    // is a test failure (display() stays empty).
    XServer(int width, int height, Access access = Access::ThisAccount);

    // ":NN", as DISPLAY takes it.
    const std::string& display() const { return server_.display(); }
    bool running() const { return !display().empty(); }

  private:
    Xvfb server_;
};

// A window manager (openbox) on the X server that DISPLAY names, for what shows only when the
// desktop frames windows with a title bar and borders. It is ended with the object. A window
// manager that does not start is a test failure (running() stays false). Started Ready, it
// manages the screen when the constructor returns; started AtOnce, it is still starting (a
// desktop whose programs start beside its window manager).
class FramingWindowManager {
  public:
    enum class Start { Ready, AtOnce };
    explicit FramingWindowManager(Start start = Start::Ready);
    ~FramingWindowManager();
    FramingWindowManager(const FramingWindowManager&) = delete;
    FramingWindowManager& operator=(const FramingWindowManager&) = delete;

    bool running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// The scale the desktop runs at (QT_SCALE_FACTOR, 1 when unset).
double desktopScale();

// The desktop's screen in logical pixels: QM_DESKTOP_SCREEN ("1024x768") where a test runs on a
// smaller screen, else 1366x768.
struct ScreenSize {
    int width = 1366;
    int height = 768;
};
ScreenSize desktopScreen();

// The test program's one QApplication on an X server of its own whose screen is the desktop's
// screen (desktopScreen(), 1366x768 logical pixels) at the desktop's scale (2732x1536 device
// pixels at 2x). The server lives
// until the test program ends, after the application.
QApplication& desktopApp();

}  // namespace qm::testkit
