// MessageHub as its main() runs it, offscreen, in a debug build (window shown): a ping from
// the SOAP menu against the stand-in, the activity log's viewer that it opens, a screenshot of
// each, and the frame ended as a session end ends it.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/program/smoke.hpp"
#include "messagehub/program/messagehub_program.hpp"
#include "messagehub/program/tests/hub_fixture.hpp"
#include "messagehub/program/windows/main_window.hpp"
#include "testkit/qt_app.hpp"

namespace qm::hub {
namespace {

class HubSmoke : public testing::HubFixture {
  protected:
    void SetUp() override { testkit::qtApp(); }
};

TEST_F(HubSmoke, PingsAndShowsTheActivityLog) {
    const BuildSwitches debug{.enableDebugging = true};
    const std::string title = mainWindowTitle(debug);
    const std::string viewer = "  Display the Activity Log";
    const std::string frameShot = env.path("messagehub.png");
    const std::string viewerShot = env.path("activity.png");
    std::string top;
    program::Smoke smoke;
    smoke.pause = std::chrono::milliseconds(1500);  // the ping's answer comes back on a worker
    smoke.press(title, "?SOAPPINGSERVER")
        .then(viewer, [&](win::Window& w, qtui::QtUi&) { top = w.cell("?LOGLIST", 1, 2); })
        .screenshot(viewer, viewerShot)
        .screenshot(title, frameShot)
        .close(viewer)
        .then(title, [](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(smoke.run(messageHubProgram(debug)), 0);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(top, "Explicit PING of Soap Funct #4: http://127.0.0.1:" + standIn.port() +
                       "  --  Succeeded");
    EXPECT_GT(std::filesystem::file_size(frameShot), 0u);
    EXPECT_GT(std::filesystem::file_size(viewerShot), 0u);
}

}  // namespace
}  // namespace qm::hub
