// WeighStation on a real X server, with no scale connected: the window, which starts hidden,
// shown by the bridge's show signal, and its scale configuration dialog, each looked at for fit,
// paint and whole entry texts.

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/program/desktop_tour.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"
#include "weighstation/program/commands.hpp"
#include "weighstation/program/station.hpp"
#include "weighstation/program/weighstation_program.hpp"

namespace qm::station {
namespace {

TEST(WeighStationDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    testkit::desktopApp();
    testkit::TempEnv env;
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    const std::string title = windowTitle(0);
    const std::string configure = "   Configure Scale1";
    program::DesktopTour tour(title);
    tour.startsHidden(kProgramCode)
        .opens(title, "?SINGLESCALEBTNCONFIGURE", configure)
        .screenshot(QM_SCREENSHOT_DIR "/WeighStation.png")
        // Its close box only hides it: the session's end ends it.
        .closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(weighStationProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{title, configure}));
}

}  // namespace
}  // namespace qm::station
