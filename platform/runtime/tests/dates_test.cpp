/*
 * Checks the conversions between calendar dates and day numbers, and between clock times and
 * hundredths of a second, against known values, carried-over months and days, and a walk through
 * two centuries. The later tests turn to the current moment, which a FixedNow object replaces for
 * as long as it lives. Those that change the time zone or the source of the time put the former
 * state back, since both belong to the whole process.
 */
#include "platform/runtime/dates.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ostream>
#include <thread>
#include <vector>

namespace rt = qm::rt;

namespace qm::rt {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// CivilDate.
void PrintTo(const CivilDate& d, std::ostream* os) {
    *os << d.month << "/" << d.day << "/" << d.year;
}
}  // namespace qm::rt

TEST(Dates, KnownDayNumbers) {
    // The pairs around the end of February show the century rule: 1 March 1900 follows 28 February
    // directly (36221, 36222), while 29 February 2000 has a number of its own.
    struct Case {
        int32_t month, day, year, number;
    } cases[] = {
        {12, 28, 1800, 0},  // before the calendar's first day: date() refuses it
        {1, 1, 1801, 4},      {1, 26, 2014, 77826},  {8, 1, 2019, 79839},
        {7, 10, 2022, 80913}, {11, 22, 2023, 81413}, {12, 31, 9999, rt::kLastDate},
        {2, 28, 1900, 36221}, {3, 1, 1900, 36222},   {2, 29, 2000, 72746},
        {3, 1, 2000, 72747},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::date(c.month, c.day, c.year), c.number)
            << c.month << "/" << c.day << "/" << c.year;
        // A result of 0 means refused, so it is left out of the way back; civil(0) is checked by
        // itself below.
        if (c.number != 0) {
            EXPECT_EQ(rt::civil(c.number), (rt::CivilDate{c.year, c.month, c.day})) << c.number;
        }
    }
    EXPECT_EQ(rt::civil(0), (rt::CivilDate{1800, 12, 28}));
}

TEST(Dates, WeekdayCountsFromSundayAtDayZero) {
    EXPECT_EQ(rt::weekday(0), 0);
    EXPECT_EQ(rt::weekday(4), 4);      // 1 January 1801 was a Thursday
    EXPECT_EQ(rt::weekday(77826), 0);  // 26 January 2014, a Sunday
    EXPECT_EQ(rt::weekday(81413), 3);  // 22 November 2023, a Wednesday
    // C++'s % would give -1 here; days before day zero must still fall in 0 to 6.
    EXPECT_EQ(rt::weekday(-1), 6);
    EXPECT_EQ(rt::weekday(-7), 0);
}

TEST(Dates, EveryDayRoundTripsAcrossLeapYearsAndCenturies) {
    // 1896 .. 2104 covers 1900 (not leap), 2000 (leap) and 2100 (not leap).
    int32_t n = rt::date(1, 1, 1896);
    int32_t leapDays = 0;
    for (int32_t y = 1896; y <= 2104; ++y) {
        for (int32_t m = 1; m <= 12; ++m) {
            for (int32_t d = 1; d <= rt::daysInMonth(y, m); ++d) {
                // n starts from date() and then only counts up, so a skipped or doubled day shows
                // at once. ASSERT stops there, because every later day would be off as well.
                ASSERT_EQ(rt::date(m, d, y), n) << m << "/" << d << "/" << y;
                ASSERT_EQ(rt::month(n), m);
                ASSERT_EQ(rt::day(n), d);
                ASSERT_EQ(rt::year(n), y);
                leapDays += (m == 2 && d == 29) ? 1 : 0;
                ++n;
            }
        }
    }
    EXPECT_EQ(leapDays, 51);  // 53 multiples of 4 minus 1900 and 2100
    EXPECT_FALSE(rt::isLeapYear(1900));
    EXPECT_TRUE(rt::isLeapYear(2000));
    EXPECT_EQ(rt::daysInMonth(1900, 2), 28);
    EXPECT_EQ(rt::daysInMonth(2000, 2), 29);
    EXPECT_EQ(rt::daysInMonth(2023, 13), 0);
}

