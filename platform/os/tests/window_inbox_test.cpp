#include "platform/os/window_inbox.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/error.hpp"
#include "platform/os/folders.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;
using namespace std::chrono_literals;

namespace {

// Collects what an inbox receives and lets the test wait for a count.
class Received {
  public:
    os::WindowInbox::Receiver receiver() {
        return [this](const os::WindowMessage& m) {
            std::lock_guard lock(m_);
            got_.push_back(m);
            cv_.notify_all();
        };
    }
    std::vector<os::WindowMessage> waitFor(size_t n, std::chrono::milliseconds limit = 2s) {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, limit, [&] { return got_.size() >= n; });
        return got_;
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<os::WindowMessage> got_;
};

constexpr os::WindowHandle kWindow = 0x1234567;

}  // namespace

TEST(OsWindowInbox, MessagesFromAnotherProcessArriveInOrder) {
    qm::testkit::TempEnv env;
    Received got;
    auto inbox = os::WindowInbox::open(kWindow, got.receiver());
    ASSERT_TRUE(inbox);
    EXPECT_TRUE(os::windowInboxOpen(kWindow));
    const int rc = qm::testkit::inChild([] {
        for (int i = 0; i < 50; ++i) {
            if (!os::postWindowMessage(kWindow, 0xC001, 201 + i, -7)) {
                return 1;
            }
        }
        return 0;
    });
    ASSERT_EQ(rc, 0);
    const auto messages = got.waitFor(50);
    ASSERT_EQ(messages.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(messages[i].message, 0xC001u);
        EXPECT_EQ(messages[i].wParam, 201 + i);
        EXPECT_EQ(messages[i].lParam, -7);
        EXPECT_EQ(messages[i].senderUid, ::getuid());
    }
}

TEST(OsWindowInbox, AnInboxGoesWithItsProcess) {
    qm::testkit::TempEnv env;
    EXPECT_FALSE(os::windowInboxOpen(kWindow));
    EXPECT_FALSE(os::postWindowMessage(kWindow, 1, 2, 3));
    // A child that opens the inbox and ends without closing it leaves only a dead socket file.
    ASSERT_EQ(qm::testkit::inChild([] {
                  auto inbox = os::WindowInbox::open(kWindow, [](const os::WindowMessage&) {});
                  if (!inbox) {
                      return 1;
                  }
                  ::_exit(0);
              }),
              0);
    EXPECT_FALSE(os::windowInboxOpen(kWindow));
    EXPECT_FALSE(os::postWindowMessage(kWindow, 1, 2, 3));
    Received got;
    auto inbox = os::WindowInbox::open(kWindow, got.receiver());
    ASSERT_TRUE(inbox) << "a dead inbox is taken over";
    EXPECT_TRUE(os::postWindowMessage(kWindow, 1, 2, 3));
    EXPECT_EQ(got.waitFor(1).size(), 1u);
}

// Programs killed without closing their inboxes leave their sockets; the next inbox opened
// in the folder clears them, and only them.
TEST(OsWindowInbox, AnOpenClearsTheInboxesOfProcessesThatHaveGone) {
    qm::testkit::TempEnv env;
    const std::vector<os::WindowHandle> dead = {0x100, 0x200, 0x300};
    ASSERT_EQ(qm::testkit::inChild([&] {
                  std::vector<os::WindowInbox> left;
                  for (const os::WindowHandle w : dead) {
                      auto inbox = os::WindowInbox::open(w, [](const os::WindowMessage&) {});
                      if (!inbox) {
                          return 1;
                      }
                      left.push_back(std::move(*inbox));
                  }
                  ::_exit(0);  // killed: nothing closed
              }),
              0);
    const std::string folder = env.runtime();
    auto path = [&](const char* name) { return folder + "/" + name; };
    // A socket someone still listens on, and a file that is no socket.
    const int live = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path("win.0000ABCD").c_str());
    ASSERT_EQ(::bind(live, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    qm::testkit::writeFile(path("win.notes"), "not a socket");
    ASSERT_TRUE(std::filesystem::exists(path("win.00000100")));

    auto inbox = os::WindowInbox::open(kWindow, [](const os::WindowMessage&) {});
    ASSERT_TRUE(inbox);
    for (const char* gone : {"win.00000100", "win.00000200", "win.00000300"}) {
        EXPECT_FALSE(std::filesystem::exists(path(gone))) << gone;
    }
    EXPECT_TRUE(std::filesystem::exists(path("win.0000ABCD"))) << "its process runs";
    EXPECT_TRUE(std::filesystem::exists(path("win.notes")));
    EXPECT_TRUE(os::windowInboxOpen(kWindow));
    ::close(live);
}

TEST(OsWindowInbox, ALiveInboxCannotBeOpenedTwice) {
    qm::testkit::TempEnv env;
    auto first = os::WindowInbox::open(kWindow, [](const os::WindowMessage&) {});
    ASSERT_TRUE(first);
    EXPECT_FALSE(os::WindowInbox::open(kWindow, [](const os::WindowMessage&) {}));
    EXPECT_EQ(os::lastError(), os::err::kAlreadyExists);
}

TEST(OsWindowInbox, DatagramsOfAnotherUserOrShapeAreDropped) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "changing the sender's user needs root";
    }
    qm::testkit::TempEnv env;
    Received got;
    auto inbox = os::WindowInbox::open(kWindow, got.receiver());
    ASSERT_TRUE(inbox);
    char path[32];
    std::snprintf(path, sizeof path, "/win.%08X", static_cast<uint32_t>(kWindow));
    const std::string socketPath = os::runtimeFolder() + path;
    // The child reaches the socket while it is still the user, then becomes another one: the
    // kernel reports the user at the time of sending.
    const int rc = qm::testkit::inChild([&] {
        const int s = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socketPath.c_str());
        if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            return 1;
        }
        const char junk[3] = {1, 2, 3};
        if (::send(s, junk, sizeof junk, 0) != 3) {
            return 2;
        }
        if (::setuid(65534) != 0) {
            return 3;
        }
        const uint32_t wire[6] = {0x514D574Eu, 0xC001, 201, 0, 0, 0};
        return ::send(s, wire, sizeof wire, 0) == sizeof wire ? 0 : 4;
    });
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(os::postWindowMessage(kWindow, 0xC001, 202, 0));
    const auto messages = got.waitFor(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, 202) << "only the user's own message arrives";
    EXPECT_EQ(inbox->dropped(), 2u);
}

