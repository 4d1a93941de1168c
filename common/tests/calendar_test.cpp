// The calendar engine and the popup, driven headless: month layouts, navigation at month and
// range ends, the Go To window, keys, and what each way of closing returns.

#include <gtest/gtest.h>

#include "platform/runtime/hook_recorder.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/calendar.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "testkit/labels.hpp"
#include "testkit/window_events.hpp"

namespace qm::common {
namespace {

using win::HeadlessUi;
using win::Window;
namespace user = win::user;

// Month comes first, then day, then year, as in rt::date; the result is a day number, so dates can
// be compared and printed as integers.
int32_t D(int month, int day, int year) {
    return rt::date(month, day, year);
}

// A window with one panel of 42 cells numbered 1..42, for the engine alone.
struct EngineFixture {
    // The calendar works on the window and the panel after Init has returned, so cal is declared
    // last and is destroyed before them.
    Window w{"engine"};
    CALMONTHTYP panel;
    cCalendar cal;
    EngineFixture() {
        // The window is empty before this loop, so the buttons get the ids 1 to 42 and a cell
        // number can be used directly as a control id.
        for (int i = 1; i <= kCalendarCells; ++i) {
            w.add({.kind = win::ControlKind::Button, .label = "?C" + std::to_string(i)});
        }
        // Only the first cell's id is given. The tests then find days in all 42 cells, so the ids
        // of a panel have to follow one another without a gap.
        panel.DAYCONTROL[0] = 1;
    }
    // Reading the events also removes them from the window, so a call whose result is dropped
    // serves to clear what earlier steps posted.
    std::vector<win::EventCode> events() {
        std::vector<win::EventCode> out;
        for (const win::Event& e : testkit::drain(w)) {
            out.push_back(e.code);
        }
        return out;
    }
};

TEST(CalendarEngine, MonthLayoutsStartingOnEachWeekday) {
    struct Case {
        int month, year;
        int firstCell;  // cell of the 1st: weekday + 1
        int days;
    };
    const Case cases[] = {
        {1, 2023, 1, 31},  // Sunday
        {5, 2023, 2, 31},  // Monday
        {8, 2023, 3, 31},  // Tuesday
        {2, 2023, 4, 28},  // Wednesday
        {6, 2023, 5, 30},  // Thursday
        {9, 2023, 6, 30},  // Friday
        {7, 2023, 7, 31},  // Saturday with 31 days: the sixth row is used
        {2, 2015, 1, 28},  // a February that fills exactly four rows
        {2, 2024, 5, 29},  // a leap February
    };
    for (const Case& c : cases) {
        EngineFixture f;
        // The start is the 10th, so the layout is worked out from the month and not from the day
        // passed in.
        f.cal.Init(f.w, D(c.month, 10, c.year), &f.panel, nullptr, nullptr);
        const std::string what = std::to_string(c.month) + "/" + std::to_string(c.year);
        EXPECT_EQ(cCalendar::FirstWeekday(c.month, c.year) + 1, c.firstCell) << what;
        EXPECT_EQ(cCalendar::DaysInMonth(c.month, c.year), c.days) << what;
        for (int cell = 1; cell <= kCalendarCells; ++cell) {
            // Turns a cell back into its day. For August 2023 the 1st is in cell 3, so cell 3
            // gives 1, cell 33 gives 31, and cells 2 and 34 give 0 and 32, which fall outside the
            // month and must be empty.
            const int day = cell - c.firstCell + 1;
            const bool used = day >= 1 && day <= c.days;
            EXPECT_EQ(f.panel.DAY[static_cast<size_t>(cell - 1)], used ? day : 0)
                << what << " cell " << cell;
            EXPECT_EQ(f.w.hidden(cell), !used) << what << " cell " << cell;
            EXPECT_EQ(f.w.text(cell), used ? std::to_string(day) : "") << what << " cell " << cell;
        }
    }
    // July 2023: the 31st stands in the sixth row, cells 38 .. 42 stay empty and hidden.
    EngineFixture f;
    f.cal.Init(f.w, D(7, 1, 2023), &f.panel, nullptr, nullptr);
    // The 1st is a Saturday in cell 7, so the 31st is in cell 7 + 30 = 37, which is index 36 in
    // the zero-based DAY array.
    EXPECT_EQ(f.panel.DAY[36], 31);
    EXPECT_TRUE(f.w.hidden(38));
    EXPECT_TRUE(f.w.hidden(42));
    EXPECT_EQ(f.panel.DESCRIPTION, "July 2023");
    // The start date is the 1st, so the selected cell is also the cell of the 1st.
    EXPECT_EQ(f.cal.SelectedCell(), 7);
}

// A day the new month lacks becomes that month's last day: 31 January goes to 28 February, or to
// the 29th in 2024. A step that would leave the range is dropped whole and is not cut to the
// range's end, so 10 March 1801 stays where it is on PrevYear.
TEST(CalendarEngine, NavigationKeepsTheDayWhereTheMonthHasIt) {
    enum Op { PrevMonth, NextMonth, PrevYear, NextYear };
    struct Case {
        int32_t start;
        Op op;
        int32_t expected;
    };
    const Case cases[] = {
        {D(1, 31, 2023), NextMonth, D(2, 28, 2023)},
        {D(1, 31, 2024), NextMonth, D(2, 29, 2024)},
        {D(3, 31, 2023), PrevMonth, D(2, 28, 2023)},
        {D(3, 31, 2024), PrevMonth, D(2, 29, 2024)},
        {D(2, 29, 2024), NextYear, D(2, 28, 2025)},
        {D(2, 29, 2024), PrevYear, D(2, 28, 2023)},
        {D(12, 15, 2023), NextMonth, D(1, 15, 2024)},  // across the year
        {D(1, 15, 2024), PrevMonth, D(12, 15, 2023)},
        {D(5, 31, 2023), NextMonth, D(6, 30, 2023)},
        // At the ends of the range nothing moves.
        {D(3, 10, 1801), PrevYear, D(3, 10, 1801)},
        {D(1, 1, 1801), PrevMonth, D(1, 1, 1801)},
        {D(2, 1, 1801), PrevMonth, D(1, 1, 1801)},
        {D(6, 6, 9999), NextYear, D(6, 6, 9999)},
        {D(12, 31, 9999), NextMonth, D(12, 31, 9999)},
        {D(11, 30, 9999), NextMonth, D(12, 30, 9999)},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        f.cal.Init(f.w, c.start, &f.panel, nullptr, nullptr);
        // Drops the events left from Init, so that the check below sees those of the one step
        // alone.
        f.events();
        switch (c.op) {
            case PrevMonth:
                f.cal.PreviousMonth();
                break;
            case NextMonth:
                f.cal.NextMonth();
                break;
            case PrevYear:
                f.cal.PreviousYear();
                break;
            case NextYear:
                f.cal.NextYear();
                break;
        }
        EXPECT_EQ(f.cal.GetDate(), c.expected) << "start " << c.start << " op " << c.op;
        const auto ev = f.events();
        // Equal dates in the table mark a step beyond the range; this works because a step within
        // the range always changes the month or the year.
        if (c.start == c.expected) {
            EXPECT_TRUE(ev.empty());  // a step beyond the range does nothing at all
        } else {
            // One step gives exactly one redraw, also when the day had to be shortened.
            EXPECT_EQ(ev, std::vector<win::EventCode>{kCalendarRedrawn});
        }
    }
}

// The date is passed by reference and moved to the nearer end of 4 to 2994626, while the result
// tells whether it was in range already. Zero has no special meaning here and becomes 4; reading 0
// as today belongs to SetDate.
TEST(CalendarEngine, ClampDateHoldsTheRange) {
    struct Case {
        int32_t in;
        int32_t out;
        bool ok;
    };
    for (const Case& c :
         {Case{0, 0, false}, Case{1, 4, false}, Case{4, 4, true}, Case{2994626, 2994626, true},
          Case{2994627, 2994626, false}, Case{-5, 4, false}}) {
        int32_t d = c.in;
        EXPECT_EQ(cCalendar::ClampDate(d), c.ok) << c.in;
        EXPECT_EQ(d, c.out) << c.in;
    }
}

TEST(CalendarEngine, SetDateMovesTheMarkWithinTheMonthAndRedrawsForAnother) {
    EngineFixture f;
    // Because the 1st is in cell 1, day and cell numbers agree in this month, and 10 and 20 below
    // serve as both.
    f.cal.Init(f.w, D(3, 10, 2015), &f.panel, nullptr, nullptr);  // 1 March 2015 is a Sunday
    f.events();
    EXPECT_EQ(f.w.fontColour(10), f.cal.SELECTEDDAYFONTCOLOR);
    // Within the shown month only the mark moves: the old cell loses its colour, the new one gets
    // it, and no redraw event is posted.
    EXPECT_EQ(f.cal.SetDate(D(3, 20, 2015), false), 20);
    EXPECT_EQ(f.events(), std::vector<win::EventCode>{kCalendarMarkMoved});
    EXPECT_EQ(f.w.fontColour(10), win::kNoColour);
    EXPECT_EQ(f.w.fontColour(20), f.cal.SELECTEDDAYFONTCOLOR);
    EXPECT_EQ(f.cal.M_LASTCHOICE, 20);
    f.cal.SetDate(D(4, 20, 2015), false);  // another month redraws even when not asked
    EXPECT_EQ(f.events(), std::vector<win::EventCode>{kCalendarRedrawn});
    EXPECT_EQ(f.panel.DESCRIPTION, "April 2015");
    // Dates outside the range are held at its ends; 0 is today.
    f.cal.SetDate(2, false);
    EXPECT_EQ(f.cal.GetDate(), D(1, 1, 1801));
    // The clock is fixed only from here on, since the steps above do not depend on today.
    rt::FixedNow now(D(7, 4, 2022), rt::timeOf(9, 0));
    f.cal.SetDate(0, false);
    EXPECT_EQ(f.cal.GetDate(), D(7, 4, 2022));
    f.cal.Today();
    EXPECT_EQ(f.cal.GetDate(), D(7, 4, 2022));
}

// ---- The popup ------------------------------------------------------------------------

// The label of the current-month cell that shows `day` of the shown month.
std::string dayCell(const Window& w, int day) {
    // Finds the cell by its text, so tests can name a day without working out the weekday of the
    // 1st. The ?Day labels belong to the middle panel alone; the same day number may also stand in
    // a side panel.
    for (int n = 1; n <= kCalendarCells; ++n) {
        const std::string label = "?Day" + std::to_string(n);
        if (w.text(label) == std::to_string(day) && !w.hidden(label)) {
            return label;
        }
    }
    // Returned in place of an empty string, so a failed search shows up by name in a test's
    // output.
    return "?NoSuchDay";
}

// The same search in the panel of the month before. For December 2022, whose 1st is a Thursday in
// cell 5, day 28 gives ?PrevDay32.
std::string prevCell(const Window& w, int day) {
    for (int n = 1; n <= kCalendarCells; ++n) {
        const std::string label = "?PrevDay" + std::to_string(n);
        if (w.text(label) == std::to_string(day) && !w.hidden(label)) {
            return label;
        }
    }
    return "?NoSuchDay";
}

// Shared by the popup tests. A test queues steps for windows by caption and then calls Popup,
// which plays them and returns once the calendar has closed. The effect of a click is therefore
// checked in a later step. Today is fixed at 17 May 2021.
class PopupTest : public ::testing::Test {
  protected:
    HeadlessUi ui;
    rt::FixedNow now{D(5, 17, 2021), rt::timeOf(10, 30)};
    CalendarPop pop;
    void TearDown() override {
        EXPECT_TRUE(ui.problems().empty());
        // A step left over means a window closed early or never opened; without this check such a
        // test could pass with its expectations unplayed.
        EXPECT_EQ(ui.stepsLeft(), 0u);
    }
};

// Every label of the calendar's source is a control of the calendar or of its Go To window,
// so that a mistyped one fails here instead of doing nothing.
TEST_F(PopupTest, EveryLabelOfTheSourceIsAControlOfOneOfItsWindows) {
    const std::vector<std::string> source = {"common/calendar.cpp", "common/calendar.hpp"};
    std::set<std::string> calendars;
    // Filled by the first step and read by the second: the labels the calendar does have are those
    // of the sources less the missing ones. The Go To window then has to account for the rest.
    ui.then("Calendar", [&](Window& w) {
        const std::vector<std::string> missing = testkit::labelsNotIn(w, source);
        const std::set<std::string> all = testkit::labelsInSources(source);
        // set_difference needs both ranges sorted; the set is so by nature, and the list of
        // missing labels has to come in the same order.
        std::set_difference(all.begin(), all.end(), missing.begin(), missing.end(),
                            std::inserter(calendars, calendars.end()));
        EXPECT_TRUE(user::click(w, "?GoToButton"));
    });
    ui.then("Go To Date", [&](Window& w) {
        EXPECT_EQ(testkit::labelsNotIn(w, source, calendars), std::vector<std::string>{});
        user::closeBox(w);
    });
    ui.then("Calendar", [](Window& w) { user::closeBox(w); });
    pop.Popup({}, D(3, 3, 2014), 0, 1, 1);
}

TEST_F(PopupTest, ClickingADayAndSelectingReturnsIt) {
    ui.then("Calendar", [](Window& w) {
        EXPECT_FALSE(w.windowHidden());
        EXPECT_EQ(w.text("?MonthYear"), "March 2014");
        EXPECT_EQ(w.text("?PrevMonthParent"), "February 2014");
        EXPECT_EQ(w.text("?NextMonthParent"), "April 2014");
        // With the default build the caption is &Save although the third argument is 0; the Shell
        // build shows &Close for that value.
        EXPECT_EQ(w.text("?SelectButton"), "&Save");
        // 1 March 2014 is a Saturday: the 3rd stands in cell 9, and it has the focus.
        EXPECT_EQ(w.focus(), w.id("?Day9"));
        EXPECT_EQ(w.fontColour("?Day9"), win::rgb(0, 0, 255));
        // Day 21 is in cell 7 + 20 = 27. The click moves mark and focus, as the next step checks,
        // and leaves the calendar open.
        EXPECT_TRUE(user::click(w, dayCell(w, 21)));
    });
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.fontColour("?Day9"), win::kNoColour);
        EXPECT_EQ(w.fontColour(dayCell(w, 21)), win::rgb(0, 0, 255));
        EXPECT_EQ(w.focus(), w.id(dayCell(w, 21)));
        user::click(w, "?SelectButton");
    });
    EXPECT_EQ(pop.Popup({}, D(3, 3, 2014), 0, 1, 1), D(3, 21, 2014));
}

