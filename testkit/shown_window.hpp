#pragma once
// Helpers of the Qt backend's tests: letting the event loop run for a while, and a window
// opened on the backend without running its loop, so that a test can look at the widgets
// between changes.
//
//   qm::testkit::OpenedWindow s({{.kind = ControlKind::Entry, .label = "?W"}});
//   QWidget* entry = desktop.ui().widget(s.window(), "?W");

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/window/manager.hpp"
#include "testkit/window_events.hpp"

namespace qm::testkit {

inline void pump(int ms = 50) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until a window manager has framed the window and the window has taken what it was told of
// its place (five seconds at most).
inline bool framed(QWidget* top) {
    for (int i = 0; i < 250; ++i) {
        pump(20);
        if (top->isVisible() && top->frameGeometry().top() < top->geometry().top()) {
            pump(100);
            return true;
        }
    }
    return false;
}

// A window opened on the Qt backend without running its loop, so the test can look at the
// widgets between changes.
class OpenedWindow : public win::WindowManager {
  public:
    explicit OpenedWindow(const std::vector<win::ControlDef>& defs, win::Rect size = {},
                          std::optional<win::PixelPlace> pixels = std::nullopt) {
        window().setCaption("Test");
        window().add(defs);
        if (size.width != win::kAuto) {
            window().setWindowRect(size, pixels);
        }
        Open();
        drain(window());
    }
};

}  // namespace qm::testkit
