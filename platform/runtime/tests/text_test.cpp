/*
 * Checks the text helpers: justifying, cutting, searching, changing case, and turning text into
 * numbers and back. Tables pin down the edge cases, while two tests compare thousands of generated
 * values with what printf writes. Positions in a text count from 1, and bad input gives an empty
 * text or a zero in place of an error; parseNumber alone tells a real zero from text that is no
 * number.
 */
#include "platform/runtime/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace rt = qm::rt;

// Without a length the text keeps its own, and the blanks just change sides. With a shorter
// length, left keeps the beginning and right keeps the end of the text.
TEST(Text, JustifiesKeepingOrSettingTheLength) {
    EXPECT_EQ(rt::left("   12.50"), "12.50   ");
    EXPECT_EQ(rt::left("  ab", 6), "ab    ");
    EXPECT_EQ(rt::left("  abcdef", 3), "abc");
    EXPECT_EQ(rt::left(""), "");
    EXPECT_EQ(rt::right("12.50   "), "   12.50");
    EXPECT_EQ(rt::right("ab  ", 5), "   ab");
    EXPECT_EQ(rt::right("abcdef", 3), "def");
}

// The result is the overlap of positions start to start + length - 1 with the text. Start -5 and
// length 7 cover -5 to 1, which leaves just the "R". The extreme rows matter because start +
// length does not fit in 64 bits for 2 and the largest int64_t.
TEST(Text, SubTakesOnlyWhatIsInsideTheText) {
    struct Case {
        int64_t start;
        int64_t length;
        const char* expected;
    } cases[] = {
        {1, 3, "RAT"},
        {5, 3, "028"},
        {6, 10, "28"},
        {8, 1, ""},
        {0, 2, "R"},
        {-5, 7, "R"},
        {3, 0, ""},
        {3, -1, ""},
        {2, std::numeric_limits<int64_t>::max(), "ATE028"},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), ""},
        {-5, 100, "RATE028"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::sub("RATE028", c.start, c.length), c.expected) << c.start << "," << c.length;
    }
}

// A start position moves where the search begins, not how the result is counted: from 4 the match
// is still reported at 5. A start below 1 searches from the beginning, and an empty search text is
// never found.
TEST(Text, InstringGivesOneBasedPositionOrZero) {
    EXPECT_EQ(rt::instring("$", "Priority Mail$Zone"), 14);
    EXPECT_EQ(rt::instring("ab", "xxabab"), 3);
    EXPECT_EQ(rt::instring("ab", "xxabab", 4), 5);
    EXPECT_EQ(rt::instring("ab", "xxabab", 6), 0);
    EXPECT_EQ(rt::instring("zz", "xxabab"), 0);
    EXPECT_EQ(rt::instring("", "xxabab"), 0);
    EXPECT_EQ(rt::instring("x", "xxabab", -3), 1);
}

// The byte 0xE9 is no ASCII character and must come through unchanged.
TEST(Text, CaseConversionTouchesOnlyAsciiLetters) {
    EXPECT_EQ(rt::upper("RegisteredPostalAppList a-1\t\xE9"), "REGISTEREDPOSTALAPPLIST A-1\t\xE9");
    EXPECT_EQ(rt::lower("5:30PM Zone"), "5:30pm zone");
}

