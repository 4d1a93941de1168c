// The row builders on small tables: labels of the weight column, the zone headings and order
// of the Bound Printed Matter presort table, the code tables, destination entry, and the
// Marketing Mail tables read whole or as a grid.

#include <gtest/gtest.h>

#include "platform/runtime/hook_recorder.hpp"
#include "tariffcore/src/display/row_builders.hpp"
#include "tariffcore/src/display/tests/display_fixture.hpp"

namespace qm::tariff::display::test {
namespace {

// The query is a member so that a test can read what the build wrote into it, such as the queue
// type or the display name, after rowsOf has returned. Each rowsOf call replaces it, so checks on
// q must stand between the call they belong to and the next one.
class RowBuilders : public testkit::RateFileSuite<DisplayTables> {
  protected:
    // Rates a query, builds its table and returns the rows. Both checks are non-fatal: a failed
    // build is reported with its designator and the caller still gets the rows, which is why tests
    // that index them assert the count first.
    Built rowsOf(int16_t designator, int rateCase, std::string_view preparation = "401") {
        q = ratedQuery(designator, rateCase, preparation);
        Built b = build(q);
        EXPECT_TRUE(b.result) << designator;
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
        return b;
    }
    std::vector<std::string> labels(const RateTableQueue& rows) {
        std::vector<std::string> out;
        for (const RTTBL_QUEUE& r : rows) {
            out.push_back(label(r));
        }
        return out;
    }
    // Column 14 holds the second text of a row: the zone in the presort table, the destination
    // entry in the Marketing Mail tables.
    std::vector<std::string> entries(const RateTableQueue& rows) {
        std::vector<std::string> out;
        for (const RTTBL_QUEUE& r : rows) {
            out.push_back(r.RTQ_QCOL_14.str());
        }
        return out;
    }
    TYPRTQUERYDATA q{};
    // Constructed with the fixture, so it is in place before a test body builds anything and can
    // hand back the debug lines afterwards.
    rt::HookRecorder hooks;
};

TEST_F(RowBuilders, WeightLabels) {
    using V = std::vector<std::string>;
    // Labels are compared with their padding. " 1.0" is filled to the width of "20.0" and "   8.0"
    // to that of "15.999", while the 303 labels carry no leading blanks.
    EXPECT_EQ(labels(rowsOf(510, 19).rows), (V{" 1.0", "20.0", "Oversized"}));
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 388);
    EXPECT_EQ(labels(rowsOf(511, 16).rows), (V{"   8.0", "15.999"}));
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 393);
    EXPECT_EQ(labels(rowsOf(303, 18).rows), (V{"1.0", "3.5", "Postcard"}));
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 390);
}

TEST_F(RowBuilders, ZonesOneAndTwoShareOnePrice) {
    const Built b = rowsOf(101, 19);
    // A fatal check, because the next line dereferences the pointer that get returns.
    ASSERT_EQ(b.rows.count(), 2u);
    // get counts from 1, unlike atIndex, which counts from 0 in the tests below.
    const RTTBL_QUEUE& r = *b.rows.get(1);
    EXPECT_DOUBLE_EQ(col(r, 1), 0.5);
    EXPECT_DOUBLE_EQ(col(r, 2), 20.00);
    EXPECT_DOUBLE_EQ(col(r, 3), 20.00);
    EXPECT_DOUBLE_EQ(col(r, 4), 20.01);
    // The fixture's prices rise by a cent per column: from 20.01 in column 4, six columns on gives
    // 20.07. Column 11 lies past the last zone and stays zero.
    EXPECT_DOUBLE_EQ(col(r, 10), 20.07);
    EXPECT_EQ(col(r, 11), 0);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 381);
    // Zone columns of the parcel tables: Z12 twice, then Z3 .. Z9.
    const Built parcels = rowsOf(510, 19);
    ASSERT_GE(parcels.rows.count(), 2u);
    const RTTBL_QUEUE& p = *parcels.rows.get(2);
    EXPECT_DOUBLE_EQ(col(p, 2), col(p, 3));
    EXPECT_DOUBLE_EQ(col(p, 4), 11.01);
}

