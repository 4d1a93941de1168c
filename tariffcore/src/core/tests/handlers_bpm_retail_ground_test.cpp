// Bound Printed Matter and Retail Ground table handlers: single-piece and Retail Ground zone
// prices, presorted piece and pound prices by the entry-and-zone row across the three flat
// generations, refusals and failure texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariffcore/src/core/tests/handler_fixture.hpp"

namespace qm::tariff {
namespace {

using handler_fixture::expectLookups;
using handler_fixture::missingRow;
using handler_fixture::price;
using handler_fixture::refused;
using testkit::countingTable;

// Gives the tests one shared rate file, which they only read through lookups. They never name
// file_, as lookUp passes nothing but the query, so the object has to stay alive while they run.
// The gaps in the rows matter as much as the rows: adding RATE014 or RATE017 rows for 317 would
// turn missing-row cases into prices.
class BoundPrintedMatterAndRetailGround : public ::testing::Test {
  protected:
    // GoogleTest calls this once, before the first test of the suite and without a fixture object,
    // which is why it and file_ are static.
    static void SetUpTestSuite() {
        // The counting tables rise by a cent per column and a dollar per row from the starting
        // price. StdPost$Retail starts at 8.00, so weight 999, the second row, in zone 6, the
        // fifth column, costs 8.00 + 1.00 + 0.04 = 9.04. Moving a column or inserting a row
        // therefore shifts the prices expected below.
        file_ = new testkit::EngineOnRateFile({
            countingTable("BndPm$SingleFlat", {"WEIGHT"}, testkit::kShortZoneColumns,
                          {{"RATE028", "1"}}, 1.00),
            // The 2 lb parcel has no price in zone 5.
            {"BndPm$SingleParcel",
             {"RTTBLCODE", "WEIGHT", "POSTAGE:Z12", "POSTAGE:Z3", "POSTAGE:Z4", "POSTAGE:Z5"},
             {{"RATE028", "1", "2.00", "2.01", "2.02", "2.03"},
              {"RATE028", "2", "3.00", "3.01", "3.02", "0"}}},
            // Flats of RATE014/RATE015: CARRT .10, CARRT:FSS .11, PRESORT .12, PRESORT:FSS .13,
            // POUND .14.
            countingTable(
                "BPM$Flat$PrstCarRt", {"DESTINATION"},
                {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:CARRT:FSS", "POSTAGE::PIECE:PRESORT",
                 "POSTAGE::PIECE:PRESORT:FSS", "POSTAGE::POUND"},
                {{"RATE015", "317"}}, 0.10),
            // RATE016: CARRT .20, PRESORT .21, FSS:SCHEME .22, FSS:SCH:CONT .23,
            // FSS:FAC:CONT .24, POUND .25; RATE018 one dollar more.
            countingTable(
                "BPM$Flat$016$PrstCarRt", {"DESTINATION"},
                {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:PRESORT", "POSTAGE::PIECE:FSS:SCHEME",
                 "POSTAGE::PIECE:FSS:SCH:CONT", "POSTAGE::PIECE:FSS:FAC:CONT", "POSTAGE::POUND"},
                {{"RATE016", "317"}, {"RATE018", "317"}}, 0.20),
            {"BPM$Flat$019$PrstCarRt",
             {"RTTBLCODE", "DESTINATION", "POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:PRESORT",
              "POSTAGE::POUND"},
             {{"RATE019", "317", "0.30", "0.31", "0.32"}, {"RATE028", "327", "0.50", "0.51", "0"}}},
            countingTable("BPM$Prcl$PrstCarRt", {"DESTINATION"},
                          {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:PRESORT", "POSTAGE::POUND"},
                          {{"RATE028", "315"}}, 0.40),
            countingTable("StdPost$Retail", {"WEIGHT"}, testkit::kShortZoneColumns,
                          {{"RATE028", "1"}, {"RATE028", "999"}}, 8.00),
            countingTable("StdPost$LOR", {"WEIGHT"}, testkit::kShortZoneColumns, {{"RATE028", "1"}},
                          7.00),
        });
    }
    // Clearing the pointer leaves nothing dangling between runs, since a repeated run sets the
    // suite up again in the same process.
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }
    static testkit::EngineOnRateFile* file_;
};
// A static data member that is not inline needs this definition outside the class.
testkit::EngineOnRateFile* BoundPrintedMatterAndRetailGround::file_ = nullptr;

// Builds a presorted query, where the lookup value is the DESTINATION row and not a weight. It is
// a double so that a case can pass a fraction: 317.9 must still find row 317. The zone stays 0,
// since the row already stands for entry and zone.
handler_fixture::RateQuery presorted(int16_t designator, int rate_case, double row,
                                     const char* preparation, const char* sort = "") {
    return {.mail_class = "215",
            .rate_case = rate_case,
            .designator = designator,
            .lookup = row,
            .preparation = preparation,
            .sort = sort};
}

// Builds a query priced by weight row and zone column. The rate case stays at RateQuery's default
// of 28, so the tables used here need RATE028 rows.
handler_fixture::RateQuery zoned(const char* mail_class, int16_t designator, double weight,
                                 int16_t zone) {
    return {.mail_class = mail_class, .designator = designator, .lookup = weight, .zone = zone};
}

// The rate case picks the flat table: 15 reads the first one, 16 and 18 the 016 table, 19 and 28
// the 019 table. Different starting prices show which was read, as carrier-route 409 costs 0.10,
// 0.20 and 0.30 at RATE015, RATE016 and RATE019.
TEST_F(BoundPrintedMatterAndRetailGround, PresortedPiecesTakeAPieceAndAPoundPrice) {
    // FSS preparation 410 needs no sort at RATE015, but in the 016 table the sort picks the
    // column. For RATE018 with sort 535 that is the fifth column of the second row: 0.20 + 0.04 +
    // 1.00 = 1.24, with the pound price one cent above.
    expectLookups({
        {"RATE015 FSS presorted flat", presorted(515, 15, 317, "410"), price(0.13, 0.14)},
        {"RATE015 presorted flat", presorted(515, 15, 317, "407"), price(0.12, 0.14)},
        {"RATE015 FSS carrier-route flat", presorted(515, 15, 317, "411"), price(0.11, 0.14)},
        {"RATE015 carrier-route flat", presorted(515, 15, 317, "409"), price(0.10, 0.14)},
        {"RATE016 reads the 016 table", presorted(515, 16, 317, "409"), price(0.20, 0.25)},
        {"RATE016 FSS scheme", presorted(515, 16, 317, "410", "530"), price(0.22, 0.25)},
        {"RATE016 FSS scheme container", presorted(515, 16, 317, "410", "536"), price(0.23, 0.25)},
        {"RATE018 still the 016 table: FSS facility container",
         presorted(515, 18, 317, "410", "535"), price(1.24, 1.25)},
        {"RATE019 reads the 019 table", presorted(515, 19, 317, "407"), price(0.31, 0.32)},
        {"a fraction of the row code is cut off", presorted(515, 19, 317.9, "409"),
         price(0.30, 0.32)},
        {"a pound price of 0.0 is flagged", presorted(515, 28, 327, "409"), price(0.50, 0.0)},
        {"presorted parcel", presorted(516, 28, 315, "407"), price(0.41, 0.42)},
        {"carrier-route parcel", presorted(516, 28, 315.5, "409"), price(0.40, 0.42)},
    });
}

// These tables have no pound column, so price() with one argument expects the pound price to keep
// its stale 9.99.
TEST_F(BoundPrintedMatterAndRetailGround, SinglePieceAndRetailGroundTakeTheZoneColumn) {
    // A stored price of 0 is still a successful lookup: the parcel case in zone 5 expects true and
    // code 1, and expectOutcome looks for status bit 1 to mark the missing price.
    expectLookups({
        {"single-piece flat, zone 0", zoned("215", 513, 1, 0), price(1.00)},
        {"single-piece flat, zone 9", zoned("215", 513, 1, 9), price(1.07)},
        {"single-piece parcel, zone 4", zoned("215", 514, 1, 4), price(2.02)},
        {"single-piece parcel without a zone 5 price", zoned("215", 514, 2, 5), price(0.0)},
        {"retail ground, zone 2", zoned("211", 501, 1, 2), price(8.00)},
        {"retail ground oversized, zone 6", zoned("212", 501, 999, 6), price(9.04)},
        {"retail ground limited overland, zone 0", zoned("211", 502, 1, 0), price(7.00)},
    });
}

// refused() also expects an empty failure text and both stale prices kept, which sets these cases
// apart from a failed read with its -18 and tag.
TEST_F(BoundPrintedMatterAndRetailGround, RefusalsComeBeforeAnyRead) {
    // The code tells what was refused: -10 the preparation, -12 the sort, -16 the zone, -17 a
    // designator that does not belong to the mail class. Designator 513 shows the last one: it
    // prices class 215 above but is refused for 211.
    expectLookups({
        // RATE017 has no rows in the fixture: the refusal does not depend on one.
        {"FSS facility has no column in the 016 table", presorted(515, 17, 317, "410", "529"),
         refused(-12)},
        {"the 019 table has no FSS prices", presorted(515, 19, 317, "410"), refused(-10)},
        {"a parcel preparation without a price", presorted(516, 28, 315, "408"), refused(-10)},
        {"single-piece zone 10", zoned("215", 513, 1, 10), refused(-16)},
        {"retail ground zone 12", zoned("211", 502, 1, 12), refused(-16)},
        {"the undefined designator", zoned("215", 500, 1, 1), refused(-17)},
        {"a Parcel Select designator", zoned("215", 517, 1, 1), refused(-17)},
        {"Bound Printed Matter designator at Retail Ground", zoned("211", 513, 1, 1), refused(-17)},
        {"Media Mail designator at Retail Ground", zoned("212", 503, 1, 1), refused(-17)},
    });
}

// The codes here do have a column, so only the row is missing: 409 is priced in each presort
// table, and zone 1 in each zone table.
TEST_F(BoundPrintedMatterAndRetailGround, AMissingRowFailsWithTheTagOfItsTable) {
    // The tag is not the table name: the three flat tables share one, and StdPost$LOR reports
    // StdPost:LOR:Retail. Each tag starts with a blank because missingRowText appends it directly
    // to the error text. Weight 999 fails for limited overland although StdPost$Retail has that
    // row, so the two tables are kept apart.
    expectLookups({
        {"single-piece flat", zoned("215", 513, 2, 1), missingRow(" [BndPmSingleFlat]")},
        {"single-piece parcel", zoned("215", 514, 3, 1), missingRow(" [BndPmSingleParcel]")},
        {"flats, first generation", presorted(515, 14, 317, "409"),
         missingRow(" [BPM:Flat:PrstCarRt]")},
        {"flats, 016 generation", presorted(515, 17, 317, "409"),
         missingRow(" [BPM:Flat:PrstCarRt]")},
        {"flats, 019 generation, another row", presorted(515, 19, 316, "409"),
         missingRow(" [BPM:Flat:PrstCarRt]")},
        {"parcels", presorted(516, 28, 317, "409"), missingRow(" [BPM:Prcl:PrstCarRt]")},
        {"retail ground", zoned("211", 501, 2, 1), missingRow(" [StdPost:Retail]")},
        {"limited overland", zoned("211", 502, 999, 1), missingRow(" [StdPost:LOR:Retail]")},
    });
}

}  // namespace
}  // namespace qm::tariff
