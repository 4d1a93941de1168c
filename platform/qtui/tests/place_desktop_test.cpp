// A window's place on a desktop whose window manager frames every window with a title bar and
// borders: the place the window model keeps is the one the window is put back at, so that a
// window opened again at its kept place (the next start of a program) stands where it was.

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/qtui/desktop.hpp"
#include "testkit/shown_window.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::qtui {
namespace {

using win::ControlKind;

// Until the window manager has framed the window and the window has taken what it was told of
// its place.
bool framed(QWidget* top) {
    for (int i = 0; i < 250; ++i) {
        testkit::pump(20);
        if (top->isVisible() && top->frameGeometry().top() < top->geometry().top()) {
            testkit::pump(100);
            return true;
        }
    }
    return false;
}

TEST(PlaceUnderAWindowManager, AWindowOpenedAtItsKeptPlaceStandsWhereItWas) {
    testkit::desktopApp();
    testkit::TempEnv env;  // the window manager's own files stay in the test's folder
    env.desktopHome();
    const testkit::FramingWindowManager manager;
    ASSERT_TRUE(manager.running());
    Desktop desktop;
    QtUi& ui = desktop.ui();
    const std::vector<win::ControlDef> controls{
        {.kind = ControlKind::Button, .label = "?OK", .text = "OK"}};

    testkit::OpenedWindow first(controls, {60, 40, 120, 60});
    QWidget* top = ui.topWidget(first.window());
    ASSERT_TRUE(framed(top));
    const QPoint stood = top->frameGeometry().topLeft();
    const win::Rect kept = first.window().windowRect();

    testkit::OpenedWindow again(controls, kept);
    QWidget* next = ui.topWidget(again.window());
    ASSERT_TRUE(framed(next));
    EXPECT_EQ(next->frameGeometry().topLeft(), stood);
    EXPECT_EQ(again.window().windowRect().x, kept.x);
    EXPECT_EQ(again.window().windowRect().y, kept.y);
}

}  // namespace
}  // namespace qm::qtui