TEST_F(RowBuilders, RatesReadAreThoseOfTheDateNotOfTheRating) {
    // Rated in RATE016 wording, asked for on a RATE019 date: the RATE019 rows are read.
    TYPRTQUERYDATA query = ratedQuery(302, 16);
    // The date has to change after the rating and before the build; rowsOf does both in one go, so
    // this test holds its own query.
    query.H_EFFECTIVEDATE = testkit::dateIn(19);
    Built b = build(query);
    EXPECT_EQ(b.rows.count(), 2u);
    EXPECT_EQ(query.O_RATETBLDISPLAYNAME.view(), "First Class Mail Retail - Flats and Parcels");
}

TEST_F(RowBuilders, BoundPrintedMatterPresortRowsSortUnderZoneHeadings) {
    const Built b = rowsOf(516, 19);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 398);
    ASSERT_EQ(b.rows.count(), 4u);
    // Column 1 carries the value the rows are sorted by. It is not always the destination code:
    // 327 sorts as 301, ahead of 303, and 328 sorts as 310, ahead of 312.
    const std::vector<double> order{301, 303, 310, 312};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(col(b.rows.atIndex(i), 1), order[i]);
    }
    // A heading stands in the first row of its group, and the row after it in the zone group has
    // an empty label.
    EXPECT_EQ(labels(b.rows), (std::vector<std::string>{"Zone", "", "Dest.Ent.", "   DNDC"}));
    EXPECT_EQ(entries(b.rows), (std::vector<std::string>{"Local 1&2", "3", "1 & 2", "3"}));
    // The prices follow their row through the sort: 327 was the third row of the table.
    EXPECT_DOUBLE_EQ(col(b.rows.atIndex(0), 2), 3.00);
    EXPECT_DOUBLE_EQ(col(b.rows.atIndex(0), 4), 3.02);
}

TEST_F(RowBuilders, ZoneHeadingsOfEveryDestination) {
    struct Case {
        int32_t destination;
        double sortValue;
        const char* top;
        const char* second;
    } cases[] = {{327, 301, "Zone", "Local 1&2"},
                 {305, 305, "", "5"},
                 {328, 310, "Dest.Ent.", "1 & 2"},
                 {313, 313, "", "4"},
                 {315, 315, "   DSCF", ""},
                 {317, 317, "    DDU", ""},
                 {320, 320, "", ""}};
    for (const Case& c : cases) {
        // A fresh row for each case, so that text from the case before cannot show up where an
        // empty string is expected.
        RTTBL_QUEUE row = blankRow();
        labelZoneRow(row, c.destination);
        EXPECT_EQ(col(row, 1), c.sortValue);
        EXPECT_EQ(label(row), c.top) << c.destination;
        EXPECT_EQ(row.RTQ_QCOL_14.str(), c.second) << c.destination;
    }
}

TEST_F(RowBuilders, DestinationEntryMachinableStopsAbove35Pounds) {
    // The same designator gives two tables, chosen by the preparation: 404 ends at the 35 pound
    // row, while 405 has two rows more and closes with "Oversized".
    const Built m = rowsOf(507, 19, "404");
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 395);
    ASSERT_EQ(m.rows.count(), 2u);
    EXPECT_EQ(col(m.rows.atIndex(1), 1), 35);
    EXPECT_DOUBLE_EQ(col(m.rows.atIndex(1), 2), 6.00);
    // This kind leaves the label column empty; the weight stands in column 1 alone.
    EXPECT_TRUE(m.rows.atIndex(1).RTQ_QCOL_13.blank());
    const Built n = rowsOf(507, 19, "405");
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 396);
    ASSERT_EQ(n.rows.count(), 4u);
    EXPECT_DOUBLE_EQ(col(n.rows.atIndex(0), 2), 5.01);
    EXPECT_EQ(label(n.rows.atIndex(3)), "Oversized");
}

TEST_F(RowBuilders, TrayBoxesByEntryWithHeadingsAndSpacers) {
    const Built b = rowsOf(207, 19);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 406);
    // Per entry there is a heading, then its containers, with an empty row between the groups.
    // DSCF shows no half tray, so the second group is one row shorter.
    EXPECT_EQ(labels(b.rows), (std::vector<std::string>{"--- DNDC -", "Half Tray", "Full Tray", "",
                                                        "--- DSCF -", "Full Tray"}));
    // Column 1 is the zone-1-and-2 price of the container.
    EXPECT_DOUBLE_EQ(col(b.rows.atIndex(1), 1), 31.00);
    // Prices start in column 1 here, without the doubled first zone, so column 8 is seven cents
    // above it: 31.00 + 0.07.
    EXPECT_DOUBLE_EQ(col(b.rows.atIndex(1), 8), 31.07);
    EXPECT_EQ(col(b.rows.atIndex(3), 1), 0);
}

