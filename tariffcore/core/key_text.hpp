#pragma once
// The key text (O_QUERYSTRINGFORM) a rating writes of its query: the price type and the five
// mail codes joined by "+", then "/" and the indicator bits, zone and weight code. The rate
// query and the periodicals query hold these fields alike, so both write them here.

#include <cstdint>
#include <string>

#include "platform/runtime/text.hpp"

namespace qm::tariff {

// "102+217+303+404+509+601": each code without its trailing blanks.
template <class Query>
std::string keyTextOfCodes(const Query& q) {
    std::string s(q.H_PRICETYPE.view());
    for (const auto* code :
         {&q.I_MAILCLASS, &q.I_MAILPIECE, &q.I_MAILPREPARATION, &q.I_MAILSORT, &q.I_MAILENTRY}) {
        s.append("+").append(code->view());
    }
    return s;
}

// The codes, then "/5+0+4+3": indicators A and B, the zone and the weight code.
template <class Query>
std::string keyTextOfIndicators(const Query& q) {
    using qm::rt::numberText;
    return keyTextOfCodes(q)
        .append("/")
        .append(numberText(q.I_BINARYINDICATORSA))
        .append("+")
        .append(numberText(q.I_BINARYINDICATORSB))
        .append("+")
        .append(numberText(int32_t{q.I_ZONE}))
        .append("+")
        .append(numberText(int32_t{q.I_WEIGHTCODE}));
}

}  // namespace qm::tariff
