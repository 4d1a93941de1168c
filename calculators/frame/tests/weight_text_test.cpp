// The weight texts of every calculator: each format from pounds, both ways of the conversion,
// the sign, the 20-character limit, and the one rule on thousands (never grouped).

#include <gtest/gtest.h>

#include "calculators/frame/weight_text.hpp"

namespace qm::calculators {
namespace {

struct Case {
    double pounds;
    WeightFormat format;
    const char* text;
};

TEST(WeightText, EachFormatFromPounds) {
    const Case cases[] = {
        // 1.5 lb in all five units.
        {1.5, WeightFormat::Pounds, "1.500 lb"},
        {1.5, WeightFormat::PoundsOunces, "1 lb 8.00 oz"},
        {1.5, WeightFormat::Ounces, "24.00 oz"},
        {1.5, WeightFormat::Kilograms, "0.6804 kg"},
        {1.5, WeightFormat::Grams, "680.4 gr"},
        // The comparer's difference of 0.75 lb.
        {0.75, WeightFormat::Pounds, "0.750 lb"},
        {0.75, WeightFormat::PoundsOunces, "0 lb 12.00 oz"},
        {0.75, WeightFormat::Ounces, "12.00 oz"},
        // A zero weight is a weight.
        {0.0, WeightFormat::Pounds, "0.000 lb"},
        {0.0, WeightFormat::PoundsOunces, "0 lb 0.00 oz"},
        {0.0, WeightFormat::Ounces, "0.00 oz"},
        {0.0, WeightFormat::Kilograms, "0.0000 kg"},
        {0.0, WeightFormat::Grams, "0.0 gr"},
        // Ounces back to pounds and ounces: 1 oz and 17 oz.
        {1.0 / 16, WeightFormat::PoundsOunces, "0 lb 1.00 oz"},
        {17.0 / 16, WeightFormat::PoundsOunces, "1 lb 1.00 oz"},
        {2.2046226218, WeightFormat::Kilograms, "1.0000 kg"},
        // Magnitudes only; the sign is signedWeightText's.
        {-1.25, WeightFormat::Pounds, "1.250 lb"},
        // Thousands are never grouped, in any format.
        {1234.5, WeightFormat::Pounds, "1234.500 lb"},
        {1234.5, WeightFormat::PoundsOunces, "1234 lb 8.00 oz"},
        {1234.5, WeightFormat::Ounces, "19752.00 oz"},
        {1234.5, WeightFormat::Grams, "559959.8 gr"},
        {1234.5, WeightFormat::Kilograms, "559.9598 kg"},
        // Too wide for the field: the picture's fill, never a cut number.
        {123456.0, WeightFormat::Pounds, "######## lb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(weightText(c.pounds, c.format), c.text)
            << c.pounds << " lb in format " << static_cast<int>(c.format);
    }
}

TEST(WeightText, SignedTotals) {
    // Add 2.5 lb, subtract 0.75 lb and 3 lb: -1.25 lb.
    EXPECT_EQ(signedWeightText(-1.25, WeightFormat::Pounds), "-1.250 lb");
    EXPECT_EQ(signedWeightText(-1.25, WeightFormat::PoundsOunces), "-1 lb 4.00 oz");
    EXPECT_EQ(signedWeightText(-1.25, WeightFormat::Ounces), "-20.00 oz");
    EXPECT_EQ(signedWeightText(1.25, WeightFormat::Ounces), "20.00 oz");
    EXPECT_EQ(signedWeightText(0.0, WeightFormat::Pounds), "0.000 lb");
}

TEST(WeightText, AtMostTwentyCharacters) {
    const std::string t = signedWeightText(-9999.99, WeightFormat::PoundsOunces);
    EXPECT_LE(t.size(), 20u) << t;
    EXPECT_EQ(t.substr(0, 1), "-");
}

TEST(WeightText, ChoicesOfTheDisplayFormatOption) {
    EXPECT_EQ(formatOfChoice(1), WeightFormat::Pounds);
    EXPECT_EQ(formatOfChoice(2), WeightFormat::PoundsOunces);
    EXPECT_EQ(formatOfChoice(3), WeightFormat::Ounces);
    EXPECT_EQ(formatOfChoice(0), WeightFormat::Pounds);
}

}  // namespace
}  // namespace qm::calculators
