// The mailing date: the date option's choices and their captions, the calendar with its
// oldest date, the rate-case line of Simple Samples, and the options that follow the date.

#include "tariffdesk/options/dates.hpp"

#include "platform/runtime/picture.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

std::string dayCell(win::Window& w, int dayOfMonth) {
    for (int cell = 1; cell <= 42; ++cell) {
        const std::string label = "?Day" + std::to_string(cell);
        if (w.text(label) == std::to_string(dayOfMonth) && !w.hidden(label)) {
            return label;
        }
    }
    return "?NoSuchDay";
}

class MailingDate : public OptionWindowTest {
  protected:
    // Opens the calendar from the window and picks a day of the month before today's.
    void pickInCalendar(win::HeadlessUi& ui, int dayOfMonth) {
        ui.then("Calendar", [](win::Window& w) { win::user::click(w, "?PrevMonth"); });
        ui.then("Calendar", [dayOfMonth](win::Window& w) {
            EXPECT_TRUE(win::user::click(w, dayCell(w, dayOfMonth)));
        });
        ui.then("Calendar", [](win::Window& w) { win::user::click(w, "?SelectButton"); });
    }
};

TEST_F(MailingDate, TheChoicesAndTheirCaptionsComeFromTheRateCases) {
    run(day(3, 1, 2023), {[](Desk& d) {
            const win::Window& w = d.window();
            EXPECT_EQ(d.state().mailingDate, day(3, 1, 2023));
            EXPECT_EQ(w.text("?PRMP:SHOWEFFECTIVEDATE"), "Date of mailing = Mar 01, 2023 ");
            EXPECT_EQ(w.text("?OPT:SETEFFDATE:2"), " Jul 2022 Rate");
            EXPECT_EQ(w.text("?OPT:SETEFFDATE:3"), " Jan 2022 Rate");
            EXPECT_EQ(w.text("?OPT:SETEFFDATE:4"), " Aug 2021 Rate");
            EXPECT_EQ(w.text("?OPT:SETEFFDATE:5"), " Oct 2020 Rate");
            EXPECT_FALSE(reachable(d, "?OPT:SETEFFDATE:6"));
        }});
    EXPECT_EQ(dateOfChoice(2), testkit::effectiveDate(28));
    EXPECT_EQ(dateOfChoice(3), testkit::effectiveDate(27));
    EXPECT_EQ(dateOfChoice(4), testkit::effectiveDate(26));
    EXPECT_EQ(dateOfChoice(5), day(10, 18, 2020));
    EXPECT_EQ(dateOfChoice(0), 0);
    EXPECT_EQ(longDateText(day(7, 10, 2022)), "July 10, 2022");
}

TEST_F(MailingDate, EachRadioRatesOnItsDate) {
    for (auto [radioNo, date, rateCase] :
         {std::tuple{2, day(7, 10, 2022), "RATE028"}, std::tuple{3, day(1, 9, 2022), "RATE027"},
          std::tuple{4, day(8, 29, 2021), "RATE026"},
          std::tuple{5, day(10, 18, 2020), "RATE024"}}) {
        run(day(3, 1, 2023),
            {[radioNo = radioNo](Desk& d) { radio(d, "?OPT:SETEFFDATE", radioNo); },
             [date = date, rateCase = rateCase](Desk& d) {
                 EXPECT_EQ(d.state().mailingDate, date);
                 EXPECT_EQ(d.query().GetRateCaseUsed(), rateCase);
                 EXPECT_TRUE(rated(d));
             }});
    }
}

TEST_F(MailingDate, NoChosenRadioGivesNoDate) {
    run(day(3, 1, 2022), {[](Desk& d) {
                              d.window().setChoice("?OPT:SETEFFDATE", 0);
                              d.dispatch({win::events::Accepted, d.window().id("?OPT:SETEFFDATE")});
                          },
                          [](Desk& d) {
                              EXPECT_EQ(d.state().mailingDate, 0);
                              EXPECT_EQ(d.window().text("?PRMP:SHOWEFFECTIVEDATE"),
                                        "ERR! No date Specified ");
                              EXPECT_FALSE(rated(d));
                          }});
}