// Enter saves the day under the focus: it did nothing, and Alt+S then saved the old day.
TEST_F(PopupTest, EnterTakesTheChosenDay) {
    ui.then("Calendar", [](Window& w) { EXPECT_TRUE(user::click(w, dayCell(w, 21))); });
    ui.then("Calendar", [](Window& w) {
        // No click on ?SelectButton follows, so the key alone has to save the day and close the
        // calendar.
        EXPECT_TRUE(user::press(w, win::Key{win::KeyCode::Enter, win::NoModifier}));
    });
    EXPECT_EQ(pop.Popup({}, D(3, 3, 2014), 0, 1, 1), D(3, 21, 2014));
}

// Each closer is tried twice, once with a start date and once with 0, so a cancel is seen to
// return the argument itself and not the date on show.
TEST_F(PopupTest, EveryWayOfClosingWithoutSelectingReturnsTheStartArgument) {
    const std::vector<std::function<void(Window&)>> closers = {
        [](Window& w) { user::click(w, "?Cancel"); },
        [](Window& w) { user::click(w, "?ExitButton"); },
        [](Window& w) { user::closeBox(w); },
        [](Window& w) {
            user::press(w, win::Key{win::KeyCode::Escape, win::NoModifier});
        },
    };
    for (const auto& close : closers) {
        // Moves the calendar off its start first, to 9 August 2021 and then to the 2nd, so that
        // the start date coming back cannot be a choice that merely never changed.
        ui.then("Calendar", [](Window& w) { user::click(w, "?NextYear"); });
        ui.then("Calendar", [](Window& w) { user::click(w, dayCell(w, 2)); });
        ui.then("Calendar", close);
        EXPECT_EQ(pop.Popup({}, D(8, 9, 2020), 0, 1, 1), D(8, 9, 2020));
        // With start date 0 the calendar shows today but a cancel gives 0, not today.
        ui.then("Calendar", [](Window& w) { EXPECT_EQ(w.text("?MonthYear"), "May 2021"); });
        ui.then("Calendar", close);
        EXPECT_EQ(pop.Popup({}, 0, 0, 1, 0), 0);
    }
    // Shows that the closers ended the calendars themselves.
    EXPECT_EQ(ui.unscriptedCloses(), 0);
}

