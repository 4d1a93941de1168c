// A window's place on a desktop whose window manager frames every window with a title bar and
// borders: the place the window model keeps is the one the window is put back at, so that a
// window opened again at its kept place (the next start of a program) stands where it was.

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>
#include <cmath>
#include <optional>

#include "platform/qtui/desktop.hpp"
#include "platform/qtui/src/map_keeper.hpp"
#include "platform/qtui/tests/managed_desktop.hpp"
#include "testkit/shown_window.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::qtui {
namespace {

using win::ControlKind;

// Where the X server has the window manager's frame of the window, in the server's pixels.
std::optional<QPoint> frameOnTheServer(const QWidget* top) {
    const std::optional<detail::ManagedFrame> frame = detail::managedFrame(top);
    return frame ? std::optional<QPoint>(frame->corner) : std::nullopt;
}

class PlaceUnderAWindowManager : public ::testing::Test, protected ManagedDesktop {
  protected:
    void SetUp() override { ASSERT_TRUE(manager.running()); }
    const std::vector<win::ControlDef> controls{
        {.kind = ControlKind::Button, .label = "?OK", .text = "OK"}};
};

// The kept place in the window's pixels, by the dialog unit it had while shown.
QPoint keptPlace(std::pair<double, double> unit, const win::Window& w) {
    return {static_cast<int>(std::lround(w.windowRect().x * unit.first)),
            static_cast<int>(std::lround(w.windowRect().y * unit.second))};
}

TEST_F(PlaceUnderAWindowManager, AWindowOpenedAtItsKeptPlaceStandsWhereItWas) {
    testkit::OpenedWindow first(controls, {60, 40, 120, 60});
    QWidget* top = ui.topWidget(first.window());
    ASSERT_TRUE(testkit::framed(top));
    const QPoint stood = top->frameGeometry().topLeft();
    const win::Rect kept = first.window().windowRect();

    testkit::OpenedWindow again(controls, kept);
    QWidget* next = ui.topWidget(again.window());
    ASSERT_TRUE(testkit::framed(next));
    EXPECT_EQ(next->frameGeometry().topLeft(), stood);
    EXPECT_EQ(again.window().windowRect().x, kept.x);
    EXPECT_EQ(again.window().windowRect().y, kept.y);
}

// A dialog over its window keeps its place by the same rule: opened again and again at its
// kept place it stands still, rather than a title bar higher at every opening.
TEST_F(PlaceUnderAWindowManager, ADialogOpenedAgainAndAgainAtItsKeptPlaceStandsStill) {
    testkit::OpenedWindow main(controls, {10, 10, 200, 120});
    ASSERT_TRUE(testkit::framed(ui.topWidget(main.window())));
    win::Rect kept{80, 60, 120, 60};
    QPoint stood;
    for (int opening = 0; opening < 3; ++opening) {
        testkit::OpenedWindow dialog(controls, kept);
        QWidget* top = ui.topWidget(dialog.window());
        ASSERT_TRUE(testkit::framed(top));
        if (opening > 0) {
            EXPECT_EQ(top->frameGeometry().topLeft(), stood) << "opening " << opening;
        }
        stood = top->frameGeometry().topLeft();
        dialog.Kill();
        kept = dialog.window().windowRect();
    }
}

// With no kept place a window opens with its whole frame on the screen, a window as high as
// the screen too; the place it closes at is kept though the user never moved it.
TEST_F(PlaceUnderAWindowManager, AFirstOpeningShowsTheWholeFrameAndTheCloseKeepsItsPlace) {
    std::vector<win::ControlDef> tall;
    for (int i = 1; i <= 60; ++i) {
        tall.push_back(
            {.kind = ControlKind::Check, .label = "?C" + std::to_string(i), .text = "Check"});
    }
    testkit::OpenedWindow w(tall);
    QWidget* top = ui.topWidget(w.window());
    ASSERT_TRUE(testkit::framed(top));
    const QRect frame = top->frameGeometry();
    const QRect screen = top->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame)) << "frame at " << frame.x() << "," << frame.y() << " "
                                        << frame.width() << "x" << frame.height();
    const std::pair<double, double> unit = ui.dialogUnit(w.window());
    const std::optional<QPoint> stood = frameOnTheServer(top);
    ASSERT_TRUE(stood.has_value());
    w.Kill();
    ASSERT_TRUE(w.window().windowRect().placed()) << "no place kept";
    const QPoint kept = keptPlace(unit, w.window());
    EXPECT_NEAR(kept.x(), frame.x(), 2);
    EXPECT_NEAR(kept.y(), frame.y(), 2);
    // The pixels kept are the desktop's, where the X server has the frame.
    EXPECT_EQ(w.window().pixelPlace(), (win::PixelPlace{stood->x(), stood->y()}));
}