TEST_F(MailingDate, TheCalendarTakesADateFromTheOldestRateCaseOn) {
    today = day(2, 10, 2014);
    win::HeadlessUi ui;
    Desk desk({.error = &error, .settings = &settings}, optionPlugin());
    ui.then([](win::Window& w) { win::user::click(w, "?BTNOPENCALENDAR"); });
    pickInCalendar(ui, 26);
    ui.then([&](win::Window& w) {
        EXPECT_EQ(desk.state().mailingDate, day(1, 26, 2014));
        EXPECT_EQ(w.choice("?OPT:SETEFFDATE"), 6);
        EXPECT_EQ(w.text("?PRMP:SHOWEFFECTIVEDATE"), "Date of mailing = January 26, 2014 ");
        EXPECT_EQ(desk.query().GetRateCaseUsed(), "RATE014");
        // The calendar's radio is captioned with the date it holds.
        EXPECT_EQ(w.text("?OPT:SETEFFDATE:6"), " 01/26/2014");
        win::user::click(w, "?BTNOPENCALENDAR");
    });
    pickInCalendar(ui, 25);
    // A refused date leaves the mailing date and its choice as they were.
    ui.then([&](win::Window& w) {
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].caption, "Unsupported Mailing Date");
        EXPECT_EQ(hooks.messages()[0].text,
                  "Date cannot be earlier than 01-26-2014. Mailing dates from 01-26-2014 to "
                  "11-22-2023 are rated.");
        EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Exclamation);
        EXPECT_EQ(desk.state().mailingDate, day(1, 26, 2014));
        EXPECT_EQ(w.choice("?OPT:SETEFFDATE"), 6);
        EXPECT_EQ(w.text("?OPT:SETEFFDATE:6"), " 01/26/2014");
        EXPECT_EQ(desk.query().GetRateCaseUsed(), "RATE014");
        EXPECT_TRUE(win::user::click(w, "?OPT:SETEFFDATE:2"));
    });
    ui.then([&](win::Window& w) {
        EXPECT_EQ(w.text("?OPT:SETEFFDATE:6"), " Other date");
        win::user::click(w, "?BTNOPENCALENDAR");
    });
    // The calendar opens on the radio's date: its Today goes back to today's month.
    ui.then("Calendar", [](win::Window& c) { win::user::click(c, "?TodayButton"); });
    pickInCalendar(ui, 25);
    ui.then([&](win::Window& w) {
        EXPECT_EQ(desk.state().mailingDate, testkit::effectiveDate(28));
        EXPECT_EQ(w.choice("?OPT:SETEFFDATE"), 2);
        EXPECT_FALSE(w.shown("?PROMPT:ERRORTOP"));
        win::user::closeBox(w);
    });
    desk.Run();
    EXPECT_EQ(ui.problems(), std::vector<std::string>{});
}

