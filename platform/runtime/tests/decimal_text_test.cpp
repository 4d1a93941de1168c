/*
 * Checks the text written for a count of millionths: no zeros at the end of the fraction, no point
 * for whole numbers. Fixed cases go up to both ends of int64_t; random ones are compared with
 * printf and with the number text of the matching double.
 */
#include "platform/runtime/decimal_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/decimal.hpp"
#include "platform/runtime/text.hpp"

namespace rt = qm::rt;

namespace {

std::string microsString(int64_t micros) {
    char text[rt::kMicrosTextWidth];
    // The argument is evaluated first, so the buffer is filled before the string copies the
    // returned length from it.
    return std::string(text, rt::microsText(micros, text));
}

}  // namespace

// The smallest int64_t has no positive counterpart, so its text cannot come from simply negating
// the value.
TEST(DecimalText, MillionthsAsPlainDecimal) {
    struct Case {
        int64_t micros;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1, "0.000001"},
        {-1, "-0.000001"},
        {10, "0.00001"},
        {50'000, "0.05"},
        {-500'000, "-0.5"},
        {999'999, "0.999999"},
        {1'000'000, "1"},
        {-1'000'000, "-1"},
        {1'500'800, "1.5008"},
        {21'250'000, "21.25"},
        {100'000'010, "100.00001"},
        {rt::kMicrosTextExact - 1, "999999999.999999"},
        {std::numeric_limits<int64_t>::max(), "9223372036854.775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854.775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(microsString(c.micros), c.expected) << c.micros;
    }
}

// Below the exact limit the text is the number text of the double nearest to the millionths,
// and printf's six decimals of that double without the zeros behind the point.
TEST(DecimalText, IsTheNumberTextOfTheNearestDoubleBelowTheExactLimit) {
    std::mt19937_64 rng(6);
    std::vector<int64_t> values = {rt::kMicrosTextExact - 1,
                                   -(rt::kMicrosTextExact - 1),
                                   5,
                                   -5,
                                   1'000'000'000'000,
                                   123'000'000};
    // A draw from the widest range alone would hardly ever give a small number, hence the narrower
    // ranges too.
    for (const int64_t limit : {int64_t{1'000}, int64_t{1'000'000'000}, rt::kMicrosTextExact - 1}) {
        std::uniform_int_distribution<int64_t> micros(-limit, limit);
        for (int i = 0; i < 5000; ++i) {
            const int64_t m = micros(rng);
            // Each fourth value is cut to two decimals, 1'234'567 to 1'230'000, so that texts with
            // dropped zeros are well covered.
            values.push_back(i % 4 == 0 ? m / 10'000 * 10'000 : m);
        }
    }
    for (const int64_t m : values) {
        const double v = rt::fromMicros(m);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.6f", v);
        std::string e = printed;
        // The search stops at the point, so "100.000000" becomes "100." and keeps its whole zeros;
        // the point goes next.
        e.erase(e.find_last_not_of('0') + 1);
        if (e.back() == '.') {
            e.pop_back();
        }
        ASSERT_EQ(microsString(m), e) << m;
        ASSERT_EQ(rt::numberText(v), e) << m;
    }
}
