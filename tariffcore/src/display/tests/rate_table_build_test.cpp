// TARIFF:MAKERTTBLQUEUE: the checks of the query, the choice of title, kind and table by
// designator, rate case and preparation, and the failures.

#include <gtest/gtest.h>

#include "platform/report/report.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/display/rate_table_choices.hpp"
#include "tariffcore/src/display/rate_table_print.hpp"
#include "tariffcore/src/display/row_builders.hpp"
#include "tariffcore/src/display/tests/display_fixture.hpp"

namespace qm::tariff::display::test {
namespace {

// Checks how a rate query becomes a queue of display rows: the choice of table, title and kind,
// the filling of the queue, and what is left behind after a failure. The tests take a query from
// ratedQuery, often change a field or two, and pass it to chooseTable, which only picks, or to
// makeRateTableQueue, which also fills the queue and writes completion code, kind and display name
// back to the query. Rows reach the queue through a RowSink, so a test can put in one that refuses
// them.
class RateTableBuild : public testkit::RateFileSuite<DisplayTables> {
  protected:
    // Messages pile up here until clear() is called, so a loop that expects exactly one message
    // per case has to clear it at the start of each pass.
    rt::HookRecorder hooks;
};

// Each case breaks one thing: the version (5 for 6), the size (1556 for 1557), or the date, one
// below the start of rate case 14. The last case has a good group and fails with -2, which tells a
// refused date from a refused group (-1).
TEST_F(RateTableBuild, RefusesABadGroupOrDateAndLeavesTheQueue) {
    struct Case {
        int32_t version;
        int32_t size;
        int32_t date;
        int32_t completion;
    } cases[] = {
        {5, 1557, testkit::dateIn(19), -1},
        {6, 1556, testkit::dateIn(19), -1},
        {6, 1557, testkit::effectiveDate(14) - 1, -2},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = ratedQuery(510, 19);
        q.H_GROUPVERSIONCODE = c.version;
        q.H_GROUPSIZE = c.size;
        q.H_EFFECTIVEDATE = c.date;
        // Kind 388 and the one blank row are markers: finding both unchanged afterwards shows that
        // the refusal came before anything was reset.
        q.O_RATETBLQUEUETYPE = 388;
        RateTableQueue rows;
        rows.add(blankRow());
        RowSink sink(rows);
        EXPECT_FALSE(makeRateTableQueue(q, sink));
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.completion);
        EXPECT_EQ(rows.count(), 1u);
        EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 388);
    }
    // The recorder is not cleared between the cases, so this one check covers all three refusals.
    EXPECT_TRUE(hooks.messages().empty());
}

TEST_F(RateTableBuild, UnsupportedDesignatorsShowTheBox) {
    // 518 is refused later than the others: its queue is already emptied and its kind and name
    // already set to 380 and "Rate Table Display", yet it ends with the same code and message.
    for (const int16_t d : {0, 100, 200, 300, 400, 500, 518}) {
        hooks.clear();
        TYPRTQUERYDATA q = ratedQuery(d, 19);
        q.O_RATETBLQUEUETYPE = 388;
        RateTableQueue rows;
        rows.add(blankRow());
        RowSink sink(rows);
        EXPECT_FALSE(makeRateTableQueue(q, sink)) << d;
        EXPECT_EQ(+q.H_COMPLETIONCODE, -17) << d;
        ASSERT_EQ(hooks.messages().size(), 1u) << d;
        EXPECT_EQ(hooks.messages()[0].text,
                  "Test piece is not supported for displaying or printing.");
        EXPECT_EQ(hooks.messages()[0].caption, "Unsupported Rate");
        EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Exclamation);
        // Only a designator that passes the first test empties the queue.
        EXPECT_EQ(rows.count(), d == 518 ? 0u : 1u) << d;
        EXPECT_EQ(+q.O_RATETBLQUEUETYPE, d == 518 ? 380 : 388) << d;
        EXPECT_EQ(q.O_RATETBLDISPLAYNAME.view(), d == 518 ? "Rate Table Display" : "") << d;
    }
}

