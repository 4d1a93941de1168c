/*
 * Rounds numbers, converts between ounces and pounds, and reads dates from text, keeping no state
 * between calls. Both weight conversions end in RoundUpDecimal, so what it does with precision and
 * with values too large applies to them as well.
 */
#include "tariffcore/src/core/number_helpers.hpp"

#include <array>
#include <string>

#include "common/split_string.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/decimal.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::tariff {

namespace {

constexpr int16_t kMaxPrecision = 4;

bool actedOn(int16_t precision) {
    return precision >= 0 && precision <= kMaxPrecision;
}

struct FixedOunces {
    double pounds;
    double ounces;
};

// The pound values OuncesToPounds produces for these ounces, which pounds * 16 alone would
// not give back exactly (0.0938 * 16 = 1.5008).
constexpr std::array<FixedOunces, 6> kFixedOunces{{
    {0.0313, 0.5},
    {0.0938, 1.5},
    {0.1563, 2.5},
    {0.2063, 3.3},
    {0.2188, 3.5},
    {0.2813, 4.5},
}};

constexpr double kOuncesPerPound = 16.0;

}  // namespace

std::optional<double> RoundUpDecimal(int16_t precision, double value) {
    if (!actedOn(precision)) {
        return rt::toSixDecimals(value);
    }
    return rt::roundDecimal(value, precision, rt::DecimalRounding::HalfUp);
}

std::optional<double> RoundUpReal(int16_t precision, double value) {
    // Unlike RoundUpDecimal, an unsupported precision bypasses the decimal runtime here, so even a
    // huge value comes back as it is and not as an empty result.
    if (!actedOn(precision)) {
        return value;
    }
    return rt::roundDecimal(value, precision, rt::DecimalRounding::Ceiling);
}

std::optional<double> OuncesToPounds(double ounces) {
    return RoundUpDecimal(4, ounces / kOuncesPerPound);
}

std::optional<double> PoundsToOunces(int32_t precision, uint8_t fixedValues, double pounds) {
    const int16_t places = (precision == 2 || precision == 3) ? static_cast<int16_t>(precision) : 3;
    const std::optional<double> ounces = RoundUpDecimal(places, pounds * kOuncesPerPound);
    // The match is on the exact double, so only a weight equal to a listed literal is replaced:
    // 0.0938 gives 1.5, where the rounding above gives 1.501 at three places.
    if (fixedValues != 0) {
        for (const FixedOunces& f : kFixedOunces) {
            if (pounds == f.pounds) {
                return f.ounces;
            }
        }
    }
    return ounces;
}

int32_t DateFromText(std::string_view text) {
    std::string t(rt::clipView(text));
    // Turning dashes into blanks lets one split serve both separators; a minus sign disappears the
    // same way, so "-5" counts as 5.
    for (char& c : t) {
        if (c == '-') {
            c = ' ';
        }
    }
    common::cSplitString words;
    words.Split(t, 0);
    if (words.NF() != 3) {
        return 0;
    }
    return rt::date(rt::toLong(words.GetWord(1)), rt::toLong(words.GetWord(2)),
                    rt::toLong(words.GetWord(3)));
}

}  // namespace qm::tariff