// Today lies after the last day any rate case serves: "Today" rates on the newest rate case and
// the rate-case line says so; a later date picked in the calendar is refused like any other.
TEST_F(MailingDate, TodayAfterEveryRateCaseOpensOnTheNewest) {
    today = day(12, 16, 2026);
    const std::string newest = "Today is after the newest rate case; using Jul 10, 2022 (RATE028)";
    win::HeadlessUi ui;
    Desk desk({.error = &error, .settings = &settings}, optionPlugin());
    ui.then([&](win::Window& w) {
        EXPECT_EQ(desk.state().mailingDate, testkit::effectiveDate(28));
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"), newest);
        EXPECT_EQ(w.text("?PRMP:SHOWEFFECTIVEDATE"), "Date of mailing = Jul 10, 2022 ");
        EXPECT_TRUE(rated(desk)) << w.text("?PROMPT:ERRMSG");
        EXPECT_FALSE(w.shown("?PROMPT:ERRORTOP"));
        EXPECT_FALSE(w.shown("?PROMPT:ERRORBOTTOM"));
        EXPECT_TRUE(win::user::click(w, "?OPT:SETEFFDATE:3"));
    });
    ui.then([&](win::Window& w) {
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"), "Using Rate Case of 01/09/2022 (RATE027)");
        EXPECT_TRUE(win::user::click(w, "?OPT:SETEFFDATE:1"));
    });
    ui.then([&](win::Window& w) {
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"), newest);
        win::user::click(w, "?BTNOPENCALENDAR");
    });
    // The calendar opens on the mailing date: its Today goes to today's month. A day there lies
    // after the last day rated: refused, and the newest rate case stays in force for today.
    ui.then("Calendar", [](win::Window& c) { win::user::click(c, "?TodayButton"); });
    pickInCalendar(ui, 1);
    ui.then([&](win::Window& w) {
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].text,
                  "Date cannot be later than 11-22-2023. Mailing dates from 01-26-2014 to "
                  "11-22-2023 are rated.");
        EXPECT_EQ(desk.state().mailingDate, testkit::effectiveDate(28));
        EXPECT_EQ(w.choice("?OPT:SETEFFDATE"), 1);
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"), newest);
        EXPECT_TRUE(rated(desk)) << w.text("?PROMPT:ERRMSG");
        EXPECT_FALSE(w.shown("?PROMPT:ERRORTOP"));
        win::user::closeBox(w);
    });
    desk.Run();
    EXPECT_EQ(ui.problems(), std::vector<std::string>{});
}

// Every way the calendar gives a date (a day clicked, a date typed into its Go To box) meets
// the same range: a day after the last one rated is refused with its message and the mailing
// date, its choice and the price stay; the next good date is taken as if nothing had happened.
TEST_F(MailingDate, TheCalendarRefusesADayAfterTheLastRatedAndTakesTheNextGoodOne) {
    today = day(3, 1, 2023);
    const std::string late =
        "Date cannot be later than 11-22-2023. Mailing dates from 01-26-2014 to 11-22-2023 are "
        "rated.";
    win::HeadlessUi ui;
    Desk desk({.error = &error, .settings = &settings}, optionPlugin());
    const auto goTo = [&ui](std::string typed) {
        ui.then("Calendar",
                [](win::Window& c) { EXPECT_TRUE(win::user::click(c, "?GoToButton")); });
        ui.then("Go To Date", [typed](win::Window& g) {
            EXPECT_TRUE(win::user::type(g, "?GoToDate", typed));
            EXPECT_TRUE(win::user::click(g, "?GoButton"));
        });
        ui.then("Calendar", [](win::Window& c) { win::user::click(c, "?SelectButton"); });
    };
    const auto unchanged = [&](win::Window& w, int32_t date, int choice, const char* caption) {
        EXPECT_EQ(desk.state().mailingDate, date);
        EXPECT_EQ(w.choice("?OPT:SETEFFDATE"), choice);
        EXPECT_EQ(w.text("?OPT:SETEFFDATE:6"), caption);
        EXPECT_TRUE(rated(desk)) << w.text("?PROMPT:ERRMSG");
        EXPECT_FALSE(w.shown("?PROMPT:ERRORTOP"));
    };
    ui.then([&](win::Window& w) {
        EXPECT_TRUE(win::user::click(w, "?OPT:SETEFFDATE:3"));
        EXPECT_TRUE(win::user::click(w, "?BTNOPENCALENDAR"));
    });
    goTo("11/23/2023");
    ui.then([&](win::Window& w) {
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].caption, "Unsupported Mailing Date");
        EXPECT_EQ(hooks.messages()[0].text, late);
        unchanged(w, testkit::effectiveDate(27), 3, " Other date");
        EXPECT_EQ(desk.query().GetRateCaseUsed(), "RATE027");
        EXPECT_TRUE(win::user::click(w, "?BTNOPENCALENDAR"));
    });
    goTo("11/22/2023");
    ui.then([&](win::Window& w) {
        EXPECT_EQ(hooks.messages().size(), 1u);
        unchanged(w, day(11, 22, 2023), 6, " 11/22/2023");
        EXPECT_EQ(desk.query().GetRateCaseUsed(), "RATE028");
        EXPECT_TRUE(win::user::click(w, "?BTNOPENCALENDAR"));
    });
    // The calendar opens on 22 November 2023: the 23rd is a day's click away.
    ui.then("Calendar", [](win::Window& c) {
        EXPECT_EQ(c.text("?MonthYear"), "November 2023");
        EXPECT_TRUE(win::user::click(c, dayCell(c, 23)));
        win::user::click(c, "?SelectButton");
    });
    ui.then([&](win::Window& w) {
        ASSERT_EQ(hooks.messages().size(), 2u);
        EXPECT_EQ(hooks.messages()[1].text, late);
        unchanged(w, day(11, 22, 2023), 6, " 11/22/2023");
        // The date list still answers at once.
        EXPECT_TRUE(win::user::click(w, "?OPT:SETEFFDATE:4"));
    });
    ui.then([&](win::Window& w) {
        unchanged(w, testkit::effectiveDate(26), 4, " Other date");
        win::user::closeBox(w);
    });
    desk.Run();
    EXPECT_EQ(ui.problems(), std::vector<std::string>{});
}

