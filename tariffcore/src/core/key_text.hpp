#pragma once
// The key text (O_QUERYSTRINGFORM) a rating writes of its query: the price type and the five
// mail codes joined by "+", then "/" and the indicator bits, zone and weight code. The rate
// query and the periodicals query hold these fields alike, so both write them here.

#include <cstdint>
#include <optional>

#include "platform/runtime/decimal.hpp"
#include "platform/runtime/decimal_text.hpp"
#include "platform/runtime/text.hpp"
#include "platform/runtime/text_buffer.hpp"

namespace qm::tariff {

// The key text as it is built, cut at the width of the field it is stored in.
using KeyText = qm::rt::TextBuffer<100>;

// "102+217+303+404+509+601": each code without its trailing blanks.
template <class Query>
void appendKeyTextOfCodes(const Query& q, KeyText& s) {
    static_assert(decltype(q.O_QUERYSTRINGFORM)::size == 100);
    s.append(q.H_PRICETYPE);
    for (const auto* code :
         {&q.I_MAILCLASS, &q.I_MAILPIECE, &q.I_MAILPREPARATION, &q.I_MAILSORT, &q.I_MAILENTRY}) {
        s.append('+').append(*code);
    }
}

// The codes, then "/5+0+4+3": indicators A and B, the zone and the weight code.
template <class Query>
void appendKeyTextOfIndicators(const Query& q, KeyText& s) {
    appendKeyTextOfCodes(q, s);
    s.append('/')
        .appendNumber(q.I_BINARYINDICATORSA)
        .append('+')
        .appendNumber(q.I_BINARYINDICATORSB)
        .append('+')
        .appendNumber(q.I_ZONE)
        .append('+')
        .appendNumber(q.I_WEIGHTCODE);
}

// After the text as stored so far (read back without its trailing blanks): "$" and the number
// text of the weight taken to six decimals, so that 1.25 reads 1.25 and not the double nearest
// to it (a weight too large for six decimals: its own number text).
inline void appendKeyTextWeight(KeyText& s, double weight) {
    s.clip();
    s.append('$');
    const std::optional<int64_t> micros = qm::rt::toMicros(weight);
    if (micros && *micros > -qm::rt::kMicrosTextExact && *micros < qm::rt::kMicrosTextExact) {
        // The digits of the millionths themselves: no double to take apart again.
        char text[qm::rt::kMicrosTextWidth];
        s.append({text, qm::rt::microsText(*micros, text)});
        return;
    }
    s.append(qm::rt::numberText(micros ? qm::rt::fromMicros(*micros) : weight));
}

}  // namespace qm::tariff