TEST_F(PopupTest, APreviousPanelDayInJanuaryChoosesDecemberOfTheYearBefore) {
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?PrevMonthParent"), "December 2022");
        // One click does two things: it chooses the day and makes its month the middle one, so
        // both side panels move back by a month as well.
        EXPECT_TRUE(user::click(w, prevCell(w, 28)));
    });
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?MonthYear"), "December 2022");
        EXPECT_EQ(w.text("?PrevMonthParent"), "November 2022");
        EXPECT_EQ(w.text("?NextMonthParent"), "January 2023");
        user::click(w, "?SelectButton");
    });
    EXPECT_EQ(pop.Popup({}, D(1, 15, 2023), 0, 1, 1), D(12, 28, 2022));
}

// A day shortened on the way is not restored. From 31 January 2024 the keys lead to 29 February
// 2024 and 28 February 2025, and back to 28 February 2024 and 28 January 2024, so the 28th is
// returned and not the 31st.
TEST_F(PopupTest, KeysStepByMonthAndYearAndHomeGoesToToday) {
    using win::Key;
    using win::KeyCode;
    ui.then("Calendar", [](Window& w) {
        user::press(w, Key{KeyCode::PageDown, win::NoModifier});  // Feb 2024, the 29th
        user::press(w, Key{KeyCode::PageDown, win::Ctrl});        // Feb 2025, the 28th
    });
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?MonthYear"), "February 2025");
        EXPECT_EQ(w.fontColour(dayCell(w, 28)), win::rgb(0, 0, 255));
        user::press(w, Key{KeyCode::PageUp, win::Ctrl});
        user::press(w, Key{KeyCode::PageUp, win::NoModifier});
    });
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?MonthYear"), "January 2024");
        user::click(w, "?SelectButton");
    });
    EXPECT_EQ(pop.Popup({}, D(1, 31, 2024), 0, 1, 1), D(1, 28, 2024));

    ui.then("Calendar", [](Window& w) { user::press(w, Key{KeyCode::Home, win::NoModifier}); });
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?MonthYear"), "May 2021");
        user::click(w, "?SelectButton");
    });
    // The start lies in another month and year, so Home has to change the month and not just the
    // mark.
    EXPECT_EQ(pop.Popup({}, D(10, 1, 1999), 0, 1, 1), D(5, 17, 2021));
}

