#pragma once
// Decimal values held as whole millionths (see decimal.hpp) written as text without the heap:
// the digits come straight from the integer, so no rounding of a double is involved.

#include <cstddef>
#include <cstdint>

namespace qm::rt {

// The longest text microsText writes: "-9223372036854.775808".
inline constexpr size_t kMicrosTextWidth = 21;

// Below this many millionths in magnitude (10^15), the double nearest to micros / 10^6 has
// exactly that decimal as its number text: numberText(fromMicros(m)) is microsText(m).
inline constexpr int64_t kMicrosTextExact = 1'000'000'000'000'000;

// micros / 10^6 in the runtime's number text: plain decimal, no trailing zeros after the
// point, no point for a whole number, "-" before a value below zero ("5", "1.25", "-0.0938").
// Writes at most kMicrosTextWidth characters from `out` on and returns how many.
//
//   char text[kMicrosTextWidth];
//   std::string_view v(text, microsText(1'500'800, text));  // "1.5008"
size_t microsText(int64_t micros, char* out);

}  // namespace qm::rt
