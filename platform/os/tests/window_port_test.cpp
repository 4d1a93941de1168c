/*
 * Drives os::HeadlessWindows, a window port that works without a display, through window state,
 * stacking order, properties, posted messages and receivers. Other tests check what processes
 * share: message numbers, which must agree between them, and window handles, which must differ.
 * Those run a second process with inChild or runSelf and judge it by its exit code, where 0 means
 * that its own checks held.
 */
#include "platform/os/window_port.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

namespace os = qm::os;

TEST(OsWindowPort, HeadlessWindowsKeepStatePlacementAndProperties) {
    os::HeadlessWindows w;
    const auto a = w.create({10, 20, 110, 70});
    const auto b = w.create({0, 0, 50, 50}, false);
    EXPECT_TRUE(w.isWindow(a));
    EXPECT_FALSE(w.isWindow(12345));
    // show answers whether the window was visible before the call, not whether the call worked: b
    // was created hidden, a visible.
    EXPECT_FALSE(w.show(b, os::show::kShow));  // was hidden
    EXPECT_TRUE(w.show(a, os::show::kMinimize));
    EXPECT_TRUE(w.isIconic(a));
    w.show(a, os::show::kRestore);
    EXPECT_FALSE(w.isIconic(a));
    ASSERT_TRUE(w.move(a, -8, 40));
    // A move keeps the size: 10,20,110,70 is 100 wide and 50 high, so from -8,40 the right edge is
    // 92 and the bottom 90.
    EXPECT_EQ(w.rect(a), (os::ScreenRect{-8, 40, 92, 90}));
    EXPECT_EQ(w.rect(w.desktop()), (os::ScreenRect{0, 0, 1024, 768}));
    ASSERT_TRUE(w.setProperty(w.desktop(), "__Guard", a));
    // Three spellings of one name set, read and remove the same property; once removed it reads as
    // 0.
    EXPECT_EQ(w.property(w.desktop(), "__GUARD"), a);
    w.removeProperty(w.desktop(), "__guard");
    EXPECT_EQ(w.property(w.desktop(), "__Guard"), 0);
}

TEST(OsWindowPort, ZOrderKeepsTopmostWindowsAbove) {
    os::HeadlessWindows w;
    const auto a = w.create({});
    const auto b = w.create({});
    const auto c = w.create({});
    EXPECT_EQ(w.zOrder(), (std::vector<os::WindowHandle>{c, b, a}));
    w.setZOrder(c, os::kZBottom);
    EXPECT_EQ(w.zOrder(), (std::vector<os::WindowHandle>{b, a, c}));
    // A window given as the place means directly below that window, so c lands between b and a.
    w.setZOrder(c, b);
    EXPECT_EQ(w.zOrder(), (std::vector<os::WindowHandle>{b, c, a}));
    w.setZOrder(a, os::kZTopmost);
    w.setForeground(b);
    // Being topmost outranks being in the foreground: b becomes the foreground window, yet a stays
    // first in the order.
    EXPECT_EQ(w.zOrder().front(), a);
    EXPECT_EQ(w.foreground(), b);
}

TEST(OsWindowPort, SubclassingReturnsThePreviousProcedureAndPostsQueue) {
    os::HeadlessWindows w;
    const auto a = w.create({});
    EXPECT_EQ(w.setLong(a, os::kWindowProcIndex, 111), 0);
    EXPECT_EQ(w.setLong(a, os::kWindowProcIndex, 222), 111);
    ASSERT_TRUE(w.postMessage(a, 0xC001, 401, 7));
    ASSERT_TRUE(w.postMessage(a, 0xC001, 901, 8));
    EXPECT_FALSE(w.postMessage(999, 1, 2, 3));
    const auto posted = w.takePosted(a);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, 401);
    EXPECT_EQ(posted[1].lParam, 8);
    // Taking the posts empties the queue, so a second take finds nothing.
    EXPECT_TRUE(w.takePosted(a).empty());
}

TEST(OsWindowPort, RegisteredMessageNumbersAgreeAcrossProcesses) {
    qm::testkit::TempEnv env;
    const uint32_t n = os::registerMessageName("__Switchboard201$_QMK_Message_Number");
    EXPECT_GE(n, 0xC000u);
    EXPECT_EQ(os::registerMessageName("__SWITCHBOARD201$_qmk_message_number"), n);
    const uint32_t other = os::registerMessageName("Another");
    EXPECT_NE(other, n);
    EXPECT_EQ(qm::testkit::inChild([&] {
                  const bool same =
                      os::registerMessageName("__Switchboard201$_QMK_Message_Number") == n &&
                      os::registerMessageName("Another") == other;
                  return same ? 0 : 1;
              }),
              0);
    EXPECT_EQ(os::registerMessageName(""), 0u);
}

