// Both launchers on the offscreen Qt platform with a quick clock: no shell in the program
// folder, so the banner turns into the start-up problem window, whose buttons open the
// support pages and whose Close ends the launcher.

#include <gtest/gtest.h>

#include <chrono>

#include "testkit/program/smoke.hpp"
#include "platform/runtime/dates.hpp"
#include "shells/launcher/launcher_program.hpp"
#include "shells/launcher/tests/launcher_fixture.hpp"
#include "testkit/qt_app.hpp"

namespace qm::shells::launcher {
namespace {

TEST(LauncherSmoke, TheProblemWindowOfBothLaunchers) {
    testkit::qtApp();
    for (const LauncherSpec* spec : {&kAlmanacStarter, &kConciergeStarter}) {
        testing::LauncherFixture f(true, *spec);
        // Twenty times as fast as the wall clock: the banner shows within a tenth of a second
        // and gives up on the shell within a second.
        const auto start = std::chrono::steady_clock::now();
        rt::FixedNow quick([start] {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
            return rt::Moment{.date = 80000, .time = 100000 + static_cast<int32_t>(ms * 2)};
        });
        const std::string caption =
            "  Startup Problem for " + std::string(spec->productText) + " v20.22.07.10";
        Launcher launcher(*spec, f.launch.services);
        program::Smoke smoke;
        smoke
            .screenshot(caption, std::string(QM_SCREENSHOT_DIR) + "/" + std::string(spec->name) +
                                     "-problem.png")
            .press(caption, "?BTNCHECKFORUPDATES")
            .press(caption, "?CLOSE");
        EXPECT_EQ(smoke.run(launcher.program()), 0) << spec->name;
        EXPECT_TRUE(smoke.problems().empty()) << spec->name << ": " << smoke.problems().front();
        ASSERT_EQ(f.viewer.shown.size(), 1u) << spec->name;
        EXPECT_NE(f.viewer.shown[0].address.find(std::string(spec->versionKey) + "=20.22.07.10"),
                  std::string::npos);
        EXPECT_TRUE(f.starter.runs.empty());
    }
}

}  // namespace
}  // namespace qm::shells::launcher