// The start, 3 May 2021, is in the same month as the fixed today, so both days are visible and the
// mark can be seen on the one and missing on the other.
TEST_F(PopupTest, TodayIsNotMarkedUnlessItIsTheChosenDay) {
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.fontColour(dayCell(w, 17)), win::kNoColour);  // today
        EXPECT_EQ(w.fontColour(dayCell(w, 3)), win::rgb(0, 0, 255));
        user::click(w, "?TodayButton");
    });
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.fontColour(dayCell(w, 17)), win::rgb(0, 0, 255));
        EXPECT_EQ(w.fontColour(dayCell(w, 3)), win::kNoColour);
        user::click(w, "?Cancel");
    });
    // The Today button had moved the choice to the 17th; the cancel still gives the start.
    EXPECT_EQ(pop.Popup({}, D(5, 3, 2021), 0, 1, 1), D(5, 3, 2021));
}

// Go closes the box and the calendar moves to the typed date, which ?SelectButton then returns. An
// emptied box counts as today, 17 May 2021, and not as a refusal.
TEST_F(PopupTest, GoToMovesToTheTypedDateWithinItsLimits) {
    struct Case {
        const char* typed;
        int32_t expected;
    };
    const Case cases[] = {
        {"07/04/2022", D(7, 4, 2022)},
        {"12152016", D(12, 15, 2016)},  // without its slashes
        {"", D(5, 17, 2021)},           // emptied: today
    };
    for (const Case& c : cases) {
        ui.then("Calendar", [](Window& w) { user::click(w, "?GoToButton"); });
        // Looks at the box before anything is typed; the next step types into the same, still open
        // window.
        ui.then("Go To Date", [](Window& w) {
            EXPECT_EQ(w.displayText("?GoToDate"), "09/30/2015");  // set to the calendar's date
            EXPECT_EQ(w.focus(), w.id("?GoToDate"));
        });
        ui.then("Go To Date", [typed = c.typed](Window& w) {
            EXPECT_TRUE(user::type(w, "?GoToDate", typed));
            user::click(w, "?GoButton");
        });
        ui.then("Calendar", [](Window& w) { user::click(w, "?SelectButton"); });
        EXPECT_EQ(pop.Popup({}, D(9, 30, 2015), 0, 1, 1), c.expected) << c.typed;
    }
}

