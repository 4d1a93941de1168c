// A frame on the desktop: one window whose child windows stand inside its area, which grows
// to hold a child larger than itself; its Window menu lists the open children, brings the one
// chosen to the front, and tiles them inside the area.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <set>
#include <utility>

#include "platform/qtui/desktop.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/modeless.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/shown_window.hpp"

namespace qm::qtui {
namespace {

using testkit::drain;
using testkit::pump;
using win::ControlKind;

// A child window, opened hidden and shown once open, as a program's are; with `kept`, it is put
// at the place kept there after it opened, and keeps its place there when it closes, as a
// program keeps it in its settings.
class Child final : public win::WindowManager {
  public:
    Child(std::string caption, int width, int height, win::Rect* kept = nullptr,
          std::string closeText = "Close")
        : caption_(std::move(caption)),
          width_(width),
          height_(height),
          kept_(kept),
          closeText_(std::move(closeText)) {}
    win::Level Init() override {
        window().setCaption(caption_);
        window().add({{.kind = ControlKind::Button, .label = "?CLOSE", .text = closeText_}});
        window().setWindowSize(width_, height_);
        setCloseControl("?CLOSE");
        window().hideWindow();
        Open();
        if (kept_ != nullptr && kept_->placed()) {
            window().setWindowRect({kept_->x, kept_->y, width_, height_});
        }
        return win::Level::Benign;
    }
    win::Level TakeWindowEvent() override {
        if (eventCode() == win::events::OpenWindow) {
            window().showWindow();
        }
        return WindowManager::TakeWindowEvent();
    }
    win::Level Kill() override {
        if (kept_ != nullptr) {
            *kept_ = window().windowRect();
        }
        return WindowManager::Kill();
    }

  private:
    std::string caption_;
    int width_;
    int height_;
    win::Rect* kept_;
    std::string closeText_;
};

class Frame final : public win::WindowManager {
  public:
    win::Level Init() override {
        window().setCaption("Frame");
        window().setFrame(true);
        window().add(win::windowMenu());
        window().setWindowSize(150, 80);
        Open();
        return win::Level::Benign;
    }
    // Runs the events in hand, as the frame's loop would.
    void run() {
        for (const win::Event& e : drain(window())) {
            dispatch(e);
        }
    }
};

QMdiSubWindow* placeOf(QtUi& ui, const win::Window& w) {
    QWidget* top = ui.topWidget(w);
    return top != nullptr ? qobject_cast<QMdiSubWindow*>(top->parentWidget()) : nullptr;
}

int visibleWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        n += w->isWindow() && w->isVisible() && qobject_cast<QMenu*>(w) == nullptr ? 1 : 0;
    }
    return n;
}

// A frame open on the desktop, its first events taken.
class FrameOnTheDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(frame.Init(), win::Level::Benign);
        frame.run();
    }

    QApplication& app = testkit::qtApp();
    Desktop desktop;
    QtUi& ui = desktop.ui();
    Frame frame;
};

