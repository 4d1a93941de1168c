// GazetteDesk run as its main() runs it, offscreen, on a rate file of the rate builder: started
// as a caller starts it (argument vector with the caller's code and the effective-date choice
// of the Jul 2022 rate case), the In-County price shown, the calendar's choice beside its button,
// the window closed.

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>

#include "calculators/gazettedesk/gazettedesk_program.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/rate_file.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::calculators {
namespace {

TEST(GazetteDeskSmoke, PricesTheJuly2022InCountyLetter) {
    testkit::qtApp();
    testkit::TempEnv env;
    // Every table the engine reads, as the program's start checks them all.
    const testkit::EngineOnRateFile engine(
        testkit::everyTable({testkit::textOf({"PERIOD$InCountyPerPiece",
                                              {"RTTBLCODE", "PRESORT", "POSTAGE::AUTOM:LETTER"},
                                              {{"RATE028", "509", "0.123"}}}),
                             testkit::retailLetterTable("RATE028")}));
    const std::string caption =
        "Quillmark's GazetteDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";
    std::string shown;
    QRect calendarChoice;
    QRect calendarButton;
    program::Smoke smoke;
    smoke.press(caption, gazettedesk::radio(gazettedesk::kEffDate, 2))
        .then(caption,
              [&](win::Window& w, qtui::QtUi& ui) {
                  shown = w.text(gazettedesk::kInCountyPiecePrice);
                  QWidget* top = ui.topWidget(w);
                  const auto placeOf = [&](const char* label) {
                      QWidget* c = ui.widget(w, label);
                      return c == nullptr ? QRect() : QRect(c->mapTo(top, QPoint()), c->size());
                  };
                  calendarChoice = placeOf(gazettedesk::kCalendarRadio);
                  calendarButton = placeOf(gazettedesk::kCalendar);
              })
        .close(caption);
    EXPECT_EQ(smoke.run(gazetteDeskProgram()), 0);
    EXPECT_TRUE(smoke.problems().empty()) << smoke.problems().front();
    EXPECT_EQ(shown, "0.123");
    // The calendar's choice has no caption of its own: the button that chooses it stands on its
    // line, just after it.
    ASSERT_FALSE(calendarChoice.isEmpty());
    ASSERT_FALSE(calendarButton.isEmpty());
    EXPECT_GT(calendarButton.left(), calendarChoice.left());
    EXPECT_LT(calendarButton.top(), calendarChoice.bottom());
    EXPECT_GT(calendarButton.bottom(), calendarChoice.top());
}

}  // namespace
}  // namespace qm::calculators
