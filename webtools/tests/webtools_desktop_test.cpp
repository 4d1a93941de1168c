// OverseasDesk and PointVerify on a real X server against the web-tools stand-in: each frame
// with the window it opens inside it, before and after an exchange, and the windows its menus
// open, looked at as the desktop tour looks.

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>

#include "testkit/program/desktop_tour.hpp"
#include "platform/profile/profile.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "testkit/title_bar.hpp"
#include "testkit/x_server.hpp"
#include "webtools/exchange/settings.hpp"
#include "webtools/overseas/countries.hpp"
#include "webtools/overseas/program.hpp"
#include "webtools/overseas/windows/main_frame.hpp"
#include "webtools/pointverify/program.hpp"
#include "webtools/pointverify/windows/check_window.hpp"
#include "webtools/pointverify/windows/main_menu.hpp"
#include "webtools/tests/standin_env.hpp"

namespace qm::webtools {
namespace {

// Whether a child window's title bar has room for its whole caption.
bool captionFits(qtui::QtUi& ui, const win::Window& w) {
    // The walk starts at the window's own top widget and goes up its parents to the nearest MDI
    // subwindow. A window that is not inside one gives false, so a window opened in the wrong
    // place fails the caption check too.
    QMdiSubWindow* sub = nullptr;
    for (QWidget* p = ui.topWidget(w); p != nullptr && sub == nullptr; p = p->parentWidget()) {
        sub = qobject_cast<QMdiSubWindow*>(p);
    }
    return sub != nullptr && testkit::titleBarHoldsCaption(*sub);
}

class WebToolsDesktop : public ::testing::Test, protected testing::StandInEnv {
  protected:
    void SetUp() override {
        // The application has to be there before a test makes any window. The screenshot folder is
        // made as well, and create_directories accepts one that already exists.
        testkit::desktopApp();
        std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    }
};

TEST_F(WebToolsDesktop, OverseasDesk) {
    aim(kOverseasDeskSettings);
    const std::string countries = env.path("COU.TPS");
    std::string error;
    ASSERT_TRUE(overseas::buildCountriesFile(countries, "Canada|CA\nCosta Rica|CR\n", error));
    const std::string frame = overseas::kOverseasDeskTitle;
    const std::string rates = "International Rates";
    const std::string setup = "Calculator Communications Setup";
    size_t services = 0;
    bool setupCaption = false;
    // The tour gets the frame's title here, and the frame is the first entry of what it has seen,
    // although no step below asks to look at it.
    program::DesktopTour tour(frame);
    // The rate window is looked at twice, empty and then with its rows, since a list that has been
    // filled can upset a layout that was in order before. The steps between the two looks must
    // therefore end with the answer shown.
    tour.look(rates)
        .steps([&](program::Smoke& s) {
            s.set(rates, "?POSTAGETYPE", "Package")
                .set(rates, "?POUNDS", "3")
                .press(rates, "?OK:BUTTON")
                // The answer comes back on a worker.
                .until(rates, [](const win::Window& w) { return w.rows("?SERVICELIST") > 0; })
                .then(rates,
                      [&](win::Window& w, qtui::QtUi&) { services = w.rows("?SERVICELIST"); });
        })
        .look(rates)
        .screenshot(QM_SCREENSHOT_DIR "/OverseasDesk.png")
        .opensAndStays(frame, "?COMMUNICATIONSSETUP", setup)
        .then(setup, [&](win::Window& w, qtui::QtUi& ui) { setupCaption = captionFits(ui, w); })
        .close(setup)
        .opens(frame, "?COUNTRIES", "Countries")
        .close(rates);
    // The user's own copy of the countries lies in a folder this test does not make; the shipped
    // list is the file built above.
    EXPECT_EQ(tour.run(overseas::overseasDeskProgram(overseas::CountryFiles{
                  .shipped = countries, .own = env.path("Private/COU.TPS")})),
              0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    // The order is that of the steps: the two looks at the rate window, then the two windows
    // opened from the frame's menu. The setup window was kept open for the caption check and
    // closed by a step of its own, while Countries, opened with opens, needs no close here.
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{frame, rates, rates, setup, "Countries"}));
    EXPECT_EQ(services, 3u);
    EXPECT_TRUE(setupCaption) << "the setup window's caption is cut in its title bar";
}

// A size of the setup window kept before it was made wide enough for its caption (its content's
// own size then) opens it as wide as its caption and content ask, and unscrolled.
TEST_F(WebToolsDesktop, OverseasDeskSetupWindowKeptNarrowerOpensWhole) {
    aim(kOverseasDeskSettings);
    // The kept position is written before the program runs, in the section of the setup window, so
    // the window meets it when it opens. The 120 by 70 stands for a size stored when the window
    // was narrower.
    const std::string positions = profile::QMINI_GETQMFOLDER() + "/OverseasDeskPos.INI";
    // The first entry is spelled as a pair because the element type is deduced from it; the braces
    // after it then take the same type.
    for (const auto& [key, value] :
         {std::pair{"X", "20"}, {"Y", "20"}, {"Width", "120"}, {"Height", "70"}}) {
        profile::QMINI_PUT({.section = "Setup", .key = key, .file = positions}, value);
    }
    const std::string countries = env.path("COU.TPS");
    std::string error;
    ASSERT_TRUE(overseas::buildCountriesFile(countries, "Canada|CA\n", error));
    const std::string frame = overseas::kOverseasDeskTitle;
    const std::string setup = "Calculator Communications Setup";
    // Both flags start at the value that fails the test, so a step that never ran cannot pass for
    // a good result.
    bool setupCaption = false;
    bool scrolls = true;
    program::DesktopTour tour(frame);
    tour.opensAndStays(frame, "?COMMUNICATIONSSETUP", setup)
        .then(setup,
              [&](win::Window& w, qtui::QtUi& ui) {
                  setupCaption = captionFits(ui, w);
                  // A window without a scroll area counts as scrolling. Otherwise the check would
                  // pass unnoticed if the content were no longer held in one.
                  const auto* area = ui.topWidget(w)->findChild<QScrollArea*>();
                  scrolls = area == nullptr || area->horizontalScrollBar()->isVisible() ||
                            area->verticalScrollBar()->isVisible();
              })
        .close(setup)
        .close("International Rates");
    EXPECT_EQ(tour.run(overseas::overseasDeskProgram(overseas::CountryFiles{
                  .shipped = countries, .own = env.path("Private/COU.TPS")})),
              0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_TRUE(setupCaption) << "the setup window's caption is cut in its title bar";
    EXPECT_FALSE(scrolls) << "the setup window scrolls its content";
}

TEST_F(WebToolsDesktop, PointVerify) {
    aim(kPointVerifySettings);
    const std::string frame = pointverify::kPointVerifyFrameTitle;
    const std::string check = pointverify::kPointVerifyTitle;
    std::string zip;
    program::DesktopTour tour(frame);
    // The check window is looked at before and after the answer, as the rate window is, and the
    // screenshot is taken with the answer in place.
    tour.look(check)
        .steps([&](program::Smoke& s) {
            s.set(check, "?SADDRESS1", "12 Main St")
                .set(check, "?SCITY", "Springfield")
                .set(check, "?SSTATE", "IL")
                .press(check, "?CHECKADDRESS:BUTTON")
                // The answer comes back on a worker.
                .until(check, [](const win::Window& w) { return !w.text("?RESPONSEZIP5").empty(); })
                .then(check, [&](win::Window& w, qtui::QtUi&) { zip = w.text("?RESPONSEZIP5"); });
        })
        .look(check)
        .screenshot(QM_SCREENSHOT_DIR "/PointVerify.png")
        .close(check);
    EXPECT_EQ(tour.run(pointverify::pointVerifyProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    // Two looks at the same window give two entries, so the repeated title shows that the second
    // look took place.
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{frame, check, check}));
    EXPECT_EQ(zip, "62701");
}

// The windows a check opens when the settings ask to see the exchange: the request before it
// goes, and the parsed answer once it is back, each looked at as a user meets it.
TEST_F(WebToolsDesktop, PointVerifyShowsItsRequestAndItsAnswer) {
    aim(kPointVerifySettings);
    // The settings are loaded again after aim, so that saving them with the two flags set keeps
    // the loopback host and port that aim stored.
    WebToolsSettings shown = loadSettings(kPointVerifySettings);
    shown.displayXmlRequest = true;
    shown.displayParsedXml = true;
    ASSERT_TRUE(saveSettings(kPointVerifySettings, shown));
    const std::string frame = pointverify::kPointVerifyFrameTitle;
    const std::string check = pointverify::kPointVerifyTitle;
    const std::string request = "XML Request";
    const std::string answer = "XML Response";
    std::string zip;
    program::DesktopTour tour(frame);
    // The fields are filled in a step of their own, because the button is pressed by opens, which
    // expects the request window to come up from that press. The answer window appears only after
    // the request window has gone, and is looked at next.
    tour.steps([&](program::Smoke& s) {
            s.set(check, "?SADDRESS1", "12 Main St")
                .set(check, "?SCITY", "Springfield")
                .set(check, "?SSTATE", "IL");
        })
        .opens(check, "?CHECKADDRESS:BUTTON", request)
        .look(answer)
        .close(answer)
        .steps([&](program::Smoke& s) {
            // The ZIP code is awaited after the answer window is closed, which shows that the
            // check goes on to fill its fields once the user has seen the answer.
            s.until(check, [](const win::Window& w) {
                 return !w.text("?RESPONSEZIP5").empty();
             }).then(check, [&](win::Window& w, qtui::QtUi&) { zip = w.text("?RESPONSEZIP5"); });
        })
        .close(check);
    EXPECT_EQ(tour.run(pointverify::pointVerifyProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    // The check window is missing from the list although the steps use it: only windows that are
    // looked at or opened by a tour step are entered.
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{frame, request, answer}));
    EXPECT_EQ(zip, "62701");
}

}  // namespace
}  // namespace qm::webtools
