// WeighStation on a real X server, with no scale connected and with a simulated scale on its
// first port: the window, which starts hidden, shown by the bridge's show signal, and its scale
// configuration dialog, each looked at for fit, paint and whole entry texts and choices.

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/program/desktop_tour.hpp"
#include "platform/profile/profile.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"
#include "tools/scalesim/scale_sim.hpp"
#include "weighstation/program/commands.hpp"
#include "weighstation/program/station.hpp"
#include "weighstation/program/weighstation_program.hpp"

namespace qm::station {

namespace sim = qm::scalesim;
namespace {

// The tour of the window and its configuration dialog; the picture only when asked for.
void tour(const std::string& picture) {
    const std::string title = windowTitle(0);
    const std::string configure = "   Configure Scale1";
    program::DesktopTour tour(title);
    tour.startsHidden(kProgramCode).opens(title, "?SINGLESCALEBTNCONFIGURE", configure);
    if (!picture.empty()) {
        tour.screenshot(picture);
    }
    // Its close box only hides it: the session's end ends it.
    tour.closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(weighStationProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{title, configure}));
}

TEST(WeighStationDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    testkit::desktopApp();
    testkit::TempEnv env;
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    tour(QM_SCREENSHOT_DIR "/WeighStation.png");
}

// With a scale connected the dialog opens on its model, port, baud rate and parity, and each
// list shows its choice whole.
TEST(WeighStationDesktop, WithAScaleConnectedTheDialogShowsItsChoicesWhole) {
    testkit::desktopApp();
    testkit::TempEnv env;
    sim::Simulator scale(sim::Protocol::R465, {.pounds = 2.5});
    ASSERT_TRUE(scale.valid());
    const std::string priv = env.path("private");
    std::filesystem::create_directories(priv);
    const auto put = [](const std::string& file, const char* section, const char* key,
                        const std::string& value) {
        profile::QMINI_PUT({.section = section, .key = key, .file = file}, value);
    };
    put(profile::QMINI_GETQMFOLDER() + "/QMKInstall.Ini", "Quillmark", "PrivateDir", priv);
    put(priv + "/Steelyard.Ini", "SerialPorts", "COM1", scale.portPath());
    put(priv + "/Steelyard.Ini", "Scale1", "Hookup", "66 66 1 9600 0 8");
    tour("");
}

}  // namespace
}  // namespace qm::station
