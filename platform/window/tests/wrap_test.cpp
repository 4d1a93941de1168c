// The lines of a text in a column: at blanks only, every word whole, nothing left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/wrap.hpp"

namespace qm::win {
namespace {

// Every character one unit wide, as in a fixed-pitch font; a UTF-8 character is one.
int characters(std::string_view s) {
    int n = 0;
    for (char c : s) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

using Lines = std::vector<std::string>;

TEST(WrapLines, BreaksAtBlanksOnlyAndKeepsEveryWordWhole) {
    struct Case {
        const char* text;
        int width;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"Mailed item = Marketing Mail: Flat, 5-Digit",
         32,
         {"Mailed item = Marketing Mail:", "Flat, 5-Digit"}},
        // A hyphen is no place to break, however near the edge it stands.
        {"Sort: 5-Digit", 8, {"Sort:", "5-Digit"}},
        {"Error #20: Weight exceeds maximum of 3.5000. The weight is above the piece's maximum: "
         "type a lower weight.",
         40,
         {"Error #20: Weight exceeds maximum of", "3.5000. The weight is above the piece's",
          "maximum: type a lower weight."}},
        {"Effective Weight 22.0000 Pounds (DimWeight)",
         31,
         {"Effective Weight 22.0000 Pounds", "(DimWeight)"}},
        // A text that fits stays one line, exactly as wide as the column too.
        {"Zone 4", 6, {"Zone 4"}},
        {"", 10, {""}},
        // The text's own breaks stay, and so does an empty line between them.
        {"one\n\ntwo three", 5, {"one", "", "two", "three"}},
        // Blanks at a break are dropped; an indent and the blanks inside a line stay.
        {"  a  b   c", 6, {"  a  b", "c"}},
        {"word   ", 4, {"word"}},
        // A word wider than the column breaks after the last '+' or '/' that fits ...
        {"Query Parameters: 103+204+301+401/0+0",
         12,
         {"Query", "Parameters:", "103+204+301+", "401/0+0"}},
        // ... there on the line it begins when one fits there ...
        {"Query: 103+204+301+401", 14, {"Query: 103+", "204+301+401"}},
        // ... or at the last character that fits: nothing is lost.
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"Prix: éèêëàâ", 5, {"Prix:", "éèêëà", "â"}},
        // A column too narrow for one character still shows each one.
        {"ab", 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        EXPECT_EQ(wrapLines(c.text, c.width, characters), c.lines);
    }
}

// Whatever the width, the lines read back as the text with single blanks, and each line fits
// unless it is a single character.
TEST(WrapLines, NoWidthLosesOrAddsAWord) {
    const std::string text =
        "Today is after the newest rate case; using Jul 10, 2022 (RATE028) "
        "Query Parameters: 103+204+301+401+506+601/0+0+4+3/0+0+0$100";
    for (int width = 1; width <= 80; ++width) {
        SCOPED_TRACE(width);
        std::string joined;
        for (const std::string& line : wrapLines(text, width, characters)) {
            EXPECT_TRUE(characters(line) <= width || characters(line) == 1) << line;
            joined += line;
        }
        std::string without;
        for (char c : text) {
            if (c != ' ') {
                without += c;
            }
        }
        std::string joinedWithout;
        for (char c : joined) {
            if (c != ' ') {
                joinedWithout += c;
            }
        }
        EXPECT_EQ(joinedWithout, without);
    }
}

}  // namespace
}  // namespace qm::win
