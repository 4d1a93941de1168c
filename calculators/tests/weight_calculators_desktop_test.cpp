// The four weight calculators on a real X server, each over a scripted scale service: the
// window looked at for fit, paint and whole entry texts with a weight on the scale. Their tool
// states are pages the window chooses, so no tab captions show, except in PieceTally, whose
// status tab the user brings to the front beside the page in front.

#include <gtest/gtest.h>

#include <filesystem>

#include "calculators/frame/calculator_program.hpp"
#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/massmatch/massmatch_window.hpp"
#include "calculators/massreckoner/massreckoner_window.hpp"
#include "calculators/piecetally/piecetally_window.hpp"
#include "calculators/unitswap/unitswap_window.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::calculators {
namespace {

using MakeProgram = program::ProgramSpec (*)(std::shared_ptr<testing::ScriptedScale>);

template <class Tool>
program::ProgramSpec programOf(const CalculatorIdentity& identity,
                               std::shared_ptr<testing::ScriptedScale> scale) {
    return calculatorProgram<Tool>(identity, std::move(scale));
}

void tour(const CalculatorIdentity& identity, MakeProgram make,
          const std::vector<std::string>& clickable = {}) {
    testkit::desktopApp();
    testkit::TempEnv env;
    auto scale = std::make_shared<testing::ScriptedScale>();
    scale->weigh(2.5);
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    std::vector<std::string> tabs{"not looked at"};
    program::DesktopTour t(identity.title);
    // The scale is unplugged from the scale service and plugged in again: the window says so
    // in words, then shows the weight again.
    const std::string away = "Scale not answering on /dev/ttyUSB0.";
    const auto shows = [](const char* label, std::string text) {
        return [label, text](const win::Window& w) { return w.text(label) == text; };
    };
    t.then(identity.title,
           [&](win::Window& w, qtui::QtUi& ui) { tabs = program::clickableTabs(ui.topWidget(w)); })
        .showsThroughBridge(identity.code)
        .then(identity.title, [&](win::Window&, qtui::QtUi&) { scale->goesAway("/dev/ttyUSB0"); })
        .steps([&](program::Smoke& s) {
            s.until(identity.title, shows(frame::kScaleStatus, away))
                .until(identity.title, shows(frame::kReading, "No Response"))
                .screenshot(identity.title,
                            QM_SCREENSHOT_DIR "/" + identity.name + "-unplugged.png");
        })
        .look(identity.title)
        .then(identity.title, [&](win::Window&, qtui::QtUi&) { scale->weigh(2.5); })
        .steps([&](program::Smoke& s) {
            s.until(identity.title, shows(frame::kReading, "2.50 lb"))
                .until(identity.title, shows(frame::kScaleStatus, ""));
        })
        .screenshot(QM_SCREENSHOT_DIR "/" + identity.name + ".png");
    EXPECT_EQ(t.run(make(scale)), 0);
    EXPECT_EQ(t.faults(), std::vector<std::string>{});
    EXPECT_EQ(t.seen(), (std::vector<std::string>{identity.title, identity.title, identity.title}));
    EXPECT_EQ(tabs, clickable);
}

TEST(WeightCalculatorsDesktop, MassMatch) {
    tour(kMassMatch, [](auto scale) { return programOf<MassMatchWindow>(kMassMatch, scale); });
}

TEST(WeightCalculatorsDesktop, MassReckoner) {
    tour(kMassReckoner,
         [](auto scale) { return programOf<MassReckonerWindow>(kMassReckoner, scale); });
}

TEST(WeightCalculatorsDesktop, PieceTally) {
    tour(kPieceTally, [](auto scale) { return programOf<PieceTallyWindow>(kPieceTally, scale); },
         {"Wrong Scale", "Status"});
}

TEST(WeightCalculatorsDesktop, UnitSwap) {
    tour(kUnitSwap, [](auto scale) { return programOf<UnitSwapWindow>(kUnitSwap, scale); });
}

}  // namespace
}  // namespace qm::calculators
