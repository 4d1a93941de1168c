#pragma once
// Dimensions into pricing: a dimension rounded down to a quarter inch, the cubic tier of a
// cubic-priced piece, and the dimensional weight of a parcel, which replaces the rated weight
// when it is larger. The parcel families (Priority Mail, Priority Mail Express, Parcel Select)
// call them with the rule of their rate case:
//
//   CubicTier(rc, q, kPriorityCubicTiers);
//   if (q.H_COMPLETIONCODE < 0) { return false; }
//   if (DimWeight(rc, q, kDimWeightBy166)) { appendWord(rc, q, kDimWeightText); }

#include <cstdint>
#include <string_view>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"

namespace qm::tariff {

// Completion code of a piece too large for the top cubic tier.
inline constexpr int32_t kNoCubicTier = -23;

// The flag a family appends when the dimensional weight replaced the rated weight.
inline constexpr std::string_view kDimWeightText = "(Dim. Weight)";

// Tiers of one tenth of a cubic foot: a family's cubic pricing has tiers 0.1 up to
// topTier / 10 cubic feet.
inline constexpr int kPriorityCubicTiers = 5;
inline constexpr int kGroundCubicTiers = 10;

// How a rate case turns a parcel's volume into a dimensional weight.
struct DimWeightRule {
    double divisor;       // cubic inches per pound
    bool lowZonesExempt;  // zones 0 to 4 never get a dimensional weight
};

inline constexpr DimWeightRule kDimWeightBy166{166.0, false};
inline constexpr DimWeightRule kDimWeightBy194OutsideLowZones{194.0, true};

// The dimension (inches) held at three decimals, its fraction cut down to 0, .25, .5 or .75;
// a negative dimension loses its fraction.
double RoundDownQuarterInch(double inches);

// O_CUBICRANGE := the first tier k / 10 (k = 1 ... topTier) whose k x 172.8 cubic inches hold
// the volume of the quarter-inch dimensions; larger: -23 and O_CUBICRANGE unchanged. A tier the
// caller gives (I_BINARYINDICATORSB 4) is taken as it is.
void CubicTier(const cRateCase& rc, TYPRTQUERYDATA& q, int topTier);

// Parcels (304) only: the volume of the whole-inch dimensions (times 0.785 when not
// rectangular) into O_DIM_EFFECTIVEVOLUME; above 1728 cubic inches it gives volume / divisor
// rounded up to a whole pound, at most 70. A weight the caller gives (I_BINARYINDICATORSB 2)
// takes the place of the measured one, rounded up and capped alike. When that weight is larger
// than O_EFFECTIVEWEIGHT it becomes the rated weight, status bit 4 is set and the result is
// true.
bool DimWeight(const cRateCase& rc, TYPRTQUERYDATA& q, const DimWeightRule& rule);

}  // namespace qm::tariff
