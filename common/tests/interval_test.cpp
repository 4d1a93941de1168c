/*
 * Pins down how an interval is measured between a start and a take, each given as a day and a time
 * of day in hundredths of a second. A start is accepted only near the base date and then becomes
 * the new base; a take is accepted only within a window counted from the start day. Either refusal
 * raises a flag that makes Ticks answer 0 until a later start is accepted.
 */
#include "common/interval.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/dates.hpp"

using qm::common::cInterval;
namespace rt = qm::rt;

namespace {

constexpr int32_t kDay = 81'000;

class IntervalTest : public ::testing::Test {
  protected:
    // Fixes the clock for the whole test, so an interval built without arguments takes kDay as its
    // base.
    rt::FixedNow fixed_{kDay, rt::timeOf(12, 0)};
};

}  // namespace

TEST_F(IntervalTest, ConstructedOnTodayWithNothingStarted) {
    cInterval iv;
    EXPECT_EQ(iv.BaseDate(), kDay);
    EXPECT_EQ(iv.Ticks(), 0);
    EXPECT_EQ(iv.IsOutARange(), 0);
    iv.Take(kDay, rt::timeOf(12, 0));  // no start: the start day is 0
    EXPECT_EQ(iv.Ticks(), 0);
    EXPECT_EQ(iv.IsOutARange(), 1);
}

TEST_F(IntervalTest, MeasuresAcrossMidnight) {
    cInterval iv;
    iv.Start(kDay, rt::timeOf(23, 59, 59));
    iv.Take(kDay + 1, rt::timeOf(0, 0, 1));
    // One second before midnight and one after make 2 seconds, or 200 ticks.
    EXPECT_EQ(iv.Ticks(), 200);
    EXPECT_EQ(iv.Seconds(), 2);
    EXPECT_EQ(iv.IsOutARange(), 0);
}

TEST_F(IntervalTest, TakeWindowIsTheStartDayAndTwoMore) {
    cInterval iv;
    iv.Start(kDay, rt::timeOf(10, 0));
    iv.Take(kDay + 2, rt::timeOf(10, 0));
    EXPECT_EQ(iv.IsOutARange(), 0);
    EXPECT_EQ(iv.Ticks(), 2 * rt::kTicksPerDay);
    iv.Take(kDay + 3, rt::timeOf(10, 0));
    EXPECT_EQ(iv.IsOutARange(), 1);
    EXPECT_EQ(iv.Ticks(), 0);
    iv.Take(kDay, rt::timeOf(10, 0, 5));  // acceptable on its own, but the flag holds
    EXPECT_EQ(iv.Ticks(), 0);
    EXPECT_EQ(iv.IsOutARange(), 1);
    iv.Start(kDay, rt::timeOf(10, 0));  // an accepted start clears it
    EXPECT_EQ(iv.IsOutARange(), 0);
    iv.Take(kDay, rt::timeOf(10, 0, 5));
    EXPECT_EQ(iv.Ticks(), 500);
}

TEST_F(IntervalTest, TakeBeforeTheStartDayIsOutOfRange) {
    cInterval iv;
    iv.Start(kDay, rt::timeOf(10, 0));
    iv.Take(kDay - 1, rt::timeOf(23, 0));
    EXPECT_EQ(iv.IsOutARange(), 1);
    EXPECT_EQ(iv.Ticks(), 0);
}

TEST_F(IntervalTest, EarlierTakeOnTheStartDayIsNegative) {
    cInterval iv;
    iv.Start(kDay, rt::timeOf(10, 0, 2));
    iv.Take(kDay, rt::timeOf(10, 0, 0, 50));
    EXPECT_EQ(iv.Ticks(), -150);
    // Seconds cuts toward zero: -150 / 100 gives -1, just as 150 / 100 gives 1.
    EXPECT_EQ(iv.Seconds(), -1);
    iv.Take(kDay, rt::timeOf(10, 0, 3, 50));
    EXPECT_EQ(iv.Ticks(), 150);
    EXPECT_EQ(iv.Seconds(), 1);
}

TEST_F(IntervalTest, StartFarFromTheBaseIsRefusedAndKeepsTheEarlierStart) {
    cInterval iv;
    iv.Start(kDay, rt::timeOf(10, 0));
    // Eleven days from the base is refused, while the start at kDay - 10 below is accepted, so the
    // limit of ten days is inclusive.
    iv.Start(kDay + 11, rt::timeOf(10, 0));
    EXPECT_EQ(iv.IsOutARange(), 1);
    EXPECT_EQ(iv.BaseDate(), kDay);
    iv.Take(kDay, rt::timeOf(10, 1));
    EXPECT_EQ(iv.Ticks(), 0);
    // The earlier start is still there: a new accepted start from the same day measures again.
    iv.Start(kDay - 10, rt::timeOf(10, 0));
    EXPECT_EQ(iv.IsOutARange(), 0);
}

TEST_F(IntervalTest, EachAcceptedStartMovesTheBase) {
    cInterval iv;
    // Thirty days of starts, each within ten days of the one before.
    for (int32_t d = kDay; d <= kDay + 30; d += 7) {
        // The third start, at kDay + 14, is more than ten days from the first base and passes only
        // because the second start moved the base to kDay + 7.
        iv.Start(d, rt::timeOf(8, 0));
        ASSERT_EQ(iv.IsOutARange(), 0) << d;
        EXPECT_EQ(iv.BaseDate(), d);
        iv.Take(d + 1, rt::timeOf(8, 0, 1));
        EXPECT_EQ(iv.Ticks(), rt::kTicksPerDay + 100);
    }
}

TEST_F(IntervalTest, StartNowWorksInALongRunningProgram) {
    cInterval iv;  // built on kDay
    rt::FixedNow later(kDay + 40, rt::timeOf(9, 0));
    iv.Start();
    EXPECT_EQ(iv.IsOutARange(), 0);
    EXPECT_EQ(iv.BaseDate(), kDay + 40);
    rt::FixedNow thirtySecondsOn(kDay + 40, rt::timeOf(9, 0, 30));
    iv.Take();
    EXPECT_EQ(iv.Seconds(), 30);
}

TEST_F(IntervalTest, OddTimesDoNotOverflow) {
    cInterval iv;
    iv.Start(kDay, -2'000'000'000);
    iv.Take(kDay + 2, 2'000'000'000);
    // The true distance is 4,000,000,000 ticks plus two days, which does not fit in 32 bits, so
    // the result stops at the largest int32_t.
    EXPECT_EQ(iv.Ticks(), 2'147'483'647);
}
