// MessageHub run as a program, reached only through the bridge from other processes: it signs
// on hidden, a second start ends at once without a word, a close request only hides it and
// the hidden-server close request ends it with its SHUTDOWN line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "messagehub/program/tests/hub_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace qm::hub {
namespace {

// The program in a process of its own, killed at the latest with the object.
class Running : public testkit::SpawnedProgram {
  public:
    Running() : SpawnedProgram(testkit::binFile("MessageHub")) {}
};

// Runs the sender of window_test.cpp's texts in a process of its own.
int send(const std::string& variable, const std::string& value) {
    return testkit::runProgram(
        {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
         "--gtest_filter=HubSender.DISABLED_SendsTheText"},
        {variable + "=" + value});
}

class HubProgram : public testing::HubFixture {
  protected:
    HubProgram() { env.set("QT_QPA_PLATFORM", "offscreen"); }
    std::string activityFile() const { return dataFolder() + "/HubActivity.Mlg"; }
    // Waits until the program's start-up line is in its activity log.
    bool started() const {
        for (int i = 0; i < 400; ++i) {
            const auto text = testkit::readFileIfAny(activityFile());
            if (text && text->find("STARTUP -- UseTestServer=0") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
};

TEST_F(HubProgram, ASecondStartEndsAndTheHiddenServerRequestEndsTheFirst) {
    testing::ServerHolder holder(env);
    ASSERT_TRUE(holder.ready());
    Running hub;
    ASSERT_TRUE(started());
    {
        Running second;
        ASSERT_TRUE(second.exited(10s));
    }
    EXPECT_FALSE(hub.exited(0ms));
    // Texts and a plain close request reach it; it goes on running hidden.
    EXPECT_EQ(send("QM_HUB_TEXT", "StatsUpload"), 0);
    EXPECT_EQ(send("QM_HUB_SIGNAL", "101"), 0);
    EXPECT_FALSE(hub.exited(1s));
    EXPECT_EQ(send("QM_HUB_TEXT", "SetTopmost"), 0);

    EXPECT_EQ(send("QM_HUB_SIGNAL", "102"), 0);
    ASSERT_TRUE(hub.exited(10s));
    EXPECT_EQ(hub.status(), 0);
    const std::string log = testkit::readFile(activityFile());
    const size_t firstLineEnd = log.find("\r\n");
    EXPECT_NE(log.substr(0, firstLineEnd).find(" SHUTDOWN"), std::string::npos) << log;
    EXPECT_EQ(log.find("SHUTDOWN", firstLineEnd), std::string::npos) << "one start, one end";
    // Only the first start left lines: the second never opened its window.
    size_t startups = 0;
    for (size_t at = log.find("STARTUP"); at != std::string::npos;
         at = log.find("STARTUP", at + 1)) {
        ++startups;
    }
    EXPECT_EQ(startups, 1u);
}

// The program that held it is killed and tells it nothing: the hub finds for itself that no
// program it served runs any more, and ends as on the hidden-server close request.
TEST_F(HubProgram, EndsWhenTheProgramItServedIsKilled) {
    testing::ServerHolder holder(env);
    ASSERT_TRUE(holder.ready());
    Running hub;
    ASSERT_TRUE(started());
    EXPECT_FALSE(hub.exited(3s)) << "it serves a running program";
    ASSERT_TRUE(holder.kill());
    ASSERT_TRUE(hub.exited(15s)) << "a hub whose programs are all gone ends";
    EXPECT_EQ(hub.status(), 0);
    EXPECT_NE(testkit::readFile(activityFile()).find(" SHUTDOWN"), std::string::npos);
}

}  // namespace
}  // namespace qm::hub
