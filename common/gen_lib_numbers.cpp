/*
 * Searches scale answers for a character code and takes the number out of them. CleanNumber builds
 * on NumericChars, whose first character is the sign place and whose rest is the digits.
 */
#include <algorithm>

#include "common/gen_lib.hpp"

namespace qm::common {

namespace {

// The sign place counts towards this limit.
constexpr size_t kNumberChars = 100;

}  // namespace

LONG cGenLib::FindCharNoParity(std::string_view text, BYTE code, LONG start) const {
    const auto length = static_cast<LONG>(text.size());
    if (start <= 0 || start >= length) {
        return 0;
    }
    for (LONG i = start; i <= length; ++i) {
        if (CharIsNoParity(text[static_cast<size_t>(i - 1)], code) == 1) {
            return i;
        }
    }
    return 0;
}

BYTE cGenLib::CharIsNoParity(char c, BYTE code) const {
    return (static_cast<uint8_t>(c) & 0x7F) == (code & 0x7F) ? 1 : 0;
}

BYTE cGenLib::IsDigitChar(char c) const {
    return c >= '0' && c <= '9' ? 1 : 0;
}

std::string cGenLib::NumericChars(std::string_view text) const {
    std::string out = " ";
    bool minus = false;
    bool nonZero = false;
    for (const char c : text) {
        if (IsDigitChar(c) == 1 || c == '.') {
            out += c;
            nonZero = nonZero || (c >= '1' && c <= '9');
        }
        // A minus counts wherever it stands, so "5-" gives "-5".
        minus = minus || c == '-';
    }
    if (minus && nonZero) {
        out[0] = '-';
    }
    out.resize(std::min(out.size(), kNumberChars));
    return out;
}

std::string cGenLib::CleanNumber(std::string_view text) const {
    const std::string numeric = NumericChars(text);
    // NumericChars returns at least the sign place, so position 1 is valid even for an empty text.
    std::string_view body = std::string_view(numeric).substr(1);
    // Stopping at one character keeps a zero: "000" gives "0", and "00.5" gives "0.5".
    while (body.size() > 1 && body[0] == '0' && body[1] != '.') {
        body.remove_prefix(1);
    }
    std::string out = numeric[0] == '-' ? "-" : "";
    out += body;
    out.resize(std::min(out.size(), kNumberChars));
    return out;
}

}  // namespace qm::common
