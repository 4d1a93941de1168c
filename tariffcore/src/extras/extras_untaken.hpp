#pragma once
// The check boxes that the rules of one rating took: a box ticked for a service that no
// requested and allowed combination carries would go uncharged without a word. The fee step
// refuses such a rating (-50, as an incompatible pair) with the words this gives.
//
//   const std::string why = untakenService({.inputs = in, .services = m, .value = 200.00});
//   // "Insured up to $500.00 does not allow adding the Return Receipt service"

#include <cstdint>
#include <string>

namespace qm::tariff::extras {

struct TakenServices {
    int32_t inputs = 0;            // I_EXSVC_INPUTINDICATORS
    int32_t services = 0;          // the requested combinations the piece allows
    bool trackingCovered = false;  // the leading service includes tracking
    double value = 0;              // the declared value
};

// The refusal's words for the first ticked service no combination took; empty when every
// ticked service was taken.
std::string untakenService(const TakenServices& t);

}  // namespace qm::tariff::extras