// A date the box refuses (beyond its range, or no date) is refused at its Enter with a message
// that names the box's date; Go then leaves the box open on the text, for correction, and the
// calendar keeps its date when the box is closed.
TEST_F(PopupTest, GoToKeepsItsBoxOpenOnARefusedDate) {
    // Collects the messages the refusals raise, so their text and number can be checked below.
    rt::HookRecorder rec;
    // One text is beyond the box's range, one is no date at all, and one is a digit short of the
    // eight that are accepted without slashes.
    for (const char* typed : {"01/01/2100", "not a date", "1215201"}) {
        ui.then("Calendar", [](Window& w) { user::click(w, "?GoToButton"); });
        ui.then("Go To Date", [typed](Window& w) {
            EXPECT_TRUE(user::enter(w, "?GoToDate", typed));
            user::click(w, "?GoButton");
        });
        // That this step finds the window again is the proof that Go did not close it; the refused
        // text is still there unchanged.
        ui.then("Go To Date", [typed](Window& w) {
            EXPECT_EQ(w.displayText("?GoToDate"), typed);
            user::closeBox(w);
        });
        ui.then("Calendar", [](Window& w) { user::click(w, "?SelectButton"); });
        // Closing the box on a refused text leaves the calendar at 30 September 2015, which is
        // what gets selected.
        EXPECT_EQ(pop.Popup({}, D(9, 30, 2015), 0, 1, 1), D(9, 30, 2015)) << typed;
        ASSERT_FALSE(rec.messages().empty());
        const std::string text = rec.messages().back().text;
        // A reverse search limited to position 0 succeeds only when the message starts with this
        // text.
        EXPECT_EQ(text.rfind(std::string("Go To Date: \"") + typed + "\"", 0), 0U) << text;
    }
    // One message for each of the three texts: neither Go nor closing the box repeats the refusal.
    EXPECT_EQ(rec.messages().size(), 3U);
}