// A calendar closed without a date (Cancel, Escape) leaves the date choice as it was; today
// chosen in it is the Today choice, with the newest rate case when none serves today.
TEST_F(MailingDate, ACancelledCalendarChangesNothingAndItsTodayIsTheTodayChoice) {
    today = day(12, 16, 2026);
    const std::string rate027 = "Using Rate Case of 01/09/2022 (RATE027)";
    win::HeadlessUi ui;
    Desk desk({.error = &error, .settings = &settings}, optionPlugin());
    ui.then([&](win::Window& w) { EXPECT_TRUE(win::user::click(w, "?OPT:SETEFFDATE:3")); });
    const auto unchanged = [&](win::Window& w) {
        EXPECT_EQ(w.choice("?OPT:SETEFFDATE"), 3);
        EXPECT_EQ(desk.state().mailingDate, testkit::effectiveDate(27));
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"), rate027);
        EXPECT_TRUE(rated(desk)) << w.text("?PROMPT:ERRMSG");
    };
    for (const win::HeadlessUi::Step& close : std::vector<win::HeadlessUi::Step>{
             [](win::Window& c) { win::user::click(c, "?Cancel"); },
             [](win::Window& c) { win::user::press(c, {win::KeyCode::Escape}); }}) {
        ui.then([&](win::Window& w) {
            unchanged(w);
            EXPECT_TRUE(win::user::click(w, "?BTNOPENCALENDAR"));
        });
        ui.then("Calendar", close);
    }
    ui.then([&](win::Window& w) {
        unchanged(w);
        EXPECT_TRUE(win::user::click(w, "?BTNOPENCALENDAR"));
    });
    // The calendar opens on the mailing date; its Today is the Today choice.
    ui.then("Calendar", [](win::Window& c) {
        EXPECT_EQ(c.text("?MonthYear"), "January 2022");
        win::user::click(c, "?TodayButton");
    });
    ui.then("Calendar", [](win::Window& c) { win::user::click(c, "?SelectButton"); });
    ui.then([&](win::Window& w) {
        EXPECT_EQ(w.choice("?OPT:SETEFFDATE"), 1);
        EXPECT_EQ(desk.state().mailingDate, testkit::effectiveDate(28));
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"),
                  "Today is after the newest rate case; using Jul 10, 2022 (RATE028)");
        EXPECT_TRUE(rated(desk)) << w.text("?PROMPT:ERRMSG");
        win::user::closeBox(w);
    });
    desk.Run();
    EXPECT_EQ(ui.problems(), std::vector<std::string>{});
}

