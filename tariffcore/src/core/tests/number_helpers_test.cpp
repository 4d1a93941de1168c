/*
 * Checks decimal rounding, weight conversion in both directions and the reading of dates from
 * text, first through the C++ helpers and then through the C functions the library exports. Pounds
 * are kept to four decimals, so 1.5 ounces become 0.0938 pounds, and multiplying back gives 1.5008
 * instead of 1.5. Much of the conversion testing is about that small excess and the fixed values
 * that remove it. The helpers answer an empty optional for values they cannot round, whereas the
 * exports return a plain number.
 */
#include "tariffcore/src/core/number_helpers.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/runtime/dates.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/process.hpp"

namespace t = qm::tariff;

namespace {

// Shared by both rounding tests, so the same value can be compared under half-up and ceiling.
struct RoundCase {
    int16_t precision;
    double value;
    double expected;
};

}  // namespace

// The value is first brought to six decimals and then rounded, which is why 0.0004994 becomes
// 0.000499 and drops to 0, and why 2.675, stored slightly below its written value, still gives
// 2.68. Precisions 5 and -1 both stop at the six-decimal step.
TEST(NumberHelpers, RoundUpDecimalIsHalfUpInDecimal) {
    const RoundCase cases[] = {
        {2, 1.234, 1.23},
        {2, 1.235, 1.24},
        {2, 1.2, 1.2},
        {0, 10.5, 11.0},
        {0, 10.49, 10.0},
        {5, 1.23456789, 1.234568},
        {-1, 1.23456789, 1.234568},
        {3, 1.5008, 1.501},
        {4, 0.8125, 0.8125},
        {4, 0.03125, 0.0313},
        {1, -1.25, -1.2},
        {1, -1.26, -1.2},  // negative values are cut toward zero
        {2, 2.675, 2.68},
        {3, 0.0004994, 0.0},
        {3, 0.0004999, 0.001},  // taken to six decimals first: 0.000500
        {3, 0.0005, 0.001},
    };
    for (const RoundCase& c : cases) {
        // An empty optional is unequal to any number, so a refused value fails here too.
        EXPECT_EQ(t::RoundUpDecimal(c.precision, c.value), c.expected)
            << c.value << " at " << c.precision;
    }
}

TEST(NumberHelpers, RoundUpRealIsTheCeiling) {
    const RoundCase cases[] = {
        {0, 2.0, 2.0},        {0, 2.01, 3.0},        {3, 3.3, 3.3},      {3, 3.3001, 3.301},
        {2, 1.1, 1.1},        {3, 2.007, 2.007},     {3, 2.0001, 2.001}, {1, -1.25, -1.2},
        {0, -0.5, 0.0},       {0, 69.0000001, 69.0},  // below a millionth: not a fraction
        {4, 0.03125, 0.0313},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(t::RoundUpReal(c.precision, c.value), c.expected)
            << c.value << " at " << c.precision;
    }
    // Other precisions leave the value exactly as it is.
    EXPECT_EQ(t::RoundUpReal(7, 2.0000001234), 2.0000001234);
    // With no rounding to do, even a value this large passes through.
    EXPECT_EQ(t::RoundUpReal(-1, 1e15), 1e15);
}

TEST(NumberHelpers, ZeroStaysZeroAtEveryPrecision) {
    for (int16_t p = -1; p <= 6; ++p) {
        EXPECT_EQ(t::RoundUpDecimal(p, 0.0), 0.0) << p;
        EXPECT_EQ(t::RoundUpReal(p, 0.0), 0.0) << p;
    }
}

// The limit lies between 9e9, which is still rounded, and 1e10 of either sign. The conversions
// inherit it through their results: 1e12 ounces would be 6.25e10 pounds. NaN is refused as well.
TEST(NumberHelpers, RoundingsRefuseValuesBeyondTheirRange) {
    EXPECT_FALSE(t::RoundUpDecimal(2, 1e10).has_value());
    EXPECT_FALSE(t::RoundUpDecimal(9, -1e10).has_value());
    EXPECT_FALSE(t::RoundUpReal(0, 1e300).has_value());
    EXPECT_FALSE(t::RoundUpReal(3, std::nan("")).has_value());
    EXPECT_FALSE(t::OuncesToPounds(1e12).has_value());
    EXPECT_FALSE(t::PoundsToOunces(3, 0, 1e12).has_value());
    EXPECT_EQ(t::RoundUpDecimal(0, 9e9), 9e9);
}

// Divides by 16 and rounds half up at four decimals: 3.3 / 16 is 0.20625 and becomes 0.2063.
TEST(NumberHelpers, OuncesToPounds) {
    const std::pair<double, double> cases[] = {
        {13.0, 0.8125}, {0.5, 0.0313}, {1.5, 0.0938}, {2.5, 0.1563}, {3.3, 0.2063},
        {3.5, 0.2188},  {4.5, 0.2813}, {0.0, 0.0},    {16.0, 1.0},   {70.0 * 16, 70.0},
    };
    for (const auto& [ounces, pounds] : cases) {
        EXPECT_EQ(t::OuncesToPounds(ounces), pounds) << ounces;
    }
}