TEST_F(PopupTest, GoToClosedAnyWayGoesToItsDate) {
    // Closing the Go To window any way goes to its date; spinning steps one day.
    ui.then("Calendar", [](Window& w) { user::click(w, "?GoToButton"); });
    // Unlike the calendar, whose close box discards the choice, this window's close box keeps it:
    // one step up from 31 December 2015 crosses into the new year.
    ui.then("Go To Date", [](Window& w) {
        user::spin(w, "?GoToDate", 1);
        user::closeBox(w);
    });
    ui.then("Calendar", [](Window& w) { user::click(w, "?SelectButton"); });
    EXPECT_EQ(pop.Popup({}, D(12, 31, 2015), 0, 1, 1), D(1, 1, 2016));
}

// Enter in the date, as a user ends what he typed: Go is the box's default button.
TEST_F(PopupTest, EnterInTheGoToBoxGoesToTheTypedDate) {
    ui.then("Calendar", [](Window& w) { user::click(w, "?GoToButton"); });
    ui.then("Go To Date", [](Window& w) {
        EXPECT_TRUE(user::type(w, "?GoToDate", "07/04/2022"));
        // The one key both takes over the typed text and presses Go, so no step clicks ?GoButton.
        EXPECT_TRUE(user::press(w, win::Key{win::KeyCode::Enter, win::NoModifier}));
    });
    ui.then("Calendar", [](Window& w) { user::click(w, "?SelectButton"); });
    EXPECT_EQ(pop.Popup({}, D(9, 30, 2015), 0, 1, 1), D(7, 4, 2022));
}

// Calls the function on its own, without a calendar, and so needs its own script and clock instead
// of the fixture's. Ten steps up from 109210 stop at the upper limit 109211, and ten down from 3
// stop at 1, which is lower than the calendar's own lowest date, 4.
TEST(GoToDate, StartsOnTodayForZeroAndHoldsItsRangeWhenSpun) {
    HeadlessUi ui;
    rt::FixedNow now(D(2, 2, 2022), rt::timeOf(8, 0));
    ui.then("Go To Date", [](Window& w) {
        EXPECT_EQ(w.value("?GoToDate").toLong(), D(2, 2, 2022));
        EXPECT_EQ(w.range("?GoToDate").high, 109211);
    });
    EXPECT_EQ(GoToDate(0), D(2, 2, 2022));
    ui.then("Go To Date", [](Window& w) { user::spin(w, "?GoToDate", 10); });
    EXPECT_EQ(GoToDate(109210), 109211);
    ui.then("Go To Date", [](Window& w) { user::spin(w, "?GoToDate", -10); });
    EXPECT_EQ(GoToDate(3), 1);
}

