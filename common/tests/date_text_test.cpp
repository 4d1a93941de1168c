/*
 * Checks how day numbers and times become English text. Dates are counted in days, and the weekday
 * follows from the remainder by 7, so the tests can step through weekdays by adding to a known
 * Sunday, 77826. The name methods return fixed nine-character fields, seen padded through raw()
 * and trimmed through view(), and the long text is built in a fixed field of its own.
 */
#include "common/date_text.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/dates.hpp"

using qm::common::cDateText;
namespace rt = qm::rt;

TEST(DateText, LongTextOfDateAndTime) {
    const cDateText dt;
    struct Case {
        int32_t date;
        int32_t time;
        const char* text;
    } cases[] = {
        {77826, rt::timeOf(17, 30), "Sunday, January 26, 2014, at 5:30pm"},
        {81413, rt::timeOf(9, 5, 59), "Wednesday, November 22, 2023, at 9:05am"},
        {80913, rt::timeOf(0, 0), "Sunday, July 10, 2022, at 12:00am"},
        {rt::date(9, 1, 2021), rt::timeOf(12, 0), "Wednesday, September 1, 2021, at 12:00pm"},
        {77826, 0, "Sunday, January 26, 2014, at"},
    };
    // Time 0 means that no time is given, so the text stops at "at"; midnight from timeOf(0, 0) is
    // a different value and prints 12:00am.
    for (const Case& c : cases) {
        const auto text = dt.LongDateText(c.date, c.time);
        EXPECT_EQ(text.view(), c.text);
        EXPECT_EQ(text.raw().size(), 102u);
    }
}

TEST(DateText, NamesAreNineCharactersBlankPadded) {
    const cDateText dt;
    EXPECT_EQ(dt.MonthName(rt::date(5, 3, 2022)).raw(), "May      ");
    EXPECT_EQ(dt.MonthName(rt::date(9, 30, 2022)).raw(), "September");
    EXPECT_EQ(dt.MonthName(rt::date(12, 31, 2022)).raw(), "December ");
    // Day 0 is 28 December 1800, so day 4 is 1 January 1801.
    EXPECT_EQ(dt.MonthName(4).raw(), "January  ");
    EXPECT_EQ(dt.DayName(rt::date(11, 22, 2023)).raw(), "Wednesday");
    // 77826 is 7 * 11118, remainder 0 for Sunday; 6 more gives Saturday.
    EXPECT_EQ(dt.DayName(77826 + 6).raw(), "Saturday ");
    EXPECT_EQ(dt.DayName(-1).raw(), "Saturday ");  // a negative remainder is taken up by 7
    // -7 leaves remainder 0, so nothing is added and the day is Sunday, while -1 + 7 = 6 is
    // Saturday.
    EXPECT_EQ(dt.DayName(-7).raw(), "Sunday   ");
    EXPECT_EQ(dt.MonthName(0).raw(), "         ");
    EXPECT_EQ(dt.DayName(0).raw(), "         ");
}

TEST(DateText, EveryMonthAndWeekdayHasItsName) {
    const cDateText dt;
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (int32_t m = 1; m <= 12; ++m) {
        EXPECT_EQ(dt.MonthName(rt::date(m, 15, 2023)).view(), months[m - 1]);
    }
    const char* days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                          "Thursday", "Friday", "Saturday"};
    for (int32_t d = 0; d < 7; ++d) {
        EXPECT_EQ(dt.DayName(77826 + d).view(), days[d]);
    }
}

TEST(DateText, DateZeroGivesBlankNames) {
    const cDateText dt;
    const auto text = dt.LongDateText(0, rt::timeOf(17, 30));
    // Day 0 is 28 December 1800; only the names go blank.
    EXPECT_EQ(text.view(), ",  28, 1800, at 5:30pm");
}
