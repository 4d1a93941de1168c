// Each launcher on a real X server with no shell in its program folder: the banner while it
// waits, then, once the wait is over, the start-up problem window, whose support button opens
// the support page and whose close box ends the launcher; each looked at as the desktop tour
// looks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "testkit/program/desktop_tour.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "platform/runtime/dates.hpp"
#include "shells/launcher/launcher_program.hpp"
#include "shells/launcher/tests/launcher_fixture.hpp"
#include "testkit/x_server.hpp"

namespace qm::shells::launcher {
namespace {

void tour(const LauncherSpec& spec) {
    testkit::desktopApp();
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    testing::LauncherFixture f(true, spec);
    // The clock goes at the wall clock's pace while the banner is looked at, and jumps past the
    // wait when told.
    std::atomic<int32_t> jumped{0};
    const auto start = std::chrono::steady_clock::now();
    rt::FixedNow clock([&jumped, start] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        return rt::Moment{.date = 80000,
                          .time = 100000 + static_cast<int32_t>(ms / 10) + jumped.load()};
    });
    const std::string banner(spec.productName);
    const std::string problem =
        "  Startup Problem for " + std::string(spec.productText) + " v20.22.07.10";
    std::vector<std::string> tabs{"not looked at"};
    program::DesktopTour t(problem);
    t.first([&](program::Smoke& s) {
         s.then(banner, t.looker()).then(banner, [&jumped](win::Window&, qtui::QtUi&) {
             jumped = 10 * 60 * 100;
         });
     })
        .then(problem, [&tabs](win::Window& w,
                               qtui::QtUi& ui) { tabs = program::clickableTabs(ui.topWidget(w)); })
        .steps([problem](program::Smoke& s) { s.press(problem, "?BTNCHECKFORUPDATES"); })
        .screenshot(QM_SCREENSHOT_DIR "/" + std::string(spec.name) + ".png");
    Launcher launcher(spec, f.launch.services);
    EXPECT_EQ(t.run(launcher.program()), 0);
    EXPECT_EQ(t.faults(), std::vector<std::string>{});
    EXPECT_EQ(t.seen(), (std::vector<std::string>{banner, problem}));
    // The launcher turns its pages itself: no tab captions to click.
    EXPECT_EQ(tabs, std::vector<std::string>{});
    ASSERT_EQ(f.viewer.shown.size(), 1u);
    EXPECT_NE(f.viewer.shown[0].address.find(std::string(spec.versionKey) + "=20.22.07.10"),
              std::string::npos);
    EXPECT_TRUE(f.starter.runs.empty());
}

TEST(LauncherDesktop, AlmanacStarter) {
    tour(kAlmanacStarter);
}

TEST(LauncherDesktop, ConciergeStarter) {
    tour(kConciergeStarter);
}

}  // namespace
}  // namespace qm::shells::launcher
