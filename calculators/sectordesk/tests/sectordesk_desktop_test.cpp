// SectorDesk on a real X server, over the shipped zone data: the main window, its calendar and
// the zone chart looked at for fit, paint, whole entry texts and captions and the keyboard's
// reach, the chart printed with no printer installed (a PDF file the user is told about), and
// the window shown again by the bridge after it was hidden.

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>

#include "calculators/sectordesk/sectordesk_program.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "platform/window/user.hpp"
#include "sectorgrid/src/chart_window.hpp"
#include "sectorgrid/src/zone_library.hpp"
#include "testkit/pdf_capture.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::calculators {
namespace {

constexpr const char* kTitle = "QMK SectorDesk (2019-08-01)";

// The zone library's own code over the data file the build ships, its chart window included.
class ShippedZones final : public ZoneCalls {
  public:
    ShippedZones() : library_(sectorgrid::Folders{testkit::binDir() + "/", ""}) {
        library_.setup(rt::CommandLine());
    }
    uint8_t computeZone(TYPZCQUERY& q) override { return library_.computeZone(q); }
    uint8_t getSetId(TYPSETID& s) override { return library_.getSetId(s); }
    int32_t publicationDate(int32_t date) override { return library_.publicationDate(date); }
    void showZoneChart(int32_t date, const std::string& caller, int32_t zip) override {
        sectorgrid::ZoneChartWindow(library_, date, caller, zip).Run();
    }

  private:
    sectorgrid::ZoneLibrary library_;
};

TEST(SectorDeskDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    testkit::desktopApp();
    testkit::TempEnv env;
    ShippedZones zones;
    const std::string documents = env.desktopHome();
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    program::DesktopTour tour(kTitle);
    tour.longest(sectordesk::kFromZip, "99999")
        .longest(sectordesk::kToZip, "99999")
        .opens(kTitle, sectordesk::kCalendar, "Calendar")
        .opensAndStays(kTitle, sectordesk::kFromChart, "Zone Chart")
        .prints("Zone Chart", "?PrintButton")
        .close("Zone Chart")
        .showsThroughBridge(sectordesk::kProgramCode)
        .screenshot(QM_SCREENSHOT_DIR "/SectorDesk.png");
    EXPECT_EQ(tour.run(sectorDeskProgram(zones)), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{kTitle, "Calendar", "Zone Chart", kTitle}));
    // The printed chart is the chart of the ZIP Code's area.
    ASSERT_EQ(tour.printed().size(), 1u);
    EXPECT_EQ(std::filesystem::path(tour.printed().front()).parent_path(), documents);
    EXPECT_NE(testkit::pdfText(tour.printed().front()).find("Zone"), std::string::npos);
}

// Two illegal ZIP Codes shorten the chart buttons' captions: the entries beside them keep
// their width.
TEST(SectorDeskDesktop, IllegalZipCodesLeaveTheEntriesTheirWidthAndTheControlsTheirPlaces) {
    testkit::desktopApp();
    testkit::TempEnv env;
    ShippedZones zones;
    const auto both = [](const char* from, const char* to) {
        return [from, to](win::Window& w, qtui::QtUi&) {
            EXPECT_TRUE(win::user::enter(w, sectordesk::kFromZip, from));
            EXPECT_TRUE(win::user::enter(w, sectordesk::kToZip, to));
        };
    };
    std::vector<std::vector<int>> widths;
    const auto measure = [&widths](win::Window& w, qtui::QtUi& ui) {
        std::vector<int> now;
        for (const char* entry :
             {sectordesk::kFromZip, sectordesk::kToZip, sectordesk::kMailingDate}) {
            now.push_back(ui.widget(w, entry)->width());
        }
        widths.push_back(now);
    };
    program::DesktopTour tour(kTitle);
    tour.then(kTitle, both("60601", "90001"))
        .then(kTitle, measure)
        .then(kTitle, both("21301", "21301"))
        .then(kTitle, measure)
        // The zone that goes and the failure that comes in its stead move nothing under them.
        .keepsPlaces(kTitle, both("60601", "90001"), both("60601", "00100"));
    EXPECT_EQ(tour.run(sectorDeskProgram(zones)), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    ASSERT_EQ(widths.size(), 2U);
    EXPECT_EQ(widths[0], widths[1]);
}

}  // namespace
}  // namespace qm::calculators
