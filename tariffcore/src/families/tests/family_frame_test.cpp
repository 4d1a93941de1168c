#include "tariffcore/src/families/family_frame.hpp"

#include <gtest/gtest.h>

namespace qm::tariff {
namespace {

struct Row {
    int first_rate_case;
    char name;
};

// Each row serves its rate case up to the next row's; the first also serves those before it,
// and of two rows from the same rate case the later one holds.
TEST(FamilyFrame, RateCaseRowIsTheLastRowInForce) {
    constexpr Row kRows[] = {{16, 'a'}, {19, 'b'}, {22, 'c'}, {22, 'd'}, {27, 'e'}};
    constexpr Row kOneRow[] = {{20, 'z'}};
    struct Case {
        int rateCase;
        char row;
        char oneRow;
    } cases[] = {
        {14, 'a', 'z'}, {16, 'a', 'z'}, {18, 'a', 'z'}, {19, 'b', 'z'}, {21, 'b', 'z'},
        {22, 'd', 'z'}, {26, 'd', 'z'}, {27, 'e', 'z'}, {28, 'e', 'z'},
    };
    for (const Case& c : cases) {
        const cRateCase& rc = *rateCase(c.rateCase);
        EXPECT_EQ(rateCaseRow(kRows, rc).name, c.row) << c.rateCase;
        EXPECT_EQ(rateCaseRow(kOneRow, rc).name, c.oneRow) << c.rateCase;
    }
}

}  // namespace
}  // namespace qm::tariff
