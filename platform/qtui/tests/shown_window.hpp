#pragma once
// Helpers of the Qt backend's tests: letting the event loop run, taking the events a window
// has queued, and a window opened on the backend without running its loop, so that a test
// can look at the widgets between changes.

#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "platform/window/manager.hpp"

namespace qm::qtui::test {

inline void pump(int ms = 50) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline std::vector<win::Event> drain(win::Window& w) {
    std::vector<win::Event> out;
    win::Event e;
    while (w.takeEvent(e)) {
        out.push_back(e);
    }
    return out;
}

// A window opened on the Qt backend without running its loop, so the test can look at the
// widgets between changes.
class Shown : public win::WindowManager {
  public:
    explicit Shown(const std::vector<win::ControlDef>& defs, win::Rect size = {}) {
        window().setCaption("Test");
        window().add(defs);
        if (size.width != win::kAuto) {
            window().setWindowRect(size);
        }
        Open();
        drain(window());
    }
};

}  // namespace qm::qtui::test
