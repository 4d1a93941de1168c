#pragma once
// The designator table: for each rate table designator a rating can leave (and, where the
// table changed, the rate case of the rating and the piece's preparation), the title of the
// rate table, its kind where the choice sets it, and the builder of its rows.

#include <cstdint>
#include <span>
#include <string_view>

#include "tariffcore/rate_groups.h"

namespace qm::tariff::display {

struct TableChoice {
    int16_t designator;
    int fromRateCase = 0;            // holds for pieces rated in this rate case or later; 0 any
    std::string_view preparation{};  // holds for this preparation only; empty any
    std::string_view title{};        // empty: the title stays "Rate Table Display"
    std::string_view builder{};      // the builder's name (findBuilder); empty: no rows
    int32_t kind = 0;                // set here (507); 0: the builder sets it
    int titleFrom = 0;               // rated before this rate case: olderTitle instead
    std::string_view olderTitle{};

    std::string_view titleFor(const TYPRTQUERYDATA& q) const;
};

// In the order they are tested: for one designator the newest rate case first.
std::span<const TableChoice> tableChoices();
// The first choice that holds for the query's designator, rate case and preparation, or null.
const TableChoice* chooseTable(const TYPRTQUERYDATA& q);

}  // namespace qm::tariff::display