// Opens with one month, switches to three and back. Side panels, window size, positions and the
// button's caption change together; the caption names the view the next click leads to. The chosen
// day is not touched, so 9 June 2021 comes back.
TEST_F(PopupTest, TheViewSwitchTogglesOneAndThreeMonths) {
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.windowRect().width, 225);
        EXPECT_FALSE(w.shown("?PrevMonthParent"));
        EXPECT_FALSE(w.shown("?NextDay10"));
        EXPECT_EQ(w.rect("?Day1"), (win::Rect{8, 39, 20, 15}));
        EXPECT_EQ(w.text("?DisplayMonth"), "&Display 3 Months");
        user::click(w, "?DisplayMonth");
    });
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.windowRect().width, 288);
        EXPECT_EQ(w.windowRect().height, 193);
        EXPECT_TRUE(w.shown("?PrevMonthParent"));
        EXPECT_EQ(w.text("?PrevMonthParent"), "May 2021");
        EXPECT_EQ(w.rect("?Day1"), (win::Rect{4, 111, 30, 13}));
        EXPECT_EQ(w.rect("?SelectButton"), (win::Rect{216, 160, 67, 15}));
        EXPECT_EQ(w.text("?DisplayMonth"), "&Display 1 Month");
        // The focus has to be on the chosen day after the controls have moved: 1 June 2021 is a
        // Tuesday in cell 3, so the 9th is in cell 11.
        EXPECT_EQ(w.focus(), w.id(dayCell(w, 9)));
        user::click(w, "?DisplayMonth");
    });
    ui.then("Calendar", [](Window& w) {
        EXPECT_FALSE(w.shown("?NextMonthParent"));
        EXPECT_EQ(w.rect("?SelectButton"), (win::Rect{150, 100, 67, 15}));
        user::click(w, "?SelectButton");
    });
    EXPECT_EQ(pop.Popup({}, D(6, 9, 2021), 0, 1, 0), D(6, 9, 2021));
}

// Checks samples from each run of controls, mostly not the first, since an error in a step adds up
// along the run. ?PrevDay1 has id 6, so ?PrevDay42 has 6 + 41 = 47. Its place follows from steps
// of 14 across and 9 down: 7 + 6 * 14 = 91 and 26 + 5 * 9 = 71.
TEST_F(PopupTest, TheTableNumbersEveryControlAndStepsItsRuns) {
    ui.then("Calendar", [](Window& w) {
        struct Case {
            const char* label;
            win::ControlId id;
            win::Rect three;
        };
        const Case cases[] = {
            {"?ExitButton", 1, {0, 0, 34, 11}},    {"?PrevDay1", 6, {7, 26, 13, 9}},
            {"?PrevDay42", 47, {91, 71, 13, 9}},   {"?NextDay8", 57, {115, 35, 13, 9}},
            {"?Day42", 134, {184, 176, 30, 13}},   {"?Line5", 139, {3, 176, 212, 0}},
            {"?Line6", 140, {34, 111, 0, 78}},     {"?Line11", 145, {184, 111, 0, 78}},
            {"?Saturday", 154, {188, 99, 20, 10}}, {"?Cancel", 162, {216, 174, 67, 15}},
        };
        // The count equals the id of ?Cancel, the highest in the table, so a control added or
        // dropped anywhere shows up here.
        EXPECT_EQ(w.count(), 162u);
        for (const Case& c : cases) {
            EXPECT_EQ(w.id(c.label), c.id) << c.label;
            EXPECT_EQ(w.rect(c.label), c.three) << c.label;
        }
        user::click(w, "?Cancel");
    });
    // The last argument opens the three-month view at once, which the rectangles in the table
    // belong to.
    pop.Popup({}, D(6, 9, 2021), 0, 1, 1);
}

TEST_F(PopupTest, WithSwitchingNotAllowedTheViewStaysAsItOpened) {
    ui.then("Calendar", [](Window& w) {
        EXPECT_FALSE(w.shown("?DisplayMonth"));
        EXPECT_FALSE(w.enabled("?DisplayMonth"));
        // The click is refused, so the side panels checked next are still those the calendar
        // opened with.
        EXPECT_FALSE(user::click(w, "?DisplayMonth"));
        EXPECT_TRUE(w.shown("?PrevMonthParent"));
        user::click(w, "?Cancel");
    });
    // The fourth argument, 0, forbids the switch; the last one still picks the view it opens with.
    pop.Popup({}, D(6, 9, 2021), 0, 0, 1);
}

