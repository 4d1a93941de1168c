// The identity library's own windows on a real X server, each as the one window of a small
// program, looked at as the desktop tour looks: the new-version notice and the About box.

#include <gtest/gtest.h>

#include <QLabel>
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
    // The lines the box is opened for stand whole, the suite's build date among them.
    std::vector<std::string> cut;
    tour.then(caption, [&](win::Window& w, qtui::QtUi& ui) {
        for (const char* label :
             {"?LOC:PROGNAME:2", "?LOC:SUITEBUILD", "?LOC:PROGVERSION", "?LOC:COPYRIGHT"}) {
            const auto* l = qobject_cast<const QLabel*>(ui.widget(w, label));
            ASSERT_NE(l, nullptr) << label;
            ASSERT_FALSE(l->text().isEmpty()) << label;
            const int needs = l->fontMetrics().horizontalAdvance(l->text());
            if (needs > l->contentsRect().width() - 2 * l->margin()) {
                cut.push_back(std::string(label) + " '" + l->text().toStdString() + "' needs " +
                              std::to_string(needs) + " px of " +
                              std::to_string(l->contentsRect().width()));
            }
        }
    });
    EXPECT_EQ(
        tour.run(program::windowAlone([&] { return std::make_unique<AboutBox>(id, products); })),
        0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), std::vector<std::string>{caption});
    EXPECT_EQ(cut, std::vector<std::string>{});
}

}  // namespace
}  // namespace qm::tether