TEST_F(FrameOnTheDesktop, ChildrenStandInsideTheOneFrameWindowAndItsWindowMenuReachesThem) {
    const win::WindowLink one = win::startModeless(std::make_unique<Child>("One", 300, 200));
    const win::WindowLink two = win::startModeless(std::make_unique<Child>("Two", 100, 60));
    pump(200);
    const std::vector<win::Window*> children = win::childWindows(frame.window());
    ASSERT_EQ(children.size(), 2u);

    QWidget* frameTop = ui.topWidget(frame.window());
    auto* area = frameTop->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    for (win::Window* c : children) {
        SCOPED_TRACE(c->caption());
        QMdiSubWindow* place = placeOf(ui, *c);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->mdiArea(), area);
        EXPECT_EQ(ui.topWidget(*c)->window(), frameTop);
        EXPECT_TRUE(place->isVisible());
        // The frame grew to hold the larger child whole.
        EXPECT_TRUE(area->viewport()->rect().contains(place->geometry()))
            << place->geometry().width() << "x" << place->geometry().height() << " in "
            << area->viewport()->width() << "x" << area->viewport()->height();
    }
    EXPECT_EQ(visibleWindows(), 1) << "the frame is the only window on the desktop";

    // The Window menu lists both children; choosing the first brings it to the front.
    QMenu* menu = ui.action(frame.window(), "?WINDOWMENU")->menu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QAction* chooseOne = nullptr;
    QStringList listed;
    for (QAction* a : menu->actions()) {
        if (a->text().startsWith('&') && a->isCheckable()) {
            listed << a->text();
            if (a->text().endsWith("One")) {
                chooseOne = a;
            }
        }
    }
    EXPECT_EQ(listed, (QStringList{"&1 One", "&2 Two"}));
    ASSERT_NE(chooseOne, nullptr);
    chooseOne->trigger();
    pump();
    EXPECT_EQ(area->activeSubWindow(), placeOf(ui, *children[0]));

    // Tile puts them side by side inside the area.
    ui.action(frame.window(), "?WINDOWTILE")->trigger();
    frame.run();
    pump();
    const QRect a = placeOf(ui, *children[0])->geometry();
    const QRect b = placeOf(ui, *children[1])->geometry();
    EXPECT_FALSE(a.intersects(b)) << "tiles do not overlap";
    // Places are kept in dialog units: a pixel either way is their rounding.
    const QRect inside = area->viewport()->rect().adjusted(-1, -1, 1, 1);
    EXPECT_TRUE(inside.contains(a));
    EXPECT_TRUE(inside.contains(b));
    EXPECT_GT(a.width() + b.width(), area->viewport()->width() * 9 / 10) << "they fill the width";

    frame.Kill();
    EXPECT_EQ(win::modelessCount(), 0u) << "the children closed with their frame";
}

// A child window opened before its frame first waits for the user (the program's first
// window, started as the frame opens) is still held whole once the frame takes the size of
// its own content.
TEST_F(FrameOnTheDesktop, AFrameFittedAtItsFirstWaitKeepsRoomForItsChildren) {
    const win::WindowLink child = win::startModeless(std::make_unique<Child>("Rates", 300, 200));
    pump(100);
    frame.window().post(win::kFirstUserEvent);
    ui.wait(frame.window());  // the first wait fits the frame
    pump(100);
    const std::vector<win::Window*> children = win::childWindows(frame.window());
    ASSERT_EQ(children.size(), 1u);
    auto* area = ui.topWidget(frame.window())->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    QMdiSubWindow* place = placeOf(ui, *children[0]);
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(area->viewport()->rect().contains(place->geometry()))
        << place->geometry().width() << "x" << place->geometry().height() << " in "
        << area->viewport()->width() << "x" << area->viewport()->height();
    frame.Kill();
}

// The program's icon arrives after its first windows open: a child window already open in
// the frame takes it into its title bar, in place of the toolkit's own.
TEST_F(FrameOnTheDesktop, AChildOpenBeforeTheProgramsIconArrivesTakesIt) {
    const QIcon before = QApplication::windowIcon();
    const win::WindowLink child = win::startModeless(std::make_unique<Child>("Rates", 300, 200));
    pump(100);
    const std::vector<win::Window*> children = win::childWindows(frame.window());
    ASSERT_EQ(children.size(), 1u);
    QMdiSubWindow* place = placeOf(ui, *children[0]);
    ASSERT_NE(place, nullptr);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const QIcon programs(picture);
    QApplication::setWindowIcon(programs);
    pump(50);
    EXPECT_EQ(place->windowIcon().cacheKey(), programs.cacheKey());
    QApplication::setWindowIcon(before);
    frame.Kill();
}

