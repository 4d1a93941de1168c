// The launcher and a shell in a process of its own: the shell's sign-on reaches the waiting
// launcher through the bridge, and a launcher started while the shell runs ends at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "common/launch_settings.hpp"
#include "common/single_instance.hpp"
#include "platform/os/process.hpp"
#include "platform/os/window_port.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/modeless.hpp"
#include "shells/launcher/runner_window.hpp"
#include "shells/launcher/tests/launcher_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"

namespace qm::shells::launcher {
namespace {

namespace launch = common::launch;

template <class Done>
bool waitUntil(Done done) {
    for (int i = 0; i < 6000 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Runs the launcher's real process starter on a program folder whose shell is the stub.
class Handshake : public ::testing::Test {
  protected:
    Handshake() {
        EXPECT_EQ(::symlink(QM_STUB_SHELL, f.shellProgram().c_str()), 0);
        vars.set("QM_STUB_CONFIRM", f.env.path("confirmed"));
        vars.set("QM_STUB_QUIT", f.env.path("quit"));
        vars.set("QM_STUB_FRONT", f.env.path("front"));
    }
    ~Handshake() override {
        testkit::writeFile(f.env.path("quit"), "");
        waitUntil([] { return launch::readWindow(12, launch::kAppWindowKey) == 0; });
    }

    testing::LauncherFixture f;
    testkit::ScopedEnv vars;
    std::shared_ptr<ProcessStarter> system = systemStarter();
    LaunchServices services{
        .starter = *system, .links = f.links, .programFolder = f.env.path("program")};
};

TEST_F(Handshake, TheShellsSignOnEndsTheWaitingLauncherBeforeTheBannerShows) {
    Launch first{.spec = kAlmanacStarter, .services = services};
    win::HeadlessUi ui;
    bool confirmed = false;
    ui.then(" Runner App Hidden Window", [&](win::Window& w) {
        // The stub has signed on and said so; the bridge's message is on its way or here.
        confirmed = waitUntil([&] { return std::filesystem::exists(f.env.path("confirmed")); });
        EXPECT_TRUE(waitUntil([&] { return w.hasEvents(); }));
    });
    RunnerWindow runner(first, f.settings);
    EXPECT_EQ(runner.Run(), win::Level::Benign);
    win::closeModeless();
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(ui.problems().empty()) << ui.problems().front();
    EXPECT_EQ(ui.unscriptedCloses(), 0);
    EXPECT_FALSE(first.problemShown);

    int32_t result = -1;
    int32_t shell = 0;
    std::ifstream(f.env.path("confirmed")) >> result >> shell;
    EXPECT_EQ(result, 0);
    EXPECT_NE(shell, 0);
    EXPECT_EQ(launch::readWindow(12, launch::kAppWindowKey), shell);
    EXPECT_EQ(launch::readWindow(12, launch::kRunnerWindowKey), 0);
    EXPECT_TRUE(launch::liveWindow(shell));

    // A second launcher while the shell runs: it ends at once, starts nothing, and brings the
    // running shell to the front.
    EXPECT_FALSE(std::filesystem::exists(f.env.path("front")));
    Launch second{.spec = kAlmanacStarter, .services = f.launch.services};
    RunnerWindow again(second, f.settings);
    EXPECT_NE(again.Run(), win::Level::Benign);
    EXPECT_TRUE(again.foundShellRunning());
    EXPECT_TRUE(f.starter.runs.empty());
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(f.env.path("front")); }))
        << "the shell was not brought to the front";
}

// The first launcher's runner window stays hidden for good: a second launcher that finds the
// first one's guard ends without asking it to show anything.
TEST(SecondLauncher, EndsWithoutShowingTheFirstLaunchersHiddenWindow) {
    testing::LauncherFixture f;
    auto* windows = dynamic_cast<os::HeadlessWindows*>(&os::windowPort());
    ASSERT_NE(windows, nullptr);
    const os::WindowHandle hidden = windows->create({0, 0, 100, 100}, false);
    common::cSingleInstance guard;
    ASSERT_EQ(guard.Check(kAlmanacStarter.mutexName, hidden, 1), 1);

    auto second = os::Process::start({testkit::binFile("AlmanacStarter")});
    ASSERT_TRUE(second.has_value());
    const os::WaitResult ended = second->wait(std::chrono::seconds(60));
    if (ended != os::WaitResult::Exited) {
        ::kill(second->pid(), SIGKILL);
    }
    ASSERT_EQ(ended, os::WaitResult::Exited);
    EXPECT_EQ(second->exitCode(), 0);
    // Asked, the guard would bring the window to the front (and restore it if minimised).
    EXPECT_NE(windows->foreground(), hidden);
    EXPECT_FALSE(windows->isVisible(hidden));
    EXPECT_EQ(launch::readWindow(12, launch::kRunnerWindowKey), 0);
    windows->destroy(hidden);
}

}  // namespace
}  // namespace qm::shells::launcher
