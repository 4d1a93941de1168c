/*
 * Checks messages between a LocalServer, which passes each one to its callback, and
 * sendLocalMessage, which returns the callback's text or nothing when no server is there.
 */
#include "platform/os/local_socket.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/os/error.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;
using namespace std::chrono_literals;

TEST(OsLocalSocket, AMessageGetsTheServersAnswer) {
    qm::testkit::TempEnv env;
    // Atomic because the callback may run on another thread than the one reading the count.
    std::atomic<int> calls{0};
    auto server = os::LocalServer::listen("__$$$-Some-Window-$$$__", [&](const std::string& m) {
        ++calls;
        return "got " + m;
    });
    ASSERT_TRUE(server);
    EXPECT_EQ(os::sendLocalMessage("__$$$-Some-Window-$$$__", "show", 2s), "got show");
    EXPECT_EQ(os::sendLocalMessage("__$$$-Some-Window-$$$__", "again", 2s), "got again");
    EXPECT_EQ(calls.load(), 2);
}

TEST(OsLocalSocket, NoServerMeansNoAnswer) {
    qm::testkit::TempEnv env;
    EXPECT_FALSE(os::sendLocalMessage("nobody", "show", 200ms));
    {
        // The server goes at the end of the block, so a name once served must fall silent again.
        auto server = os::LocalServer::listen("gone", [](const std::string&) { return "x"; });
        ASSERT_TRUE(server);
    }
    EXPECT_FALSE(os::sendLocalMessage("gone", "show", 200ms));
}

TEST(OsLocalSocket, AVeryLongNameStillWorks) {
    qm::testkit::TempEnv env;
    // A Unix socket path on Linux holds 108 bytes and a file name 255, so 300 letters fit neither
    // as they stand.
    const std::string name(300, 'n');
    auto server = os::LocalServer::listen(name, [](const std::string& m) { return m; });
    ASSERT_TRUE(server);
    EXPECT_EQ(os::sendLocalMessage(name, "echo", 2s), "echo");
}