// The flag separates a text that is the number 0 from one that is no number, since toNumber gives
// 0 for both. A value too small for a double, 1e-400, still counts as a number and reads as 0, but
// 1e400 is refused as too large.
TEST(Text, StringToNumberGivesZeroForAnythingThatIsNotANumber) {
    struct Case {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"304", true, 304},  {"  304  ", true, 304}, {"+2.5", true, 2.5}, {"-0.75", true, -0.75},
        {".5", true, 0.5},   {"5.", true, 5},        {"1e3", true, 1000}, {"2.5E-1", true, 0.25},
        {"1e-400", true, 0}, {"", false, 0},         {"   ", false, 0},   {"12abc", false, 0},
        {"abc", false, 0},   {"1,000", false, 0},    {"--5", false, 0},   {"5 5", false, 0},
        {".", false, 0},     {"inf", false, 0},      {"nan", false, 0},   {"0x10", false, 0},
        {"1e", false, 0},    {"1e400", false, 0},    {"$5", false, 0},    {"07", true, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::parseNumber(c.text).has_value(), c.number) << '"' << c.text << '"';
        EXPECT_EQ(rt::toNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

// The fraction is cut towards zero, so -2.9 gives -2. One past the largest 32-bit value gives 0;
// it neither wraps round nor sticks at the limit.
TEST(Text, StringToLongDropsTheFractionAndRefusesOutOfRange) {
    EXPECT_EQ(rt::toLong("2014"), 2014);
    EXPECT_EQ(rt::toLong("2.9"), 2);
    EXPECT_EQ(rt::toLong("-2.9"), -2);
    EXPECT_EQ(rt::toLong("2147483647"), 2147483647);
    EXPECT_EQ(rt::toLong("2147483648"), 0);
    EXPECT_EQ(rt::toLong("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(rt::toLong("x1"), 0);
}

// Rounding follows the decimal as a person would write it, not the binary value stored. A result
// that rounds to zero loses its minus sign, and NaN is written as zero.
TEST(Text, FixedTextRoundsTheWrittenDecimalHalfAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {1.005, 2, "1.01"},  // stored just below 1.005; rounded as written
        {2.675, 2, "2.68"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {15.0, 1, "15.0"},
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {0.004, 2, "0.00"},
        {-0.004, 2, "0.00"},
        {999.995, 2, "1000.00"},
        {0.0, 3, "0.000"},
        {1234567.891, 2, "1234567.89"},
        {1e20, 0, "100000000000000000000"},
        {0.000001, 6, "0.000001"},
        {std::nan(""), 2, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::fixedText(c.value, c.decimals), c.expected) << c.value;
    }
}

// Fifteen significant digits hide the noise of binary arithmetic: 0.1 + 0.2 is stored as about
// 0.30000000000000004 and is written as "0.3". Negative zero loses its sign.
TEST(Text, NumberTextIsPlainDecimalWithoutTrailingZeros) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {5.0, "5"},
        {1.25, "1.25"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {0.0, "0"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {0.0938, "0.0938"},
        {70.0, "70"},
        {123456.789, "123456.789"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::numberText(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(rt::numberText(int64_t{-42}), "-42");
    EXPECT_EQ(rt::numberText(int32_t{81413}), "81413");
}

// Where printf's "%.15g" writes no exponent, it writes what numberText does: the value's
// fifteen significant digits without trailing zeros.
TEST(Text, NumberTextHasTheFifteenDigitsOfPrintfAtEveryMagnitude) {
    // A fixed seed makes a failure repeat on the next run.
    std::mt19937_64 rng(15);
    // "%.15g" changes to exponent form below 10^-4 and from 10^15 up. A mantissa from 1 to 10 with
    // these exponents stays between the two.
    std::uniform_int_distribution<int> exponent(-4, 14);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::vector<double> values = {0.1 + 0.2,
                                  2.675,
                                  1.0000000000000005,
                                  0.30000000000000004,
                                  99999999999999.95,
                                  123456789012345.6,
                                  0.00012345678901234567};
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        values.push_back(i % 2 == 0 ? v : -v);
        // Uses v before its sign is turned, so a tiny value rounds to 0 and never to -0, which
        // printf would write as "-0" and numberText as "0".
        values.push_back(std::round(v * 100.0) / 100.0);  // cents, the common case
    }
    for (const double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        ASSERT_EQ(rt::numberText(v), expected) << v;
    }
}

// A value of at most six decimals (a price, a weight) stands for its decimal: fixedText writes
// what printf's "%.*f" writes of that decimal, with a half rounded away from zero.
TEST(Text, FixedTextOfSixDecimalValuesIsThePrintfTextOfTheirDecimal) {
    std::mt19937_64 rng(6);
    // Whole millionths, up to just under ten million: at most thirteen digits, which a double can
    // tell apart.
    std::uniform_int_distribution<int64_t> micros(-9'999'999'999'999, 9'999'999'999'999);
    std::vector<int64_t> values = {0, 1, -1, 5, 500'000, -500'000, 1'005'000, 999'995'000};
    for (int i = 0; i < 20000; ++i) {
        const int64_t m = micros(rng);
        // A third of the values are forced to end in 500 millionths, which makes them exact ties
        // at three decimals; 1234567 becomes 1234500, that is 1.2345. Another third are made a
        // hundred times smaller, and the rest stay as drawn.
        values.push_back(i % 3 == 0 ? m / 1000 * 1000 + 500 : (i % 3 == 1 ? m / 100 : m));
    }
    for (const int64_t m : values) {
        const double v = static_cast<double>(m) / 1e6;
        for (const int decimals : {0, 1, 2, 3, 5, 6, 8}) {
            // A half away from zero: the tie moved off by a tenth of a millionth.
            int64_t unit = 1;
            // unit becomes the number of millionths in one step of the last shown digit. At two
            // decimals it is 10000; 1005000 leaves 5000, exactly half of it, so 1.005 is a tie.
            for (int d = decimals; d < 6; ++d) {
                unit *= 10;
            }
            const bool tie = unit > 1 && std::llabs(m % unit) * 2 == unit;
            // printf rounds the stored binary value, which for 1.005 lies just below the tie and
            // would give 1.00. The nudge gives 1.0050001 and so 1.01, and being smaller than a
            // millionth it cannot disturb the digits of the value itself.
            const double shown = tie ? v + (m < 0 ? -1e-7 : 1e-7) : v;
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, shown);
            std::string e = expected;
            // printf keeps the minus on a text such as "-0.00", but fixedText does not. The search
            // finds nothing when the text is made of zeros, the point and the sign alone.
            if (e.front() == '-' && e.find_first_not_of("-0.") == std::string::npos) {
                e.erase(0, 1);  // no sign on a value that rounds to zero
            }
            ASSERT_EQ(rt::fixedText(v, decimals), e) << m << " at " << decimals;
        }
    }
}

// Negative values wrap as in two's complement: -129 is 0xFF7F in 16 bits, and its low byte 0x7F is
// 127. The static_assert also requires that toByte can run at compile time.
TEST(Text, ByteKeepsTheLowEightBits) {
    static_assert(rt::toByte(255) == 255);
    EXPECT_EQ(rt::toByte(256), 0);
    EXPECT_EQ(rt::toByte(257), 1);
    EXPECT_EQ(rt::toByte(-1), 255);
    EXPECT_EQ(rt::toByte(-256), 0);
    EXPECT_EQ(rt::toByte(int64_t{0x1234567890AB}), 0xAB);
    EXPECT_EQ(rt::toByte(int16_t{-129}), 127);
}

TEST(Text, SplitLinesAtLineFeedsWithOrWithoutCarriageReturns) {
    using Lines = std::vector<std::string_view>;
    // An empty text has no lines at all, and a line feed at the very end closes the last line
    // without opening another. "\r\n\n" therefore gives two empty lines, not three.
    EXPECT_EQ(rt::splitLines(""), Lines{});
    EXPECT_EQ(rt::splitLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(rt::splitLines("a\r\n"), Lines{"a"});
    EXPECT_EQ(rt::splitLines("\r\n\n"), (Lines{"", ""}));
    EXPECT_EQ(rt::splitLines("a\rb\n"), Lines{"a\rb"});  // a lone CR ends no line
}
