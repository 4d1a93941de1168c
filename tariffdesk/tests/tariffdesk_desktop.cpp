// TariffDesk on a real X server, on the shipped rate data: the main window before and after a
// rating and the rate table window it opens, each looked at as the desktop tour looks, and the
// rate table printed with no printer installed: a PDF file the user is told about.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "platform/runtime/dates.hpp"
#include "platform/window/user.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/program_spec.hpp"
#include "tariffdesk/tests/commercial_priority.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/pdf_capture.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "testkit/program/tour_texts.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::tariffdesk {
namespace {

constexpr const char* kCaption = "TariffDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022";

class TariffDeskDesktop : public testkit::ShippedRateData {
  protected:
    void SetUp() override {
        ShippedRateData::SetUp();
        testkit::desktopApp();
    }
    testkit::TempEnv env;
};

TEST_F(TariffDeskDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    TariffDeskWindow* desk = nullptr;
    const std::string documents = env.desktopHome();
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    program::DesktopTour tour(kCaption);
    // A rating on a date the rate data serves enables the rate table buttons.
    // The picture shows the window as it opens, before the rating moves the keyboard.
    tour.fitsWithoutScrolling(kCaption)
        .screenshot(QM_SCREENSHOT_DIR "/TariffDesk.png")
        .then(kCaption,
              [&](win::Window&, qtui::QtUi&) {
                  ASSERT_NE(desk, nullptr);
                  test::rateCommercialPriority(*desk, "304");
              })
        .look(kCaption)
        .opensAndStays(kCaption, "?BTNDISPLAYRATETABLE", "Rate Table")
        .prints("Rate Table", "?BTNPRINT")
        .close("Rate Table");
    EXPECT_EQ(tour.run(programSpec([&desk](TariffDeskWindow& w) { desk = &w; })), program::kExitOk);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{kCaption, kCaption, "Rate Table"}));
    // The printed table is the one shown: its zones and the prices of its first row.
    ASSERT_EQ(tour.printed().size(), 1u);
    EXPECT_EQ(std::filesystem::path(tour.printed().front()).parent_path(), documents);
    const std::string text = testkit::pdfText(tour.printed().front());
    EXPECT_NE(text.find("Priority Mail"), std::string::npos) << text;
    EXPECT_NE(text.find("Zone 9"), std::string::npos) << text;
    // And it says which rate case and mailing date it is for.
    EXPECT_NE(text.find("Rate case RATE028 of 07/10/2022"), std::string::npos) << text;
}

// As a user starts it for the first time: everything one rating needs is on the screen
// without scrolling, and no control moves between a priced rating and one that fails with long
// error texts and its banners.
TEST_F(TariffDeskDesktop, TheFirstStartShowsARatingWholeAndKeepsItsControlsInPlace) {
    TariffDeskWindow* desk = nullptr;
    program::DesktopTour tour(kCaption);
    tour.fitsWithoutScrolling(kCaption)
        .keepsPlaces(
            kCaption,
            [&](win::Window&, qtui::QtUi&) {
                ASSERT_NE(desk, nullptr);
                test::rateCommercialPriority(*desk, "304");
            },
            [&](win::Window&, qtui::QtUi&) { test::rateCommercialPriority(*desk, "399"); })
        .look(kCaption);
    EXPECT_EQ(tour.run(programSpec([&desk](TariffDeskWindow& w) { desk = &w; })), program::kExitOk);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
}

// A step of a user.
program::Smoke::Act user(std::function<bool(win::Window&)> step) {
    return [step](win::Window& w, qtui::QtUi&) { EXPECT_TRUE(step(w)); };
}

// A nonstandard Retail Priority Mail parcel, then a Commercial Plus cubic envelope: the box of
// dimensions changes its captions and leaves out the nonstandard size, and nothing beside it
// moves (the right half narrowed and the class tabs widened by 33 px).
TEST_F(TariffDeskDesktop, TheDimensionsOfAParcelAndOfACubicPieceMoveNothing) {
    using win::user::chooseTab;
    using win::user::click;
    using win::user::enter;
    program::DesktopTour tour(kCaption);
    tour.scrollsOnASmallScreen(kCaption).keepsPlaces(
        kCaption,
        {user([](win::Window& w) { return chooseTab(w, "?SHEETGENERAL", 1); }),
         user([](win::Window& w) { return chooseTab(w, "?SHEETRETAIL", 2); }),
         user([](win::Window& w) { return click(w, "?OPT_R_PM:PIECE:3"); }),
         user([](win::Window& w) { return enter(w, "?DIM:LENGTH", "23"); }),
         user([](win::Window& w) { return enter(w, "?DIM:WIDTH", "6"); }),
         user([](win::Window& w) { return enter(w, "?DIM:HEIGHT", "6"); })},
        {user([](win::Window& w) { return chooseTab(w, "?SHEETGENERAL", 2); }),
         user([](win::Window& w) { return chooseTab(w, "?SHEETCOMMERCIAL", 2); }),
         user([](win::Window& w) { return click(w, "?OPT_C:RATETYPE:COMMPLUS"); }),
         user([](win::Window& w) { return chooseTab(w, "?SHEETPM", 3); }),
         user([](win::Window& w) { return enter(w, "?DIM:LENGTH", "6"); })});
    EXPECT_EQ(tour.run(programSpec()), program::kExitOk);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
}

