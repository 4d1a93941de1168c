#pragma once
// Coded parameters of a query (price type, mail class, piece, preparation, sort, entry) are
// five-character texts holding the decimal digits of a code. Most rules compare them as text
// (trailing blanks do not count; a leading blank or zero makes another code); a few take the
// text's numeric value. Both readings live here so that every rule reads a code the same way.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

namespace qm::tariff {

// A coded field of a query: five bytes, the code's three digits and then blanks (or the NULs
// of a group nobody cleared).
inline constexpr size_t kCodeFieldSize = 5;

// The code number of a text compared as text: the clipped text must be exactly the decimal
// digits of a code from 100 to 999. Anything else (blank, "0201", " 201", "201.0") gives 0,
// which is no code.
inline int codeOf(std::string_view text) {
    // Asked many times per rating: three digits and nothing but blanks or NULs after them.
    size_t n = text.size();
    if (n == kCodeFieldSize) {
        // A byte is a blank or a NUL exactly when it has no bit outside 0x20.
        if (((static_cast<unsigned char>(text[3]) | static_cast<unsigned char>(text[4])) & 0xDF) !=
            0) {
            return 0;
        }
        n = 3;
    }
    while (n > 3 && (text[n - 1] == ' ' || text[n - 1] == '\0')) {
        --n;
    }
    if (n != 3) {
        return 0;
    }
    const unsigned hundreds = static_cast<unsigned char>(text[0]) - '1';
    const unsigned tens = static_cast<unsigned char>(text[1]) - '0';
    const unsigned ones = static_cast<unsigned char>(text[2]) - '0';
    if (hundreds > 8 || tens > 9 || ones > 9) {
        return 0;
    }
    return static_cast<int>((hundreds + 1) * 100 + tens * 10 + ones);
}

// True when the text is the code `code` compared as text.
inline bool codeIs(std::string_view text, int code) {
    if (text.size() != kCodeFieldSize) {
        return code > 0 && codeOf(text) == code;
    }
    if (code < 100 || code > 999) {
        return false;
    }
    // The field's first four bytes against the code's digits and a blank or NUL, in one
    // comparison (the digits fold to a constant where the code is one), then the fifth byte.
    const std::array<unsigned char, 4> digits{static_cast<unsigned char>('0' + code / 100),
                                              static_cast<unsigned char>('0' + code / 10 % 10),
                                              static_cast<unsigned char>('0' + code % 10), 0};
    constexpr std::array<unsigned char, 4> kFourthBlank{0xFF, 0xFF, 0xFF, 0xDF};
    uint32_t first;
    std::memcpy(&first, text.data(), sizeof first);
    return (first & std::bit_cast<uint32_t>(kFourthBlank)) == std::bit_cast<uint32_t>(digits) &&
           (static_cast<unsigned char>(text[4]) & 0xDF) == 0;
}
bool codeIsOneOf(std::string_view text, std::span<const int> codes);
inline bool codeIsOneOf(std::string_view text, std::initializer_list<int> codes) {
    return codeIsOneOf(text, std::span<const int>(codes.begin(), codes.size()));
}

// The text's numeric value as the runtime assigns a string to a number ("304.0" and " 304"
// are 304; a text that is not a number is 0).
double codeValue(std::string_view text);
// The numeric value cut toward zero into a LONG key field (0 when out of range).
int32_t codeLong(std::string_view text);

}  // namespace qm::tariff