// A filled queue knows its rate case and mailing date, and the printed table says them in its
// title; a queue the library never filled says nothing.
TEST_F(RateTableBuild, TheTableSaysItsRateCaseAndMailingDate) {
    TYPRTQUERYDATA q = ratedQuery(302, 17);
    RateTableQueue rows;
    // Has to be asked before the fill, since the same queue gains its origin from
    // makeRateTableQueue.
    EXPECT_EQ(tableOrigin(rows), "");
    RowSink sink(rows);
    ASSERT_TRUE(makeRateTableQueue(q, sink));
    const auto date = [](int32_t d) { return rt::clip(rt::left(rt::format(d, "D2"))); };
    const std::string origin = "Rate case RATE017 of " + date(testkit::effectiveDate(17)) +
                               ", mailing date " + date(q.H_EFFECTIVEDATE);
    EXPECT_EQ(tableOrigin(rows), origin);
    // Must exist before PrintRateTable runs, so that the job lands in the recorder.
    const report::ScopedRecordingPrinter printer;
    PrintRateTable(rows, q.O_RATETBLQUEUETYPE, "Title");
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_NE(printer.jobs()[0].pages[0].find("Title -- " + origin), nullptr);
}

// The same designator changes its title with the rate case: 302 between 16 and 17, 510 somewhere
// after 16 and by 19.
TEST_F(RateTableBuild, TitlesFollowTheRatedRateCase) {
    struct Case {
        int16_t designator;
        int rateCase;
        const char* title;
    } cases[] = {
        {302, 16, "First Class Mail Retail - Flats and Parcels"},
        {302, 17, "First Class Package Serices (Retail)"},
        {510, 16, "Parcel Select - Non-Presort"},
        {510, 19, "Parcel Select Ground"},
        {205, 19, "Priority Commercial Plus - Regional Rate Boxes"},
        {204, 19, "Priority Commercial Base - Regional Rate Boxes"},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = ratedQuery(c.designator, c.rateCase);
        const TableChoice* choice = chooseTable(q);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->titleFor(q), c.title) << c.designator << " " << c.rateCase;
    }
    // Both regional-box designators read the same table.
    TYPRTQUERYDATA base = ratedQuery(204, 19);
    TYPRTQUERYDATA plus = ratedQuery(205, 19);
    // 204 and 205 therefore differ in their titles alone, as the cases above show.
    EXPECT_EQ(chooseTable(base)->builder, chooseTable(plus)->builder);
}

TEST_F(RateTableBuild, ANeverRatedQueryTakesTheOldestTableAndTitle) {
    struct Case {
        int16_t designator;
        std::string_view builder;
        std::string_view title;
    } cases[] = {
        {303, "FCM$CommLtr", "First Class Mail - Commercial Letters and Cards"},
        {406, "Stdm$Flt$Comm$CarRt", "STDM Flat Commercial - Carrier Route"},
        {515, "BPM$Flat$PrstCarRt", "Bound Printed Matter - CarRt/Presort Flats"},
        {302, "FCM$RetlFlatParcel", "First Class Mail Retail - Flats and Parcels"},
        {410, "STDM$MktP$Comm", "STDM Marketing Parcel - Commercial"},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = ratedQuery(c.designator, 19);
        // Without a rate case the choice falls back to the unnumbered table, although the query
        // was set up for 19: 303 gives FCM$CommLtr here, but FCM$019$CommLtr when the rate case is
        // kept.
        q.O_RATECASEUSED.clear();
        const TableChoice* choice = chooseTable(q);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->builder, c.builder);
        EXPECT_EQ(choice->titleFor(q), c.title);
    }
}

