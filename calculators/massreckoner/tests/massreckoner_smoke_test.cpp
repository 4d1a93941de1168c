// MassReckoner run as its main() runs it, offscreen: a reading of a scripted scale service
// added twice, the total shown, the window closed.

#include <gtest/gtest.h>

#include "calculators/frame/calculator_program.hpp"
#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/massreckoner/massreckoner_window.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::calculators {
namespace {

TEST(MassReckonerSmoke, AddsTwoReadings) {
    testkit::qtApp();
    testkit::TempEnv env;
    auto scale = std::make_shared<testing::ScriptedScale>();
    scale->weigh(1.25);
    std::string total;
    program::Smoke smoke;
    smoke.press(kMassReckoner.title, massreckoner::kAdd)
        .press(kMassReckoner.title, massreckoner::kAdd)
        .then(kMassReckoner.title,
              [&](win::Window& w, qtui::QtUi&) { total = w.text(massreckoner::kTotal); })
        .close(kMassReckoner.title);
    EXPECT_EQ(smoke.run(calculatorProgram<MassReckonerWindow>(kMassReckoner, scale)), 0);
    EXPECT_TRUE(smoke.problems().empty()) << smoke.problems().front();
    EXPECT_EQ(total, "2.500 lb");
}

}  // namespace
}  // namespace qm::calculators