TEST_F(RowBuilders, NamesOfEntriesAndContainers) {
    // raw keeps the trailing blank of the fixed-width name, view drops it. A code without a name
    // yields a blank text, not an error, as 605 and 614 show.
    EXPECT_EQ(entryName(602).raw(), "DNDC ");
    EXPECT_EQ(entryName(613).view(), "OTHR");
    EXPECT_TRUE(entryName(605).blank());
    EXPECT_TRUE(entryName(614).blank());
    EXPECT_EQ(containerName(327).view(), "Surface Trans.");
    EXPECT_TRUE(containerName(330).blank());
}

TEST_F(RowBuilders, RegionalBoxesAndCriticalMail) {
    EXPECT_EQ(labels(rowsOf(204, 19).rows), (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 384);
    const Built c = rowsOf(208, 16);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 388);
    EXPECT_EQ(labels(c.rows), (std::vector<std::string>{"LTR", "  w/Sig", "FLAT", "  w/Sig"}));
    // Column 1 holds a code here, not a weight: 320 is the signature row that follows "LTR".
    EXPECT_EQ(col(c.rows.atIndex(1), 1), 320);
}

TEST_F(RowBuilders, MarketingParcelsGroupedByWeightCode) {
    const Built b = rowsOf(410, 19);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 404);
    ASSERT_EQ(b.rows.count(), 13u);
    // Pairs of entry code and weight code. The weight code sorts downwards, 997 to 995, and the
    // entry code upwards within it. The second {604, 997} is the separator: it carries the keys of
    // the DDU row so that it sorts to the end of its group, giving 4 + 1 + 4 + 4 = 13 rows.
    const std::vector<std::pair<double, double>> order{
        {601, 997}, {602, 997}, {603, 997}, {604, 997}, {604, 997}, {601, 996}, {602, 996},
        {603, 996}, {604, 996}, {601, 995}, {602, 995}, {603, 995}, {604, 995}};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(col(b.rows.atIndex(i), 1), order[i].first) << i;
        EXPECT_EQ(col(b.rows.atIndex(i), 2), order[i].second) << i;
    }
    EXPECT_EQ(label(b.rows.atIndex(0)), "3.3 oz.");
    EXPECT_EQ(b.rows.atIndex(0).RTQ_QCOL_14.str(), "None");
    EXPECT_EQ(label(b.rows.atIndex(5)), "more than");
    EXPECT_EQ(label(b.rows.atIndex(9)), "+ per pc.");
    EXPECT_TRUE(b.rows.atIndex(9).RTQ_QCOL_14.blank());
    // The separator after the DDU row: no prices, no entry name.
    const RTTBL_QUEUE& sep = b.rows.atIndex(4);
    EXPECT_GT(col(b.rows.atIndex(3), 3), 0);
    EXPECT_EQ(col(sep, 3), 0);
    EXPECT_TRUE(sep.RTQ_QCOL_14.blank());
    EXPECT_EQ(q.O_RATETBLDISPLAYNAME.view(), "Marketing Mail Marketing Parcel - Commercial");
}

TEST_F(RowBuilders, ParcelSeparatorCarriesNoPrice) {
    const Built b = rowsOf(412, 19);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 405);
    const RTTBL_QUEUE& sep = b.rows.atIndex(4);
    EXPECT_EQ(col(sep, 1), 604);
    // Columns 1 and 2 are left out because the separator does hold its sort keys there; the prices
    // start at column 3.
    for (int c = 3; c <= 9; ++c) {
        EXPECT_EQ(col(sep, c), 0) << c;
    }
    // The neighbouring row does have a price, so the zeros above belong to the separator and not
    // to an empty table.
    EXPECT_GT(col(b.rows.atIndex(3), 3), 0);
}