// A table version stays in force until a later one replaces it: 406 still reads the 016 table
// under rate case 25 and the 026 table under 26. For 408 the preparation counts too: 402 picks
// automation and 403 non-automation, while under rate case 15 even 404 gets the one undivided
// table.
TEST_F(RateTableBuild, TableVersionsByRateCaseAndPreparation) {
    struct Case {
        int16_t designator;
        int rateCase;
        std::string_view preparation;
        std::string_view builder;
    } cases[] = {
        {303, 26, "401", "FCM$026$CommLtr"},
        {303, 19, "401", "FCM$019$CommLtr"},
        {303, 18, "401", "FCM$CommLtr"},
        {406, 26, "401", "Stdm$Flt$026$Comm$CarRt"},
        {406, 25, "401", "Stdm$Flt$016$Comm$CarRt"},
        {406, 15, "401", "Stdm$Flt$Comm$CarRt"},
        {408, 19, "402", "Stdm$Flt$019$Comm$Regular automation"},
        {408, 19, "403", "Stdm$Flt$019$Comm$Regular non-automation"},
        {408, 18, "402", "Stdm$Flt$016$Comm$Regular automation"},
        {408, 19, "401", ""},
        {408, 16, "404", ""},
        {408, 15, "404", "Stdm$Flt$Comm$Regular"},
        {409, 18, "403", "Stdm$Flt$016$NProf$Regular non-automation"},
        {515, 19, "401", "BPM$Flat$019$PrstCarRt"},
        {515, 16, "401", "BPM$Flat$016$PrstCarRt"},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = ratedQuery(c.designator, c.rateCase, c.preparation);
        const TableChoice* choice = chooseTable(q);
        // An empty builder name is still a choice: the designator is known but has no table for
        // that preparation. Null would mean no choice at all.
        ASSERT_NE(choice, nullptr) << c.designator;
        EXPECT_EQ(choice->builder, c.builder) << c.designator << " " << c.rateCase;
    }
}

// Choices, builders, tables and fields are tied together by name only, so a misspelt or renamed
// one shows up here and not when compiling.
TEST_F(RateTableBuild, EveryChoiceHasItsBuilderAndEveryBuilderItsFields) {
    for (const TableChoice& c : tableChoices()) {
        if (!c.builder.empty()) {
            EXPECT_NE(findBuilder(c.builder), nullptr) << c.builder;
        }
    }
    const std::vector<const RowBuilder*> all = allBuilders();
    // Change this count whenever a builder is added or removed.
    EXPECT_EQ(all.size(), 66u);
    for (const RowBuilder* b : all) {
        const qm::tps::TableSchema* schema = findRateTable(b->table());
        ASSERT_NE(schema, nullptr) << b->table();
        for (const std::string_view f : b->fields()) {
            EXPECT_GE(schema->fieldIndex(f), 0) << b->table() << " " << f;
        }
    }
}

TEST_F(RateTableBuild, NoTableForThePreparationGivesAnEmptyQueue) {
    TYPRTQUERYDATA q = ratedQuery(408, 19, "401");
    Built b = build(q);
    // A missing table for the preparation counts as success with code 1, unlike an unsupported
    // designator, which returns false with -17.
    EXPECT_TRUE(b.result);
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(b.rows.count(), 0u);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 380);
    EXPECT_EQ(q.O_RATETBLDISPLAYNAME.view(), "Rate Table Display");
}

TEST_F(RateTableBuild, DestinationEntryOfAnotherPreparationCarriesWeightsOnly) {
    TYPRTQUERYDATA q = ratedQuery(507, 19, "406");
    Built b = build(q);
    EXPECT_TRUE(b.result);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 380);
    EXPECT_EQ(q.O_RATETBLDISPLAYNAME.view(), "Rate Table Display");
    ASSERT_EQ(b.rows.count(), 4u);
    for (const RTTBL_QUEUE& r : b.rows) {
        EXPECT_GT(col(r, 1), 0);
        // Columns 2 to 12 stay zero, so the four rows hold nothing but their weight in column 1;
        // the kind and name also stay at their general values.
        for (int c = 2; c <= 12; ++c) {
            EXPECT_EQ(col(r, c), 0);
        }
        EXPECT_TRUE(r.RTQ_QCOL_13.blank());
    }
}

