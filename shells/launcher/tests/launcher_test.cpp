/*
 * Drives the runner window and its banner without a desktop, against a clock that moves only when
 * a test says so. A test queues steps on a HeadlessUi, each a look at a window or an act of the
 * user, and then runs the launcher; the steps are carried out during that run, so they must be
 * queued first. The fixture's starter and viewer record what would have been started or shown. The
 * cases cover the write test, the time-out, the ways a waiting launcher ends, and a shell that
 * already runs.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "common/launch_settings.hpp"
#include "platform/os/window_port.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/user.hpp"
#include "shells/launcher/banner_window.hpp"
#include "shells/launcher/runner_window.hpp"
#include "shells/launcher/tests/launcher_fixture.hpp"
#include "testkit/files.hpp"

namespace qm::shells::launcher {
namespace {

namespace launch = common::launch;
using testing::LauncherFixture;

// Must equal the caption set in RunnerWindow::Init, leading space included; it is also how a test
// tells the runner from the banner.
constexpr const char* kRunner = " Runner App Hidden Window";
// 100000 hundredths are 1000 seconds, 00:16:40, so the largest offset used here, 5000, stays well
// within the same day.
constexpr int32_t kStartTime = 100000;  // hundredths after midnight

// The runtime's clock, moved by the test only.
class TestClock {
  public:
    TestClock()
        : fixed_(
              [this] { return rt::Moment{.date = 80000, .time = kStartTime + offset_.load()}; }) {}
    // Counts from kStartTime, not from the previous call: at(209) and then at(210) moves the clock
    // by one hundredth.
    void at(int32_t hundredths) { offset_ = hundredths; }

  private:
    // Declared before fixed_, whose function reads it through this: it is initialised first and
    // destroyed last.
    std::atomic<int32_t> offset_{0};
    rt::FixedNow fixed_;
};

// Runs the launcher to its end, which the steps bring about: the runner's window closes by
// itself, and the banner is gone with its window no longer written.
void runUntilTheLauncherEnds(LauncherFixture& f, win::HeadlessUi& ui) {
    RunnerWindow runner(f.launch, f.settings);
    EXPECT_EQ(runner.Run(), win::Level::Benign);
    win::closeModeless();
    EXPECT_TRUE(ui.problems().empty()) << ui.problems().front();
    // No step left over means that the checks inside the steps were really reached; no unscripted
    // close means that the launcher ended by itself or by a step.
    EXPECT_EQ(ui.stepsLeft(), 0u);
    EXPECT_EQ(ui.unscriptedCloses(), 0);
    EXPECT_FALSE(f.launch.banner.open());
    EXPECT_EQ(launch::readWindow(f.launch.spec.programCode, launch::kRunnerWindowKey), 0);
}

TEST(Launcher, WriteTestNeedsThePrivateFolderAndLeavesNoValue) {
    {
        LauncherFixture f;
        EXPECT_TRUE(launchFileWritable());
        const std::string file = launch::settingsFile();
        // Getting the default back shows that the key is gone. The raw text is searched as well,
        // since a key left without a value could read like a missing one.
        EXPECT_EQ(profile::QMINI_GET({.section = "BannerTest", .key = "Verification", .file = file},
                                     "unset"),
                  "unset");
        EXPECT_EQ(testkit::readFile(file).find("Verification"), std::string::npos)
            << testkit::readFile(file);
    }
    {
        LauncherFixture f(false);
        EXPECT_FALSE(launchFileWritable());
        EXPECT_FALSE(std::filesystem::exists(f.env.path("private")));
    }
}

TEST(Launcher, TheDefaultTimeoutIsElevenSecondsAndIsNotStoredForTheShells) {
    LauncherFixture f;
    // 12 and 5 are the program codes of the two launcher specs. The fixture stores no time-out, so
    // both calls give kDefaultTimeout.
    EXPECT_EQ(startupTimeout(12), 11);
    EXPECT_EQ(startupTimeout(5), 11);
}

// The banner's life against the clock: hidden until 2.1 s, the problem at 12 whole seconds,
// the support pages from the problem window, and Close ending the launcher.
TEST(Launcher, BannerTimingProblemWindowAndItsButtons) {
    LauncherFixture f;
    // runShell starts only a program that exists, so the file has to be there; the recording
    // starter notes the run, and no sign-on ever comes.
    testkit::writeFile(f.shellProgram(), "#!/bin/false\n");
    TestClock clock;
    win::HeadlessUi ui;
    struct Moment {
        int32_t at;
        bool shown;
        std::string elapsed;
        bool problem;
    };
    // Pairs on either side of each limit: 209 and 210 around kBannerDelay, 1199 and 1200 around
    // the time-out. 1199 hundredths are 11 whole seconds, not yet more than the time-out of 11;
    // 1200 make 12. The elapsed text moves on while the banner is still hidden.
    const Moment moments[] = {{100, false, "1 Seconds", false},
                              {209, false, "2 Seconds", false},
                              {210, true, "2 Seconds", false},
                              {1199, true, "11 Seconds", false},
                              {1200, true, "12 Seconds", true}};
    ui.then("Almanac", [&](win::Window&) {
        EXPECT_EQ(launch::readWindow(12, launch::kRunnerWindowKey), f.launch.runnerWindow);
        EXPECT_NE(f.launch.runnerWindow, 0);
        EXPECT_EQ(f.starter.runs, std::vector<std::vector<std::string>>{{f.shellProgram()}});
    });
    // Each moment takes two steps: one sets the clock and fires the timers, the next looks at the
    // result. The index is captured by value because the steps run after this loop has ended.
    for (size_t i = 0; i < std::size(moments); ++i) {
        ui.then([&, i](win::Window&) {
            clock.at(moments[i].at);
            for (win::Window* w : ui.windows()) {
                win::HeadlessUi::fireTimer(*w);
            }
        });
        ui.then([&, i](win::Window&) {
            const Moment& m = moments[i];
            win::Window* banner = nullptr;
            for (win::Window* w : ui.windows()) {
                // Found by not being the runner, because the banner's own caption changes when it
                // turns into the problem window at the last moment.
                banner = w->caption() != kRunner ? w : banner;
            }
            ASSERT_NE(banner, nullptr);
            EXPECT_EQ(!banner->windowHidden(), m.shown) << m.at;
            EXPECT_EQ(banner->text("?STRELAPSEDTIME"), m.elapsed) << m.at;
            EXPECT_EQ(f.launch.problemShown, m.problem) << m.at;
        });
    }
    ui.then("  Startup Problem for ALMANAC v20.22.07.10", [&](win::Window& w) {
        EXPECT_EQ(w.text("?STRAPPTIMEOUTMSG1"), "Program ALMANAC failed to start up.");
        EXPECT_EQ(w.text("?STRDISPLAYWAITMSG"), "Please wait while ALMANAC starts up");
        EXPECT_EQ(w.windowBackground(), win::rgb(192, 192, 192));
        EXPECT_EQ(w.chosen("?MAINSHEET"), w.id("?TAB2"));
        // Escape must not end the problem window: the three clicks that follow still have to find
        // their buttons.
        win::user::press(w, win::Key{win::KeyCode::Escape});
        EXPECT_TRUE(win::user::click(w, "?BTNSUBMITAQUESTIONONLINE"));
        EXPECT_TRUE(win::user::click(w, "?BTNCHECKFORUPDATES"));
        EXPECT_TRUE(win::user::click(w, "?BTNINSTANTONLINEANSWERS"));
    });
    ui.then("  Startup Problem for ALMANAC v20.22.07.10", [&](win::Window& w) {
        // The three clicks leave two pages in the viewer and one address opened through the
        // starter. The 24 is the productLevel of kAlmanacStarter. The sizes are asserted before
        // the entries are indexed.
        ASSERT_EQ(f.viewer.shown.size(), 2u);
        EXPECT_EQ(f.viewer.shown[0].form, "_main");
        EXPECT_NE(std::find(f.viewer.shown[0].fields.begin(), f.viewer.shown[0].fields.end(),
                            FormField{"p_prod_lvl1", "24"}),
                  f.viewer.shown[0].fields.end());
        EXPECT_EQ(f.viewer.shown[1].address,
                  "https://maker.test/LatestVersion/LatestVersionForQMKProducts.asp?"
                  "ALMANACBuildVersion=20.22.07.10");
        ASSERT_EQ(f.starter.opened.size(), 1u);
        EXPECT_NE(f.starter.opened[0].find("p_prod_lvl1=24&"), std::string::npos);
        EXPECT_TRUE(win::user::click(w, "?CLOSE"));
    });

    runUntilTheLauncherEnds(f, ui);
}

TEST(Launcher, ASignOnEndsTheLauncherAlsoAfterTheProblemWindow) {
    LauncherFixture f;
    TestClock clock;
    win::HeadlessUi ui;
    ui.then("Almanac", [&](win::Window& w) {
        EXPECT_TRUE(f.starter.runs.empty());  // no shell program in the folder
        // One tick at 50 seconds is past both the banner delay and the 11 second time-out, so the
        // problem comes without further moments.
        clock.at(5000);
        win::HeadlessUi::fireTimer(w);
    });
    ui.then([&](win::Window&) {
        EXPECT_TRUE(f.launch.problemShown);
        // Posted straight to the runner in place of the inbox. The runner then closes, and its
        // Kill posts the close to the banner, which is still open with the problem.
        f.launch.runner->post(kShellSignedOn);
    });
    runUntilTheLauncherEnds(f, ui);
}

// A user who gives up waiting closes the banner with its close box: the launcher ends then,
// and does not stay on unseen, turning every later launcher away.
TEST(Launcher, ClosingTheWaitingBannerEndsTheLauncher) {
    LauncherFixture f;
    TestClock clock;
    win::HeadlessUi ui;
    ui.then("Almanac", [&](win::Window& w) {
        // 3 seconds lie after the banner delay of 2.1 and before the time-out, so the plain banner
        // is visible. No sign-on is posted in this test, so the runner's end has to follow from
        // the close box.
        clock.at(300);
        win::HeadlessUi::fireTimer(w);
    });
    ui.then("Almanac", [&](win::Window& w) {
        EXPECT_FALSE(w.windowHidden());
        EXPECT_FALSE(f.launch.problemShown);
        win::user::closeBox(w);
    });
    runUntilTheLauncherEnds(f, ui);
}

TEST(Launcher, WithoutTheLaunchFileItStartsTheShellAndEnds) {
    LauncherFixture f(false);
    testkit::writeFile(f.shellProgram(), "#!/bin/false\n");
    // Set by hand as Launcher::program() does it, because this test makes the RunnerWindow
    // directly. With no banner open, the runner posts its own close right after starting the
    // shell, so no steps are needed.
    f.launch.bannerOff = !launchFileWritable();
    win::HeadlessUi ui;
    RunnerWindow runner(f.launch, f.settings);
    EXPECT_EQ(runner.Run(), win::Level::Benign);
    EXPECT_EQ(f.starter.runs, std::vector<std::vector<std::string>>{{f.shellProgram()}});
    EXPECT_EQ(ui.opened(), std::vector<std::string>{kRunner});
    EXPECT_EQ(ui.unscriptedCloses(), 0);
}

TEST(Launcher, ALiveShellWindowEndsTheLauncherAStaleOneDoesNot) {
    auto windows = std::make_shared<os::HeadlessWindows>();
    // The port is shared by the whole process, so the previous one is kept and put back after the
    // loop for the tests that follow.
    const auto previous = os::setWindowPort(windows);
    for (const bool alive : {true, false}) {
        LauncherFixture f(true, kConciergeStarter);
        testkit::writeFile(f.shellProgram(), "#!/bin/false\n");
        // Without a banner the stale case ends by itself once the shell is started.
        f.launch.bannerOff = true;
        const os::WindowHandle shell = windows->create({0, 0, 10, 10});
        if (!alive) {
            windows->destroy(shell);
        }
        // In the stale pass the handle is stored although its window is destroyed, so a stored
        // value alone must not count as a running shell. 5 is the program code of
        // kConciergeStarter.
        launch::writeWindow(5, launch::kAppWindowKey, shell);
        win::HeadlessUi ui;
        RunnerWindow runner(f.launch, f.settings);
        // For a live shell, Init returns Notify before it sets up the inbox, and nothing is
        // started. For a stale one the run is Benign and the shell is started.
        EXPECT_EQ(runner.Run() == win::Level::Benign, !alive);
        EXPECT_EQ(runner.foundShellRunning(), alive);
        EXPECT_EQ(f.starter.runs.empty(), alive);
        if (!alive) {
            EXPECT_EQ(f.starter.runs.at(0).at(0), f.env.path("program") + "/Concierge");
        }
    }
    os::setWindowPort(previous);
}

}  // namespace
}  // namespace qm::shells::launcher
