/*
 * Tests the compile-time checks that keep rate case tables complete, and then that the engine
 * agrees with the central list of rate cases. Tables come in two kinds: one row per rate case,
 * checked by oneRowEach, and steps that hold until the next step, checked by stepsUpTo. Most of
 * those checks are static_asserts, so a broken rule stops the build before a test runs. The later
 * tests walk the list and compare identifiers, dates, captions and special-service schedules with
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "platform/runtime/dates.hpp"
#include "tariffcore/rate_cases.hpp"
#include "tariffcore/src/core/number_helpers.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/core/rate_case_rules.hpp"
#include "tariffcore/src/core/rate_case_tables.hpp"
#include "tariffcore/src/extras/special_service.hpp"

namespace qm::tariff {
namespace {

// Taken from the list, so most checks below move along when a rate case is added.
constexpr int kOldest = rate_cases::oldest().number;
constexpr int kNewest = rate_cases::newest().number;

// Row of a table that must name each rate case once; the check is told which member holds the
// number.
struct OwnRow {
    int rateCase;
};
// Row of a table that names only the rate cases where something changes.
struct Step {
    int first_rate_case;
};

// Tables one row per rate case, from `first` to `last`, leaving out `gap` (0: none).
template <int First, int Last, int Gap = 0>
constexpr auto ownRows() {
    // From 22 to 28 makes 7 rows, or 6 with a gap at 25. A gap outside First to Last would make
    // the loop write one row more than the array holds, which fails to compile in a constant
    // expression.
    std::array<OwnRow, Last - First + 1 - (Gap != 0 ? 1 : 0)> rows{};
    size_t i = 0;
    for (int n = First; n <= Last; ++n) {
        if (n != Gap) {
            rows[i++].rateCase = n;
        }
    }
    return rows;
}

TEST(RateCaseTables, OneRowEachTakesOnlyEveryRateCaseFromTheFirstToTheNewest) {
    static_assert(oneRowEach(ownRows<kOldest, kNewest>(), &OwnRow::rateCase));
    // The last argument says where the table starts. Without it a table has to begin at the oldest
    // rate case, so the same rows are refused further down.
    static_assert(oneRowEach(ownRows<22, kNewest>(), &OwnRow::rateCase, 22));
    // The newest rate case forgotten, a rate case left out, a table from a later one.
    static_assert(!oneRowEach(ownRows<kOldest, kNewest - 1>(), &OwnRow::rateCase));
    static_assert(!oneRowEach(ownRows<kOldest, kNewest, 20>(), &OwnRow::rateCase));
    static_assert(!oneRowEach(ownRows<22, kNewest>(), &OwnRow::rateCase));
    // Two rows for one rate case are refused even though none is missing.
    constexpr std::array<OwnRow, 2> twice{{{kNewest}, {kNewest}}};
    static_assert(!oneRowEach(twice, &OwnRow::rateCase, kNewest));
}

// The second argument states the newest rate case the table was written for, and it must match the
// list's newest. Steps must rise strictly, start no earlier than the oldest rate case and not go
// past the stated one.
TEST(RateCaseTables, StepsHoldOnlyWhenWrittenUpToTheNewestInOrder) {
    constexpr Step steps[] = {{kOldest}, {19}, {kNewest}};
    static_assert(stepsUpTo(steps, kNewest));
    // Written for a rate case before the newest: the table has not been looked at since.
    static_assert(!stepsUpTo(steps, kNewest - 1));
    constexpr Step unordered[] = {{kOldest}, {22}, {19}};
    static_assert(!stepsUpTo(unordered, kNewest));
    constexpr Step repeated[] = {{kOldest}, {19}, {19}};
    static_assert(!stepsUpTo(repeated, kNewest));
    constexpr Step beforeTheList[] = {{kOldest - 1}};
    static_assert(!stepsUpTo(beforeTheList, kNewest));
    constexpr Step beyondWhatItSays[] = {{kOldest}, {kNewest}};
    static_assert(!stepsUpTo(beyondWhatItSays, kNewest - 1));
}

TEST(RateCaseTables, AColumnTakesExactlyOneAmountPerColumn) {
    static_assert(std::is_constructible_v<PerColumn<3>, double, double, double>);
    // is_constructible turns what would be a compile error into a value that can be asserted. A
    // plain array would accept too few amounts and fill the rest with zeros unnoticed.
    static_assert(!std::is_constructible_v<PerColumn<3>, double, double>);
    static_assert(!std::is_constructible_v<PerColumn<3>, double, double, double, double>);
    constexpr PerColumn<3> column{1.5, 2, 3.25};
    EXPECT_EQ(column[0], 1.5);
    EXPECT_EQ(column[2], 3.25);
    constexpr PerColumn<4> same = PerColumn<4>::filled(0.25);
    for (const double amount : same) {
        EXPECT_EQ(amount, 0.25);
    }
}

// The engine's rows, dates and range are those of the list.
TEST(RateCaseList, TheEngineTakesItsRateCasesFromTheList) {
    ASSERT_EQ(rateCaseRules().size(), rate_cases::kCount);
    for (const rate_cases::RateCase& r : rate_cases::kAll) {
        SCOPED_TRACE(std::string(r.id));
        const RateCaseRules* rules = rateCaseRulesOf(r.number);
        // Asserted, not merely expected, because the next line dereferences the pointer.
        ASSERT_NE(rules, nullptr);
        EXPECT_EQ(rules->id, r.id);
        // Lookup by identifier and by number must reach the same object, not just equal contents.
        EXPECT_EQ(rateCaseRulesOf(r.id), rules);
        EXPECT_EQ(EffectiveDateOfRateCase(r.id), DateFromText(r.dateText));
        EXPECT_EQ(std::string(RateCaseForDate(DateFromText(r.dateText)).view()), r.id);
    }
    EXPECT_EQ(newestRateCase().id, rate_cases::newest().id);
    EXPECT_EQ(lastRatedDate(),
              DateFromText(rate_cases::newest().dateText) + rate_cases::kDaysRatedAfterNewest);
    // The last rated day still has a rate case; one day later, or one day before the oldest
    // begins, there is none.
    EXPECT_NE(rateCaseInForce(lastRatedDate()), nullptr);
    EXPECT_EQ(rateCaseInForce(lastRatedDate() + 1), nullptr);
    EXPECT_EQ(rateCaseInForce(DateFromText(rate_cases::oldest().dateText) - 1), nullptr);
}

TEST(RateCaseList, CaptionsComeFromTheDates) {
    const struct {
        rate_cases::RateCase rateCase;
        const char* caption;
    } cases[] = {
        {{28, "RATE028", "07-10-2022"}, "Jul 2022 Rate"},
        {{14, "RATE014", "01-26-2014"}, "Jan 2014 Rate"},
        {{99, "RATE099", "12-01-2030"}, "Dec 2030 Rate"},
    };
    // The caption is built from the month and year of dateText alone, so even number 99, which is
    // not in the list, gets one.
    for (const auto& c : cases) {
        EXPECT_EQ(rate_cases::caption(c.rateCase), c.caption);
    }
    // The argument counts back from the newest, so 1 is the rate case before it.
    EXPECT_EQ(rate_cases::newest(1).id, "RATE027");
    EXPECT_EQ(rate_cases::find(kOldest - 1), nullptr);
    EXPECT_EQ(rate_cases::find(kNewest + 1), nullptr);
}

// RATE022 and RATE023 share the oldest special-service schedule; every later rate case of the
// list has its own, the newest the last column.
TEST(RateCaseList, EveryRateCaseFromRate022HasItsSpecialServiceSchedule) {
    EXPECT_EQ(specsvc::scheduleOf(21), -1);
    EXPECT_EQ(specsvc::scheduleOf(22), 0);
    EXPECT_EQ(specsvc::scheduleOf(23), 0);
    EXPECT_EQ(specsvc::scheduleOf(24), 1);
    EXPECT_EQ(specsvc::scheduleOf(kNewest), specsvc::kSchedules - 1);
    EXPECT_EQ(specsvc::scheduleOf(kNewest + 1), -1);
    // schedulesOf gives one bit per schedule, and without an upper rate case it runs to the
    // newest. With RATE028 as the newest, 22 to 28 use schedules 0 to 5, so the mask is 63, and
    // the newest alone gives 32.
    EXPECT_EQ(specsvc::schedulesOf(22), (1u << specsvc::kSchedules) - 1);
    // Both rate cases share schedule 0, so their bits merge into one.
    EXPECT_EQ(specsvc::schedulesOf(22, 23), 1u);
    EXPECT_EQ(specsvc::schedulesOf(kNewest), 1u << (specsvc::kSchedules - 1));
}

}  // namespace
}  // namespace qm::tariff
