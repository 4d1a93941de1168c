#pragma once
// Text helpers with the runtime's string semantics: 1-based positions, blank padding, and the
// conversions that happen when a string is assigned to a number (or back). Clipping of trailing
// blanks lives in fixed_text.hpp (qm::rt::clip / clipView).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qm::rt {

// Left-justifies: leading blanks move to the end, the length stays.
std::string left(std::string_view s);
// Left-justifies into exactly `width` characters (cut or blank-padded).
std::string left(std::string_view s, size_t width);
// Right-justifies: trailing blanks move to the front, the length stays.
std::string right(std::string_view s);
// Right-justifies into exactly `width` characters (cut on the left when the text is wider).
std::string right(std::string_view s, size_t width);

// The `length` characters from 1-based position `start`; whatever lies outside the text is
// simply not there (a start below 1 or beyond the end gives less, never an error).
std::string sub(std::string_view s, int64_t start, int64_t length);

// 1-based position of `needle` in `haystack` at or after `start`, or 0. An empty needle is
// never found.
int32_t instring(std::string_view needle, std::string_view haystack, int64_t start = 1);

// ASCII case conversion (other bytes stay as they are).
std::string upper(std::string_view s);
std::string lower(std::string_view s);
char upperChar(char c);

// The lines of a text: the pieces between line feeds, each without a carriage return that
// ended it (so CR LF and LF both end a line). A line end at the very end starts no further
// line, and an empty text has no line at all. The views point into the text.
std::vector<std::string_view> splitLines(std::string_view text);

// A text that reads as a number: optional blanks, optional sign, digits with at most one
// decimal point (at least one digit), optional exponent, optional blanks. Anything else
// (including an empty text) is not a number.
std::optional<double> parseNumber(std::string_view text);
// The runtime's string-to-number assignment: a text that is not a number gives 0.
double toNumber(std::string_view text);
// The same into a LONG: the fraction is dropped (toward zero); a text that is not a number,
// or whose value lies outside the 32-bit range, gives 0.
int32_t toLong(std::string_view text);

// The value with exactly `decimals` (0..15) decimals, rounded half away from zero from its
// 15-significant-digit decimal form (so 1.005 gives "1.01" as written, not as stored). No
// grouping, "-" for a negative value that does not round to zero, "0" before the point.
// NaN and infinities give "0" with the decimals.
std::string fixedText(double value, int decimals);
// The runtime's number-to-string assignment: plain decimal, no exponent, no trailing zeros
// after the point, no point for whole numbers ("5", "1.25", "-0.5").
std::string numberText(double value);
std::string numberText(int64_t value);
inline std::string numberText(int32_t value) {
    return numberText(static_cast<int64_t>(value));
}

// Assigning an integer to a BYTE keeps its low 8 bits (256 -> 0, -1 -> 255).
template <typename Int>
constexpr uint8_t toByte(Int value) {
    static_assert(std::is_integral_v<Int>);
    return static_cast<uint8_t>(static_cast<std::make_unsigned_t<Int>>(value) & 0xFFu);
}

}  // namespace qm::rt
