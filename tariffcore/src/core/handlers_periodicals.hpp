#pragma once
// Tariff:PeriodicalsTableHandler: the prices of a periodicals query (TYPPERIODQUERYDATA) from
// the rate data file, by mail class: 217 outside-county pieces (designator 602) and pounds
// (601), 218 in-county pieces, 219 bundles, 220 containers (by container piece).

#include "tariffcore/rate_groups.h"

namespace qm::tariff {

// True when the row was read and its price taken (O_PERPIECERATE, or O_PERPOUNDRATE for the
// pound price; a price of 0.0 sets status bit 1 or 2; in-county automation parcels and, from
// RATE019 on, bundles in a carrier route / 5-digit container take 0.0). A code without a price
// gives its completion code and false, a failed read -18 with its text. A class that is not
// one of the four gives false with the query untouched; a designator or container piece that
// no table serves stops the engine through the runtime's stop facility and, if it goes on,
// gives false.
bool PeriodicalsTableHandler(TYPPERIODQUERYDATA& q);

}  // namespace qm::tariff
