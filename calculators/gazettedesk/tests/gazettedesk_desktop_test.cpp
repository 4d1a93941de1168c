// GazetteDesk on a real X server, on the shipped rate data: the main window and its calendar
// looked at for fit, paint and whole entry texts.

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include <filesystem>

#include "calculators/gazettedesk/gazettedesk_program.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/window/user.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::calculators {
namespace {

class GazetteDeskDesktop : public testkit::ShippedRateData {
  protected:
    void SetUp() override {
        ShippedRateData::SetUp();
        testkit::desktopApp();
    }
    testkit::TempEnv env;
};

TEST_F(GazetteDeskDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    const std::string caption =
        "Quillmark's GazetteDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    program::DesktopTour tour(caption);
    // The picture shows the window as it opens, before the calendar moves the keyboard.
    tour.fitsWithoutScrolling(caption)
        .screenshot(QM_SCREENSHOT_DIR "/GazetteDesk.png")
        .opens(caption, gazettedesk::kCalendar, "Calendar");
    EXPECT_EQ(tour.run(gazetteDeskProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{caption, "Calendar"}));
}

// A date that prices, then one that no rate case serves (every price "N/A", the error line
// and its banner), then back: no control moves meanwhile, so the user's next click lands
// where he aims it.
TEST_F(GazetteDeskDesktop, NoControlMovesBetweenAPricedDateAndOneWithoutARateCase) {
    const std::string caption =
        "Quillmark's GazetteDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";
    int32_t picked = 0;
    const auto choose = [](std::string label) {
        return [label](win::Window& w, qtui::QtUi&) { ASSERT_TRUE(win::user::click(w, label)); };
    };
    const auto pick = [&](int32_t date) {
        return [&picked, date](win::Window& w, qtui::QtUi&) {
            picked = date;
            ASSERT_TRUE(win::user::click(w, gazettedesk::kCalendar));
        };
    };
    program::DesktopTour tour(caption);
    tour.keepsPlaces(caption, choose(gazettedesk::radio(gazettedesk::kEffDate, 2)),
                     pick(rt::date(1, 1, 2016)))
        .keepsPlaces(caption, pick(rt::date(1, 1, 2016)), pick(rt::date(1, 15, 2021)));
    EXPECT_EQ(tour.run(gazetteDeskProgram([&picked](int32_t) { return picked; })), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
}

// Both tabs and every choice on them, Within County too: the window keeps its size and fits
// the screen, and no label moves; on a screen of 1024x768 too, where the window stands in its
// narrow form, and on a laptop's in its wide one.
TEST_F(GazetteDeskDesktop, EveryTabAndChoiceFitsAndHoldsStill) {
    const std::string caption =
        "Quillmark's GazetteDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";
    program::DesktopTour tour(caption);
    std::string pallet;
    tour.fitsWithoutScrolling(caption, QSize(1024, 768))
        .then(caption,
              [&pallet](win::Window& w, qtui::QtUi& ui) {
                  const int screen = ui.topWidget(w)->screen()->geometry().width();
                  EXPECT_EQ(w.narrow(), screen < 1366) << screen;
                  pallet = w.displayText(gazettedesk::kPalletPrice);
                  // Another entry of the containers, in whichever form: its price is shown.
                  EXPECT_TRUE(
                      win::user::click(w, gazettedesk::radio(gazettedesk::kContainerEntry, 2)));
              })
        .then(caption,
              [&pallet](win::Window& w, qtui::QtUi&) {
                  const std::string now = w.displayText(gazettedesk::kPalletPrice);
                  EXPECT_NE(now, pallet);
                  EXPECT_NE(now.find('.'), std::string::npos) << now;
              })
        .holdsStillOnEveryTab(caption);
    EXPECT_EQ(tour.run(gazetteDeskProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm::calculators
