#pragma once
// The extra services of one rating, after its family: the allowed combinations of the piece,
// the caller's check boxes turned into service combinations, their fees, the availability
// bits, the zero-fee items of included insurance and tracking, and the charges added to the
// postage. Installed into the dispatcher's seam for every rate case from RATE016 on.

#include <cstdint>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/extras/extras_schedule.hpp"

namespace qm::tariff::extras {

// Fills W_EXSVC_REQUESTEDSERVICES (and work bits) from I_EXSVC_INPUTINDICATORS.
void NormaliseExtras(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q);
// Fills O_EXSVC_AVAILINPUTSERVICES from the allowed combinations and the inputs.
void ExtrasAvailability(const ExtrasRateCase& rates, TYPRTQUERYDATA& q);
// The whole step; false only when the setup did not know the mail class (nothing priced).
bool ComputeExtras(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q,
                   bool withAvailability);

}  // namespace qm::tariff::extras
