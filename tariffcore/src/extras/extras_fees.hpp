#pragma once
// The fee step of the extra services: prices what a rating both requested and allowed
// (W_EXSVC_REQUESTEDSERVICES AND W_EXSVC_ALLOWEDSERVICES) by the fee table of its rate case.
// It refuses incompatible inputs (-50 with O_ERR50MESSAGE), amounts outside their limits
// (-51 to -55) and insurance of the wrong kind for the mail class (-56 with
// H_ERRORDIAGNOSTIC); each fee goes to the extras list and, but for the list-only nonstandard
// and Tracking Plus items, into O_EXSVC_CHARGES. Items added before a refusal stay.

#include <cstdint>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/extras/extras_schedule.hpp"

namespace qm::tariff::extras {

namespace code {
inline constexpr int32_t kIncompatible = -50;
inline constexpr int32_t kNoDeclaredValue = -51;
inline constexpr int32_t kNoCodAmount = -52;
inline constexpr int32_t kInsuredValueTooHigh = -53;
inline constexpr int32_t kCodAmountTooHigh = -54;
inline constexpr int32_t kRegisteredValueTooHigh = -55;
inline constexpr int32_t kWrongInsuranceKind = -56;
}  // namespace code

// Up to this declared value insured mail takes no restricted-delivery form.
inline constexpr double kRestrictedInsuranceMinimum = 500.00;

// Prices the extra services of one rating; the caller tests no result.
void PriceExtras(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q);

}  // namespace qm::tariff::extras
