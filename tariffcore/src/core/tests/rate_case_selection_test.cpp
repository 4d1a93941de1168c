/*
 * Checks how a date selects the rate case in force and how that selection is remembered. The
 * selection and the extras flag belong to the calling thread, so tests that depend on a starting
 * state run their body through onNewThread. A date outside the supported range is refused and
 * leaves the earlier selection in place. The C exports are exercised next to the C++ functions and
 * must agree with them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/hooks.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/rate_file.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariff {
namespace {

using testkit::day;

// Runs f on a thread of its own, so that it starts with a thread that never selected.
template <class F>
void onNewThread(F f) {
    std::thread t(f);
    // Joining before returning lets f capture the caller's locals by reference.
    t.join();
}

std::string current() {
    return std::string(GetCurrRateCase().raw());
}

// Trailing blanks in an identifier are ignored, as with "RATE026  ".
TEST(RateCaseSelection, EffectiveDatesAreTheRateCasesOwn) {
    EXPECT_EQ(LatestSupportedRateCaseDate(), 80913);  // 10 July 2022
    EXPECT_EQ(TARIFF_LATESTSUPPORTEDRATECASEDATE(), 80913);
    EXPECT_EQ(EffectiveDateOfRateCase("RATE014"), day(1, 26, 2014));
    EXPECT_EQ(EffectiveDateOfRateCase("RATE021"), day(1, 21, 2018));
    EXPECT_EQ(EffectiveDateOfRateCase("RATE026  "), day(8, 29, 2021));
    EXPECT_EQ(TARIFF_EFFECTIVEDATEOFRATECASE("RATE028"), day(7, 10, 2022));
    // Rating goes on for a while after the newest rate case starts: 80913 plus 500 days is 81413,
    // which is 22 November 2023.
    EXPECT_EQ(lastRatedDate(), day(11, 22, 2023));
}

// Identifiers must match in case and have no leading blank, and numbers just outside the list, 13
// and 29, are unknown too.
TEST(RateCaseSelection, UnknownIdentifierStopsAndGivesZero) {
    for (const char* id : {"rate021", "RATE029", "RATE013", "", " RATE021"}) {
        std::vector<std::string> stops;
        // GoOn lets the call continue after the stop, so its return value can be checked. The hook
        // is declared after the vector it fills and is therefore removed first.
        qm::rt::ScopedStopHook hook([&stops](const std::string& m) {
            stops.push_back(m);
            return qm::rt::StopChoice::GoOn;
        });
        EXPECT_EQ(TARIFF_EFFECTIVEDATEOFRATECASE(id), 0) << id;
        ASSERT_EQ(stops.size(), 1u) << id;
        EXPECT_EQ(stops[0], "Unknown rate case ID = [" + qm::rt::clip(id) + "]");
    }
}

TEST(RateCaseSelection, EveryEffectiveDateStartsItsRateCase) {
    // An ASSERT_ that fails inside this lambda ends only the lambda, not the test function.
    onNewThread([] {
        const auto rules = rateCaseRules();
        for (size_t i = 0; i < rules.size(); ++i) {
            const int32_t start = effectiveDateOf(rules[i]);
            ASSERT_TRUE(SetCurrRateCase(start)) << rules[i].id;
            EXPECT_EQ(current(), rules[i].id);
            // The oldest rate case has no predecessor; the day before it is tried among the
            // boundaries.
            if (i > 0) {
                ASSERT_TRUE(SetCurrRateCase(start - 1));
                EXPECT_EQ(current(), rules[i - 1].id) << "day before " << rules[i].id;
            }
        }
    });
}

// Both ends of the range are included: 26 January 2014 and 22 November 2023 select, and the days
// next to them outside do not.
TEST(RateCaseSelection, BoundariesOfTheSupportedRange) {
    struct Case {
        int32_t date;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {day(1, 25, 2014), nullptr},
        {day(1, 26, 2014), "RATE014"},
        {day(7, 9, 2022), "RATE027"},
        {day(7, 10, 2022), "RATE028"},
        {day(11, 22, 2023), "RATE028"},
        {day(11, 23, 2023), nullptr},
        {0, nullptr},
        {-5, nullptr},
        {day(5, 1, 2016), "RATE018"},
        {day(3, 1, 2023), "RATE028"},
    };
    onNewThread([&] {
        for (const Case& c : cases) {
            // Starting from a known selection makes a refusal visible, because RATE022 must still
            // be current afterwards.
            ASSERT_TRUE(SetCurrRateCase(day(6, 1, 2019)));  // RATE022 before each try
            EXPECT_EQ(SETCURRRATECASE(c.date), c.expected != nullptr ? 1 : 0) << c.date;
            EXPECT_EQ(current(), c.expected != nullptr ? c.expected : "RATE022") << c.date;
        }
    });
}

TEST(RateCaseSelection, NewThreadHasSevenBlanksUntilItSelects) {
    onNewThread([] {
        // Exactly seven characters are written, with no terminating NUL, so the strings below are
        // built with an explicit length.
        char out[7];
        GETCURRRATECASE(out);
        EXPECT_EQ(std::string(out, 7), "       ");
        EXPECT_EQ(currentRateCase(), nullptr);
        // This date is refused, and with nothing selected earlier the answer stays blank.
        TARIFF_RATECASEFORDATE(out, day(6, 1, 2013));
        EXPECT_EQ(std::string(out, 7), "       ");
        TARIFF_RATECASEFORDATE(out, day(2, 1, 2020));
        EXPECT_EQ(std::string(out, 7), "RATE024");
        // A later refused date answers the rate case selected before.
        TARIFF_RATECASEFORDATE(out, day(1, 1, 2030));
        EXPECT_EQ(std::string(out, 7), "RATE024");
    });
}

TEST(RateCaseSelection, ThreadsKeepTheirOwnRateCaseAndExtrasFlag) {
    std::atomic<int> wrong{0};
    auto worker = [&wrong](int32_t date, const char* expected, uint8_t flag) {
        // Two threads keep setting different values and reading them back at once. If either value
        // were shared between threads, one would soon read what the other had set. The counter is
        // atomic because both threads may add to it.
        for (int i = 0; i < 20000; ++i) {
            SetExtrasFlag(flag);
            if (!SetCurrRateCase(date) || current() != expected || GetExtrasFlag() != flag) {
                ++wrong;
            }
        }
    };
    std::thread a(worker, day(5, 1, 2016), "RATE018", uint8_t{1});
    std::thread b(worker, day(3, 1, 2023), "RATE028", uint8_t{0});
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    // A new thread starts with the flag at 0, whatever other threads have set.
    onNewThread([] { EXPECT_EQ(GetExtrasFlag(), 0); });
}

// The digits after RATE are compared as numbers and equality counts as on or after. A cleared
// field is below 14 but not below RATEXYZ, since both then stand at 0.
TEST(RateCaseSelection, OnOrAfterComparesTheNumbers) {
    TYPRTQUERYDATA q{};
    q.O_RATECASEUSED = "RATE026";
    EXPECT_TRUE(RateCaseOnOrAfter(q, "RATE026"));
    EXPECT_TRUE(RateCaseOnOrAfter(q, "RATE019"));
    EXPECT_FALSE(RateCaseOnOrAfter(q, "RATE027"));
    q.O_RATECASEUSED.clear();
    EXPECT_FALSE(RateCaseOnOrAfter(q, "RATE014"));
    EXPECT_TRUE(RateCaseOnOrAfter(q, "RATEXYZ"));  // a non-number counts as 0

    // The period query is a separate record type with its own function, held to the same
    // comparison.
    TYPPERIODQUERYDATA p{};
    p.O_RATECASEUSED = "RATE018";
    EXPECT_TRUE(PeriodRateCaseOnOrAfter(p, "RATE018"));
    EXPECT_FALSE(PeriodRateCaseOnOrAfter(p, "RATE019"));
}

}  // namespace
}  // namespace qm::tariff
