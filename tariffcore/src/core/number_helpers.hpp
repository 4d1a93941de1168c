#pragma once
// The engine's number and date helpers: rounding of weights, dimensions and amounts at 0..4
// decimals in decimal arithmetic, ounce/pound conversion, and the engine's date texts.
//
// The roundings go through six-decimal scaled integers; a value too large for them
// (|value| of 1e10 or more) is refused with std::nullopt, and the caller gives its own
// failure code (-20 for a weight).

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::tariff {

// Half up at `precision` decimals (0..4) of the value taken to six decimals; a negative value
// is cut toward zero. Any other precision returns the six-decimal value.
std::optional<double> RoundUpDecimal(int16_t precision, double value);

// The ceiling at `precision` decimals (0..4) of the value taken to six decimals, for every
// sign (2.0001 at 3 -> 2.001, -1.25 at 1 -> -1.2). Any other precision returns the value
// unchanged.
std::optional<double> RoundUpReal(int16_t precision, double value);

// ounces / 16, half up at 4 decimals (1.5 -> 0.0938).
std::optional<double> OuncesToPounds(double ounces);

// pounds * 16, half up at `precision` decimals (2 or 3; anything else is 3). With fixedValues
// not 0, the pound values that OuncesToPounds gives for 0.5, 1.5, 2.5, 3.3, 3.5 and 4.5 ounces
// turn back into exactly those ounces.
std::optional<double> PoundsToOunces(int32_t precision, uint8_t fixedValues, double pounds);

// The date of a text "mm-dd-yyyy" (three numbers separated by dashes and/or blanks; a part
// that is not a number counts as 0); 0 when the text does not have exactly three parts or the
// date is not on the calendar. Month or day out of range carry over (see qm::rt::date).
int32_t DateFromText(std::string_view text);

}  // namespace qm::tariff
