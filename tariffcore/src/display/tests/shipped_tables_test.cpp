// Every designator of the designator table builds its rows on the shipped rate data in every
// rate case whose rows its table holds, with a kind whose record shows and prints what it built.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/headless.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/display/rate_table.hpp"
#include "tariffcore/src/display/rate_table_choices.hpp"
#include "tariffcore/src/display/rate_table_kinds.hpp"
#include "tariffcore/src/display/rate_table_print.hpp"
#include "tariffcore/src/display/row_builders.hpp"
#include "tariffcore/src/display/tests/display_fixture.hpp"

namespace qm::tariff::display::test {
namespace {

class ShippedTables : public testkit::ShippedRateData {};

// Every designator (with each of its preparations) in every rate case whose rows its table
// holds: the query it was built for and what it built.
template <typename Check>
int forEachShippedBuild(Check check) {
    std::set<std::pair<int16_t, std::string_view>> asked;
    int built = 0;
    for (const TableChoice& c : tableChoices()) {
        const std::string_view prep = c.preparation.empty() ? "401" : c.preparation;
        if (!asked.insert({c.designator, prep}).second) {
            continue;
        }
        for (int rc = testkit::kOldestRateCase; rc <= testkit::kNewestRateCase; ++rc) {
            TYPRTQUERYDATA q = ratedQuery(c.designator, rc, prep);
            const TableChoice* chosen = chooseTable(q);
            EXPECT_NE(chosen, nullptr) << c.designator;
            if (chosen == nullptr) {
                return built;
            }
            const RowBuilder* b = findBuilder(chosen->builder);
            if (b == nullptr) {
                continue;  // a preparation without a table of that rate case
            }
            const RateTable* table = findRateTableEntry(b->table());
            EXPECT_NE(table, nullptr) << b->table();
            if (table == nullptr || !table->rate_cases.contains(rc)) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << c.designator << " " << b->table() << " RATE0" << rc);
            Built out = build(q);
            check(q, out);
            ++built;
        }
    }
    return built;
}

TEST_F(ShippedTables, EveryDesignatorBuildsInEveryRateCaseOfItsTable) {
    rt::HookRecorder hooks;
    const int built = forEachShippedBuild([](const TYPRTQUERYDATA& q, const Built& out) {
        EXPECT_TRUE(out.result);
        EXPECT_GT(out.rows.count(), 0u);
        EXPECT_TRUE(isKnownKind(q.O_RATETBLQUEUETYPE));
    });
    EXPECT_GT(built, 400);
    EXPECT_TRUE(hooks.messages().empty());
}

// The queue columns a kind's record shows in the window's list.
std::set<int> listedColumns(const RateTableKind& k) {
    std::set<int> out;
    for (const ScreenColumn& c : k.screen.columns) {
        out.insert(c.field);
    }
    return out;
}

// A kind whose rows carry a weight in col01 and its label in col13: the list shows the one or
// the other, the page prints its own label from the weight.
bool weightLabelled(const RateTableKind& k) {
    switch (k.print.label) {
        case PrintLabel::Weight:
        case PrintLabel::Oversized:
        case PrintLabel::Postcard:
        case PrintLabel::Ounces:
        case PrintLabel::Codes:
            return true;
        case PrintLabel::Number:
        case PrintLabel::Text:
        case PrintLabel::TextAnd14:
            break;
    }
    return false;
}

// The queue columns a kind's record prints: those its prices and its label read.
std::set<int> printedColumns(const RateTableKind& k) {
    std::set<int> out;
    for (const PriceSpan& s : k.print.spans) {
        if (s.rule == PriceRule::Label) {
            out.insert(13);
        } else if (s.rule != PriceRule::Plus) {
            for (int i = 0; i < s.count; ++i) {
                out.insert(s.column + i);
            }
        }
    }
    if (k.print.label == PrintLabel::TextAnd14) {
        out.insert(14);
    }
    out.insert(weightLabelled(k) ? 1 : 13);
    return out;
}

// Shown as the record shows a weight: either of its two columns stands for both, and so does
// the page's label that the list shows in their place.
std::set<int> withWeightLabel(const RateTableKind& k, std::set<int> columns) {
    if (weightLabelled(k) &&
        (columns.contains(1) || columns.contains(13) || columns.contains(kPrintedLabelField))) {
        columns.insert({1, 13});
    }
    return columns;
}

// The record of the kind a builder sets shows and prints every column the builder fills, so
// that no price reaches the queue without a place on the screen and on the page.
TEST_F(ShippedTables, TheRecordOfEveryBuiltKindShowsAndPrintsEveryColumnItsRowsFill) {
    std::set<int32_t> kinds;
    forEachShippedBuild([&kinds](const TYPRTQUERYDATA& q, const Built& out) {
        const RateTableKind* k = rateTableKind(q.O_RATETBLQUEUETYPE);
        ASSERT_NE(k, nullptr) << q.O_RATETBLQUEUETYPE;
        kinds.insert(k->kind);
        const std::set<int> listed = withWeightLabel(*k, listedColumns(*k));
        const std::set<int> printed = withWeightLabel(*k, printedColumns(*k));
        const std::set<int> keys(k->keyColumns.begin(), k->keyColumns.end());
        std::set<int> filled;
        for (const RTTBL_QUEUE& r : out.rows) {
            for (int n = 1; n <= 12; ++n) {
                if (col(r, n) != 0) {
                    filled.insert(n);
                }
            }
            if (!r.RTQ_QCOL_13.blank()) {
                filled.insert(13);
            }
            if (!r.RTQ_QCOL_14.blank()) {
                filled.insert(14);
            }
        }
        for (const int n : keys) {
            EXPECT_FALSE(listed.contains(n) || printed.contains(n))
                << "kind " << k->kind << " shows its key column " << n;
        }
        for (const int n : filled) {
            if (keys.contains(n)) {
                continue;
            }
            EXPECT_TRUE(listed.contains(n)) << "kind " << k->kind << " lists no column " << n;
            EXPECT_TRUE(printed.contains(n)) << "kind " << k->kind << " prints no column " << n;
        }
    });
    EXPECT_GT(kinds.size(), 30u);
}

// The list's column that stands for a weight-labelled row: the first that shows the weight or
// a label; 0 for none.
int labelColumn(const RateTableKind& k) {
    for (size_t i = 0; i < k.screen.columns.size(); ++i) {
        const int f = k.screen.columns[i].field;
        if (f == 1 || f == 13 || f == kPrintedLabelField) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

bool namesARowOfItsOwn(double weight) {
    return weight == kOversizedRow || weight == kPostcardRow || weight == kLastOunceStep ||
           weight == 15.99;
}

// A row that a weight names rather than weighs ("Oversized", "Postcard") and the last ounce
// steps read in the window as on the page, in every kind the shipped tables build.
TEST_F(ShippedTables, TheWindowNamesEverySpecialWeightRowAsThePagePrintsIt) {
    std::map<int32_t, RateTableQueue> special;
    forEachShippedBuild([&special](const TYPRTQUERYDATA& q, const Built& out) {
        const RateTableKind* k = rateTableKind(q.O_RATETBLQUEUETYPE);
        ASSERT_NE(k, nullptr);
        if (!weightLabelled(*k)) {
            return;
        }
        for (const RTTBL_QUEUE& r : out.rows) {
            if (namesARowOfItsOwn(col(r, 1))) {
                special[k->kind].add(r);
            }
        }
    });
    // The kinds whose tables hold an oversized or a postcard row.
    for (const int32_t kind : {388, 390, 392, 396, 411, 415, 417}) {
        EXPECT_TRUE(special.contains(kind)) << kind;
    }
    for (const auto& entry : special) {
        // Named copies: a lambda cannot capture a structured binding in C++20.
        const int32_t kind = entry.first;
        const auto& rows = entry.second;
        const RateTableKind* k = rateTableKind(kind);
        const int column = labelColumn(*k);
        ASSERT_NE(column, 0) << kind;
        win::HeadlessUi ui;
        ui.then("Rate Table", [&rows, kind, column](win::Window& w) {
            ASSERT_EQ(w.rows("?LIST1"), rows.count());
            size_t n = 0;
            for (const RTTBL_QUEUE& r : rows) {
                ++n;
                EXPECT_EQ(w.cell("?LIST1", n, column), printedLabel(kind, r))
                    << "kind " << kind << ", weight " << col(r, 1);
            }
        });
        ShowRateTable(rows, kind, "T");
        EXPECT_TRUE(ui.problems().empty());
    }
}

}  // namespace
}  // namespace qm::tariff::display::test