// The register lasts as long as a process that took a number from it runs: the last one to
// end removes it, and one still running keeps it with its numbers.
TEST(OsWindowPort, TheLastProcessToEndRemovesTheRegisteredMessages) {
    qm::testkit::TempEnv env;
    const std::string file = env.runtime() + "/messages";
    // The DISABLED_ prefix keeps the helper test out of an ordinary run; it is started from here
    // by its full name, so a rename must be made in these strings too.
    EXPECT_EQ(qm::testkit::runSelf("OsMessageUser.DISABLED_RegistersAndEnds"), 0);
    EXPECT_FALSE(std::filesystem::exists(file)) << "its only user ended";

    const uint32_t n = os::registerMessageName("__Switchboard201$_QMK_Message_Number");
    ASSERT_NE(n, 0u);
    EXPECT_EQ(qm::testkit::runSelf("OsMessageUser.DISABLED_RegistersAndEnds"), 0);
    EXPECT_TRUE(std::filesystem::exists(file)) << "this process still uses it";
    // The first name holds n and the child registered Another right after it, so n + 1 shows that
    // the child's end did not reset the register.
    EXPECT_EQ(os::registerMessageName("Another"), n + 1) << "the numbers stayed";
}

TEST(OsMessageUser, DISABLED_RegistersAndEnds) {
    EXPECT_NE(os::registerMessageName("__Switchboard201$_QMK_Message_Number"), 0u);
    EXPECT_NE(os::registerMessageName("Another"), 0u);
}

TEST(OsWindowPort, HandlesOfTwoProcessesNeverMeet) {
    os::HeadlessWindows w;
    const auto mine = w.create({0, 0, 10, 10});
    // The pipe must exist before the child starts, so that both hold its ends. It carries the
    // handle because an exit code has room for only 8 bits, and one handle fits in the pipe's
    // buffer, so the child can write and end before anyone reads.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ASSERT_EQ(qm::testkit::inChild([&] {
                  os::HeadlessWindows theirs;
                  const os::WindowHandle h = theirs.create({0, 0, 10, 10});
                  return ::write(pipeFds[1], &h, sizeof h) == sizeof h ? 0 : 1;
              }),
              0);
    os::WindowHandle childs = 0;
    ASSERT_EQ(::read(pipeFds[0], &childs, sizeof childs), static_cast<ssize_t>(sizeof childs));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_NE(mine, childs);
    EXPECT_GT(mine, 1);
    EXPECT_GT(childs, 1);
}

TEST(OsWindowPort, APostedReceiverTakesTheMessagesOfItsWindow) {
    os::HeadlessWindows w;
    const auto a = w.create({0, 0, 10, 10});
    std::vector<uint32_t> got;
    ASSERT_TRUE(w.setPostedReceiver(
        a, [&](const os::HeadlessWindows::Posted& p) { got.push_back(p.message); }));
    EXPECT_TRUE(w.postMessage(a, 1024, 0, 0));
    EXPECT_TRUE(w.postMessage(a, 102, 0, 0));
    // Nothing waits here: the receiver has run by the time postMessage returns, and the messages
    // it took are not queued as well.
    EXPECT_EQ(got, (std::vector<uint32_t>{1024, 102}));
    EXPECT_TRUE(w.takePosted(a).empty());
    // An empty receiver puts the window back to queueing, which the next post shows.
    ASSERT_TRUE(w.setPostedReceiver(a, {}));
    EXPECT_TRUE(w.postMessage(a, 7, 0, 0));
    EXPECT_EQ(w.takePosted(a).size(), 1u);
    EXPECT_FALSE(w.setPostedReceiver(999, {}));
}

TEST(OsWindowPort, AFrontReceiverFollowsItsRecordToTheForegroundAndMayCallThePortAgain) {
    os::HeadlessWindows w;
    const auto a = w.create({0, 0, 10, 10});
    const auto b = w.create({0, 0, 10, 10});
    int asked = 0;
    // The receiver runs without the port's lock: it may ask the port itself.
    ASSERT_TRUE(w.setFrontReceiver(a, [&] {
        // The foreground has already changed when the receiver runs, so it sees its own window
        // there.
        ++asked;
        EXPECT_EQ(w.foreground(), a);
    }));
    EXPECT_TRUE(w.setForeground(b));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(w.setForeground(a));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.zOrder().front(), a);
    ASSERT_TRUE(w.setFrontReceiver(a, {}));
    // The call still succeeds with the receiver taken off, and the count stays at 1.
    EXPECT_TRUE(w.setForeground(a));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(w.setFrontReceiver(999, [] {}));
}
