/*
 * Keeps one QApplication behind a file-wide pointer: the first qtApp call creates it, and a
 * GoogleTest environment registered during static initialisation deletes it after the tests.
 * leftClick bypasses the event queue, so the widget has handled press and release when it returns.
 */
#include "testkit/qt_app.hpp"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

namespace qm::testkit {

namespace {

QApplication* made = nullptr;

class AppEnvironment final : public ::testing::Environment {
  public:
    void TearDown() override {
        delete made;
        // Cleared so that a later qtApp call, as when the tests are repeated in one process, makes
        // a new application instead of returning the deleted one.
        made = nullptr;
    }
};

// GoogleTest owns the registered environment and deletes it itself.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace

QApplication& qtApp() {
    if (made == nullptr) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must outlast this call.
        static int argc = 1;
        static char name[] = "qtui_tests";
        static char* argv[] = {name, nullptr};
        made = new QApplication(argc, argv);
    }
    return *made;
}

void leftClick(QWidget* w, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The button that changed is the left one, but the set still held is already empty on release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

}  // namespace qm::testkit
