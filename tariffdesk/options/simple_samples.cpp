// The Simple Samples tab: priced directly through the engine's Simple Samples call, without
// the rate query, and shown by the tab itself.

#include <string>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/tariffcore.h"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/option_routines.hpp"

namespace qm::tariffdesk::options {

namespace {

// A failed pricing sets all six to N/A. The success branch writes the same six, so no amount from
// an earlier pricing stays on screen; a field added here needs a line there too.
constexpr std::string_view kResults[] = {"?SPERPIECEPRICE",  "?SPERPOUNDPRICE", "?SPERPIECERESULT",
                                         "?SPERPOUNDRESULT", "?SEXTRASRESULT",  "?SPOSTAGE"};

std::string fee(double amount) {
    return rt::Picture::parse("N7.3")->format(amount);
}

}  // namespace

bool OptionRoutines::computeSimpleSamples() {
    SimpleSamplesInput& input = frame_.simpleSamples();
    // input refers to the frame's own object, so what is built here is still in place when its
    // query goes to the engine.
    input.BuildVolumeBands(s_.mailingDate);
    setService("Standard Mail -- Simple Samples");
    const SimpleSamplesChoices choices = frame_.simpleSamplesChoices();
    // Choice 2 enables the DAL box and choice 1 disables it. With another value, such as 0, the
    // box keeps the state it had.
    if (choices.hiLevelPrep == 1 || choices.hiLevelPrep == 2) {
        enableIf("?CHCK_C_SIMPSAM:DAL", choices.hiLevelPrep == 2);
    }
    frame_.query().Reset();
    // A sample is priced by its volume: no weight of the class before stands for it.
    w_.setText("?PRMP:EFFECTIVEWEIGHT", "Effective Weight N/A");
    w_.setText("?PRMP:MINWEIGHT", "Minimum Weight N/A");
    w_.setText("?PRMP:MAXWEIGHT", "Maximum Weight N/A");
    // A name such as RATE027 fills all seven characters and leaves no room for a terminator, so
    // the text below is built with an explicit length.
    char id[7];
    TARIFF_RATECASEFORDATE(id, s_.mailingDate);
    // The date shown is the mailing date, not the day the rate case began: February 1, 2022 reads
    // "Using Rate Case of 02/01/2022 (RATE027)".
    w_.setText(label::kRateCaseLine, "Using Rate Case of " +
                                         rt::Picture::parse("D2")->format(s_.mailingDate) + " (" +
                                         rt::clip(std::string_view(id, 7)) + ")");
    frame_.queryParams().free();
    frame_.redrawLists();
    w_.setText(label::kErrorDetail, "");
    // Stopping here skips the engine call. The parameter list has been freed by then, while the
    // result fields still hold their former text.
    if (setRateTypeCaptions(rate_type::kProfit, false)) {
        return true;
    }
    input.SimpleSamplesRateChoice(frame_.simpleSamplesChoices(), s_);
    input.SimpleSamplesParameterList(frame_.simpleSamplesChoices(), s_, frame_.queryParams());
    frame_.redrawLists();
    w_.setText(label::kItemLine, "");
    w_.setText(label::kErrorLine, "");
    w_.setText(label::kQueryStringPrompt,
               input.SimpleSamplesQuery(frame_.simpleSamplesChoices(), s_));
    // Zeroed first, so a field the engine does not write reads as zero.
    TYPSIMPSAMPRESULT result{};
    TARIFF_COMPUTESIMPLESAMPLES(&input.query(), sizeof(TYPSIMPSAMPQUERY), &result,
                                sizeof(TYPSIMPSAMPRESULT));
    w_.setText(label::kItemLine, "Mailed item = " + result.SDESCRIPTION.str());
    const bool failed = result.NSTATUSCODE != 0;
    if (failed) {
        w_.setText(label::kErrorLine, "Error (" + std::to_string(result.NSTATUSCODE) +
                                          "): " + rt::clip(result.SERRORDIAG.view()));
        for (std::string_view r : kResults) {
            w_.setText(r, "N/A");
        }
    } else {
        const std::string postage = fee(result.RPOSTAGE);
        const std::string handling = fee(result.RHANDLINGFEE);
        w_.setText("?SPERPIECEPRICE", postage);
        w_.setText("?SPERPIECERESULT", postage);
        w_.setText("?SPERPOUNDPRICE", handling);
        w_.setText("?SPERPOUNDRESULT", handling);
        // The fee appears only while the DAL box is checked; otherwise a placeholder stands in its
        // field, as it does for the total below.
        w_.setText("?SEXTRASRESULT",
                   checked("?CHCK_C_SIMPSAM:DAL") ? fee(result.RDALDMLFEE) : "-.--");
        w_.setText("?SPOSTAGE", "-.--");
    }
    // Runs on success as well, which hides the error prompts left by an earlier failure.
    showIf(label::kErrorTop, failed);
    showIf(label::kErrorBottom, failed);
    return false;
}

}  // namespace qm::tariffdesk::options
