#pragma once
// cRateCaseDispatch: the per-rate-case half of a rating. It writes the key text and the rate
// case used, runs the six code validators, hands the query to the family of its mail class,
// then (where the rate case has them) the extra-services rules and agreement pricing. One
// object per rate case; it holds nothing, so all threads share it.

#include <cstdint>
#include <string>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"

namespace qm::tariff {

class cRateCaseDispatch : public cRateCase {
  public:
    using cRateCase::cRateCase;

    // 1 when the query was rated, else 0; the detail is in H_COMPLETIONCODE.
    uint8_t ComputeRate(TYPRTQUERYDATA& q) const;
};

// The dispatcher of rate case `number` (14 ... 28), or nullptr.
const cRateCaseDispatch* dispatcherOf(int number);

// Writes the key text of a query in O_QUERYSTRINGFORM as a dispatcher of the given form does
// (cut at the field's 100 characters).
void storeKeyText(TYPRTQUERYDATA& q, KeyTextForm form);

// TARIFF:COMPUTERATE: checks the group, selects the rate case of its date for the calling
// thread and checks the price type, then runs that rate case's dispatcher.
uint8_t ComputeRateEntry(TYPRTQUERYDATA& q, uint8_t computeExtras);

}  // namespace qm::tariff