TEST_F(RowBuilders, NonprofitNonautomationLettersWeighMoreFrom2019) {
    EXPECT_EQ(label(rowsOf(405, 18).rows.atIndex(0)), "3.3 Oz.");
    TYPRTQUERYDATA later = ratedQuery(405, 19);
    // With the date set back, the rows are those of RATE018, yet the label reads 4.0 and not 3.3:
    // the weight in the label follows the rate case of the rating, not that of the rows.
    later.H_EFFECTIVEDATE = testkit::dateIn(18);  // the RATE018 rows, rated in RATE019 wording
    Built b = build(later);
    ASSERT_GT(b.rows.count(), 0u);
    EXPECT_EQ(label(b.rows.atIndex(0)), "4.0 Oz.");
    EXPECT_EQ(label(b.rows.atIndex(6)), "4.0 Oz.");  // 996/602
}

TEST_F(RowBuilders, RegularFlatGridOf2019) {
    const Built b = rowsOf(409, 19, "403");
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 413);
    EXPECT_EQ(q.O_RATETBLDISPLAYNAME.view(), "Marketing Mail Flat Non-Profit - Non-Automation");
    // 4 + separator + 4 rows, then one row per 995 row.
    ASSERT_EQ(b.rows.count(), 13u);
    for (const RTTBL_QUEUE& r : b.rows) {
        // In a grid the two code columns are empty in all rows, so nothing can be looked up by
        // code afterwards; the tests go by position.
        EXPECT_EQ(col(r, 1), 0);
        EXPECT_EQ(col(r, 2), 0);
    }
    EXPECT_EQ(labels(b.rows)[0], "4.0 Oz.");
    EXPECT_EQ(entries(b.rows)[3], "DDU");
    EXPECT_DOUBLE_EQ(col(b.rows.atIndex(0), 3), 2.40);  // 601/997 is the third row
    EXPECT_EQ(labels(b.rows)[9], "+ per pc");
    EXPECT_EQ(entries(b.rows)[9], "None");
    // Automation reads the other price set of the same rows.
    const Built a = rowsOf(409, 19, "402");
    // A cent above the 2.40 of the non-automation table, in the same cell.
    EXPECT_DOUBLE_EQ(col(a.rows.atIndex(0), 3), 2.41);
}

TEST_F(RowBuilders, CarrierRouteFlatGrids) {
    const Built b16 = rowsOf(406, 18);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 408);
    EXPECT_EQ(b16.rows.count(), 11u);
    EXPECT_EQ(entries(b16.rows)[3], "DFSS");
    EXPECT_TRUE(b16.rows.atIndex(5).RTQ_QCOL_14.blank());
    const Built b26 = rowsOf(406, 27);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 416);
    // The 11 rows are 5, a separator and 5, as in the older grid; a second separator at index 11
    // and five per-piece rows follow.
    ASSERT_EQ(b26.rows.count(), 11u + 1 + 5);
    for (int c = 1; c <= 12; ++c) {
        EXPECT_EQ(col(b26.rows.atIndex(11), c), 0);
    }
    EXPECT_EQ(labels(b26.rows)[12], "+ per pc");
}

TEST_F(RowBuilders, AMissingGridCellShowsZeroPricesAndIsTraced) {
    const Built b = rowsOf(406, 14);
    EXPECT_EQ(+q.O_RATETBLQUEUETYPE, 402);
    ASSERT_EQ(b.rows.count(), 12u);  // 5, separator, 5, the one closing row
    // 603/997 is missing: zero, not the prices of the row before.
    EXPECT_GT(col(b.rows.atIndex(1), 1), 0);
    // The row of a missing cell is still added and keeps its entry name, so the rows below it do
    // not move up.
    EXPECT_EQ(col(b.rows.atIndex(2), 1), 0);
    EXPECT_EQ(entries(b.rows)[2], "DSCF");
    EXPECT_EQ(labels(b.rows)[11], "+ per pc");
    EXPECT_DOUBLE_EQ(col(b.rows.atIndex(11), 1), 0.60);
    bool traced = false;
    for (const std::string& line : hooks.debugLines()) {
        // Looks for the key of the missing cell alone, so the rest of the trace line may be
        // reworded freely.
        traced = traced || line.find("RATE014/603/997") != std::string::npos;
    }
    EXPECT_TRUE(traced);
}

}  // namespace
}  // namespace qm::tariff::display::test