// A window the user put at a pixel between two dialog units, or at the top edge of the screen,
// comes back to that pixel opening after opening: its kept place carries the pixels.
TEST_F(PlaceUnderAWindowManager, AWindowPutAtAPixelComesBackToItOpeningAfterOpening) {
    for (const QPoint to : {QPoint(137, 0), QPoint(251, 113), QPoint(3, 1)}) {
        win::Rect kept{60, 40, 120, 60};
        std::optional<win::PixelPlace> pixels;
        std::optional<QPoint> stood;
        {
            testkit::OpenedWindow first(controls, kept);
            QWidget* top = ui.topWidget(first.window());
            ASSERT_TRUE(testkit::framed(top));
            top->move(to);
            testkit::pump(300);
            ASSERT_EQ(top->frameGeometry().topLeft(), to);
            // The place is where the X server has the frame, in its own pixels: at a larger
            // scale Qt's frame geometry rounds a border thinner than one of the window's
            // pixels, and is a pixel off where the frame really stands.
            stood = frameOnTheServer(top);
            ASSERT_TRUE(stood.has_value());
            first.Kill();
            kept = first.window().windowRect();
            pixels = first.window().pixelPlace();
        }
        for (int opening = 1; opening <= 3; ++opening) {
            testkit::OpenedWindow again(controls, kept, pixels);
            QWidget* top = ui.topWidget(again.window());
            ASSERT_TRUE(testkit::framed(top));
            EXPECT_EQ(frameOnTheServer(top), stood)
                << "opening " << opening << " to " << to.x() << "," << to.y();
            again.Kill();
            kept = again.window().windowRect();
            pixels = again.window().pixelPlace();
        }
    }
}

// A window that stands at a pixel of the desktop's, also one within a pixel of the window's at
// a larger scale, stays there when its program gives it another size, and again another.
TEST_F(PlaceUnderAWindowManager, AWindowAtAPixelStaysThereAsItsProgramResizesIt) {
    std::pair<double, double> unit;
    qreal ratio = 1;
    {
        testkit::OpenedWindow first(controls, {60, 40, 120, 60});
        QWidget* top = ui.topWidget(first.window());
        ASSERT_TRUE(testkit::framed(top));
        unit = ui.dialogUnit(first.window());
        ratio = top->devicePixelRatioF();
    }
    for (const QPoint pixel : {QPoint(274, 0), QPoint(275, 1), QPoint(8, 22)}) {
        const QPointF inWindow = QPointF(pixel) / ratio;
        const win::Rect kept{static_cast<int>(std::lround(inWindow.x() / unit.first)),
                             static_cast<int>(std::lround(inWindow.y() / unit.second)), 120, 60};
        testkit::OpenedWindow w(controls, kept, win::PixelPlace{pixel.x(), pixel.y()});
        QWidget* top = ui.topWidget(w.window());
        ASSERT_TRUE(testkit::framed(top));
        EXPECT_EQ(frameOnTheServer(top), pixel) << "opened";
        for (const auto& [width, height] : {std::pair{160, 80}, std::pair{130, 70}}) {
            const QSize before = top->size();
            w.window().setWindowSize(width, height);
            testkit::drain(w.window());
            testkit::pump(300);
            ASSERT_NE(top->size(), before) << "not resized";
            EXPECT_EQ(frameOnTheServer(top), pixel) << "resized to " << width << "x" << height;
        }
    }
}