// The calendar's button stands just before the date of mailing it sets, on its line.
TEST_F(MailingDate, TheCalendarButtonStandsJustBeforeTheDateOfMailing) {
    run(day(3, 1, 2023), {[](Desk& d) {
            const win::Window& w = d.window();
            const win::Control& date = w.control(label::kShowDate);
            const win::Control& button = w.control("?BTNOPENCALENDAR");
            EXPECT_EQ(button.parent, date.parent);
            EXPECT_EQ(button.cell.row, date.cell.row);
            EXPECT_EQ(button.cell.column + 1, date.cell.column);
            EXPECT_EQ(button.text, "Open Calendar");
            EXPECT_TRUE(reachable(d, "?BTNOPENCALENDAR"));
        }});
}

TEST_F(MailingDate, TheCalendarOnSimpleSamplesWritesTheRateCaseLine) {
    today = day(3, 10, 2022);
    win::HeadlessUi ui;
    Desk desk({.error = &error, .settings = &settings}, optionPlugin());
    ui.then([](win::Window& w) { win::user::chooseTab(w, "?SHEETCOMMERCIAL", 11); });
    ui.then([](win::Window& w) { win::user::click(w, "?BTNOPENCALENDAR"); });
    pickInCalendar(ui, 1);
    ui.then([&](win::Window& w) {
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"), "Using Rate Case of 02/01/2022 (RATE027)");
        EXPECT_EQ(w.text("?PROMPT1:11"), "Entry Handling Fee");
        EXPECT_EQ(w.text("?PROMPT1:3"), "DAL/DML Fee");
        EXPECT_NE(w.text("?SPERPIECEPRICE"), "N/A") << w.text("?PROMPT:ERRMSG");
        EXPECT_EQ(w.text("?SPOSTAGE"), "-.--");
        EXPECT_FALSE(w.shown("?PROMPT:ERRORTOP"));
        win::user::closeBox(w);
    });
    desk.Run();
    EXPECT_EQ(ui.problems(), std::vector<std::string>{});
}

// The options that follow the date alone, on each side of their rate case.
TEST_F(MailingDate, OptionsFollowTheDate) {
    struct Row {
        int32_t date;
        bool criticalMail, boxC, packagePresort, fssRadios;
        const char* groundTab;
    };
    for (const Row& r : {Row{day(1, 16, 2016), true, true, true, true, "  Standard Post"},
                         Row{day(1, 17, 2016), false, false, false, true, "  Retail Ground"},
                         Row{day(1, 21, 2017), false, false, false, true, "  Retail Ground"},
                         Row{day(1, 22, 2017), false, false, false, false, "  Retail Ground"}}) {
        SCOPED_TRACE(r.groundTab);
        run(r.date, {[&r](Desk& d) {
                const win::Window& w = d.window();
                EXPECT_EQ(w.shown("?TAB_C_PM_CM"), r.criticalMail);
                EXPECT_EQ(w.shown("?OPT_C_PM_RG:PIECE:3"), r.boxC);
                EXPECT_EQ(w.shown("?OPT_C_FCP:PREP"), r.packagePresort);
                EXPECT_EQ(!w.disabled("?OPT_C_STD:SORT:5"), r.fssRadios);
                EXPECT_EQ(w.shown("?PRMP:SORT:DFSS:CARRT"), r.fssRadios);
                EXPECT_EQ(w.text("?TAB_R_PP"), r.groundTab);
                EXPECT_EQ(w.text("?OPT_R_FCPS"), "  First-Class Parcel");
            }});
    }
}

}  // namespace
}  // namespace qm::tariffdesk::options::test