TEST_F(PopupTest, DoubleClickOnTheMonthSelectsTheDay) {
    ui.then("Calendar", [](Window& w) {
        // The label is looked up once and used for both clicks. 1 November 2019 is a Friday in
        // cell 6, so the 12th is in cell 17.
        const std::string cell = dayCell(w, 12);
        user::click(w, cell);
        // Comes after a plain click, as with a real mouse: the first click chooses the day and the
        // double click saves it and closes.
        user::doubleClick(w, cell);
    });
    EXPECT_EQ(pop.Popup({}, D(11, 1, 2019), 0, 1, 1), D(11, 12, 2019));
}

TEST_F(PopupTest, ADateControlGivesTheStartAndReceivesTheResult) {
    Window caller("Caller");
    const win::ControlId date =
        caller.add({.kind = win::ControlKind::Entry, .label = "?MAILINGDATE", .picture = "@d2"});
    // The control's own value serves as the start, because Popup gets 0 as its date below.
    caller.setValue(date, win::Value(D(4, 30, 2020)));
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?MonthYear"), "April 2020");
        user::click(w, "?NextMonth");
    });
    ui.then("Calendar", [](Window& w) { user::click(w, "?SelectButton"); });
    // The result arrives twice, as the return value and in the control. One month on from 30 April
    // is 30 May, as May has that day too.
    EXPECT_EQ(pop.Popup({&caller, date}, 0, 0, 1, 1), D(5, 30, 2020));
    EXPECT_EQ(caller.value(date).toLong(), D(5, 30, 2020));
    // A cancel puts the start back into the control.
    ui.then("Calendar", [](Window& w) { user::click(w, "?NextYear"); });
    ui.then("Calendar", [](Window& w) { user::click(w, "?Cancel"); });
    // The start is now the date the first call left in the control, so the cancel gives back 30
    // May 2020 and not the original 30 April.
    EXPECT_EQ(pop.Popup({&caller, date}, 0, 0, 1, 1), D(5, 30, 2020));
    EXPECT_EQ(caller.displayText(date), "05/30/2020");
}

TEST_F(PopupTest, BuildsCaptionTheSelectButton) {
    CalendarPop shell(CalendarPop::Build::Shell);
    // In this build the third argument decides between &Close and &Save; caption and tip change
    // together, while the other tips stay the same.
    for (const uint8_t second : {uint8_t{0}, uint8_t{1}}) {
        ui.then("Calendar", [second](Window& w) {
            EXPECT_EQ(w.text("?SelectButton"), second ? "&Save" : "&Close");
            EXPECT_EQ(w.tip("?SelectButton"),
                      second ? "Save current date and close calendar" : "Close the calendar");
            EXPECT_EQ(w.tip("?PrevYear"), "Display previous year, same month [Ctrl-PgUp]");
            EXPECT_EQ(w.icon("?TodayButton"), "Classes\\Calendar\\today.gif");
            user::click(w, "?Cancel");
        });
        shell.Popup({}, D(1, 1, 2020), second, 1, 1);
    }
}

// The first and the last month of the range have a neighbour on one side only. The month before
// January 1801 gets no title and all 42 of its cells are hidden, while the middle month still
// works and its first day can be selected.
TEST_F(PopupTest, SidePanelsBeyondTheRangeAreEmpty) {
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?PrevMonthParent"), "");
        EXPECT_EQ(w.text("?NextMonthParent"), "February 1801");
        for (int n = 1; n <= kCalendarCells; ++n) {
            EXPECT_TRUE(w.hidden("?PrevDay" + std::to_string(n)));
        }
        user::click(w, "?SelectButton");
    });
    EXPECT_EQ(pop.Popup({}, D(1, 1, 1801), 0, 1, 1), D(1, 1, 1801));
    ui.then("Calendar", [](Window& w) {
        EXPECT_EQ(w.text("?NextMonthParent"), "");
        user::click(w, "?Cancel");
    });
    // The same at the upper end: December 9999 has no month after it.
    pop.Popup({}, D(12, 25, 9999), 0, 1, 1);
}

}  // namespace
}  // namespace qm::common
