#include "tariffcore/src/core/codes.hpp"

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::tariff {

bool codeIsOneOf(std::string_view text, std::span<const int> codes) {
    const int n = codeOf(text);
    for (const int c : codes) {
        if (n != 0 && n == c) {
            return true;
        }
    }
    return false;
}

// A code's three digits are its value; anything else is read as the runtime reads a number.
double codeValue(std::string_view text) {
    if (const int code = codeOf(text); code != 0) {
        return code;
    }
    return qm::rt::toNumber(qm::rt::clipView(text));
}

int32_t codeLong(std::string_view text) {
    if (const int code = codeOf(text); code != 0) {
        return code;
    }
    return qm::rt::toLong(qm::rt::clipView(text));
}

}  // namespace qm::tariff
