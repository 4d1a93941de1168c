// The calculators' rate-case line and the date their "Today" choice stands for.

#include "common/rate_case_line.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"

namespace qm::common {
namespace {

// Both end dates belong to the range. The days next to them, 01-25-2014 and 11-23-2023, are the
// nearest refused ones, so a limit that is off by one day shows up here.
TEST(MailingDateRange, TakesTheDaysFromTheFirstToTheLastAndNamesTheRangeWhenItRefuses) {
    const MailingDateRange rated(rt::date(1, 26, 2014), rt::date(11, 22, 2023));
    // Begins with a blank because it follows directly on the sentence that names the crossed
    // limit.
    const std::string range = " Mailing dates from 01-26-2014 to 11-22-2023 are rated.";
    struct Row {
        int32_t date;
        std::string refusal;
    };
    for (const Row& r :
         {Row{rt::date(1, 26, 2014), ""}, Row{rt::date(11, 22, 2023), ""},
          Row{rt::date(1, 25, 2014), "Date cannot be earlier than 01-26-2014." + range},
          Row{rt::date(11, 23, 2023), "Date cannot be later than 11-22-2023." + range},
          Row{rt::date(12, 31, 9999), "Date cannot be later than 11-22-2023." + range}}) {
        // An empty expected refusal also marks the date as accepted, so accepts() and refusal()
        // are held to the same answer for each date.
        EXPECT_EQ(rated.accepts(r.date), r.refusal.empty()) << r.date;
        EXPECT_EQ(rated.refusal(r.date), r.refusal) << r.date;
    }
    // No latest day: only a date too early is refused, and there is no range to name.
    const MailingDateRange fromOnly(rt::date(1, 1, 2020), rt::kLastDate);
    EXPECT_TRUE(fromOnly.accepts(rt::kLastDate));
    EXPECT_EQ(fromOnly.refusal(rt::date(12, 31, 2019)), "Date cannot be earlier than 01-01-2020.");
}

TEST(MailingDateRange, ARefusedDateIsSaidInItsBoxAndAGoodOneSilently) {
    rt::HookRecorder hooks;
    const MailingDateRange rated(rt::date(1, 26, 2014), rt::date(11, 22, 2023));
    EXPECT_FALSE(rated.take(rt::date(11, 23, 2023)));
    EXPECT_TRUE(rated.take(rt::date(11, 22, 2023)));
    // Two dates were taken but one message came: the accepted date adds none.
    ASSERT_EQ(hooks.messages().size(), 1u);
    EXPECT_EQ(hooks.messages()[0].caption, "Unsupported Mailing Date");
    EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Exclamation);
    EXPECT_EQ(hooks.messages()[0].text, rated.refusal(rt::date(11, 23, 2023)));
}

TEST(TodayChoice, TheNewestRateCaseStandsInOnlyAfterItWhenTodayIsNotServed) {
    const int32_t newest = rt::date(7, 10, 2022);
    struct Row {
        int32_t today;
        bool served;
        int32_t date;
        bool stands;
    };
    // 12-16-2026 is not served and lies after the newest rate case, so 07-10-2022 replaces it and
    // the flag is set. A served date stays as it is, even the newest one itself, and the flag
    // stays off.
    for (const Row& r : {Row{rt::date(12, 16, 2026), false, newest, true},
                         Row{rt::date(3, 1, 2023), true, rt::date(3, 1, 2023), false},
                         // Before the oldest rate case: no newer one to stand in.
                         Row{rt::date(1, 1, 2010), false, rt::date(1, 1, 2010), false},
                         Row{newest, true, newest, false}}) {
        const TodayChoice t = todayChoice(r.today, r.served, newest);
        EXPECT_EQ(t.date, r.date) << r.today;
        EXPECT_EQ(t.newest, r.stands) << r.today;
    }
    // A newest date of 0 means there is no rate case to stand in, so today's date comes back
    // unchanged.
    EXPECT_EQ(todayChoice(rt::date(12, 16, 2026), false, 0).date, rt::date(12, 16, 2026));
}

TEST(RateCaseLine, SaysWhichRateCaseRatedAndWhy) {
    const int32_t jul2022 = rt::date(7, 10, 2022);
    struct Row {
        RateCaseUse use;
        const char* line;
    };
    // Each use holds the mailing date, the rate case's date, its name and whether it stands in for
    // today. A rate case date of 0 outweighs the rest: the last row has a name and the flag set
    // and still gets the line for no rate case.
    const Row rows[] = {
        {{rt::date(3, 1, 2023), jul2022, "RATE028", false},
         "Using Rate Case of 07/10/2022 (RATE028)"},
        {{jul2022, jul2022, "RATE028", true},
         "Today is after the newest rate case; using Jul 10, 2022 (RATE028)"},
        {{rt::date(12, 1, 2026), 0, "", false}, "No supported rate case for 12/01/2026"},
        {{rt::date(12, 1, 2026), 0, "RATE028", true}, "No supported rate case for 12/01/2026"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(rateCaseLine(r.use), r.line);
    }
}

}  // namespace
}  // namespace qm::common