// Multiplies by 16 and rounds, at two decimals when the precision is 2 and at three for the other
// precisions tried here. So 0.0313 gives 0.5008 and then 0.501, unless the fixed flag is set and
// the table answers 0.5 directly.
TEST(NumberHelpers, PoundsToOuncesWithAndWithoutFixedValues) {
    struct Case {
        int32_t precision;
        uint8_t fixed;
        double pounds;
        double ounces;
    } cases[] = {
        {2, 0, 0.0938, 1.5},  // 1.5008 at two decimals
        {3, 0, 0.0938, 1.501},
        {3, 1, 0.0938, 1.5},
        {1, 0, 0.0938, 1.501},  // precision 1 means 3
        {7, 0, 0.0938, 1.501},
        {3, 1, 0.0313, 0.5},
        {3, 0, 0.0313, 0.501},
        {3, 1, 0.1563, 2.5},
        {3, 0, 0.1563, 2.501},
        {3, 1, 0.2063, 3.3},
        {3, 0, 0.2063, 3.301},
        {3, 1, 0.2188, 3.5},
        {3, 1, 0.2813, 4.5},
        {3, 0, 0.2813, 4.501},
        {3, 1, 0.5, 8.0},       // not in the table:
                                // computed
        {3, 255, 0.0938, 1.5},  // any flag other than 0
        {2, 0, 1.0, 16.0},
        {3, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t::PoundsToOunces(c.precision, c.fixed, c.pounds), c.ounces)
            << c.pounds << " p" << c.precision << " f" << int(c.fixed);
    }
    // Every fixed value turns back into the ounces it came from.
    for (double oz : {0.5, 1.5, 2.5, 3.3, 3.5, 4.5}) {
        EXPECT_EQ(t::PoundsToOunces(3, 1, *t::OuncesToPounds(oz)), oz) << oz;
    }
}

// Wants exactly three parts, month, day and year, split at hyphens or blanks; a slash does not
// split. A wrong number of parts gives 0. Month 0 of 2014, as in the "ab" case, carries back to
// December 2013.
TEST(NumberHelpers, DateFromText) {
    struct Case {
        const char* text;
        int32_t date;
    } cases[] = {
        {"01-26-2014", 77826},
        {"07-10-2022", 80913},
        {"08-01-2019", 79839},
        {"11-22-2023   ", 81413},
        {"11 22 2023", 81413},
        {"  11--22-2023", 81413},  // empty parts are no words
        {"01/26/2014", 0},
        {"01-26", 0},
        {"01-26-2014-1", 0},
        {"", 0},
        // A part that is not a number counts as 0, and out-of-range parts carry over.
        {"ab-26-2014", qm::rt::date(12, 26, 2013)},
        {"02-29-2023", qm::rt::date(3, 1, 2023)},
        {"00-00-0000", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t::DateFromText(c.text), c.date) << '"' << c.text << '"';
    }
}

TEST(NumberHelpers, ExportsMatchTheHelpers) {
    EXPECT_EQ(TARIFF_CONVERTOUNCESTOPOUNDS(1.5), 0.0938);
    // The export takes the pounds first, then precision and flag, while the helper takes precision
    // and flag first.
    EXPECT_EQ(TARIFF_CONVERTPOUNDSTOOUNCES(0.0938, 2, 0), 1.5);
    EXPECT_EQ(TARIFF_CONVERTPOUNDSTOOUNCES(0.0938, 3, 0), 1.501);
    EXPECT_EQ(TARIFF_CONVERTPOUNDSTOOUNCES(0.0938, 3, 1), 1.5);
    // Beyond decimal rounding: converted, not rounded, never garbage.
    EXPECT_EQ(TARIFF_CONVERTOUNCESTOPOUNDS(1.6e12), 1e11);
    // The helper refuses this value, and the export falls back to the bare product, 1e12 times 16.
    EXPECT_EQ(TARIFF_CONVERTPOUNDSTOOUNCES(1e12, 3, 0), 1.6e13);
}

TEST(NumberHelpers, SharedLibraryExportsTheConversions) {
    const std::string path = qm::testkit::binFile("libTariffCore.so");
    // RTLD_NOW resolves all symbols at load time, so an unresolved one fails here and not at the
    // first call. RTLD_LOCAL keeps the library's symbols out of global lookup, so they are reached
    // through the handle.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using ToPounds = double (*)(double);
    using ToOunces = double (*)(double, int32_t, uint8_t);
    // dlsym returns an untyped pointer, so these signatures must be kept in step with the exported
    // declarations by hand; a mismatch would compile and misbehave when called.
    const auto toPounds = reinterpret_cast<ToPounds>(dlsym(lib, "TARIFF_CONVERTOUNCESTOPOUNDS"));
    const auto toOunces = reinterpret_cast<ToOunces>(dlsym(lib, "TARIFF_CONVERTPOUNDSTOOUNCES"));
    ASSERT_NE(toPounds, nullptr);
    ASSERT_NE(toOunces, nullptr);
    EXPECT_EQ(toPounds(13.0), 0.8125);
    EXPECT_EQ(toOunces(0.0938, 2, 0), 1.5);
    EXPECT_EQ(toOunces(0.0938, 3, 1), 1.5);
    // The inner helpers stay hidden.
    EXPECT_EQ(dlsym(lib, "_ZN2qm6tariff14OuncesToPoundsEd"), nullptr);
    // Both function pointers are dead after this, so calls must come before it.
    dlclose(lib);
}