TEST_F(RateTableBuild, ASecondCallLeavesOnlyItsOwnRows) {
    rt::RegisteredQueue<RTTBL_QUEUE> rows;
    TYPRTQUERYDATA q = ratedQuery(510, 19);
    // The one-argument call finds its queue through this handle, so the registered queue has to
    // live as long as the query is used.
    q.O_RATETBLQUEUEREF = static_cast<uint32_t>(rows.handle());
    EXPECT_TRUE(makeRateTableQueue(q));
    EXPECT_EQ(rows.queue().count(), 3u);
    q.W_TPSRATETABLEDESIGNATION = 101;
    EXPECT_TRUE(makeRateTableQueue(q));
    // Two rows, not five: the three rows of the first call are gone.
    EXPECT_EQ(rows.queue().count(), 2u);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 381);
    EXPECT_EQ(q.O_RATETBLDISPLAYNAME.view(), "Priority Mail Express - Retail");
}

TEST_F(RateTableBuild, AReferenceWithoutQueueIsReportedAndFails) {
    TYPRTQUERYDATA q = ratedQuery(510, 19);
    // An unlikely value set beforehand: finding 77 again shows that the call failed before it
    // touched the completion code.
    q.H_COMPLETIONCODE = 77;
    q.O_RATETBLQUEUEREF = 0;
    EXPECT_FALSE(makeRateTableQueue(q));
    EXPECT_EQ(+q.H_COMPLETIONCODE, 77);
    ASSERT_EQ(hooks.messages().size(), 1u);
    EXPECT_EQ(hooks.messages()[0].text, "cComRtTbl:Queue:014.MakeQueue: NULL QUEUE");
    EXPECT_TRUE(hooks.stops().empty());
}

// A queue that stops growing after a number of rows.
class FullAfter final : public RowSink {
  public:
    FullAfter(RateTableQueue& q, size_t limit) : RowSink(q), limit_(limit) {}
    bool append(const RTTBL_QUEUE& row) override {
        // The count is tested first, so a refused row never reaches the base class. With a limit
        // of 2, rows are taken at counts 0 and 1 and refused at 2.
        return queue().count() < limit_ && RowSink::append(row);
    }

  private:
    size_t limit_;
};

TEST_F(RateTableBuild, AFailedAddIsReportedAndKeepsTheRowsBefore) {
    TYPRTQUERYDATA q = ratedQuery(510, 19);
    RateTableQueue rows;
    // This query yields three rows, so a limit of 2 refuses the last one.
    FullAfter sink(rows, 2);
    EXPECT_FALSE(makeRateTableQueue(q, sink));
    // The code ends at 0, neither the 1 of a finished table nor one of the negative refusals.
    EXPECT_EQ(+q.H_COMPLETIONCODE, 0);
    EXPECT_EQ(rows.count(), 2u);
    ASSERT_EQ(hooks.messages().size(), 1u);
    EXPECT_EQ(hooks.messages()[0].text,
              "Error adding to display queue for Parcel Select Ground:\r\n8: Insufficient Memory");
    EXPECT_EQ(hooks.messages()[0].caption, "Error");
    EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Stop);
}

TEST_F(RateTableBuild, AFailedAddInTheTrayTableStillSortsAndDropsTheFirstSpacer) {
    TYPRTQUERYDATA q = ratedQuery(207, 19);
    RateTableQueue rows;
    FullAfter sink(rows, 3);  // spacer, heading, Full Tray; Half Tray is refused
    EXPECT_FALSE(makeRateTableQueue(q, sink));
    // Three rows were accepted and the leading spacer is then removed, which leaves two; the
    // clean-up runs despite the failed add.
    ASSERT_EQ(rows.count(), 2u);
    EXPECT_EQ(label(*rows.get(1)), "--- DNDC -");
    EXPECT_EQ(label(*rows.get(2)), "Full Tray");
}

}  // namespace
}  // namespace qm::tariff::display::test
