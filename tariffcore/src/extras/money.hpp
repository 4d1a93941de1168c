#pragma once
// Amount arithmetic of the fee schedules, done on six-decimal scaled integers so that band
// edges compare exactly (50.00 is in the first insurance band, 50.01 in the second) and a fee
// of base plus n steps is the nearest double to its decimal value (66.30, not 66.300000001).

#include <cstdint>
#include <optional>

#include "platform/runtime/decimal.hpp"

namespace qm::tariff::extras {

// The amount in millionths; nullopt for NaN or an amount beyond decimal rounding.
inline std::optional<int64_t> micros(double amount) {
    return qm::rt::toMicros(amount);
}

// True when amount <= limit at six decimals (never for NaN or out-of-range amounts).
inline bool atMost(double amount, double limit) {
    const auto a = micros(amount);
    const auto l = micros(limit);
    return a && l && *a <= *l;
}

// True when amount >= floor at six decimals (never for NaN or out-of-range amounts).
inline bool atLeast(double amount, double floor) {
    const auto a = micros(amount);
    const auto f = micros(floor);
    return a && f && *a >= *f;
}

// How many `unit`s (started ones count whole) lie above `top` in `amount`: 0 when the amount
// does not exceed the top. For 1,000.01 above 1,000.00 in units of 1,000.00 it is 1.
inline int64_t startedUnits(double amount, double top, double unit) {
    const auto a = micros(amount);
    const auto t = micros(top);
    const auto u = micros(unit);
    if (!a || !t || !u || *u <= 0 || *a <= *t) {
        return 0;
    }
    return (*a - *t + *u - 1) / *u;
}

// base + n * step at six decimals.
inline double plusSteps(double base, int64_t n, double step) {
    const auto b = micros(base);
    const auto s = micros(step);
    if (!b || !s) {
        return base + static_cast<double>(n) * step;
    }
    return qm::rt::fromMicros(*b + n * *s);
}

}  // namespace qm::tariff::extras
