#include "tariffcore/core/codes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qm::tariff {
namespace {

// A code compared as text is exactly three digits from 100 on, blanks and NULs after them not
// counting; its numeric value is the number the text holds, whatever its form.
TEST(Codes, AsTextAndAsNumber) {
    struct Case {
        std::string text;
        int code;
        double value;
        int32_t asLong;
    };
    const Case cases[] = {
        {"201  ", 201, 201, 201}, {"100", 100, 100, 100},
        {"999", 999, 999, 999},   {std::string("338\0\0", 5), 338, 338, 338},
        {"0201 ", 0, 201, 201},   {" 201 ", 0, 201, 201},
        {"201.0", 0, 201, 201},   {"304.7", 0, 304.7, 304},
        {"099  ", 0, 99, 99},     {"99   ", 0, 99, 99},
        {"1000 ", 0, 1000, 1000}, {"-5   ", 0, -5, -5},
        {"2e2  ", 0, 200, 200},   {"20A  ", 0, 0, 0},
        {"     ", 0, 0, 0},       {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codeOf(c.text), c.code) << '"' << c.text << '"';
        EXPECT_EQ(codeValue(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(codeLong(c.text), c.asLong) << '"' << c.text << '"';
        EXPECT_EQ(codeIs(c.text, 201), c.code == 201);
    }
    EXPECT_TRUE(codeIsOneOf("305  ", {301, 305}));
    EXPECT_FALSE(codeIsOneOf("0305 ", {301, 305}));
}

}  // namespace
}  // namespace qm::tariff
