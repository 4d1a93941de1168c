/*
 * Measures the time from a start to a take by turning both into tick counts from one base day and
 * subtracting. Start fixes the base and the first count, Take computes the difference, and Ticks
 * and Seconds just return the last result.
 */
#include "common/interval.hpp"

#include <algorithm>
#include <limits>

#include "platform/runtime/dates.hpp"

namespace qm::common {

cInterval::cInterval() : M_BASEDATE(rt::today()) {}

int64_t cInterval::ticksOf(int32_t date, int32_t time) const {
    return (static_cast<int64_t>(date) - M_BASEDATE) * rt::kTicksPerDay + time;
}

void cInterval::Start(int32_t date, int32_t time) {
    M_OUTARANGE = 0;
    // Widened before subtracting, so that extreme day numbers cannot overflow.
    const int64_t offset = static_cast<int64_t>(date) - M_BASEDATE;
    if (offset < -kStartWindowDays || offset > kStartWindowDays) {
        M_OUTARANGE = 1;
        return;
    }
    // Must precede ticksOf, which reads it; Take then counts from the same base.
    M_BASEDATE = date;
    M_STARTDATE = M_TAKEDATE = date;
    M_STARTTIME = M_TAKETIME = time;
    M_STARTTICKS = M_TAKETICKS = ticksOf(date, time);
    M_INTERVALTICKS = 0;
}

void cInterval::Start() {
    const rt::Moment m = rt::now();
    M_BASEDATE = m.date;
    Start(m.date, m.time);
}

void cInterval::Take(int32_t date, int32_t time) {
    if (M_OUTARANGE == 1) {
        M_INTERVALTICKS = 0;
        return;
    }
    const int64_t offset = static_cast<int64_t>(date) - M_STARTDATE;
    if (offset < 0 || offset > kTakeWindowDays) {
        M_OUTARANGE = 1;
        M_INTERVALTICKS = 0;
        return;
    }
    M_TAKEDATE = date;
    M_TAKETIME = time;
    M_TAKETICKS = ticksOf(date, time);
    // A start 1000 ticks before midnight and a take 500 ticks after it give 1500 ticks, 15
    // seconds. A take earlier on the start day gives a negative interval.
    const int64_t interval = M_TAKETICKS - M_STARTTICKS;
    M_INTERVALTICKS = static_cast<int32_t>(std::clamp<int64_t>(
        interval, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void cInterval::Take() {
    const rt::Moment m = rt::now();
    Take(m.date, m.time);
}

int32_t cInterval::Ticks() const {
    return M_INTERVALTICKS;
}
int32_t cInterval::Seconds() const {
    return M_INTERVALTICKS / 100;
}
uint8_t cInterval::IsOutARange() const {
    return M_OUTARANGE;
}

}  // namespace qm::common
