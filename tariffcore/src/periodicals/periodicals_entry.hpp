#pragma once
// TARIFF:COMPUTEPERIODICALS: one line of a Periodicals mailing. The entry checks the group,
// selects the rate case of its mailing date for the calling thread (periodicals are rated from
// RATE018, 04-10-2016, on), checks the price type and hands the line to that rate case's
// periodicals class.

#include <cstdint>

#include "tariffcore/rate_groups.h"

namespace qm::tariff {

// 1 when the line was priced, else 0 with the negative code in H_COMPLETIONCODE: -1 a group
// whose version is not 1 or whose H_GROUPSIZE or passed `size` is not 1033, -2 a mailing date
// before RATE018 or beyond the engine's range, -4 a price type other than "102", and the
// codes of the rating (cPeriodicals). A size too small to hold the completion code is answered
// 0 with nothing written.
//
// A success writes no completion code: H_COMPLETIONCODE keeps what the caller put there. Only
// a negative code left there by an earlier failure is cleared to 0, together with
// H_ERRORDIAGNOSTIC, once the group is known good, so that no line shows an old failure.
//
//   TYPPERIODQUERYDATA q{};  // cleared, then version 1 and size 1033 and the inputs
//   if (ComputePeriodicals(q, sizeof q) == 1) { ... q.O_PERPIECERATE, q.O_PERPOUNDRATE ... }
uint8_t ComputePeriodicals(TYPPERIODQUERYDATA& q, int32_t size);

}  // namespace qm::tariff
