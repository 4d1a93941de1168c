// Every designator of the designator table builds its rows on the shipped rate data in every
// rate case whose rows its table holds, with a kind that the window and the report know.

#include <gtest/gtest.h>

#include <set>

#include "platform/runtime/hook_recorder.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/display/rate_table_choices.hpp"
#include "tariffcore/src/display/row_builders.hpp"
#include "tariffcore/src/display/tests/display_fixture.hpp"

namespace qm::tariff::display::test {
namespace {

class ShippedTables : public testkit::ShippedRateData {};

TEST_F(ShippedTables, EveryDesignatorBuildsInEveryRateCaseOfItsTable) {
    rt::HookRecorder hooks;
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
            ASSERT_NE(chosen, nullptr);
            const RowBuilder* b = findBuilder(chosen->builder);
            if (b == nullptr) {
                continue;  // a preparation without a table of that rate case
            }
            const RateTable* table = findRateTableEntry(b->table());
            ASSERT_NE(table, nullptr) << b->table();
            if (!table->rate_cases.contains(rc)) {
                continue;
            }
            Built out = build(q);
            EXPECT_TRUE(out.result) << c.designator << " RATE0" << rc;
            EXPECT_GT(out.rows.count(), 0u) << c.designator << " " << b->table() << " RATE0" << rc;
            EXPECT_TRUE(isKnownKind(q.O_RATETBLQUEUETYPE));
            ++built;
        }
    }
    EXPECT_GT(built, 400);
    EXPECT_TRUE(hooks.messages().empty());
}

}  // namespace
}  // namespace qm::tariff::display::test
