#include "platform/runtime/text_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/runtime/fixed_text.hpp"

using qm::rt::FixedText;
using qm::rt::TextBuffer;

// Every kind of piece, from an empty buffer up to one too full to take it whole: the text is
// what the pieces joined give, cut at the buffer's size.
TEST(TextBuffer, PiecesJoinAndAreCutAtTheSize) {
    FixedText<5> code("201");
    std::memset(code.data() + 3, 0, 2);  // a tail of NULs counts as blanks
    const FixedText<5> full("ABCDE");
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    const std::string joined =
        std::string("201") + "+" + "ABCDE" + "-9223372036854775808" + "/" + "0" + "+" + "-42" + "x";
    for (size_t filled = 0; filled <= 24; ++filled) {
        TextBuffer<24> b;
        b.append(std::string(filled, '.'));
        b.append(code).append('+').append(full).appendNumber(lowest);
        b.append('/').appendNumber(0).append('+').appendNumber(-42).append("x");
        const std::string expected = (std::string(filled, '.') + joined).substr(0, 24);
        ASSERT_EQ(b.view(), expected) << filled;
    }
}

// Numbers are std::to_string's text, one digit or many, cut where the buffer ends.
TEST(TextBuffer, NumbersAreTheirDecimalTextCutAtTheSize) {
    const int64_t values[] = {-10,
                              -9,
                              -1,
                              0,
                              1,
                              9,
                              10,
                              99,
                              std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
    for (const int64_t v : values) {
        for (size_t filled = 0; filled <= 8; ++filled) {
            TextBuffer<8> b;
            b.append(std::string(filled, '.')).appendNumber(v);
            ASSERT_EQ(b.view(), (std::string(filled, '.') + std::to_string(v)).substr(0, 8))
                << v << " after " << filled;
        }
    }
}

TEST(TextBuffer, ClipDropsWhatABlankFixedTextLeft) {
    TextBuffer<16> b;
    b.append(FixedText<4>("ab")).append(FixedText<6>());
    EXPECT_EQ(b.view(), "ab");
    b.append("c  ");
    b.clip();
    EXPECT_EQ(b.view(), "abc");
}
