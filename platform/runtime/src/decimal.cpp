#include "platform/runtime/decimal.hpp"

#include <charconv>
#include <cmath>
#include <string>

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
    // Half away from zero, as llroundl rounds, without its call: the whole part and the fraction
    // of the product are both exact in extended precision.
    const auto whole = static_cast<int64_t>(scaled);  // toward zero
    const long double fraction = scaled - static_cast<long double>(whole);
    if (fraction >= 0.5L) {
        return whole + 1;
    }
    if (fraction <= -0.5L) {
        return whole - 1;
    }
    return whole;
}

double nearestDouble(int64_t scaled, int places) {
    const int64_t divisor = kPowersOfTen[places];
    constexpr int64_t kExact = int64_t{1} << 53;
    if (scaled >= -kExact && scaled <= kExact) {
        // Both operands are exact doubles, so the quotient is correctly rounded.
        return static_cast<double>(scaled) / static_cast<double>(divisor);
    }
    // Beyond 2^53 the integer itself would be rounded first; reading the decimal text rounds
    // only once.
    const uint64_t magnitude =
        scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    const std::string digits = std::to_string(magnitude);
    const std::string text = digits.substr(0, digits.size() - static_cast<size_t>(places)) + "." +
                             digits.substr(digits.size() - static_cast<size_t>(places));
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return scaled < 0 ? -value : value;
}

double fromMicros(int64_t micros) {
    return nearestDouble(micros, kDecimalPlaces);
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
    return nearestDouble(whole, places);
}

std::optional<double> toSixDecimals(double value) {
    return roundDecimal(value, kDecimalPlaces, DecimalRounding::HalfUp);
}

}  // namespace qm::rt
