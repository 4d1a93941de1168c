// MassMatch run as its main() runs it, offscreen: two readings of a scripted scale service
// captured, their difference shown, the window closed.

#include <gtest/gtest.h>

#include "calculators/frame/calculator_program.hpp"
#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/massmatch/massmatch_window.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::calculators {
namespace {

TEST(MassMatchSmoke, ComparesTwoCaptures) {
    testkit::qtApp();
    testkit::TempEnv env;
    auto scale = std::make_shared<testing::ScriptedScale>();
    scale->weigh(2.5);
    std::string difference;
    program::Smoke smoke;
    smoke.press(kMassMatch.title, massmatch::kCaptureFirst)
        .then(kMassMatch.title, [&](win::Window&, qtui::QtUi&) { scale->weigh(1.75); });
    // The window's timer (330 ms) brings the new reading while the steps pause.
    for (int i = 0; i < 5; ++i) {
        smoke.then(kMassMatch.title, [](win::Window&, qtui::QtUi&) {});
    }
    smoke.press(kMassMatch.title, massmatch::kCaptureSecond)
        .then(kMassMatch.title,
              [&](win::Window& w, qtui::QtUi&) { difference = w.text(massmatch::kDifference); })
        .close(kMassMatch.title);
    EXPECT_EQ(smoke.run(calculatorProgram<MassMatchWindow>(kMassMatch, scale)), 0);
    EXPECT_TRUE(smoke.problems().empty()) << smoke.problems().front();
    EXPECT_EQ(difference, "0.750 lb");
}

}  // namespace
}  // namespace qm::calculators
