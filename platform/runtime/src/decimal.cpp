#include "platform/runtime/decimal.hpp"

#include <cmath>

namespace qm::rt {

namespace {

constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10'000, 100'000, 1'000'000};

}  // namespace

std::optional<int64_t> toMicros(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // The product in extended precision keeps the last digit of a value such as 0.0938 * 16.
    const long double scaled = static_cast<long double>(value) * 1'000'000.0L;
    if (std::fabs(scaled) > static_cast<long double>(kMaxMicros)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(std::llroundl(scaled));
}

double fromMicros(int64_t micros) {
    // Both operands are exact doubles (|micros| <= 2^53), so the quotient is correctly rounded.
    return static_cast<double>(micros) / static_cast<double>(kMicrosPerUnit);
}

std::optional<double> roundDecimal(double value, int places, DecimalRounding mode) {
    if (places < 0 || places > kDecimalPlaces) {
        return std::nullopt;
    }
    const std::optional<int64_t> micros = toMicros(value);
    if (!micros) {
        return std::nullopt;
    }
    const int64_t unit = kPowersOfTen[kDecimalPlaces - places];  // millionths per kept step
    int64_t whole = *micros / unit;                              // toward zero
    const int64_t fraction = *micros % unit;                     // sign of the value
    const bool up = mode == DecimalRounding::HalfUp ? fraction * 2 >= unit : fraction > 0;
    if (up) {
        ++whole;
    }
    return static_cast<double>(whole) / static_cast<double>(kPowersOfTen[places]);
}

std::optional<double> toSixDecimals(double value) {
    return roundDecimal(value, kDecimalPlaces, DecimalRounding::HalfUp);
}

}  // namespace qm::rt