// Retail Priority Mail lists the longest line of the extras ("Insurance for $50.00 included
// (See DMM503.4.2)"): both lists show their lines whole, with no sideways bar to reach them.
TEST_F(TariffDeskDesktop, TheListsShowTheLongestExtrasLineWhole) {
    using win::user::chooseTab;
    std::vector<std::string> barred;
    program::DesktopTour tour(kCaption);
    tour.scrollsOnASmallScreen(kCaption)
        .then(kCaption,
              [&](win::Window& w, qtui::QtUi&) {
                  EXPECT_TRUE(chooseTab(w, "?SHEETGENERAL", 1));
                  EXPECT_TRUE(chooseTab(w, "?SHEETRETAIL", 2));
              })
        .then(kCaption, [&](win::Window& w, qtui::QtUi& ui) {
            for (const char* list : {"?LSTT3:QUERYPARAMS", "?LSTT3:EXTRAS"}) {
                const auto* view = qobject_cast<QAbstractScrollArea*>(ui.widget(w, list));
                ASSERT_NE(view, nullptr) << list;
                if (view->horizontalScrollBar()->isVisible()) {
                    barred.emplace_back(list);
                }
            }
        });
    EXPECT_EQ(tour.run(programSpec()), program::kExitOk);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(barred, std::vector<std::string>{});
}

// Each line of the rating as painted: no character of its text is lost or added, every word
// that fits a line stands whole on one, and the lines fit the line's height, with no arrow to
// scroll them.
void expectRatingLinesWhole(win::Window& w, qtui::QtUi& ui, std::vector<std::string>& seen) {
    const auto split = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string word; in >> word;) {
            out.push_back(word);
        }
        return out;
    };
    const auto glued = [&split](const std::string& text) {
        std::string out;
        for (const std::string& word : split(text)) {
            out += word;
        }
        return out;
    };
    for (const char* label :
         {"?PRMP:T3:RATECASE", "?PRMP:T3:ITEMDESCRIPTION", "?PRMP:T3:QUERYSTRING",
          "?PRMP:EFFECTIVEWEIGHT", "?PROMPT:ERRMSG", "?PROMPT:ERRMSGDETAIL"}) {
        SCOPED_TRACE(label);
        const std::optional<qtui::QtUi::TextLines> shown = ui.shownLines(w, label);
        ASSERT_TRUE(shown.has_value());
        const QWidget* widget = ui.widget(w, label);
        const QFontMetrics fm = widget->fontMetrics();
        std::string painted;  // the lines, '|' after each
        std::string paintedGlued;
        std::set<std::string> paintedWords;
        for (const std::string& line : shown->lines) {
            painted += line + "|";
            paintedGlued += glued(line);
            for (const std::string& word : split(line)) {
                paintedWords.insert(word);
            }
        }
        seen.push_back(painted);
        EXPECT_EQ(paintedGlued, glued(w.text(label))) << painted;
        const int room = widget->contentsRect().width() -
                         widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (const std::string& word : split(w.text(label))) {
            if (fm.horizontalAdvance(QString::fromStdString(word)) <= room) {
                EXPECT_TRUE(paintedWords.contains(word)) << word << " in " << painted;
            }
        }
        const int height =
            (static_cast<int>(shown->lines.size()) - 1) * fm.lineSpacing() + fm.height();
        EXPECT_FALSE(shown->scrolls) << painted;
        EXPECT_LE(height, widget->height()) << painted;
    }
}

