/*
 * Checks the number clean-up and the character tests of cGenLib, which need no files or settings
 * here. NumericChars pulls sign, digits and point out of a text, and CleanNumber also drops
 * needless zeros; one table holds both results side by side.
 */
#include <gtest/gtest.h>

#include "common/gen_lib.hpp"

using qm::common::cGenLib;

TEST(GenLibNumbers, NumericCharsAndCleanNumber) {
    const cGenLib g;
    const struct {
        const char* text;
        const char* numeric;
        const char* clean;
    } cases[] = {
        {"  -0012.30", "-0012.30", "-12.30"},
        {"0000", " 0000", "0"},
        {"000.5", " 000.5", "0.5"},
        {"-0.00", " 0.00", "0.00"},  // no sign on zero
        {"  1.25LB", " 1.25", "1.25"},
        {"2L", " 2", "2"},
        {"12-", "-12", "-12"},
        {"LB", " ", ""},
        {"007", " 007", "7"},
        {"0", " 0", "0"},
    };
    // The first character of the NumericChars result is the sign's place: a minus, or a blank when
    // there is none. A trailing minus moves there too, so "12-" gives "-12".
    for (const auto& c : cases) {
        EXPECT_EQ(g.NumericChars(c.text), c.numeric) << c.text;
        EXPECT_EQ(g.CleanNumber(c.text), c.clean) << c.text;
    }
}

TEST(GenLibNumbers, CharactersAreComparedWithoutTheirParityBit) {
    const cGenLib g;
    // 0x84 without its top bit is 0x04.
    EXPECT_EQ(g.CharIsNoParity('\x84', 0x04), 1);
    EXPECT_EQ(g.CharIsNoParity('\x04', 0x84), 1);
    EXPECT_EQ(g.CharIsNoParity('\x05', 0x04), 0);
    // The literal is split because the c would otherwise be read as a further hex digit of \x8D.
    const std::string text = std::string("ab\x8D") + "c\r";
    // Positions count from 1, and \x8D without its top bit is \r.
    EXPECT_EQ(g.FindCharNoParity(text, '\r', 1), 3);
    EXPECT_EQ(g.FindCharNoParity(text, '\r', 4), 5);
    EXPECT_EQ(g.FindCharNoParity(text, 'z', 1), 0);
    // The start must lie above 0 and below the length.
    EXPECT_EQ(g.FindCharNoParity(text, '\r', 0), 0);
    // Character 5 is a \r, but 5 is also the length, so the search does not begin.
    EXPECT_EQ(g.FindCharNoParity(text, '\r', 5), 0);
    EXPECT_EQ(g.IsDigitChar('7'), 1);
    EXPECT_EQ(g.IsDigitChar('.'), 0);
}
