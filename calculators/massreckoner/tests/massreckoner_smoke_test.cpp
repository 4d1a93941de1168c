// MassReckoner run as its main() runs it, offscreen: a reading of a scripted scale service
// added twice, the total shown, the window closed.

#include <gtest/gtest.h>

#include <QWidget>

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

// The list of weights reaches down to the total's line: no empty band stands between them
// while the buttons beside the list end at its bottom.
TEST(MassReckonerSmoke, TheListReachesDownToTheTotal) {
    testkit::qtApp();
    testkit::TempEnv env;
    int gap = -1;
    int lineHeight = 0;
    program::Smoke smoke;
    smoke
        .then(kMassReckoner.title,
              [&](win::Window& w, qtui::QtUi& ui) {
                  const QWidget* top = ui.topWidget(w);
                  const QWidget* list = ui.widget(w, massreckoner::kList);
                  const QWidget* total = ui.widget(w, massreckoner::kTotalMsg);
                  const int listBottom = list->mapTo(top, QPoint(0, list->height())).y();
                  gap = total->mapTo(top, QPoint(0, 0)).y() - listBottom;
                  lineHeight = total->height();
              })
        .close(kMassReckoner.title);
    EXPECT_EQ(smoke.run(calculatorProgram<MassReckonerWindow>(
                  kMassReckoner, std::make_shared<testing::ScriptedScale>())),
              0);
    EXPECT_TRUE(smoke.problems().empty()) << smoke.problems().front();
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap, lineHeight) << "an empty band under the list";
}

}  // namespace
}  // namespace qm::calculators
