// The records of the rate-table kinds: one for each kind the window and the print know, and
// none for any other.

#include <gtest/gtest.h>

#include "tariffcore/src/display/list_layouts.hpp"
#include "tariffcore/src/display/rate_table.hpp"
#include "tariffcore/src/display/rate_table_kinds.hpp"
#include "tariffcore/src/display/rate_table_print.hpp"

namespace qm::tariff::display::test {
namespace {

// Checks that the kind records form a run without gaps from kFirst to kLast, record i holding kind
// kFirst + i, and that a kind outside it finds nothing.
TEST(RateTableKinds, OneRecordForEveryKindInTheOrderOfTheKinds) {
    const std::span<const RateTableKind> all = rateTableKinds();
    ASSERT_EQ(all.size(), static_cast<size_t>(table_kind::kLast - table_kind::kFirst + 1));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].kind, table_kind::kFirst + static_cast<int32_t>(i));
    }
    // The lookup by kind must agree with that order, and a record needs both screen columns and
    // print spans.
    for (int32_t kind = table_kind::kFirst; kind <= table_kind::kLast; ++kind) {
        const RateTableKind* k = rateTableKind(kind);
        ASSERT_NE(k, nullptr) << kind;
        EXPECT_EQ(k->kind, kind);
        EXPECT_FALSE(k->screen.columns.empty()) << kind;
        EXPECT_FALSE(k->print.spans.empty()) << kind;
    }
}

TEST(RateTableKinds, AKindOutsideTheRangeHasNoRecordLayoutOrPrint) {
    // The direct neighbours of both ends are included to catch a bounds check that is off by one.
    for (const int32_t kind : {0, -1, table_kind::kFirst - 1, table_kind::kLast + 1, 999}) {
        EXPECT_EQ(rateTableKind(kind), nullptr) << kind;
        EXPECT_FALSE(listLayout(kind).has_value()) << kind;
        EXPECT_FALSE(printHeadings(kind).has_value()) << kind;
        // Widths have no empty answer: an unknown kind gets those of the narrow window.
        const WindowWidths w = windowWidths(kind);
        EXPECT_EQ(w.window, kNarrowWindow.window) << kind;
        EXPECT_EQ(w.list, kNarrowWindow.list) << kind;
        EXPECT_EQ(w.closeX, kNarrowWindow.closeX) << kind;
    }
}

}  // namespace
}  // namespace qm::tariff::display::test