// Children opened one after another without a kept place, too large to stand side by side in
// the frame, do not stand exactly on one another, where the user would see only the last of
// them: each stands apart from those already open, as the frame's Cascade would put them.
TEST_F(FrameOnTheDesktop, ChildrenWithoutAKeptPlaceDoNotHideOneAnother) {
    std::vector<win::WindowLink> links;
    for (const char* caption : {"One", "Two", "Three", "Four"}) {
        links.push_back(win::startModeless(std::make_unique<Child>(caption, 300, 200)));
    }
    pump(200);
    const std::vector<win::Window*> children = win::childWindows(frame.window());
    ASSERT_EQ(children.size(), 4u);
    std::set<std::pair<int, int>> corners;
    for (const win::Window* c : children) {
        const QPoint at = placeOf(ui, *c)->pos();
        EXPECT_TRUE(corners.insert({at.x(), at.y()}).second)
            << c->caption() << " stands on another child at " << at.x() << "," << at.y();
    }
    frame.Kill();
}

// A child that the frame placed keeps that place: closed and opened again, it comes back there,
// not wherever the frame would place a new child by then, and the frame, which made room for it
// there, needs to grow no further. The three children fit the screen where the frame stands
// them, so that none is moved back into the area onto another's place.
TEST_F(FrameOnTheDesktop, AChildClosedAndOpenedAgainComesBackToThePlaceTheFrameGaveIt) {
    win::Rect kept{};
    std::vector<win::WindowLink> others;
    for (const char* caption : {"One", "Two"}) {
        others.push_back(win::startModeless(std::make_unique<Child>(caption, 300, 150)));
    }
    const win::WindowLink log = win::startModeless(std::make_unique<Child>("Log", 300, 150, &kept));
    pump(200);
    ASSERT_EQ(win::childWindows(frame.window()).size(), 3u);
    const QPoint stood = placeOf(ui, *win::childWindows(frame.window())[2])->pos();
    const QSize frameSize = ui.topWidget(frame.window())->window()->size();
    log.post(win::events::CloseWindow);
    pump(200);
    ASSERT_EQ(win::childWindows(frame.window()).size(), 2u);
    EXPECT_TRUE(kept.placed());

    const win::WindowLink again =
        win::startModeless(std::make_unique<Child>("Log", 300, 150, &kept));
    pump(200);
    ASSERT_EQ(win::childWindows(frame.window()).size(), 3u);
    // Places are kept in dialog units: a pixel either way is their rounding.
    const QPoint at = placeOf(ui, *win::childWindows(frame.window())[2])->pos();
    EXPECT_LE((at - stood).manhattanLength(), 2) << at.x() << "," << at.y();
    EXPECT_EQ(ui.topWidget(frame.window())->window()->size(), frameSize);
    frame.Kill();
}

// A frame is as large as its content needs: a child that made it grow gives that room back
// when it closes, whichever closes first, and a child that stays keeps the room it needs.
TEST_F(FrameOnTheDesktop, AChildThatMadeTheFrameGrowGivesTheRoomBackWhenItCloses) {
    QWidget* frameTop = ui.topWidget(frame.window())->window();
    const QSize own = frameTop->size();
    const auto [du, dv] = ui.dialogUnit(frame.window());
    ASSERT_GT(du, 0);
    // Both beside the frame's area, the second further out than the first.
    const QSize screen = frameTop->screen()->availableGeometry().size();
    win::Rect near{static_cast<int>(own.width() / du), 5, 40, 30};
    win::Rect far{static_cast<int>(own.width() / du) + 50, 5, 40, 30};
    ASSERT_LT((far.x + far.width) * du, screen.width() - 40) << "the test's children must fit";
    const auto opened = [&](const char* caption, win::Rect* at) {
        const win::WindowLink link =
            win::startModeless(std::make_unique<Child>(caption, at->width, at->height, at));
        pump(200);
        return link;
    };
    const auto closed = [&](const win::WindowLink& link) {
        link.post(win::events::CloseWindow);
        pump(200);
    };
    const win::WindowLink first = opened("Near", &near);
    const QSize withNear = frameTop->size();
    ASSERT_GT(withNear.width(), own.width()) << "the frame must grow for the test";
    const win::WindowLink second = opened("Far", &far);
    ASSERT_GT(frameTop->width(), withNear.width());
    closed(second);
    EXPECT_EQ(frameTop->size(), withNear) << "Near still needs its room";
    const win::WindowLink again = opened("Far", &far);
    closed(first);
    EXPECT_GT(frameTop->width(), withNear.width()) << "Far still needs its room";
    QMdiSubWindow* place = placeOf(ui, *win::childWindows(frame.window()).at(0));
    ASSERT_NE(place, nullptr);
    auto* area = frameTop->findChild<QMdiArea*>();
    EXPECT_TRUE(area->viewport()->rect().contains(place->geometry()));
    closed(again);
    EXPECT_EQ(frameTop->size(), own);
    frame.Kill();
}

