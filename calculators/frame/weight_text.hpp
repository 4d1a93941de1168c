#pragma once
// The weight texts of the four weight calculators, one formatter for all of them:
//
//   weightText(1.5, WeightFormat::PoundsOunces)   // "1 lb 8.00 oz"
//   signedWeightText(-1.25, WeightFormat::Ounces)  // "-20.00 oz"
//
// Weights never group thousands: a weight reads as the scale shows it ("1234.500 lb"), in
// every format alike. The pictures would group the decimal forms but not the whole pounds of
// the pounds-and-ounces form (too narrow for a comma), so one weight would read differently
// by format; the grouping is therefore left out everywhere. A number too wide for its field
// still shows the picture's '#' fill.

#include <string>

namespace qm::calculators {

// The display formats by their option numbers (and the unit codes of the scale client).
enum class WeightFormat {
    Pounds = 1,        // "1.500 lb"
    PoundsOunces = 2,  // "1 lb 8.00 oz"
    Ounces = 3,        // "24.00 oz"
    Grams = 4,         // "680.4 gr"
    Kilograms = 5,     // "0.6804 kg"
};

// The weight's magnitude in the format, left-justified, at most 20 characters; an unknown
// format gives an empty text.
std::string weightText(double pounds, WeightFormat format);
// The same with "-" in front of a weight below 0.
std::string signedWeightText(double pounds, WeightFormat format);
// The format of an option's choice (1, 2 or 3 in the comparer and the adding machine); any
// other choice reads as decimal pounds.
WeightFormat formatOfChoice(int choice);

}  // namespace qm::calculators
