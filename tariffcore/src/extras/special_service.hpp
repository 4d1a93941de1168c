#pragma once
// TARIFF:SPECSVCRATE: the fee of one special service by its code, outside any rate query, by
// the special-service fee schedule of the rate case in force on the mailing date (RATE022 to
// RATE028). A schedule is an ordered list of entries, each a code with its aliases, the
// schedules it belongs to, and one fee rule; the first entry whose code or alias matches wins.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tariffcore/rate_groups.h"

namespace qm::tariff::specsvc {

// The schedules, newest first: RATE028, RATE027, RATE026, RATE025, RATE024, RATE022-023.
inline constexpr int kSchedules = 6;
using Fees = std::array<double, kSchedules>;
// The schedule of a rate case number, or -1 for a rate case without one.
int scheduleOf(int rateCaseNumber);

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
    uint8_t schedules;  // bit n: the entry belongs to schedule n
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
