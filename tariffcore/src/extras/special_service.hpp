#pragma once
// TARIFF:SPECSVCRATE: the fee of one special service by its code, outside any rate query, by
// the special-service fee schedule of the rate case in force on the mailing date (RATE022 and
// every later rate case of the list). A schedule is an ordered list of entries, each a code with
// its aliases, the schedules it belongs to, and one fee rule; the first entry whose code or alias
// matches wins.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tariffcore/rate_cases.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case_tables.hpp"

namespace qm::tariff::specsvc {

// The schedules, oldest first: RATE022 and RATE023 share the first, each later rate case of
// the list has its own. A rate case added to the list adds a schedule, and every fee that
// lacks its amount for it fails to compile.
inline constexpr int kFirstScheduledRateCase = 22;
inline constexpr int kFirstOwnSchedule = 24;
inline constexpr int kSchedules = rate_cases::newest().number - kFirstOwnSchedule + 2;
using Fees = PerColumn<kSchedules>;

// The schedule of a rate case number, or -1 for a rate case without one.
constexpr int scheduleOf(int rateCaseNumber) {
    if (rateCaseNumber < kFirstScheduledRateCase || rateCaseNumber > rate_cases::newest().number) {
        return -1;
    }
    return rateCaseNumber < kFirstOwnSchedule ? 0 : rateCaseNumber - kFirstOwnSchedule + 1;
}

// The schedules of the rate cases `first` to `last`, bit n for schedule n.
using ScheduleSet = uint32_t;
static_assert(kSchedules <= 32);
constexpr ScheduleSet schedulesOf(int first, int last = rate_cases::newest().number) {
    ScheduleSet set = 0;
    for (int n = first; n <= last; ++n) {
        set |= ScheduleSet{1} << scheduleOf(n);
    }
    return set;
}

// The call's working state.
struct Call {
    SPECSVCRATETYP& s;
    int schedule;
};

class FeeRule {
  public:
    virtual ~FeeRule() = default;
    virtual void apply(Call& call) const = 0;
};

struct Entry {
    std::string_view code;
    std::string_view aliases[2];
    ScheduleSet schedules;  // bit n: the entry belongs to schedule n
    const FeeRule* rule;
};

// Every entry of every schedule, in schedule order.
std::span<const Entry> entries();

// The region ('1' to '4', '0' none) of a three-digit ZIP Code prefix 1 ... 999; '0' outside.
char regionOfPrefix(int prefix);

// Runs the schedule of `schedule` on the group: normalises I_SERVICECODE and prices it.
void SpecSvcFeeSchedule(SPECSVCRATETYP& s, int schedule);

// The whole call; returns O_RESULT.
uint8_t SpecSvcRate(SPECSVCRATETYP& s);

}  // namespace qm::tariff::specsvc
