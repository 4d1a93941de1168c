// The desktop tour's look at a layout that moves while the user works, on a real X server: a
// control that comes between two steps and pushes its neighbours aside is a fault of each
// control it moved; one that takes the room kept for it moves nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/program/desktop_tour.hpp"
#include "platform/window/manager.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::program {
namespace {

using win::ControlDef;
using win::ControlKind;

constexpr const char* kCaption = "Moving Window";

// A banner over a button, shown by the tour's second step.
class BannerWindow final : public win::WindowManager {
  public:
    explicit BannerWindow(bool reserved) : reserved_(reserved) {}
    win::Level Init() override {
        window().setCaption(kCaption);
        window().add({
            {.kind = ControlKind::Prompt,
             .label = "?BANNER",
             .text = "** ERROR ** in a banner wider than the button under it",
             .cell = {0, 0},
             .hidden = true,
             .reserved = reserved_},
            {.kind = ControlKind::Button, .label = "?RATE", .text = "Rate", .cell = {1, 0}},
            {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close", .cell = {2, 0}},
        });
        setCloseControl("?CLOSE");
        Open();
        return win::Level::Benign;
    }

  private:
    bool reserved_;
};

TEST(DesktopTourPlaces, FindsAControlMovedBetweenTwoSteps) {
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "room kept" : "no room kept");
        testkit::desktopApp();
        testkit::TempEnv env;
        DesktopTour tour(kCaption);
        tour.keepsPlaces(
            kCaption, [](win::Window&, qtui::QtUi&) {},
            [](win::Window& w, qtui::QtUi&) { w.unhide("?BANNER"); });
        ProgramSpec spec{.name = "TourTest",
                         .mainWindow = [reserved](Context&) -> std::unique_ptr<win::WindowManager> {
                             return std::make_unique<BannerWindow>(reserved);
                         }};
        EXPECT_EQ(tour.run(spec), 0);
        bool moved = false;
        for (const std::string& f : tour.faults()) {
            moved = moved || f.find("?RATE moved") != std::string::npos;
        }
        EXPECT_EQ(moved, !reserved) << ::testing::PrintToString(tour.faults());
    }
}

}  // namespace
}  // namespace qm::program
