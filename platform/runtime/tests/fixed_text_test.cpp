#include "platform/runtime/fixed_text.hpp"

#include <gtest/gtest.h>

#include <cstring>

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
