/*
 * Checks a Result that holds either a value or a Failure with a code and a text. A small parser
 * supplies both outcomes, and further tests cover move-only values, the void form and the death of
 * the program when the side that is not held is read. Callers therefore test ok() before they read
 * either side.
 */
#include "platform/runtime/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rt = qm::rt;

namespace {

// A call of the kind the type serves: a value, or why there is none.
rt::Result<int> parsePositive(const std::string& text) {
    // Without this check the loop would not run and an empty text would come back as a successful
    // 0.
    if (text.empty()) {
        return rt::Failure{.code = 1, .text = "empty"};
    }
    int v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return rt::Failure{.code = 2, .text = "not a digit: " + std::string(1, c)};
        }
        // Builds the number digit by digit: "42" gives 0 * 10 + 4 = 4, then 4 * 10 + 2 = 42.
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

TEST(Result, CarriesTheValueOrTheReason) {
    const struct {
        std::string text;
        bool ok;
        int value;
        int32_t code;
        std::string reason;
    } cases[] = {
        {"42", true, 42, 0, ""},
        {"", false, 0, 1, "empty"},
        {"4x", false, 0, 2, "not a digit: x"},
    };
    for (const auto& c : cases) {
        const rt::Result<int> r = parsePositive(c.text);
        // ASSERT and not EXPECT: the branches below read the side that c.ok names, and reading the
        // wrong one would end the whole test program.
        ASSERT_EQ(r.ok(), c.ok) << c.text;
        EXPECT_EQ(static_cast<bool>(r), c.ok) << c.text;
        EXPECT_EQ(r.valueOr(-1), c.ok ? c.value : -1) << c.text;
        if (c.ok) {
            EXPECT_EQ(*r, c.value);
        } else {
            EXPECT_EQ(r.failure().code, c.code) << c.text;
            EXPECT_EQ(r.failure().text, c.reason) << c.text;
        }
    }
}

TEST(Result, HoldsMoveOnlyValuesAndGivesThemUp) {
    rt::Result<std::unique_ptr<std::vector<int>>> r = std::make_unique<std::vector<int>>(3, 7);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)->size(), 3u);
    r.value()->push_back(8);
    // Calling value() on the moved result lets the pointer be moved out; a unique_ptr could not be
    // copied. The 8 added through r beforehand shows that it is the same vector.
    const std::unique_ptr<std::vector<int>> taken = std::move(r).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->back(), 8);
}

TEST(Result, VoidIsASuccessUnlessGivenAFailure) {
    const rt::Result<void> done;
    EXPECT_TRUE(done.ok());
    const rt::Result<void> refused = rt::Failure{.code = 5, .text = "refused"};
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().code, 5);
    EXPECT_EQ(refused.failure().text, "refused");
}

TEST(ResultDeathTest, ReadingTheWrongSideEndsTheProgram) {
    // The threadsafe style runs each death check in a freshly started copy of the test program, so
    // the expected abort does not end this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const rt::Result<int> failed = rt::Failure{.text = "no"};
    EXPECT_DEATH((void)failed.value(), "");
    const rt::Result<int> value = 3;
    EXPECT_DEATH((void)value.failure(), "");
    const rt::Result<void> done;
    EXPECT_DEATH((void)done.failure(), "");
}
