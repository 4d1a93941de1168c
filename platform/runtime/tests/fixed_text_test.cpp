#include "platform/runtime/fixed_text.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using qm::rt::FixedText;

TEST(FixedText, PadsCutsAndComparesWithoutTrailingBlanks) {
    FixedText<7> t("RATE028");
    EXPECT_EQ(t.raw(), "RATE028");
    t = "201";
    EXPECT_EQ(t.raw(), "201    ");
    EXPECT_EQ(t.view(), "201");
    EXPECT_TRUE(t == "201  ");
    EXPECT_FALSE(t == " 201");
    t = "ABCDEFGHIJ";
    EXPECT_EQ(t.raw(), "ABCDEFG");
    FixedText<3> z;
    std::memset(z.data(), 0, 3);  // a group cleared to zero bytes reads as blank
    EXPECT_TRUE(z.blank());
}

// An empty view from a default-constructed string_view carries no buffer at all: setting it
// clears the text (and must never hand that null pointer on).
TEST(FixedText, AnEmptyViewWithoutBufferClearsTheText) {
    FixedText<4> t("ABCD");
    t = std::string_view();
    EXPECT_EQ(t.raw(), "    ");
    char group[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    qm::rt::putPadded(group + 1, 4, std::string_view());
    EXPECT_EQ(std::string_view(group, 6), "x    x");
}

// The clip reads the tail a word at a time: every length across the word edges, every place the
// kept text can end, tails of blanks, NULs and both mixed, starts at every offset in a word, and
// non-blank bytes right before and after the view that it must never take in.
TEST(FixedText, ClipKeepsEverythingUpToTheLastByteThatIsNeitherBlankNorNul) {
    // Bytes that share bits with a blank but are not one, and blanks and NULs inside the text.
    const std::string lastKept = {'A', '\x80', '\xA0', '\x01', '!', '\t', '\xFF', '`', '\x60'};
    const std::string inside = {'x', ' ', '\0', '\xDF', ' ', '\0', 'y'};
    std::mt19937 random(11);
    for (size_t start = 0; start < 8; ++start) {
        for (size_t length = 0; length <= 40; ++length) {
            for (size_t kept = 0; kept <= length; ++kept) {
                for (int tail = 0; tail < 4; ++tail) {
                    std::string buffer(start + length + 8, 'G');  // guards on both sides
                    char* text = buffer.data() + start;
                    for (size_t i = 0; i < kept; ++i) {
                        text[i] = i + 1 == kept ? lastKept[(start + length + i) % lastKept.size()]
                                                : inside[i % inside.size()];
                    }
                    for (size_t i = kept; i < length; ++i) {
                        const bool blank = tail == 0 || (tail == 2 && i % 2 == 0) ||
                                           (tail == 3 && random() % 2 == 0);
                        text[i] = blank ? ' ' : '\0';
                    }
                    const std::string_view whole(text, length);
                    const std::string_view clipped = qm::rt::clipView(whole);
                    ASSERT_EQ(clipped.data(), text);
                    ASSERT_EQ(clipped.size(), kept)
                        << "start " << start << ", length " << length << ", tail " << tail;
                }
            }
        }
    }
    EXPECT_TRUE(qm::rt::clipView(std::string_view()).empty());
}

TEST(FixedText, AWideFieldReadsAsItsTextWhereverTheTextEnds) {
    for (size_t k = 0; k <= 128; ++k) {
        FixedText<128> t(std::string(k, 'w'));
        ASSERT_EQ(t.view().size(), k);
        ASSERT_EQ(t.blank(), k == 0);
        ASSERT_TRUE(t == std::string(k, 'w') + "   ");
    }
}
