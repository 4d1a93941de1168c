// GazetteDesk on a real X server, on the shipped rate data: the main window and its calendar
// looked at for fit, paint and whole entry texts.

#include <gtest/gtest.h>

#include <filesystem>

#include "calculators/gazettedesk/gazettedesk_program.hpp"
#include "kit/program/desktop_tour.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::calculators {
namespace {

class GazetteDeskDesktop : public testkit::ShippedRateData {
  protected:
    void SetUp() override {
        ShippedRateData::SetUp();
        testkit::desktopApp();
    }
    testkit::TempEnv env;
};

TEST_F(GazetteDeskDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    const std::string caption =
        "Quillmark's GazetteDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    program::DesktopTour tour(caption);
    // The picture shows the window as it opens, before the calendar moves the keyboard.
    tour.fitsWithoutScrolling(caption)
        .screenshot(QM_SCREENSHOT_DIR "/GazetteDesk.png")
        .opens(caption, gazettedesk::kCalendar, "Calendar");
    EXPECT_EQ(tour.run(gazetteDeskProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{caption, "Calendar"}));
}

}  // namespace
}  // namespace qm::calculators