// A thread's posts keep the runtime folder they checked; they must still follow the folder
// when the variable names another one, and when the folder is removed and made anew.
TEST(OsWindowInbox, PostsFollowTheRuntimeFolderWhenItChanges) {
    Received got;
    {
        qm::testkit::TempEnv first;
        auto inbox = os::WindowInbox::open(kWindow, got.receiver());
        ASSERT_TRUE(inbox);
        ASSERT_TRUE(os::postWindowMessage(kWindow, 0xC001, 1, 0));
        ASSERT_EQ(got.waitFor(1).size(), 1u);
    }
    qm::testkit::TempEnv second;
    EXPECT_FALSE(os::postWindowMessage(kWindow, 0xC001, 2, 0)) << "no inbox in the new folder";
    EXPECT_FALSE(os::windowInboxOpen(kWindow));
    auto inbox = os::WindowInbox::open(kWindow, got.receiver());
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(os::postWindowMessage(kWindow, 0xC001, 3, 0));
    ASSERT_EQ(got.waitFor(2).size(), 2u);

    // The same name, a new folder: the inbox opened in it is reached.
    inbox.reset();
    std::filesystem::remove_all(second.runtime());
    EXPECT_FALSE(os::postWindowMessage(kWindow, 0xC001, 4, 0));
    inbox = os::WindowInbox::open(kWindow, got.receiver());
    ASSERT_TRUE(inbox);
    EXPECT_TRUE(os::windowInboxOpen(kWindow));
    ASSERT_TRUE(os::postWindowMessage(kWindow, 0xC001, 5, 0));
    const auto messages = got.waitFor(3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].wParam, 5);
}

// A thread's posts stay connected to the inboxes they reached: when an inbox goes (closed, or
// its process killed) and another opens under the same handle, the next post must fail and
// the one after the new inbox opened must reach it, from every thread that posted before.
TEST(OsWindowInbox, PostsReachTheInboxOpenedAgainUnderItsHandle) {
    qm::testkit::TempEnv env;
    Received got;
    auto inbox = os::WindowInbox::open(kWindow, got.receiver());
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(os::postWindowMessage(kWindow, 0xC001, 1, 0));
    ASSERT_EQ(got.waitFor(1).size(), 1u);
    inbox.reset();
    EXPECT_FALSE(os::postWindowMessage(kWindow, 0xC001, 2, 0)) << "closed";
    EXPECT_FALSE(os::windowInboxOpen(kWindow));
    // Killed while this thread's line to it stands.
    const pid_t child = ::fork();
    if (child == 0) {
        auto other = os::WindowInbox::open(kWindow, [](const os::WindowMessage&) {});
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    for (int i = 0; i < 2000 && !os::windowInboxOpen(kWindow); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(os::postWindowMessage(kWindow, 0xC001, 3, 0)) << "the child's inbox";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(os::postWindowMessage(kWindow, 0xC001, 4, 0)) << "killed";
    inbox = os::WindowInbox::open(kWindow, got.receiver());
    ASSERT_TRUE(inbox) << "the killed inbox is taken over";
    ASSERT_TRUE(os::postWindowMessage(kWindow, 0xC001, 5, 0));
    const auto messages = got.waitFor(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].wParam, 1);
    EXPECT_EQ(messages[1].wParam, 5);
}
