// The error window headless: what it lists, where the focus goes, where its place is kept,
// and that a process without a window system is never held up by it.

#include <gtest/gtest.h>

#include <filesystem>

#include "messagehub/control/src/control.hpp"
#include "messagehub/control/src/error_window.hpp"
#include "platform/runtime/ini.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "testkit/temp_folder.hpp"

namespace {

using qm::hub::ErrorQueue;
using qm::hub::ErrorQueueWindow;
using qm::hub::HubControl;
namespace win = qm::win;

const std::string kCaption(ErrorQueueWindow::kCaption);

// Each case goes through a real run of the window. The last one also shows that blanks at the end
// of a recorded text are not listed.
TEST(ErrorWindow, ListsTheQueueNewestFirstOrSaysThereAreNone) {
    struct Case {
        std::vector<std::pair<int32_t, std::string>> recorded;  // oldest first
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{}, "There are no Errors."},
        {{{111, "Bad Input Group Version Number"}, {101, "Bad Input Group"}},
         "Err#101:  Bad Input Group\r\nErr#111:  Bad Input Group Version Number\r\n"},
        {{{751, "Load RegDump.Ini failed   "}, {705, "MakeBasicXml failed"}},
         "Err#705:  MakeBasicXml failed\r\nErr#751:  Load RegDump.Ini failed\r\n"},
    };
    for (const Case& c : cases) {
        ErrorQueue q;
        for (const auto& [n, t] : c.recorded) {
            q.record(n, t);
        }
        const win::WindowSettings none{std::string()};
        win::HeadlessUi ui;
        std::string text;
        win::ControlId focus = 0;
        win::ControlId textControl = 0;
        // The step has to be queued before Run, which returns only once the window is closed. It
        // copies what it sees into locals, because the window's controls are to be judged after
        // Run, and its click on Close is what lets Run end.
        ui.then(kCaption, [&](win::Window& w) {
            text = w.text(ErrorQueueWindow::kText);
            focus = w.focus();
            textControl = w.id(ErrorQueueWindow::kText);
            win::user::click(w, ErrorQueueWindow::kClose);
        });
        ErrorQueueWindow window(q, none);
        EXPECT_EQ(window.Run(), win::Level::Benign);
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(focus, textControl);
        EXPECT_TRUE(ui.problems().empty());
        // Without this the focus check could pass for nothing: focus and textControl both start at
        // 0 and would be equal had the step never run.
        EXPECT_EQ(ui.stepsLeft(), 0u);
        EXPECT_EQ(q.rows().size(), c.recorded.size()) << "showing leaves the queue";
    }
}

// One entry takes 10 characters of number, 90 of text and 2 of line end, so 200 of them would make
// 20400. The cut keeps the head of the listing, that is the newest entries, starting with 899.
TEST(ErrorWindow, TheTextIsCutAt10000Characters) {
    ErrorQueue q;
    for (int i = 0; i < 200; ++i) {
        q.record(700 + i, std::string(90, 'e'));
    }
    const std::string text = ErrorQueueWindow::text(q);
    EXPECT_EQ(text.size(), 10000u);
    EXPECT_TRUE(text.starts_with("Err#899:  eee"));
}

// The temporary environment is a member and thus exists before SetUp and until after TearDown, so
// both resets of the shared control happen inside it.
class ErrorWindowOfTheLibrary : public ::testing::Test {
  protected:
    void SetUp() override { HubControl::instance().resetForTest(); }
    void TearDown() override { HubControl::instance().resetForTest(); }
    qm::testkit::TempEnv env;
};

// Follows the place both ways: the window opens at the stored 40, 30, is moved, and on closing
// writes 55, 66 and its size back to the same section. The control was refused its group, which
// shows that the window needs no successful initialize.
TEST_F(ErrorWindowOfTheLibrary, KeepsItsPlaceInTheLibrarysSettingsFile) {
    std::filesystem::create_directories(env.settings());
    const std::string ini = env.settings() + "/MessageHubControl.Ini";
    qm::rt::iniWrite(ini, "Hub:DisplayErrQueue", "X", "40");
    qm::rt::iniWrite(ini, "Hub:DisplayErrQueue", "Y", "30");
    HubControl& hub = HubControl::instance();
    const qm::hub::ClientGroup bad{2, 16, 0, 0};
    EXPECT_FALSE(hub.initialize(&bad));

    win::HeadlessUi ui;
    ui.then(kCaption, [&](win::Window& w) {
        EXPECT_EQ(w.windowRect().x, 40);
        EXPECT_EQ(w.windowRect().y, 30);
        EXPECT_EQ(w.text(ErrorQueueWindow::kText),
                  "Err#101:  Bad Input Group\r\nErr#111:  Bad Input Group Version Number\r\n");
        w.setWindowRect({55, 66, 310, 170});
        win::user::click(w, ErrorQueueWindow::kClose);
    });
    hub.displayErrorQueue();
    EXPECT_EQ(ui.stepsLeft(), 0u);
    EXPECT_EQ(qm::rt::iniRead(ini, "Hub:DisplayErrQueue", "X", ""), "55");
    EXPECT_EQ(qm::rt::iniRead(ini, "Hub:DisplayErrQueue", "Width", ""), "310");
    // Showing the window is no call that clears the queue; the newest error is still 101.
    EXPECT_EQ(hub.errors().lastNumber(), 101);
}

TEST_F(ErrorWindowOfTheLibrary, TheHostsSettingsObjectTakesThePlace) {
    const std::string hostIni = env.path("Host.ini");
    win::WindowSettings hostSettings(hostIni);
    HubControl& hub = HubControl::instance();
    // The control is given a pointer, so hostSettings has to live at least until displayErrorQueue
    // has returned.
    hub.hostInit(nullptr, &hostSettings);
    win::HeadlessUi ui;
    ui.then(kCaption, [](win::Window& w) {
        w.setWindowRect({12, 14, 300, 160});
        win::user::click(w, ErrorQueueWindow::kClose);
    });
    hub.displayErrorQueue();
    EXPECT_EQ(qm::rt::iniRead(hostIni, "Hub:DisplayErrQueue", "Y", ""), "14");
    // The library's own settings file must not even come into being when the host supplies a
    // settings object.
    EXPECT_FALSE(std::filesystem::exists(env.settings() + "/MessageHubControl.Ini"));
}

TEST_F(ErrorWindowOfTheLibrary, WithoutAWindowSystemItReturnsAndLeavesTheQueue) {
    // No backend installed: the process's default driver has no one to wait for, so the call
    // comes back instead of holding the host.
    HubControl& hub = HubControl::instance();
    // One entry is recorded first, so that the check below can tell a kept queue from an emptied
    // one.
    hub.errors().record(711, "Bridge signal failed");
    hub.displayErrorQueue();
    EXPECT_EQ(hub.errors().lastMessage(), "Err#711:  Bridge signal failed");
}

}  // namespace
