// UnitSwap run as its main() runs it, offscreen: the reading of a scripted scale service is
// shown in the five units, the display is frozen, the window closed.

#include <gtest/gtest.h>

#include <QLabel>

#include "calculators/frame/calculator_program.hpp"
#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/unitswap/unitswap_window.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::calculators {
namespace {

TEST(UnitSwapSmoke, ShowsAReadingAndFreezesIt) {
    testkit::qtApp();
    testkit::TempEnv env;
    auto scale = std::make_shared<testing::ScriptedScale>();
    scale->weigh(1.5);
    std::string grams;
    program::Smoke smoke;
    smoke.then(kUnitSwap.title, [&](win::Window& w, qtui::QtUi&) { grams = w.text("?LOC:GRAMS"); })
        .press(kUnitSwap.title, unitswap::kFreeze)
        .then(
            kUnitSwap.title,
            [&](win::Window& w, qtui::QtUi&) { EXPECT_EQ(w.value(unitswap::kFreeze).toLong(), 1); })
        .close(kUnitSwap.title);
    EXPECT_EQ(smoke.run(calculatorProgram<UnitSwapWindow>(kUnitSwap, scale)), 0);
    EXPECT_TRUE(smoke.problems().empty()) << smoke.problems().front();
    EXPECT_EQ(grams, "680.4 gr");
}

}  // namespace
}  // namespace qm::calculators