// What the clerk reads in the Rating box after four ratings whose lines are long: a letter
// over its weight limit, whose error and advice take three lines; a flat sorted "5-Digit",
// whose description wraps; a parcel rated by its dimensions ("Pounds (DimWeight)"); in the
// peak season, a parcel of 70 pounds in a far zone, whose note says the largest amount added.
// Every line is whole, in the lines its box gives it, and every word stays on one line.
TEST_F(TariffDeskDesktop, TheRatingShowsEveryLineWholeWithItsWordsWhole) {
    using win::user::chooseTab;
    using win::user::click;
    using win::user::enter;
    int32_t today = rt::today();
    const rt::FixedNow now([&today] { return rt::Moment{today, rt::timeOf(10, 0)}; });
    std::vector<std::string> seen;
    const auto look = [&seen](win::Window& w, qtui::QtUi& ui) {
        QApplication::processEvents();  // the lines laid out as the rating left them
        expectRatingLinesWhole(w, ui, seen);
        // And every other text of the window the same, as the tour looks at them.
        for (const program::CutText& c : program::cutTexts("TariffDesk", w, ui)) {
            ADD_FAILURE() << c.fault;
        }
    };
    program::DesktopTour tour(kCaption);
    tour.scrollsOnASmallScreen(kCaption)
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETGENERAL", 1); }))
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETRETAIL", 3); }))
        .then(kCaption, user([](win::Window& w) { return click(w, "?OPT_R_FC:PIECE:2"); }))
        .then(kCaption, user([](win::Window& w) { return click(w, "?OPTWEIGHT:2"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?NWEIGHTINPUT", "4"); }))
        .then(kCaption, look)
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETGENERAL", 2); }))
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETCOMMERCIAL", 5); }))
        .then(kCaption, user([](win::Window& w) { return click(w, "?OPT_C_STD:PIECE:2"); }))
        .then(kCaption, user([](win::Window& w) { return click(w, "?OPT_C_STD:SORT:4"); }))
        .then(kCaption, look)
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETGENERAL", 1); }))
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETRETAIL", 2); }))
        .then(kCaption, user([](win::Window& w) { return click(w, "?OPT_R_PM:PIECE:3"); }))
        .then(kCaption, user([](win::Window& w) { return click(w, "?OPTWEIGHT:1"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?NWEIGHTINPUT", "2"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?DIM:LENGTH", "23"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?DIM:WIDTH", "22"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?DIM:HEIGHT", "22"); }))
        .then(kCaption, look)
        .then(kCaption,
              [&today](win::Window& w, qtui::QtUi&) {
                  today = rt::date(11, 15, 2021);
                  EXPECT_TRUE(click(w, "?OPT:SETEFFDATE:5"));
                  EXPECT_TRUE(click(w, "?OPT:SETEFFDATE:1"));
              })
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETGENERAL", 1); }))
        .then(kCaption, user([](win::Window& w) { return chooseTab(w, "?SHEETRETAIL", 2); }))
        .then(kCaption, user([](win::Window& w) { return click(w, "?OPT_R_PM:PIECE:3"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?NZONE", "8"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?DIM:LENGTH", "12"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?DIM:WIDTH", "12"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?DIM:HEIGHT", "12"); }))
        .then(kCaption, user([](win::Window& w) { return enter(w, "?NWEIGHTINPUT", "70"); }))
        .then(kCaption, look);
    EXPECT_EQ(tour.run(programSpec()), program::kExitOk);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    ASSERT_EQ(seen.size(), 24u);
    const auto shows = [&seen](size_t rating, std::string_view text) {
        for (size_t i = rating * 6; i < rating * 6 + 6; ++i) {
            if (seen[i].find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(shows(0, "Error #20")) << seen[4];
    EXPECT_TRUE(shows(1, "5-Digit")) << seen[1];
    EXPECT_TRUE(shows(2, "(DimWeight)")) << seen[3];
    EXPECT_TRUE(shows(3, "+5.00 added")) << seen[23];
}

// The zone typed and entered, where the tab takes one: Simple Samples are priced without it.
program::Smoke::Act zone(const char* typed) {
    return user([typed](win::Window& w) {
        return !w.reachable("?NZONE") || win::user::enter(w, "?NZONE", typed);
    });
}

// Every tab and every choice of every class, each followed by zone steps from 4 to 6 and back,
// which ask a parcel for its dimensions: the window keeps its size and fits the screen without
// scrolling, and nothing moves.
TEST_F(TariffDeskDesktop, EveryTabAndChoiceOfEveryClassFitsAndHoldsStill) {
    program::DesktopTour tour(kCaption);
    tour.fitsWithoutScrolling(kCaption).holdsStillOnEveryTab(kCaption, {zone("4"), zone("6")});
    EXPECT_EQ(tour.run(programSpec()), program::kExitOk);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm::tariffdesk
