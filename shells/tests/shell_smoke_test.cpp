// Both shells run as their main() runs them, offscreen, on the real bridge and identity
// library: the customer window of the opening check filled in and saved, the shell shown,
// a tool button pressed (counted in the statistics; its program is not in the test's folder,
// so nothing starts), a screenshot, and the window closed.

#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "testkit/program/smoke.hpp"
#include "platform/profile/profile.hpp"
#include "shells/kit/shell_program.hpp"
#include "shells/tests/install_settings.hpp"
#include "testkit/files.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"
#include "tether/tests/customer_steps.hpp"

namespace qm::shells {
namespace {

std::string screenshotPath(const std::string& name) {
    QDir().mkpath(QM_SCREENSHOT_DIR);
    return std::string(QM_SCREENSHOT_DIR) + "/" + name + ".png";
}

// One shell per test: the identity library keeps the first customer file it opened for the
// life of the process, and CTest runs each test in a process of its own.
void smokeTest(ShellId id, const std::string& button, const std::string& statsName,
               const std::string& firstTab) {
    testkit::qtApp();
    const ShellConstants& shell = shellConstants(id);
    testkit::TempEnv env;
    testing::writeInstallSettings(env);
    const std::string shelf = env.path("shelf");
    const std::string data = env.path("data");
    const std::string title(shell.title);
    std::string tabCaption;
    std::string dmmText;
    program::Smoke smoke;
    tether::test::fillCustomerWindow(smoke)
        .press(title, button)
        .then(title,
              [&](win::Window& w, qtui::QtUi&) {
                  tabCaption = w.text(firstTab);
                  dmmText =
                      w.exists("?STRDMMIDENTIFICATION") ? w.text("?STRDMMIDENTIFICATION") : "none";
              })
        .screenshot(title, screenshotPath(std::string(shell.productName)))
        .close(title);
    EXPECT_EQ(smoke.run(shellProgram(shell)), program::kExitOk);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    // The first tab is the highlighted one: its caption carries one more blank.
    EXPECT_TRUE(tabCaption.ends_with(" ")) << tabCaption;
    EXPECT_EQ(dmmText, id == ShellId::Almanac ? "Domestic Mail Manual (DMM)" : "none");
    const std::string stats = data + "/" + std::string(shell.statisticsFile);
    EXPECT_EQ(profile::QMINI_GET({.section = std::string(shell.statisticsPrefix) + statsName,
                                  .key = "BtnCount",
                                  .file = stats}),
              "1");
    EXPECT_TRUE(std::filesystem::exists(shelf + "/CustInfo.Tps"));
}

TEST(ShellSmoke, ConciergeOpensAfterTheCustomerWindowAndCountsAPress) {
    smokeTest(ShellId::Concierge, "?BTNDOMESTICRATESCALC", "BtnDomRatesCalc", "?TABCALCS");
}

TEST(ShellSmoke, AlmanacOpensAfterTheCustomerWindowAndCountsAPress) {
    smokeTest(ShellId::Almanac, "?BTNSECTORDESK1", "BtnSectorDesk", "?TABPOSTALREFERENCE");
}

}  // namespace
}  // namespace qm::shells
