#include "tariffcore/src/core/codes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// How a code was read before five-byte fields had a way of their own: the clipped text, three
// digits from 100 on.
int codeAsBefore(std::string_view text) {
    size_t n = text.size();
    while (n > 3 && (text[n - 1] == ' ' || text[n - 1] == '\0')) {
        --n;
    }
    if (n != 3 || text[0] < '1' || text[0] > '9' || text[1] < '0' || text[1] > '9' ||
        text[2] < '0' || text[2] > '9') {
        return 0;
    }
    return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

// Five-byte fields read as every other text is: each byte of "204  " replaced by every byte
// value, and every three digits from 000 to 999 before tails of blanks, NULs and other bytes.
// codeIs agrees for every code around the range, so it is exactly "codeOf is that code".
TEST(Codes, FiveByteFieldsReadAsAnyText) {
    std::vector<std::string> texts;
    for (size_t at = 0; at < 5; ++at) {
        for (int b = 0; b < 256; ++b) {
            std::string t = "204  ";
            t[at] = static_cast<char>(b);
            texts.push_back(t);
        }
    }
    const std::string tails[] = {"  ",
                                 std::string(2, '\0'),
                                 std::string(" \0", 2),
                                 std::string("\0 ", 2),
                                 " 1",
                                 "1 ",
                                 "\xA0 ",
                                 " \x80",
                                 "\x20\x40"};
    for (int digits = 0; digits < 1000; ++digits) {
        for (const std::string& tail : tails) {
            texts.push_back(std::to_string(1000 + digits).substr(1) + tail);
        }
    }
    for (const std::string& t : texts) {
        const int expected = codeAsBefore(t);
        ASSERT_EQ(codeOf(t), expected) << '"' << t << '"';
        for (const int code : {expected, -204, 0, 99, 100, 204, 999, 1000, 1204}) {
            ASSERT_EQ(codeIs(t, code), expected != 0 && code == expected)
                << '"' << t << "\" " << code;
        }
    }
}

}  // namespace
}  // namespace qm::tariff
