#pragma once
// Parcel Select (213) and Parcel Select Lightweight (214): the router that the dispatcher calls
// for both classes, and the three sub-families it hands a parcel to by class and entry. A
// sub-family reports through the query alone: a negative H_COMPLETIONCODE refuses the parcel;
// otherwise O_PERPIECERATE holds its rate, and the router turns it into postage, adds the IMpb
// non-compliance item and forms the total.

#include <cstdint>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"

namespace qm::tariff::parcel_select {

// A balloon-priced parcel that the rate case no longer prices as such.
inline constexpr int32_t kBalloonRefused = -25;

// Parcels under a pound by ounces, sort and entry (class 214).
void rateLightweight(const cRateCase& rc, TYPRTQUERYDATA& q);
// Parcels entered at a DNDC, DSCF or DDU (class 213, entries 602 to 604).
void rateDestinationEntry(const cRateCase& rc, TYPRTQUERYDATA& q);
// Parcels entered at origin or at an ONDC (class 213, entries 601 and 605).
void rateGround(const cRateCase& rc, TYPRTQUERYDATA& q);

}  // namespace qm::tariff::parcel_select
