#pragma once
// What a Simple Samples pricing needs from the main window, built in four steps: the volume
// bands of the mailing date, the rate type made of the rate-type and preparation choices, the
// rows of the query-parameter list, and the 16-byte input group with the text that says what
// was passed.
//
//   SimpleSamplesInput ss;
//   ss.BuildVolumeBands(state.mailingDate);
//   ss.SimpleSamplesRateChoice(choices, state);
//   ss.SimpleSamplesParameterList(choices, state, params);
//   std::string prompt = ss.SimpleSamplesQuery(choices, state);   // "Parameters passed: ..."
//   TARIFF_COMPUTESIMPLESAMPLES(&ss.query(), 16, &result, 282);

#include <cstdint>
#include <string>

#include "platform/runtime/queue.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffdesk/option_state.hpp"
#include "tariffdesk/result_lists.hpp"

namespace qm::tariffdesk {

struct VolumeBand {
    int32_t from = 0;
    int32_t upTo = 0;  // 0: no upper bound
};

// The chosen radio (1-based, 0 none) of each option the pricing reads.
struct SimpleSamplesChoices {
    int rateType = 0;     // ?OPT_C:RATETYPE: 1 regular, 2 nonprofit
    int hiLevelPrep = 0;  // ?HILEVELPREP: 1 targeted, 2 every door
    int pieceType = 0;    // ?PIECETYPE: 1 small, 2 large
    int preparation = 0;  // ?PREPARATION: 1..5
    int entry = 0;        // ?ENTRY: 1..3
};

class SimpleSamplesInput {
  public:
    // Two bands from 22 January 2017 on, six before; sorted by their lower bounds.
    void BuildVolumeBands(int32_t mailingDate);
    // state.simpSampRateType: 1 regular targeted, 2 regular every door, 3 nonprofit targeted,
    // 4 nonprofit every door; 0 without a rate type; unchanged without a preparation level.
    void SimpleSamplesRateChoice(const SimpleSamplesChoices& c, OptionState& state) const;
    // Adds the rows of the chosen parameters to the list.
    void SimpleSamplesParameterList(const SimpleSamplesChoices& c, const OptionState& state,
                                    QueryParamList& list) const;
    // Fills the input group; the text "Parameters passed: " with what it holds.
    std::string SimpleSamplesQuery(const SimpleSamplesChoices& c, const OptionState& state);

    const rt::Queue<VolumeBand>& bands() const { return bands_; }
    const TYPSIMPSAMPQUERY& query() const { return query_; }

  private:
    rt::Queue<VolumeBand> bands_;
    TYPSIMPSAMPQUERY query_{};
};

}  // namespace qm::tariffdesk
