// SectorDesk run as its main() runs it, offscreen, over a small zone data file: a destination
// typed in, its zone shown, the window closed.

#include <gtest/gtest.h>

#include "calculators/sectordesk/sectordesk_program.hpp"
#include "calculators/sectordesk/tests/fixture_zones.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::calculators {
namespace {

TEST(SectorDeskSmoke, ShowsTheZoneOfATypedDestination) {
    testkit::qtApp();
    testkit::TempEnv env;
    sectorgrid::fixture::LoadedFiles files(testing::zoneFiles());
    testing::FixtureZones zones(*files.library);
    std::string result;
    std::string caption;
    program::Smoke smoke;
    smoke.set("QMK SectorDesk (2019-08-01)", sectordesk::kToZip, "90001")
        .then("QMK SectorDesk (2019-08-01)",
              [&](win::Window& w, qtui::QtUi&) {
                  result = w.text(sectordesk::kResult);
                  caption = w.caption();
              })
        .close("QMK SectorDesk (2019-08-01)");
    EXPECT_EQ(smoke.run(sectorDeskProgram(zones)), 0);
    EXPECT_TRUE(smoke.problems().empty()) << smoke.problems().front();
    EXPECT_EQ(result, "The Calculated Zone is: 8");
}

}  // namespace
}  // namespace qm::calculators
