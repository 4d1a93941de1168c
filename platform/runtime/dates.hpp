#pragma once
// Day-number dates and hundredth-of-a-second times, as the runtime counts them.
//
// A date is the number of days since 28 December 1800 (day 0, a Sunday); day 4 is 1 January
// 1801 and the weekday is date % 7 (0 = Sunday). A time is hundredths of a second since
// midnight plus 1: 1 is midnight, 8,640,000 is 23:59:59.99; 0 means "no time".
//
// Today's date and the clock come from one replaceable source, so that tests (and tools) can
// fix them; by default it is the machine's local date and time.

#include <cstdint>
#include <ctime>
#include <functional>

namespace qm::rt {

inline constexpr int32_t kTicksPerDay = 8'640'000;  // hundredths of a second in a day
inline constexpr int32_t kFirstDate = 4;            // 1 January 1801
inline constexpr int32_t kLastDate = 2'994'626;     // 31 December 9999

struct CivilDate {
    int32_t year = 0;
    int32_t month = 0;  // 1..12
    int32_t day = 0;    // 1..31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

bool isLeapYear(int64_t year);
int32_t daysInMonth(int64_t year, int32_t month);

// The day number of month/day/year. Out-of-range parts carry over as calendar arithmetic does:
// month 13 is January of the next year, month 0 December of the year before; day 0 is the
// last day of the month before, day 32 of a 31-day month the 1st of the next. The result is 0
// when the date so reached lies before 1 January 1801 or after 31 December 9999.
int32_t date(int32_t month, int32_t day, int32_t year);

// The calendar date of a day number (proleptic Gregorian; defined for every day number, so
// day 0 is 28 December 1800).
CivilDate civil(int32_t date);
int32_t month(int32_t date);
int32_t day(int32_t date);
int32_t year(int32_t date);
// 0 = Sunday .. 6 = Saturday, also for negative day numbers.
int32_t weekday(int32_t date);

// hours 0..23 etc. to a runtime time (midnight = 1). No range check: callers pass clock parts.
constexpr int32_t timeOf(int32_t hours, int32_t minutes, int32_t seconds = 0,
                         int32_t hundredths = 0) {
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

// One reading of the date and the clock (taken together, so they agree across midnight).
struct Moment {
    int32_t date = 0;
    int32_t time = 0;
    friend bool operator==(const Moment&, const Moment&) = default;
};

using NowSource = std::function<Moment()>;

// The machine's local date and time.
Moment systemNow();
// The local date and time of a moment of the system clock (a file's time stamp).
Moment localMoment(const timespec& at);
// Replaces the source of today() and clock() for the whole process; an empty function goes
// back to systemNow(). Returns the source that was in place. Safe to call from any thread.
NowSource setNowSource(NowSource source);

Moment now();
int32_t today();
int32_t clock();

// Fixes today() and clock() for its lifetime, then puts the earlier source back.
class FixedNow {
  public:
    FixedNow(int32_t date, int32_t time);
    explicit FixedNow(NowSource source);
    ~FixedNow();
    FixedNow(const FixedNow&) = delete;
    FixedNow& operator=(const FixedNow&) = delete;

  private:
    NowSource previous_;
};

}  // namespace qm::rt
