// Drop lists, toolbars and progress bars shown with Qt widgets; a modeless window and worker
// results running while the main window waits in its own loop.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <semaphore>
#include <thread>

#include "platform/qtui/desktop.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/user.hpp"
#include "platform/window/worker.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/shown_window.hpp"

namespace qm::qtui {
namespace {

using testkit::drain;
using testkit::pump;
using Shown = testkit::OpenedWindow;
using win::ControlKind;

class QtKindsTest : public ::testing::Test {
  protected:
    QApplication& app = testkit::qtApp();
    Desktop desktop;
    QtUi& ui() { return desktop.ui(); }
};

std::vector<std::string> items(QComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i) {
        out.push_back(combo->itemText(i).toStdString());
    }
    return out;
}

struct Product {
    rt::FixedText<20> name;
};

TEST_F(QtKindsTest, ADropListShowsItsChoicesAndTheUsersPickReachesTheModel) {
    rt::Queue<Product> products;
    products.add(Product{rt::FixedText<20>("All")});
    Shown s({{.kind = ControlKind::DropList,
              .label = "?POSTAGETYPE",
              .from = "Envelope|Package|Postcards or Aerogrammes"},
             {.kind = ControlKind::DropList, .label = "?SELECTPRODUCT"}});
    win::Window& w = s.window();
    auto* combo = qobject_cast<QComboBox*>(ui().widget(w, "?POSTAGETYPE"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(items(combo),
              (std::vector<std::string>{"Envelope", "Package", "Postcards or Aerogrammes"}));
    EXPECT_EQ(combo->currentIndex(), -1);
    w.setValue("?POSTAGETYPE", "Package");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(drain(w).empty());  // the program's change is no pick of the user's

    combo->activated(2);  // what the widget signals when the user picks the third row
    EXPECT_EQ(w.value("?POSTAGETYPE").text(), "Postcards or Aerogrammes");
    const std::vector<win::Event> events = drain(w);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, win::events::Accepted);

    // A drop list over a queue follows the queue when the window reads its lists again.
    w.setSource("?SELECTPRODUCT",
                win::queueSource<Product>(products, {win::field(&Product::name)}));
    auto* product = qobject_cast<QComboBox*>(ui().widget(w, "?SELECTPRODUCT"));
    EXPECT_EQ(items(product), std::vector<std::string>{"All"});
    products.add(Product{rt::FixedText<20>("TariffDesk")});
    w.setValue("?SELECTPRODUCT", "TariffDesk");
    w.refreshLists();
    EXPECT_EQ(items(product), (std::vector<std::string>{"All", "TariffDesk"}));
    EXPECT_EQ(product->currentIndex(), 1);
    // A pick the model refuses (the drop list was disabled meanwhile) is not shown.
    w.disable("?SELECTPRODUCT");
    product->activated(0);
    EXPECT_EQ(product->currentIndex(), 1);
    EXPECT_EQ(w.value("?SELECTPRODUCT").text(), "TariffDesk");
}

TEST_F(QtKindsTest, AToolbarStandsAboveTheContentAndHidesWhatItHolds) {
    Shown s({{.kind = ControlKind::Toolbar, .label = "?TOOLBAR"},
             {.kind = ControlKind::Button,
              .label = "?BTNCLOSE",
              .text = "Close",
              .parent = "?TOOLBAR",
              .icon = "exit.gif",
              .flat = true},
             {.kind = ControlKind::String,
              .label = "?STOOLBARIPDISPLAY",
              .text = "qa.example.test",
              .parent = "?TOOLBAR"},
             {.kind = ControlKind::Entry, .label = "?BELOW", .cell = {0, 0}}});
    win::Window& w = s.window();
    pump();
    auto* bar = qobject_cast<QToolBar*>(ui().widget(w, "?TOOLBAR"));
    ASSERT_NE(bar, nullptr);
    QWidget* close = ui().widget(w, "?BTNCLOSE");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(bar->isAncestorOf(close));
    EXPECT_TRUE(close->isVisible());
    QWidget* below = ui().widget(w, "?BELOW");
    EXPECT_LT(bar->mapTo(ui().topWidget(w), QPoint(0, 0)).y(),
              below->mapTo(ui().topWidget(w), QPoint(0, 0)).y());

    drain(w);  // the window's activation
    static_cast<QAbstractButton*>(close)->click();
    const std::vector<win::Event> events = drain(w);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, win::events::Accepted);
    EXPECT_EQ(events[0].control, w.id("?BTNCLOSE"));

    w.hide("?STOOLBARIPDISPLAY");
    pump();
    EXPECT_FALSE(ui().widget(w, "?STOOLBARIPDISPLAY")->isVisible());
    EXPECT_TRUE(close->isVisible());
    w.hide("?TOOLBAR");
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(QtKindsTest, AProgressBarFollowsItsValueWithinItsRange) {
    Shown s({{.kind = ControlKind::Progress, .label = "?P", .range = {.low = 0, .high = 76}}});
    win::Window& w = s.window();
    auto* bar = qobject_cast<QProgressBar*>(ui().widget(w, "?P"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 76);
    w.setValue("?P", 38);
    EXPECT_EQ(bar->value(), 38);
    w.setValue("?P", 500);  // held at the end
    EXPECT_EQ(bar->value(), 76);
    w.setRange("?P", {.low = 0, .high = 1000});
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 500);
}

constexpr win::EventCode kDone = 1600;
constexpr win::EventCode kPing = 1025;

// What the viewer shares with the test: the common log, a count of the pings it has taken
// (so each job after the first waits for the viewer instead of racing it) and a look at its
// window once it has opened.
struct ViewerSide {
    std::vector<std::string> log;
    std::counting_semaphore<8> pinged{0};
    std::function<void(win::Window&)> opened;
};

class Viewer : public win::WindowManager {
  public:
    explicit Viewer(ViewerSide& side) : side_(side) {}
    win::Level Init() override {
        window().setCaption("Viewer");
        window().add({.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"});
        setCloseControl("?CLOSE");
        Open();
        return win::Level::Benign;
    }
    win::Level TakeWindowEvent() override {
        if (eventCode() == win::events::OpenWindow && side_.opened) {
            side_.opened(window());
        }
        if (eventCode() == kPing) {
            side_.log.push_back("viewer ping");
            side_.pinged.release();
        }
        return WindowManager::TakeWindowEvent();
    }

  private:
    ViewerSide& side_;
};

// Starts a modeless viewer and three jobs when it opens; closes when all have come back.
class Main : public win::WindowManager {
  public:
    ViewerSide side;
    std::vector<std::string>& log = side.log;
    std::vector<std::thread::id> threads;
    win::WindowLink viewer;
    win::WorkerJobs<int> work{*this, kDone};  // after `side`: its jobs wait on `side.pinged`

    win::Level Init() override {
        window().setCaption("Main");
        window().add({.kind = ControlKind::Button, .label = "?GO", .text = "Go"});
        Open();
        return win::Level::Benign;
    }
    win::Level TakeWindowEvent() override {
        if (eventCode() == win::events::OpenWindow) {
            viewer = win::startModeless(std::make_unique<Viewer>(side));
            for (int i = 1; i <= 3; ++i) {
                work.submit([this, i](const std::stop_token&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(40 / i));
                    // The result before this one must have reached the viewer first; a
                    // viewer that never runs while the main window waits fails the order
                    // below after the bound instead of hanging.
                    if (i > 1) {
                        side.pinged.try_acquire_for(std::chrono::seconds(10));
                    }
                    return i;
                });
            }
        }
        if (eventCode() == kDone) {
            if (auto r = work.take()) {
                log.push_back("result " + std::to_string(*r));
                threads.push_back(std::this_thread::get_id());
                viewer.post(kPing);
                if (*r == 3) {
                    post(win::events::CloseWindow);
                }
            }
        }
        return WindowManager::TakeWindowEvent();
    }
};

TEST_F(QtKindsTest, AModelessWindowAndWorkerResultsRunWhileTheMainWindowWaits) {
    Main m;
    bool viewerModal = true;
    bool viewerOwned = true;
    m.side.opened = [&](win::Window& w) {
        viewerModal = ui().topWidget(w)->isModal();
        viewerOwned = ui().topWidget(w)->parentWidget() != nullptr;
    };
    m.Run();
    pump();  // the viewer takes the last ping from the backend's loop
    const std::vector<std::string> expected = {"result 1",    "viewer ping", "result 2",
                                               "viewer ping", "result 3",    "viewer ping"};
    std::vector<std::string> got = m.log;
    EXPECT_EQ(got, expected);
    for (const std::thread::id t : m.threads) {
        EXPECT_EQ(t, std::this_thread::get_id());
    }
    EXPECT_FALSE(viewerModal);
    EXPECT_FALSE(viewerOwned);
    EXPECT_EQ(win::modelessCount(), 1u);
    win::closeModeless();
    EXPECT_EQ(win::modelessCount(), 0u);
    EXPECT_TRUE(ui().windows().empty());
}

}  // namespace
}  // namespace qm::qtui
