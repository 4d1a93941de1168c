#pragma once
// Decimal rounding of REAL values in scaled 64-bit integers.
//
// A value is first taken to six decimal places (nearest millionth), held as an integer count
// of millionths, rounded there at 0..6 places, and turned back into the double nearest to the
// decimal result, so that 2.5 stays exactly 2.5 and a rounded weight matches a stored REAL key.
// Ten integer digits are held: a value of 10,000,000,000 or more in magnitude, NaN and the
// infinities are refused with std::nullopt, never rounded wrongly.

#include <cstdint>
#include <optional>

namespace qm::rt {

inline constexpr int kDecimalPlaces = 6;
inline constexpr int64_t kMicrosPerUnit = 1'000'000;
inline constexpr int64_t kMaxMicros = 9'999'999'999'999'999;  // 16 digits

// The value as a whole number of millionths, rounded to the nearest (ties away from zero).
std::optional<int64_t> toMicros(double value);
// The double nearest to micros / 10^6.
double fromMicros(int64_t micros);
// The double nearest to scaled / 10^places (places 0..6).
double nearestDouble(int64_t scaled, int places);

// How the fraction beyond the kept places decides. The whole part is always cut toward zero
// first, and the fraction keeps the value's sign.
enum class DecimalRounding {
    HalfUp,   // a fraction of 0.5 or more adds 1; a negative value is therefore cut toward zero
    Ceiling,  // any fraction above 0 adds 1: toward plus infinity for every sign
};

// The value at `places` decimals (0..6), from its six-decimal form. nullopt when the value is
// out of range or `places` is outside 0..6.
std::optional<double> roundDecimal(double value, int places, DecimalRounding mode);
// The value taken to six decimals.
std::optional<double> toSixDecimals(double value);
// Money: half up at two decimals.
inline std::optional<double> roundCents(double value) {
    return roundDecimal(value, 2, DecimalRounding::HalfUp);
}

}  // namespace qm::rt
