/*
 * Checks the conversion of doubles to whole millionths in an int64_t and back, and the rounding to
 * a given number of places, against hand-written results and a long double calculation. Results
 * are compared with no tolerance, so an answer one bit beside the expected double fails. Values or
 * places that cannot be handled come back as an empty optional, which the last test looks for.
 */
#include "platform/runtime/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace rt = qm::rt;
using rt::DecimalRounding;

TEST(Decimal, TakesValuesToTheNearestMillionth) {
    EXPECT_EQ(rt::toMicros(0.0938 * 16.0), 1'500'800);  // 1.50079999... as a double
    EXPECT_EQ(rt::toMicros(2.5), 2'500'000);
    // The half goes away from zero on the negative side too: -1'234'567.5 millionths become
    // -1'234'568, not -1'234'567.
    EXPECT_EQ(rt::toMicros(-1.2345675), -1'234'568);
    EXPECT_EQ(rt::toMicros(0.0000004), 0);
    EXPECT_EQ(rt::toSixDecimals(1.23456789), 1.234568);
    EXPECT_EQ(rt::fromMicros(2'500'000), 2.5);
    EXPECT_EQ(rt::fromMicros(1'500'800), 1.5008);
    // Beyond 2^53 millionths the result is still the double nearest the decimal value.
    EXPECT_EQ(rt::fromMicros(9'876'543'210'123'457), 9876543210.123457);
    EXPECT_EQ(rt::fromMicros(-9'876'543'210'123'457), -9876543210.123457);
}

// The millionths are the product rounded half away from zero, as llroundl gives them: halves
// of a millionth each way, values just beside them, whole numbers, the largest values held,
// and values of every magnitude.
TEST(Decimal, MillionthsAreTheProductRoundedHalfAwayFromZero) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.0000005,
                                  -0.0000005,
                                  0.0000015,
                                  -0.0000025,
                                  0.0000004999,
                                  2.5,
                                  -1.2345675,
                                  0.0938 * 16,
                                  1e-300,
                                  -1e-300,
                                  9'999'999'999.999998,
                                  -9'999'999'999.999998,
                                  4'503'599'627.370496,
                                  1234.5};
    // The fixed seed gives the same engine output on each run, so a failing value turns up again.
    std::mt19937_64 rng(5);
    // With a mantissa up to 10 the magnitudes run from 1e-8, which rounds to 0 millionths, to
    // about 1e9. That stays below the 1e10 which toMicros refuses, so each call must give a value.
    std::uniform_int_distribution<int> exponent(-8, 8);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        values.push_back(i % 2 == 0 ? v : -v);
        // For v = 1.2345678 the floor is 1'234'567 and the value pushed is 1.2345675. The division
        // rounds to a double, which may land just under or over the half.
        values.push_back((std::floor(v * 1e6) + 0.5) / 1e6);  // at or beside a half
    }
    for (const double v : values) {
        // Where long double is wider than double, fewer bits of the product are lost before
        // llroundl decides which side of a half it is on.
        const long double scaled = static_cast<long double>(v) * 1'000'000.0L;
        ASSERT_EQ(rt::toMicros(v), static_cast<int64_t>(std::llroundl(scaled))) << v;
    }
}

// In millionths 1.005 is 1'005'000, exactly half way between 1.00 and 1.01, so HalfUp must give
// 1.01 although the double itself lies a little lower. Ceiling goes toward positive infinity, so
// -1.25 at one place becomes -1.2.
TEST(Decimal, RoundsAtPlacesInScaledIntegers) {
    struct Case {
        double value;
        int places;
        DecimalRounding mode;
        double expected;
    } cases[] = {
        {1.234, 2, DecimalRounding::HalfUp, 1.23},
        {1.235, 2, DecimalRounding::HalfUp, 1.24},  // 1.2349999... as a double
        {1.005, 2, DecimalRounding::HalfUp, 1.01},
        {10.5, 0, DecimalRounding::HalfUp, 11.0},
        {10.49, 0, DecimalRounding::HalfUp, 10.0},
        {-1.25, 1, DecimalRounding::HalfUp, -1.2},  // negative: cut toward zero
        {-1.29, 1, DecimalRounding::HalfUp, -1.2},
        {1.5008, 3, DecimalRounding::HalfUp, 1.501},
        {1.5008, 2, DecimalRounding::HalfUp, 1.5},
        {2.0001, 3, DecimalRounding::Ceiling, 2.001},
        {2.007, 3, DecimalRounding::Ceiling, 2.007},
        {1.1, 2, DecimalRounding::Ceiling, 1.1},
        {-1.25, 1, DecimalRounding::Ceiling, -1.2},
        {2.0000004, 3, DecimalRounding::Ceiling, 2.0},  // beyond six decimals: gone first
        {0.0, 0, DecimalRounding::Ceiling, 0.0},
        {9'007'199'254.740991, 0, DecimalRounding::Ceiling, 9'007'199'255.0},
        {9'999'999'999.25, 1, DecimalRounding::HalfUp, 9'999'999'999.3},
        {-9'999'999'999.25, 1, DecimalRounding::Ceiling, -9'999'999'999.2},
        {9'999'999'999.123456, 6, DecimalRounding::HalfUp, 9'999'999'999.123456},
        {1'234'567'890.987654, 4, DecimalRounding::Ceiling, 1'234'567'890.9877},
        {123.456789, 6, DecimalRounding::HalfUp, 123.456789},
    };
    for (const Case& c : cases) {
        const std::optional<double> r = rt::roundDecimal(c.value, c.places, c.mode);
        // An empty result ends the test here, before the optional is dereferenced.
        ASSERT_TRUE(r.has_value()) << c.value;
        EXPECT_EQ(*r, c.expected) << c.value << " at " << c.places;
    }
}

TEST(Decimal, ResultIsTheDoubleNearestTheDecimalValue) {
    // Every cent from 0 to 100 dollars comes back as the literal a table would hold.
    for (int cents = 0; cents <= 10'000; ++cents) {
        // The cents need their leading zero: 105 must become "1.05", as "1.5" would be another
        // amount.
        const double literal =
            std::stod(std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
                      std::to_string(cents % 100));
        // A billionth is far below half a millionth, so it has to vanish when the value is taken
        // to six decimals.
        const double noisy = literal + 1e-9;
        ASSERT_EQ(rt::roundCents(noisy), literal) << cents;
        // Just under the cent is still that cent in millionths, so Ceiling has nothing to raise.
        // At 0 cents the input is slightly negative and the result must still equal 0.
        ASSERT_EQ(rt::roundDecimal(literal - 1e-9, 2, DecimalRounding::Ceiling), literal);
    }
}

TEST(Decimal, RefusesWhatDoesNotFit) {
    EXPECT_FALSE(rt::toMicros(std::nan("")).has_value());
    EXPECT_FALSE(rt::toMicros(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(rt::toMicros(10'000'000'000.0).has_value());
    EXPECT_FALSE(rt::toMicros(-1e300).has_value());
    // The bound lies between this magnitude, which is held, and the 1e10 refused above.
    EXPECT_EQ(rt::toMicros(-9'999'999'999.5), -9'999'999'999'500'000);
    EXPECT_FALSE(rt::roundDecimal(1e12, 2, DecimalRounding::HalfUp).has_value());
    // The value 1.0 would fit; it is the places that are refused, here above six and in the next
    // line below zero.
    EXPECT_FALSE(rt::roundDecimal(1.0, 7, DecimalRounding::HalfUp).has_value());
    EXPECT_FALSE(rt::roundDecimal(1.0, -1, DecimalRounding::Ceiling).has_value());
}
