/*
 * Converts between calendar dates and day numbers counted from 28 December 1800, and tells the
 * current moment through a source that can be replaced. The conversions go through days since 1970
 * and shift by a constant that is checked at compile time. now() asks the installed source, or the
 * system clock when there is none, and today() and clock() are parts of its answer. FixedNow
 * installs a source for its own lifetime and then puts the former one back.
 */
#include "platform/runtime/dates.hpp"

#include <ctime>
#include <mutex>
#include <utility>

namespace qm::rt {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12).
constexpr int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to start in March, so that the leap day is its last day and shifts no
    // month.
    y -= m <= 2 ? 1 : 0;
    // Floor division: year -1 belongs to era -1, where plain division would give 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The term with 153 gives the days before a month counted from March: April is 1, and (153 +
    // 2) / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr CivilDate civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The three corrections take the leap days out of doe, so that dividing by 365 does not run
    // into the next year early.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d)};
}

// Day 0 of the runtime's calendar, in days since 1970.
constexpr int64_t kEpochShift = daysFromCivil(1800, 12, 28);
static_assert(daysFromCivil(1801, 1, 1) - kEpochShift == kFirstDate);
static_assert(daysFromCivil(9999, 12, 31) - kEpochShift == kLastDate);

struct SourceSlot {
    std::mutex mutex;
    NowSource source;
};

// One clock per process: a program that fixes today for a test fixes it for the libraries it
// loads too.
SourceSlot& slot() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new SourceSlot();
    return *object;
}

}  // namespace

bool isLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t daysInMonth(int64_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int32_t date(int32_t month, int32_t day, int32_t year) {
    // Carry whole years out of the month first (floor division), then count days from the 1st.
    const int64_t m0 = static_cast<int64_t>(month) - 1;
    // Month 14 gives carry 1 and month 2; month 0 gives m0 -1, carry -1 and December of the year
    // before.
    const int64_t carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    const int64_t y = static_cast<int64_t>(year) + carry;
    const int64_t m = m0 - carry * 12 + 1;
    // The day is simply added, so day 0 is the last day of the month before and 30 February runs
    // into March. The sum is 64 bits wide, so extreme arguments reach the range test without
    // overflow.
    const int64_t n = daysFromCivil(y, m, 1) + (static_cast<int64_t>(day) - 1) - kEpochShift;
    if (n < kFirstDate || n > kLastDate) {
        return 0;
    }
    return static_cast<int32_t>(n);
}

CivilDate civil(int32_t date) {
    return civilFromDays(static_cast<int64_t>(date) + kEpochShift);
}
int32_t month(int32_t date) {
    return civil(date).month;
}
int32_t day(int32_t date) {
    return civil(date).day;
}
int32_t year(int32_t date) {
    return civil(date).year;
}

int32_t weekday(int32_t date) {
    // Day 0 was a Sunday, so Sunday is 0 and Saturday 6. The remainder takes the sign of the date:
    // -1 must be lifted to 6.
    const int32_t r = date % 7;
    return r < 0 ? r + 7 : r;
}

Moment systemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return localMoment(ts);
}

Moment localMoment(const timespec& at) {
    tm local{};
    localtime_r(&at.tv_sec, &local);
    const int32_t hundredths = static_cast<int32_t>(at.tv_nsec / 10'000'000);
    // A leap second (tm_sec 60) stays inside the day.
    const int32_t sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    return {date(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900),
            timeOf(local.tm_hour, local.tm_min, sec, hundredths)};
}

NowSource setNowSource(NowSource source) {
    SourceSlot& s = slot();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.source, std::move(source));
}

Moment now() {
    NowSource source;
    {
        SourceSlot& s = slot();
        std::lock_guard lock(s.mutex);
        // Copied under the lock but called after it is released, so that a source may itself call
        // now() or setNowSource() without a deadlock.
        source = s.source;
    }
    return source ? source() : systemNow();
}

int32_t today() {
    return now().date;
}
int32_t clock() {
    return now().time;
}

FixedNow::FixedNow(int32_t date, int32_t time)
    : FixedNow(NowSource([m = Moment{date, time}] { return m; })) {}

FixedNow::FixedNow(NowSource source) : previous_(setNowSource(std::move(source))) {}

FixedNow::~FixedNow() {
    // Nested objects must end in reverse order of their making, or an older source comes back too
    // late.
    setNowSource(std::move(previous_));
}

}  // namespace qm::rt
