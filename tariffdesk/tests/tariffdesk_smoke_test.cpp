// TariffDesk for real, offscreen: the program opens its window on the shipped rate data, rates
// a Priority Mail flat-rate envelope, shows it in a screenshot and closes.

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/program/smoke.hpp"
#include "platform/runtime/dates.hpp"
#include "tariffdesk/program_spec.hpp"
#include "tariffdesk/tests/commercial_priority.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariffdesk {
namespace {

// Runs the program once from opening to closing and follows one rating through it. The callback
// given to the program spec hands the test its window, the scripted steps rate a piece, read the
// postage, take the picture and close, and the checks after the run judge what those steps left
// behind. The steps find their window by this caption.
constexpr const char* kCaption = "TariffDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";

class TariffDeskSmoke : public testkit::ShippedRateData {
  protected:
    void SetUp() override {
        ShippedRateData::SetUp();
        testkit::qtApp();
    }
    testkit::TempEnv env;
};

TEST_F(TariffDeskSmoke, OpensRatesAPieceAndCloses) {
    TariffDeskWindow* desk = nullptr;
    std::string postage;
    const std::string shot = std::string(QM_SCREENSHOT_DIR) + "/tariffdesk.png";
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    // A picture from an earlier run would satisfy the exists check at the end even if this run
    // took none.
    std::filesystem::remove(shot);
    program::Smoke smoke;
    smoke
        .then(kCaption,
              [&](win::Window&, qtui::QtUi&) {
                  // The pointer is filled by the callback during run, so it is still null while
                  // the steps are being listed.
                  ASSERT_NE(desk, nullptr);
                  test::rateCommercialPriority(*desk, "306");
              })
        .then(kCaption, [&](win::Window& w, qtui::QtUi&) { postage = w.text("?SPOSTAGE"); })
        .screenshot(kCaption, shot)
        .close(kCaption);
    EXPECT_EQ(smoke.run(programSpec([&desk](TariffDeskWindow& w) { desk = &w; })),
              program::kExitOk);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_NE(postage, "N/A") << desk;
    EXPECT_FALSE(postage.empty());
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace qm::tariffdesk