// Where the screen ends before the frame has grown to hold a child (one kept at a place far to
// the right, one larger than the screen), the child stands back inside the frame's area, no
// larger than the area can be on the screen: the area shows no scroll bars, and what lay beyond
// its edge, the child's buttons among it, would be out of reach.
TEST_F(FrameOnTheDesktop, AChildTheScreenCannotMakeRoomForStandsWithinTheFrame) {
    QWidget* frameTop = ui.topWidget(frame.window())->window();
    const QSize screen = frameTop->screen()->availableGeometry().size();
    auto* area = frameTop->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    const auto [du, dv] = ui.dialogUnit(frame.window());
    ASSERT_GT(du, 0);
    // Right of the screen's edge, and bigger than the whole screen.
    win::Rect farRight{static_cast<int>(screen.width() / du), 10, 200, 100};
    const int tallWide[] = {static_cast<int>(2 * screen.width() / du),
                            static_cast<int>(2 * screen.height() / dv)};
    const win::WindowLink one =
        win::startModeless(std::make_unique<Child>("Far", 200, 100, &farRight));
    const win::WindowLink two =
        win::startModeless(std::make_unique<Child>("Huge", tallWide[0], tallWide[1]));
    pump(300);
    const std::vector<win::Window*> children = win::childWindows(frame.window());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_LE(frameTop->width(), screen.width());
    EXPECT_LE(frameTop->height(), screen.height());
    for (const win::Window* c : children) {
        SCOPED_TRACE(c->caption());
        const QMdiSubWindow* place = placeOf(ui, *c);
        ASSERT_NE(place, nullptr);
        EXPECT_TRUE(area->viewport()->rect().contains(place->geometry()))
            << place->geometry().x() << "," << place->geometry().y() << " "
            << place->geometry().width() << "x" << place->geometry().height() << " in "
            << area->viewport()->width() << "x" << area->viewport()->height();
    }
    frame.Kill();
}

// A child window's mnemonic works inside its frame: the frame's menu of the same letter gives
// way while the child is open, and takes its letter back when the child closes.
TEST_F(FrameOnTheDesktop, AMenuGivesWayToTheMnemonicOfAChildWindowAndTakesItBack) {
    QAction* menu = ui.action(frame.window(), "?WINDOWMENU");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->text().toStdString(), "&Window");
    const win::WindowLink child =
        win::startModeless(std::make_unique<Child>("Check", 200, 80, nullptr, "&Wait"));
    const win::WindowLink other = win::startModeless(std::make_unique<Child>("Other", 200, 80));
    pump(200);
    ASSERT_EQ(win::childWindows(frame.window()).size(), 2u);
    EXPECT_EQ(menu->text().toStdString(), "W&indow") << "the child's &Wait keeps Alt+W";
    child.post(win::events::CloseWindow);
    pump(200);
    ASSERT_EQ(win::childWindows(frame.window()).size(), 1u);
    EXPECT_EQ(menu->text().toStdString(), "&Window");
}

}  // namespace
}  // namespace qm::qtui
