// Keys as the X server delivers them (typed through its test extension, as a user's keyboard
// types), not as events the test sends to a widget: the window system asks the widget with the
// keyboard about a key before any shortcut takes it, which only a key from the server shows.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qtui/desktop.hpp"
#include "platform/qtui/tests/managed_desktop.hpp"
#include "platform/window/manager.hpp"
#include "testkit/program/tour_drop_lists.hpp"
#include "testkit/shown_window.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::qtui {
namespace {

using win::ControlKind;

// Pumps the window's events until `done` holds, two seconds at most.
template <class Done>
bool pumpUntil(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Types the keys on the test's X server, and lets the window take what follows them.
bool typed(const std::string& keys) {
    const bool done = program::typeOnTheServer("--delay 60 " + keys);
    testkit::pump(200);
    return done;
}

// The controls whose events the window has waiting, taken.
std::vector<std::string> pressed(win::Window& w) {
    std::vector<std::string> labels;
    for (win::Event e; w.takeEvent(e);) {
        if (e.control != win::kNoControl && e.code == win::events::Accepted) {
            labels.push_back(w.control(e.control).label);
        }
    }
    return labels;
}

class RealKeys : public ::testing::Test, protected ManagedDesktop {
  protected:
    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        ASSERT_TRUE(manager.running());
    }
};

// A dialog whose OK answers Enter and Cancel Escape: a key in the open list closes only the
// list, Enter taking the item it is on; with the list closed again, Enter answers the dialog.
TEST_F(RealKeys, AKeyInAnOpenDropListClosesOnlyTheListAndEnterAfterItAnswersTheDialog) {
    const struct {
        const char* keys;
        int row;  // the row chosen after them; 0: the one chosen before
    } cases[] = {{"Down Return", 2}, {"Down KP_Enter", 2}, {"Down Escape", 0}};
    for (const auto& c : cases) {
        testkit::OpenedWindow dialog(
            {{.kind = ControlKind::DropList, .label = "?MODEL", .from = "First|Second|Third"},
             {.kind = ControlKind::Button,
              .label = "?OK",
              .text = "OK",
              .key = {win::KeyCode::Enter, win::NoModifier}},
             {.kind = ControlKind::Button,
              .label = "?CANCEL",
              .text = "Cancel",
              .key = {win::KeyCode::Escape, win::NoModifier}}},
            {60, 40, 160, 60});
        win::Window& w = dialog.window();
        auto* list = qobject_cast<QComboBox*>(ui.widget(w, "?MODEL"));
        ASSERT_NE(list, nullptr);
        QWidget* top = ui.topWidget(w);
        ASSERT_TRUE(pumpUntil([&] { return top->isActiveWindow(); })) << c.keys;
        list->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(typed("alt+Down")) << c.keys;
        ASSERT_TRUE(pumpUntil([&] { return list->view()->isVisible(); })) << c.keys;
        pressed(w);
        const int before = w.control("?MODEL").selectedRow;
        ASSERT_TRUE(typed(c.keys)) << c.keys;
        EXPECT_FALSE(list->view()->isVisible()) << c.keys;
        EXPECT_EQ(w.control("?MODEL").selectedRow, c.row != 0 ? c.row : before) << c.keys;
        for (const std::string& label : pressed(w)) {
            EXPECT_EQ(label, "?MODEL") << c.keys << " in the open list pressed " << label;
        }
        ASSERT_TRUE(typed("Return")) << c.keys;
        EXPECT_EQ(pressed(w), std::vector<std::string>{"?OK"}) << c.keys;
    }
}

// A frame's letter takes the keyboard to its first control wherever in the frame it was, and to
// the chosen radio when the frame starts with a group of radios.
TEST_F(RealKeys, AFramesLetterGoesToItsFirstControlFromAnywhereInIt) {
    testkit::OpenedWindow dialog(
        {{.kind = ControlKind::Group, .label = "?GRP", .text = "&Weight and Zone"},
         {.kind = ControlKind::Entry, .label = "?WEIGHT", .parent = "?GRP"},
         {.kind = ControlKind::Entry, .label = "?ZONE", .parent = "?GRP"},
         {.kind = ControlKind::Group, .label = "?UNITS", .text = "&Units"},
         {.kind = ControlKind::Option, .label = "?UNIT", .parent = "?UNITS", .boxed = false},
         {.kind = ControlKind::Radio, .label = "?LBS", .text = "Lbs", .parent = "?UNIT"},
         {.kind = ControlKind::Radio, .label = "?OZ", .text = "Oz", .parent = "?UNIT"},
         {.kind = ControlKind::Entry, .label = "?AFTER", .parent = "?UNITS"}},
        {60, 40, 200, 100});
    win::Window& w = dialog.window();
    QWidget* top = ui.topWidget(w);
    ASSERT_TRUE(pumpUntil([&] { return top->isActiveWindow(); }));
    QWidget* weight = ui.widget(w, "?WEIGHT");
    for (const char* from : {"?ZONE", "?WEIGHT", "?AFTER"}) {
        ui.widget(w, from)->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(typed("alt+w")) << from;
        EXPECT_EQ(QApplication::focusWidget(), weight) << "Alt+W from " << from;
    }
    auto* oz = qobject_cast<QRadioButton*>(ui.widget(w, "?OZ"));
    ASSERT_NE(oz, nullptr);
    ui.widget(w, "?LBS")->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(typed("Down"));
    ASSERT_TRUE(oz->isChecked());
    ui.widget(w, "?AFTER")->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(typed("alt+u"));
    EXPECT_EQ(QApplication::focusWidget(), oz) << "Alt+U goes to the chosen radio";
}

}  // namespace
}  // namespace qm::qtui
