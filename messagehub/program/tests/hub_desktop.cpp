// MessageHub as delivered, on a real X server: its window, which starts hidden, shown by the
// bridge's show signal, and each log viewer of its View menu, looked at for fit, paint and
// whole entry texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/program/desktop_tour.hpp"
#include "messagehub/hub/src/version_download.hpp"
#include "messagehub/program/messagehub_program.hpp"
#include "messagehub/program/tests/hub_fixture.hpp"
#include "messagehub/program/windows/main_window.hpp"
#include "testkit/x_server.hpp"

namespace qm::hub {
namespace {

class HubDesktop : public testing::HubFixture {
  protected:
    void SetUp() override { testkit::desktopApp(); }
};

TEST_F(HubDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    const BuildSwitches delivered = deliveredBuild();
    const std::string title = mainWindowTitle(delivered);
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    std::vector<std::string> expected{title};
    program::DesktopTour tour(title);
    tour.startsHidden(kMessageHubProgramCode);
    for (const LogKind& k : kLogKinds) {
        const std::string viewer = std::string("  Display the ") + k.captionWord;
        tour.opensAndStays(title, k.menuLabel, viewer);
        // The picture shows the frame with its first log viewer inside it.
        if (expected.size() == 1) {
            tour.screenshot(QM_SCREENSHOT_DIR "/MessageHub.png");
        }
        tour.close(viewer);
        expected.push_back(viewer);
    }
    // Its close box only hides it: the session's end ends it.
    tour.closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(messageHubProgram(delivered)), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), expected);
}

}  // namespace
}  // namespace qm::hub
