// PieceTally run as its main() runs it, offscreen: a sample of 20 pieces memorised from a
// scripted scale service, then the count of a heavier reading, the window closed.

#include <gtest/gtest.h>

#include "calculators/frame/calculator_program.hpp"
#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/piecetally/piecetally_window.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::calculators {
namespace {

TEST(PieceTallySmoke, CountsFromASample) {
    testkit::qtApp();
    testkit::TempEnv env;
    auto scale = std::make_shared<testing::ScriptedScale>();
    scale->properties(1 | piecetally::kCanBeHighResolution | piecetally::kIsHighResolution);
    scale->weigh(0.5);
    double count = -1;
    const std::string& title = kPieceTally.title;
    program::Smoke smoke;
    smoke.set(title, piecetally::kSetupCount, "20")
        .press(title, piecetally::kNext)
        .press(title, piecetally::kMemorize)
        .press(title, piecetally::kFinish)
        .then(title, [&](win::Window&, qtui::QtUi&) { scale->weigh(1.0); });
    // The window's timer (330 ms) brings the new reading while the steps pause.
    for (int i = 0; i < 5; ++i) {
        smoke.then(title, [](win::Window&, qtui::QtUi&) {});
    }
    smoke
        .then(title,
              [&](win::Window& w, qtui::QtUi&) { count = w.value(piecetally::kPieceCount).real(); })
        .close(title);
    EXPECT_EQ(smoke.run(calculatorProgram<PieceTallyWindow>(kPieceTally, scale)), 0);
    EXPECT_TRUE(smoke.problems().empty()) << smoke.problems().front();
    EXPECT_EQ(count, 40);
}

}  // namespace
}  // namespace qm::calculators
