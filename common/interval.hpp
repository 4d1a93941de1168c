#pragma once
// cInterval: a stopwatch over the runtime's day numbers and clock (hundredths of a second),
// across midnight.
//
// Tick counts are measured from midnight of a base day. A start is accepted when its day lies
// within 10 days of the base day, and every accepted start moves the base day to the start's
// day, so the limit applies to one interval, not to the object's life; a take is accepted on
// the start day and up to 2 days after it. Start() and Take() without arguments read the
// runtime's date and clock; Start() first moves the base day to today, since the present
// moment is always a valid start. A refused start or take sets the out-of-range flag and
// gives an interval of 0 until the next accepted start.

#include <cstdint>

namespace qm::common {

class cInterval {
  public:
    static constexpr int32_t kStartWindowDays = 10;
    static constexpr int32_t kTakeWindowDays = 2;

    cInterval();

    void Start(int32_t date, int32_t time);
    void Start();
    void Take(int32_t date, int32_t time);
    void Take();

    int32_t Ticks() const;
    // Ticks / 100, the fraction dropped toward zero.
    int32_t Seconds() const;
    uint8_t IsOutARange() const;

    int32_t BaseDate() const { return M_BASEDATE; }

  private:
    int64_t ticksOf(int32_t date, int32_t time) const;

    int32_t M_BASEDATE = 0;
    uint8_t M_OUTARANGE = 0;
    int32_t M_STARTDATE = 0;
    int32_t M_STARTTIME = 0;
    int32_t M_TAKEDATE = 0;
    int32_t M_TAKETIME = 0;
    // Wider than the 32 bits the counts need inside their windows, so that an odd time of
    // day passed in cannot overflow.
    int64_t M_STARTTICKS = 0;
    int64_t M_TAKETICKS = 0;
    int32_t M_INTERVALTICKS = 0;
};

}  // namespace qm::common
