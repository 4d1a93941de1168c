// The identity library's own windows on a real X server, each as the one window of a small
// program, looked at as the desktop tour looks: the new-version notice and the About box.

#include <gtest/gtest.h>

#include <memory>

#include "testkit/program/desktop_tour.hpp"
#include "testkit/x_server.hpp"
#include "tether/src/about_box.hpp"
#include "tether/src/version_notice.hpp"
#include "tether/tests/tether_fixture.hpp"

namespace qm::tether {
namespace {

TEST(TetherDesktop, TheNewVersionNotice) {
    testkit::desktopApp();
    test::Workstation ws;
    const GRPDOWNLOADEDVERSIONTYPE newest =
        test::newerVersion("4.00.00.01", 4, "https://www.quillmark.example/concierge");
    const common::cGenLib genLib;
    const std::string caption = NewVersionScreen::caption("Concierge");
    program::DesktopTour tour(caption);
    EXPECT_EQ(tour.run(program::windowAlone([&] {
        return std::make_unique<NewVersionScreen>(newest, "Concierge", 1, genLib);
    })),
              0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), std::vector<std::string>{caption});
}

TEST(TetherDesktop, TheAboutBox) {
    testkit::desktopApp();
    test::Workstation ws;
    test::HostProgram host;
    Identity id;
    id.take(host.group(), "Concierge");
    const common::cProdLocator products;
    const std::string caption = "  About Concierge";
    program::DesktopTour tour(caption);
    EXPECT_EQ(
        tour.run(program::windowAlone([&] { return std::make_unique<AboutBox>(id, products); })),
        0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), std::vector<std::string>{caption});
}

}  // namespace
}  // namespace qm::tether
