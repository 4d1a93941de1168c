// Both programs run offscreen with their real windows against the web-tools stand-in: one
// rate request in OverseasDesk, one address check in PointVerify, a screenshot of each.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>

#include "testkit/program/smoke.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "platform/window/window.hpp"
#include "testkit/qt_app.hpp"
#include "webtools/exchange/settings.hpp"
#include "webtools/overseas/countries.hpp"
#include "webtools/overseas/program.hpp"
#include "webtools/overseas/windows/main_frame.hpp"
#include "webtools/pointverify/program.hpp"
#include "webtools/pointverify/windows/main_menu.hpp"
#include "webtools/tests/standin_env.hpp"

namespace qm::webtools {
namespace {

// The leading "::" is needed: inside qm::webtools the plain name testing means
// qm::webtools::testing, where StandInEnv lives, and not gtest's namespace. The second base
// supplies env, standIn and aim to the tests.
class SmokeTest : public ::testing::Test, protected testing::StandInEnv {
  protected:
    void SetUp() override { testkit::qtApp(); }
};

TEST_F(SmokeTest, OverseasDeskGetsTheRatesOfAPackage) {
    aim(kOverseasDeskSettings);
    const std::string countries = env.path("COU.TPS");
    std::string error;
    ASSERT_TRUE(overseas::buildCountriesFile(countries, "Canada|CA\nCosta Rica|CR\n", error));
    const std::string shot = env.path("overseasdesk.png");
    size_t rows = 0;
    // The calls below only queue steps, each naming its window by title; they are carried out
    // inside run. The lambdas write to the locals above by reference, so those must outlive the
    // run, and their values mean something only after it.
    program::Smoke smoke;
    smoke.set("International Rates", "?POSTAGETYPE", "Package")
        .set("International Rates", "?POUNDS", "3")
        .press("International Rates", "?OK:BUTTON")
        // The answer comes back on a worker.
        .until("International Rates",
               [](const win::Window& w) { return w.rows("?SERVICELIST") > 0; })
        .then("International Rates",
              [&](win::Window& w, qtui::QtUi&) { rows = w.rows("?SERVICELIST"); })
        .screenshot("International Rates", shot)
        .close("International Rates")
        .close(overseas::kOverseasDeskTitle);
    EXPECT_EQ(smoke.run(overseas::overseasDeskProgram(overseas::CountryFiles{
                  .shipped = countries, .own = env.path("Private/COU.TPS")})),
              0);
    // The list is compared with an empty one instead of being asked whether it is empty, so a
    // failure prints the problems themselves.
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(rows, 3u);
    // file_size throws when the file does not exist, so a screenshot that was never written fails
    // the test as well as an empty one.
    EXPECT_TRUE(std::filesystem::file_size(shot) > 0);
}

TEST_F(SmokeTest, PointVerifyChecksAnAddress) {
    aim(kPointVerifySettings);
    const std::string shot = env.path("pointverify.png");
    std::string zip, copied;
    program::Smoke smoke;
    smoke.set("Quillmark PointVerify", "?SADDRESS1", "12 Main St")
        .set("Quillmark PointVerify", "?SCITY", "Springfield")
        // The frame's Edit menu copies the state typed into the check window's field.
        .set("Quillmark PointVerify", "?SSTATE", "IL")
        .then("Quillmark PointVerify",
              [](win::Window& w, qtui::QtUi& ui) {
                  // Copy takes the selection of the field that has the focus, so the check window
                  // is activated, the state field focused and its text selected before the frame's
                  // menu action is triggered in the next step.
                  auto* state = qobject_cast<QLineEdit*>(ui.widget(w, "?SSTATE"));
                  ui.topWidget(w)->activateWindow();
                  state->setFocus();
                  state->selectAll();
              })
        .then(pointverify::kPointVerifyFrameTitle,
              [&](win::Window& w, qtui::QtUi& ui) {
                  // The clipboard is emptied first, so "IL" can only have come from the Copy
                  // action. The text is read at once, before the check is pressed.
                  QApplication::clipboard()->clear();
                  ui.action(w, "?COPY")->trigger();
                  copied = QApplication::clipboard()->text().toStdString();
              })
        .press("Quillmark PointVerify", "?CHECKADDRESS:BUTTON")
        // The answer comes back on a worker.
        .until("Quillmark PointVerify",
               [](const win::Window& w) { return !w.text("?RESPONSEZIP5").empty(); })
        .then("Quillmark PointVerify",
              [&](win::Window& w, qtui::QtUi&) { zip = w.text("?RESPONSEZIP5"); })
        .screenshot("Quillmark PointVerify", shot)
        .close("Quillmark PointVerify")
        .close(pointverify::kPointVerifyFrameTitle);
    // The frame and the check window are separate windows with titles of their own; the steps
    // close the check window first and the frame last.
    EXPECT_EQ(smoke.run(pointverify::pointVerifyProgram()), 0);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(zip, "62701");
    EXPECT_EQ(copied, "IL");
    EXPECT_TRUE(std::filesystem::file_size(shot) > 0);
}

}  // namespace
}  // namespace qm::webtools
