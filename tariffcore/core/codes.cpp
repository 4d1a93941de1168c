/*
 * Turns code text into numbers after clipping it; codeOf accepts only three digits without a
 * leading zero, so 0 can mean "not a code".
 */
#include "tariffcore/core/codes.hpp"

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::tariff {

int codeOf(std::string_view text) {
    const std::string_view t = qm::rt::clipView(text);
    if (t.size() != 3 || t[0] < '1' || t[0] > '9') {
        return 0;
    }
    int n = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') {
            return 0;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

bool codeIsOneOf(std::string_view text, std::span<const int> codes) {
    const int n = codeOf(text);
    for (const int c : codes) {
        // Without the zero test, unreadable text would match a 0 in the list.
        if (n != 0 && n == c) {
            return true;
        }
    }
    return false;
}

double codeValue(std::string_view text) {
    return qm::rt::toNumber(qm::rt::clipView(text));
}

int32_t codeLong(std::string_view text) {
    return qm::rt::toLong(qm::rt::clipView(text));
}

}  // namespace qm::tariff
