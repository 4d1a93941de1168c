#pragma once
// The extra-service combinations a piece may have (W_EXSVC_ALLOWEDSERVICES): by mail class,
// for a few classes also by price type and piece, and for the nonstandard fee by mailing date.
// The fee step prices only what is both requested and allowed, and the availability bits are
// derived from this mask, so this table decides which extra services a class offers at all.

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/extras/extras_schedule.hpp"

namespace qm::tariff::extras {

// Clears the mask and sets every combination the piece may have. False (after the stop
// "ExtraServicesSetup -- Unidentifiable Mail") for a mail class that no row knows; the mask
// then stays 0.
bool ExtraServicesSetup(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q);

}  // namespace qm::tariff::extras