// Month 0 is December of the year before and day 0 the last day of the month before. 30 February
// 2023 is 29 days after 1 February, which is 2 March.
TEST(Dates, OutOfRangeMonthAndDayCarryOver) {
    struct Case {
        int32_t month, day, year;
        int32_t expectMonth, expectDay, expectYear;
    } cases[] = {
        {13, 1, 2022, 1, 1, 2023},   {0, 15, 2022, 12, 15, 2021}, {-11, 1, 2022, 1, 1, 2021},
        {-12, 1, 2022, 12, 1, 2020}, {25, 1, 2022, 1, 1, 2024},   {3, 0, 2024, 2, 29, 2024},
        {3, 0, 2023, 2, 28, 2023},   {1, 32, 2023, 2, 1, 2023},   {2, 30, 2023, 3, 2, 2023},
        {1, -1, 2023, 12, 30, 2022}, {1, 366, 2023, 1, 1, 2024},
    };
    for (const Case& c : cases) {
        const int32_t n = rt::date(c.month, c.day, c.year);
        EXPECT_EQ(rt::civil(n), (rt::CivilDate{c.expectYear, c.expectMonth, c.expectDay}))
            << c.month << "/" << c.day << "/" << c.year;
    }
}

TEST(Dates, DatesOffTheCalendarGiveZero) {
    EXPECT_EQ(rt::date(12, 31, 1800), 0);
    EXPECT_EQ(rt::date(1, 1, 10000), 0);
    EXPECT_EQ(rt::date(0, 0, 0), 0);
    EXPECT_EQ(rt::date(1, 26, 14), 0);  // a two-digit year is not widened
    // Adding up such arguments in 32 bits would overflow, which is undefined for signed numbers;
    // the extremes must simply be refused.
    EXPECT_EQ(rt::date(2147483647, 2147483647, 2147483647), 0);
    EXPECT_EQ(rt::date(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1), 0);
    // The range is judged after the carry, not by the year passed in: month 13 of 1800 is January
    // 1801, whose day 0 falls back off the calendar.
    EXPECT_EQ(rt::date(13, 0, 1800), 0);  // 31 December 1800
    EXPECT_EQ(rt::date(13, 1, 1800), 4);  // carried into 1801: on the calendar
}

TEST(Dates, TimeCountsHundredthsFromOneAtMidnight) {
    EXPECT_EQ(rt::timeOf(0, 0), 1);
    EXPECT_EQ(rt::timeOf(23, 59, 59, 99), rt::kTicksPerDay);
    // 17.5 hours are 63,000 seconds or 6,300,000 hundredths, plus the one that midnight starts
    // from.
    EXPECT_EQ(rt::timeOf(17, 30), 6'300'001);
}

TEST(Dates, AFileTimeReadsAsTheLocalDateAndClock) {
    const char* before = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before != nullptr ? before : "";
    // The rule is spelled out, so the result does not hang on the machine's zone. Daylight time
    // lasts until the first Sunday of November, so 27 October is four hours behind UTC.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    // 2014-10-27 13:05:09.25 UTC is 09:05:09.25 in New York (daylight time).
    const rt::Moment m = rt::localMoment({.tv_sec = 1414415109, .tv_nsec = 250'000'000});
    if (before != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        // An empty TZ is not the same as none, so a variable that was not set is removed again.
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(m.date, rt::date(10, 27, 2014));
    EXPECT_EQ(m.time, rt::timeOf(9, 5, 9, 25));
}

TEST(Dates, TodayAndClockFollowTheFixedSource) {
    {
        rt::FixedNow fixed(81413, rt::timeOf(17, 30));
        EXPECT_EQ(rt::today(), 81413);
        EXPECT_EQ(rt::clock(), rt::timeOf(17, 30));
        {
            // Fixes nest: the inner one hides the outer until its block ends.
            rt::FixedNow inner(77826, 1);
            EXPECT_EQ(rt::now(), (rt::Moment{77826, 1}));
        }
        EXPECT_EQ(rt::today(), 81413);  // the outer fix is back
    }
    // Back on the machine's clock: a real date after 2023 and a time inside the day.
    const rt::Moment m = rt::now();
    EXPECT_GT(m.date, 81413);
    EXPECT_GE(m.time, 1);
    EXPECT_LE(m.time, rt::kTicksPerDay);
}

TEST(Dates, SourceCanBeSwappedWhileOtherThreadsRead) {
    std::vector<std::thread> readers;
    std::atomic<bool> bad{false};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&bad] {
            for (int k = 0; k < 20000; ++k) {
                const rt::Moment m = rt::now();
                // A reader may meet either fixed date or, between rounds, the machine's own later
                // one; any other date means a broken read.
                if (m.date != 80913 && m.date != 81413 && m.date < 81413) {
                    bad = true;
                }
            }
        });
    }
    for (int k = 0; k < 2000; ++k) {
        // Destroyed in reverse order, so each round passes through 80913, 81413, 80913 and the
        // machine's clock.
        rt::FixedNow a(80913, 1);
        rt::FixedNow b(81413, 2);
    }
    // Joined before the flag is judged, and before the vector goes: destroying a thread that is
    // still joinable ends the program.
    for (std::thread& t : readers) {
        t.join();
    }
    EXPECT_FALSE(bad);
}
