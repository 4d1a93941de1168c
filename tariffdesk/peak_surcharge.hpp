#pragma once
// The peak-season amount the calculator adds to the per-piece rate, the per-piece postage and
// the postage it shows for mailing dates in the peak season: one amount in dollars for the
// piece on the window and its rating, or 0 when no rule gives one. The engine knows nothing of
// it; the date test and the addition belong to the routine that shows the prices.

#include <cstdint>
#include <string_view>

#include "tariffdesk/option_state.hpp"
#include "tariffdesk/rate_query.hpp"

namespace qm::tariffdesk {

struct PeakPiece {
    std::string_view mailClass, piece, preparation, entry, priceType;  // code texts
    int32_t zone = 0;         // the zone entry; a negative zone lies outside every range
    double weightPounds = 0;  // the rated weight in pounds
    int32_t indicatorsA = 0;  // I_BINARYINDICATORSA of the query (oversize, balloon)
};

// The amount for one piece.
double peakSurcharge(const PeakPiece& piece);

// The piece as the window and its last rating describe it: the codes of the option state,
// the zone entry, the rated weight of the query (ounces converted to pounds), its indicators.
PeakPiece peakPiece(const OptionState& state, int32_t zone, const RateQuery& query);

}  // namespace qm::tariffdesk