// A desktop that no window manager runs on: the X server itself takes a window's place.
class PlaceWithoutAWindowManager : public ::testing::Test {
  protected:
    QApplication& app = testkit::desktopApp();
    testkit::TempEnv env;
    const std::string home = env.desktopHome();
    Desktop desktop;
    QtUi& ui = desktop.ui();
    const std::vector<win::ControlDef> controls{
        {.kind = ControlKind::Button, .label = "?OK", .text = "OK"}};
};

// A shown window that its program moves stands where it was put, and one put reaching over
// the screen's edge is kept on the screen, though no manager answers a request for its frame.
TEST_F(PlaceWithoutAWindowManager, AShownWindowMovedByItsProgramStandsThereOnTheScreen) {
    testkit::OpenedWindow w(controls, {10, 10, 120, 60});
    QWidget* top = ui.topWidget(w.window());
    testkit::pump(300);
    ASSERT_TRUE(top->isVisible());
    const std::pair<double, double> unit = ui.dialogUnit(w.window());
    const QPoint wanted(static_cast<int>(std::lround(50 * unit.first)),
                        static_cast<int>(std::lround(30 * unit.second)));
    w.window().setWindowRect({50, 30, 120, 60});
    testkit::drain(w.window());
    testkit::pump(300);
    EXPECT_EQ(top->geometry().topLeft(), wanted);

    w.window().setWindowRect({5000, 30, 120, 60});
    testkit::drain(w.window());
    testkit::pump(300);
    const QRect screen = top->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(top->geometry()))
        << "at " << top->geometry().x() << "," << top->geometry().y();
}

// A place an earlier build kept in the window's own pixels brings the window back to the
// desktop's pixel that the window's covers, and is kept in the desktop's pixels from then on.
TEST_F(PlaceUnderAWindowManager, APlaceKeptInTheWindowsOwnPixelsIsReckonedInTheDesktopsOnce) {
    std::pair<double, double> unit;
    {
        testkit::OpenedWindow first(controls, {60, 40, 120, 60});
        ASSERT_TRUE(testkit::framed(ui.topWidget(first.window())));
        unit = ui.dialogUnit(first.window());
    }
    // A pixel that rounds to a place in dialog units and is not the one that place stands
    // for, so that the window comes back to it only by the pixels kept.
    const auto besides = [](double du) -> std::optional<std::pair<int, int>> {
        for (int units = 40; units < 80; ++units) {
            const auto own = static_cast<int>(std::lround(units * du));
            for (const int pixel : {own - 1, own + 1}) {
                if (std::lround(pixel / du) == units) {
                    return std::pair{units, pixel};
                }
            }
        }
        return std::nullopt;
    };
    const auto across = besides(unit.first);
    const auto down = besides(unit.second);
    ASSERT_TRUE(across && down);
    testkit::OpenedWindow again(
        controls, {across->first, down->first, 120, 60},
        win::PixelPlace{.x = across->second, .y = down->second, .windowPixels = true});
    QWidget* top = ui.topWidget(again.window());
    ASSERT_TRUE(testkit::framed(top));
    const qreal ratio = top->devicePixelRatioF();
    const QPoint wanted(qRound(across->second * ratio), qRound(down->second * ratio));
    EXPECT_EQ(frameOnTheServer(top), wanted);
    again.Kill();
    EXPECT_EQ(again.window().pixelPlace(), (win::PixelPlace{wanted.x(), wanted.y()}));
}

}  // namespace
}  // namespace qm::qtui
