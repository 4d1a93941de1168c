/*
 * Writes a count of millionths as decimal text without trailing zeros into the caller's buffer and
 * returns its length; no NUL is added.
 */
#include "platform/runtime/decimal_text.hpp"

#include <charconv>

#include "platform/runtime/decimal.hpp"

namespace qm::rt {

size_t microsText(int64_t micros, char* out) {
    char* p = out;
    // Negating as unsigned also works for the lowest int64_t, whose positive value does not fit
    // the signed type.
    const uint64_t magnitude =
        micros < 0 ? 0 - static_cast<uint64_t>(micros) : static_cast<uint64_t>(micros);
    if (micros < 0) {
        *p++ = '-';
    }
    constexpr uint64_t kUnit = kMicrosPerUnit;
    p = std::to_chars(p, out + kMicrosTextWidth, magnitude / kUnit).ptr;
    uint64_t fraction = magnitude % kUnit;
    if (fraction == 0) {
        return static_cast<size_t>(p - out);
    }
    int places = kDecimalPlaces;
    // For 1'250'000 the fraction 250000 shrinks to 25 and places to 2, giving "1.25". The loop
    // ends because a zero fraction has returned above.
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    *p++ = '.';
    // The kept places right to left, leading zeros included ("0.05" keeps "05").
    for (int i = places - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return static_cast<size_t>(p + places - out);
}

}  // namespace qm::rt
