// The desktop tour's look at the boxes a program shows, over a small window of its own that
// prints: a box painted as it shows passes, one that stays unpainted while the window thread
// is held (as while a program waits for a connection) is named.

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testkit/program/desktop_tour.hpp"
#include "platform/report/report.hpp"
#include "platform/window/manager.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::program {
namespace {

using win::ControlKind;

// Prints a page of one line; with `holdsAfter`, the window thread is held a while right after
// the box that tells where the print went is asked to show.
class PrintWindow final : public win::WindowManager {
  public:
    explicit PrintWindow(std::chrono::milliseconds holdsAfter) : holdsAfter_(holdsAfter) {}
    win::Level Init() override {
        window().setCaption("Print Window");
        window().add({{.kind = ControlKind::Button, .label = "?PRINT", .text = "&Print"},
                      {.kind = ControlKind::Button, .label = "?CLOSE", .text = "&Close"}});
        setCloseControl("?CLOSE");
        Open();
        return win::Level::Benign;
    }
    win::Level TakeAccepted() override {
        const win::Level l = WindowManager::TakeAccepted();
        if (field() == window().id("?PRINT")) {
            if (holdsAfter_.count() > 0) {
                QTimer::singleShot(0, [hold = holdsAfter_] { std::this_thread::sleep_for(hold); });
            }
            report::Document doc{.title = "Tour Print", .pageWidth = 8500, .pageHeight = 11000};
            doc.pages.push_back({.texts = {{.x = 1000, .y = 1000, .text = "Printed"}}});
            report::printer().print(doc);
        }
        return l;
    }

  private:
    std::chrono::milliseconds holdsAfter_;
};

std::vector<std::string> faultsOfPrint(std::chrono::milliseconds holdsAfter) {
    testkit::desktopApp();
    testkit::TempEnv env;
    DesktopTour tour("Print Window");
    tour.prints("Print Window", "?PRINT");
    const ProgramSpec spec{
        .name = "TourTest",
        .mainWindow = [holdsAfter](Context&) -> std::unique_ptr<win::WindowManager> {
            return std::make_unique<PrintWindow>(holdsAfter);
        }};
    EXPECT_EQ(tour.run(spec), 0);
    EXPECT_EQ(tour.printed().size(), 1u);
    return tour.faults();
}

TEST(DesktopTourBoxes, ABoxPaintedAsItShowsPasses) {
    EXPECT_EQ(faultsOfPrint(std::chrono::milliseconds(0)), std::vector<std::string>{});
}

TEST(DesktopTourBoxes, ABoxLeftUnpaintedForMoreThanASecondIsNamed) {
    const std::vector<std::string> faults = faultsOfPrint(std::chrono::milliseconds(2500));
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("the box of the print 'Tour Print' was painted"), std::string::npos)
        << faults[0];
}

}  // namespace
}  // namespace qm::program
