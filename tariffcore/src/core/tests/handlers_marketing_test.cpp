// Marketing Mail table handlers: the handler by shape and rate case, the table by designator,
// the one-read and two-read paths, the entry of the second read, the column tables of letters,
// flats and parcels, refusals and the pass tags of failed reads.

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

// Key columns in the order in which the rows below give their values after the rate case: in
// RATE015, 601, 997 the entry is 601 and the weight code 997. One nonprofit parcel table swaps the
// two on purpose.
const std::vector<std::string> kKey = {"ENTRY", "WEIGHTCODE"};
// These four columns open the letter tables, so they take hundredths .00 to .03 and the first
// column added after them gets .04. Reordering them or adding one would shift the expected prices
// of those tables.
const std::vector<std::string> kCarrierRoute = {"POSTAGE::CR:SATUR", "POSTAGE::CR:HDPLUS",
                                                "POSTAGE::CR:HIDENS", "POSTAGE::CR:BASIC"};

// Returns the columns of the first list followed by those of the second. The first is taken by
// value, so kCarrierRoute stays unchanged and can start several tables.
std::vector<std::string> with(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Prices below are named by their row (the integer part: the row's place in its table, plus
// the table's base) and their column (hundredths: the column's place).
class MarketingHandler : public ::testing::Test {
  protected:
    // Builds the tables and one engine over them once for the suite.
    static void SetUpTestSuite() {
        // The weight code tells the reads apart. Row 997 serves a single read that gives a piece
        // price; otherwise row 996 gives the pound price first and row 995 the piece price second.
        // Bases lie at least 10 apart, so a table has room for ten rows before its prices run into
        // the next one. Append rows at the end of a table, since inserting one renumbers those
        // after it. Several gaps are deliberate, as tests expect the missing row to be reported.
        file_ = new testkit::EngineOnRateFile({
            // Letters before RATE019. CR:SATUR .00, HDPLUS .01, HIDENS .02, BASIC .03,
            // AUTOM:5DIG .04, 3DIG .05, AADC .06, MIXEDAADC .07.
            countingTable("STDM$Ltr$Comm$CrAutom", kKey,
                          with(kCarrierRoute, {"POSTAGE::AUTOM:5DIG", "POSTAGE::AUTOM:3DIG",
                                               "POSTAGE::AUTOM:AADC", "POSTAGE::AUTOM:MIXEDAADC"}),
                          {{"RATE015", "601", "997"},   // 10
                           {"RATE015", "601", "996"},   // 11
                           {"RATE015", "601", "995"},   // 12
                           {"RATE017", "603", "997"},   // 13
                           {"RATE016", "601", "997"}},  // 14
                          10),
            countingTable("Stdm$Ltr$NProf$CrAutom", kKey,
                          with(kCarrierRoute, {"POSTAGE::AUTOM:5DIG", "POSTAGE::AUTOM:3DIG",
                                               "POSTAGE::AUTOM:AADC", "POSTAGE::AUTOM:MIXEDAADC"}),
                          {{"RATE015", "602", "996"},   // 20
                           {"RATE015", "601", "995"}},  // 21
                          20),
            // Letters from RATE019: AUTOM:5DIG .04, AADC .05, MIXEDAADC .06.
            countingTable("STDM$Ltr$019$Comm$CrAutom", kKey,
                          with(kCarrierRoute, {"POSTAGE::AUTOM:5DIG", "POSTAGE::AUTOM:AADC",
                                               "POSTAGE::AUTOM:MIXEDAADC"}),
                          {{"RATE028", "601", "997"}}, 30),
            countingTable("Stdm$Ltr$019$NProf$CrAutom", kKey,
                          with(kCarrierRoute, {"POSTAGE::AUTOM:5DIG", "POSTAGE::AUTOM:AADC",
                                               "POSTAGE::AUTOM:MIXEDAADC"}),
                          {{"RATE028", "601", "997"}}, 40),
            // Nonautomation letters: MACH:AADC .04, MACH:MIXEDAADC .05, NONMACH:5DIG .06,
            // 3DIG .07, ADC .08, MIXEDADC .09.
            countingTable(
                "STDM$Ltr$Comm$NonAutom", kKey,
                with(kCarrierRoute, {"POSTAGE::MACH:AADC", "POSTAGE::MACH:MIXEDAADC",
                                     "POSTAGE::NONMACH:5DIG", "POSTAGE::NONMACH:3DIG",
                                     "POSTAGE::NONMACH:ADC", "POSTAGE::NONMACH:MIXEDADC"}),
                {{"RATE014", "601", "997"},   // 50
                 {"RATE020", "603", "996"},   // 51
                 {"RATE020", "601", "995"}},  // 52
                50),
            // Its 995 row is missing.
            countingTable("Stdm$Ltr$NProf$NonAutom", kKey, kCarrierRoute,
                          {{"RATE015", "601", "996"}}, 60),

            // Flats before RATE016, regular: AUTOM:5DIG .00, AUTOM:5DIG:DFSS:F .01,
            // NONAUTOM:5DIG .06, NONAUTOM:5DIG:DFSS:F .07, ...
            countingTable(
                "Stdm$Flt$Comm$Regular", kKey,
                {"POSTAGE::AUTOM:5DIG", "POSTAGE::AUTOM:5DIG:DFSS:F", "POSTAGE::AUTOM:5DIG:DFSS:S",
                 "POSTAGE::AUTOM:3DIG", "POSTAGE::AUTOM:ADC", "POSTAGE::AUTOM:MIXEDADC",
                 "POSTAGE::NONAUTOM:5DIG", "POSTAGE::NONAUTOM:5DIG:DFSS:F",
                 "POSTAGE::NONAUTOM:5DIG:DFSS:S", "POSTAGE::NONAUTOM:3DIG", "POSTAGE::NONAUTOM:ADC",
                 "POSTAGE::NONAUTOM:MIXEDADC"},
                {{"RATE015", "603", "996"},   // 100
                 {"RATE015", "601", "995"}},  // 101
                100),
            // Carrier route before RATE016: ... CR:HIDENS .05, CR:HD:DFSS:F .06 ...
            countingTable(
                "Stdm$Flt$NProf$CarRt", kKey,
                {"POSTAGE::CR:SATUR", "POSTAGE::CR:SATUR:EDDM", "POSTAGE::CR:HDPLUS",
                 "POSTAGE::CR:HDPLUS:DFSS:F", "POSTAGE::CR:HDPLUS:DFSS:S", "POSTAGE::CR:HIDENS",
                 "POSTAGE::CR:HD:DFSS:F", "POSTAGE::CR:HD:DFSS:S", "POSTAGE::CR:BASIC",
                 "POSTAGE::CR:BASIC:DFSS:F", "POSTAGE::CR:BASIC:DFSS:S"},
                {{"RATE014", "601", "997"}}, 110),
            // 016 carrier route, also read by the 019 handler: ... BASIC .04, BASIC:CR:BUNDLE .05.
            countingTable(
                "Stdm$Flt$016$Comm$CarRt", kKey,
                {"POSTAGE::CR:SATUR", "POSTAGE::CR:SATUR:EDDM", "POSTAGE::CR:HDPLUS",
                 "POSTAGE::CR:HIDENS", "POSTAGE::CR:BASIC", "POSTAGE::CR:BASIC:CR:BUNDLE"},
                {{"RATE016", "601", "997"},   // 120
                 {"RATE021", "601", "997"}},  // 121
                120),
            // 016 regular: FSS:SCHEME:PALLET .00, ... NONAUTOM:FSS:SCHEME:PALLET .06 ...
            countingTable(
                "Stdm$Flt$016$Comm$Regular", kKey,
                {"POSTAGE::FSS:SCHEME:PALLET", "POSTAGE::FSS:OTHER", "POSTAGE::AUTOM:5DIG",
                 "POSTAGE::AUTOM:3DIG", "POSTAGE::AUTOM:ADC", "POSTAGE::AUTOM:MIXEDADC",
                 "POSTAGE::NONAUTOM:FSS:SCHEME:PALLET", "POSTAGE::NONAUTOM:FSS:OTHER",
                 "POSTAGE::NONAUTOM:5DIG", "POSTAGE::NONAUTOM:3DIG", "POSTAGE::NONAUTOM:ADC",
                 "POSTAGE::NONAUTOM:MIXEDADC"},
                {{"RATE017", "601", "997"}}, 130),
            // 019 regular: AUTOM:5DIG .00, 3DIG .01, ADC .02, MIXEDADC .03, NONAUTOM .04 ...
            // RATE022 has a 995 row for origin entry only.
            countingTable(
                "Stdm$Flt$019$Comm$Regular", kKey,
                {"POSTAGE::AUTOM:5DIG", "POSTAGE::AUTOM:3DIG", "POSTAGE::AUTOM:ADC",
                 "POSTAGE::AUTOM:MIXEDADC", "POSTAGE::NONAUTOM:5DIG", "POSTAGE::NONAUTOM:3DIG",
                 "POSTAGE::NONAUTOM:ADC", "POSTAGE::NONAUTOM:MIXEDADC"},
                {{"RATE022", "603", "996"},   // 140
                 {"RATE022", "601", "995"},   // 141
                 {"RATE028", "601", "997"},   // 142
                 {"RATE023", "603", "996"},   // 143
                 {"RATE023", "603", "995"}},  // 144
                140),
            // Without rows: a table older than the rate case asked for.
            countingTable("Stdm$Flt$019$NProf$Regular", kKey, {"POSTAGE::AUTOM:5DIG"}, {}, 0),
            // 026 carrier route: ... HIDENS .03, HIDENS:CR:BUNDLE .04, BASIC .05 ...
            countingTable("Stdm$Flt$026$NProf$CarRt", kKey,
                          {"POSTAGE::CR:SATUR", "POSTAGE::CR:SATUR:EDDM", "POSTAGE::CR:HDPLUS",
                           "POSTAGE::CR:HIDENS", "POSTAGE::CR:HIDENS:CR:BUNDLE",
                           "POSTAGE::CR:BASIC", "POSTAGE::CR:BASIC:CR:BUNDLE"},
                          {{"RATE026", "601", "997"}}, 150),
            // 028 carrier route: SATUR .00, SATUR:EDDM .01, HDPLUS .02, HIDENS .03, BASIC .04;
            // the nonprofit table lacks its 995 row.
            countingTable("Stdm$Flt$028$Comm$CarRt", kKey,
                          {"POSTAGE::CR:SATUR", "POSTAGE::CR:SATUR:EDDM", "POSTAGE::CR:HDPLUS",
                           "POSTAGE::CR:HIDENS", "POSTAGE::CR:BASIC"},
                          {{"RATE028", "604", "996"},   // 160
                           {"RATE028", "604", "995"}},  // 161
                          160),
            countingTable("Stdm$Flt$028$NProf$CarRt", kKey,
                          {"POSTAGE::CR:SATUR", "POSTAGE::CR:SATUR:EDDM", "POSTAGE::CR:HDPLUS",
                           "POSTAGE::CR:HIDENS", "POSTAGE::CR:BASIC"},
                          {{"RATE028", "601", "996"}}, 170),

            // Parcels: 5DIG .00, SCF .01, NDC .02, MIXEDNDC .03.
            countingTable("STDM$MktP$Comm", kKey,
                          {"POSTAGE::5DIG", "POSTAGE::SCF", "POSTAGE::NDC", "POSTAGE::MIXEDNDC"},
                          {{"RATE014", "601", "997"}}, 200),
            // Its record holds WEIGHTCODE before ENTRY; the trap row has the two swapped.
            countingTable("STDM$MktP$NProf", {"WEIGHTCODE", "ENTRY"},
                          {"POSTAGE::5DIG", "POSTAGE::SCF", "POSTAGE::NDC", "POSTAGE::MIXEDNDC"},
                          {{"RATE028", "996", "603"},   // 210
                           {"RATE028", "995", "601"},   // 211
                           {"RATE028", "603", "996"}},  // 212 (trap)
                          210),
            // Nonprofit parcels: MACH:5DIG .00, MACH:NDC .01, MACH:MIXEDNDC .02, IRREG:5DIG .03,
            // IRREG:SCF .04, IRREG:NDC .05, IRREG:MIXEDNDC .06; the 996 row has no irregular
            // NDC price.
            {"STDM$Prcl$NProf",
             {"RTTBLCODE", "ENTRY", "WEIGHTCODE", "POSTAGE::MACH:5DIG", "POSTAGE::MACH:NDC",
              "POSTAGE::MACH:MIXEDNDC", "POSTAGE::IRREG:5DIG", "POSTAGE::IRREG:SCF",
              "POSTAGE::IRREG:NDC", "POSTAGE::IRREG:MIXEDNDC"},
             {{"RATE028", "602", "996", "220.00", "220.01", "220.02", "220.03", "220.04", "0",
               "220.06"},
              {"RATE028", "601", "995", "221.00", "221.01", "221.02", "221.03", "221.04", "221.05",
               "221.06"}}},
        });
    }
    // Runs after the last test of the suite; the null pointer lets the suite be set up again in
    // the same process.
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }
    // Static so that it outlives the fixture object that GoogleTest makes for each test.
    static testkit::EngineOnRateFile* file_;
};
testkit::EngineOnRateFile* MarketingHandler::file_ = nullptr;

// Work bit that asks for the piece price alone. With it a RATE015 letter is read once from row 997
// (10.05); without it the same entry is read from 996 and then 995, giving a pound and a piece
// price.
constexpr int32_t kPieceOnly = 16;

// Short form of a query, filled by position in the cases below, so the order of the fields
// matters: a field put in the middle would shift the values of existing cases. The fields that
// seldom change come last and have defaults.
struct Piece {
    const char* piece;
    int rate_case;
    int16_t designator;
    const char* sort;
    // 601 is the origin entry, the one some second reads fall back to. With this default both
    // reads use the same entry, so cases about the fallback must name another one.
    const char* entry = "601";
    // Either 0 or kPieceOnly here; it has to be written out whenever a case sets the preparation
    // after it.
    int32_t work_bits = 0;
    // 402 is the automation preparation and 403 the nonautomation one. The designators use the
    // same numbers for other things, so 402 as a number and "402" as a string are unrelated.
    const char* preparation = "402";
};

// Widens a Piece to a full query of mail class 205. Designated initialisers must follow the order
// in which RateQuery declares its fields, so these lines cannot be rearranged freely. Fields not
// named, such as the weight, keep their defaults.
handler_fixture::RateQuery query(const Piece& p) {
    return {.mail_class = "205",
            .rate_case = p.rate_case,
            .designator = p.designator,
            .piece = p.piece,
            .preparation = p.preparation,
            .sort = p.sort,
            .entry = p.entry,
            .work_bits = p.work_bits};
}

// In price(12.03, 11.03) the piece price comes first and the pound price second, the reverse of
// the order of reading. The second read of a letter uses origin entry 601 whatever the piece's own
// entry: the RATE015 nonprofit letter at 602 takes 20.06 from its 996 row at 602, then 21.06 from
// the 995 row at 601. The nonautomation letters still need two reads under RATE020, while
// automation letters need one from RATE016.
TEST_F(MarketingHandler, LettersReadOnceOrTwiceByWeightCodeAndGeneration) {
    // Sort 540 under RATE028 gets the fixed 0.10 only after its row was found; at entry 602 there
    // is none, and the missing row is reported instead. A letter sort without a price gives 0.0
    // and no refusal, unlike flats. RATE020 nonautomation reads the same table as RATE014 (rows 51
    // and 50), yet the nonprofit tag for RATE020 ends in 019.
    expectLookups({
        // From RATE016 the carrier-route and automation letters have piece prices only.
        {"RATE016 automation letter, one read", query({"301", 16, 402, "502"}), price(14.02)},
        {"RATE017 automation letter, one read", query({"301", 17, 402, "509", "603"}),
         price(13.04)},
        {"RATE015 automation letter, pound and piece", query({"301", 15, 402, "503"}),
         price(12.03, 11.03)},
        {"RATE015 piece price only", query({"301", 15, 402, "510", "601", kPieceOnly}),
         price(10.05)},
        {"RATE015 nonprofit: own entry, then origin entry", query({"301", 15, 404, "511", "602"}),
         price(21.06, 20.06)},
        {"RATE028 nonprofit, one read of the 019 table", query({"301", 28, 404, "512"}),
         price(40.06)},
        {"RATE028 plus one: a fixed price", query({"301", 28, 402, "540"}), price(0.10)},
        {"saturation EDDM reads saturation", query({"301", 28, 402, "522"}), price(30.00)},
        {"RATE020 nonautomation: own entry, then origin entry",
         query({"301", 20, 403, "513", "603", 0, "403"}), price(52.08, 51.08)},
        {"RATE014 nonautomation piece price only",
         query({"301", 14, 403, "504", "601", kPieceOnly, "403"}), price(50.01)},
        {"RATE019 reads the 019 table, which has no rows", query({"301", 19, 402, "509"}),
         missingRow(" [STDM:Ltr:Comm:CRandAutom019 Pass1]")},
        {"RATE028 a missing row sets no fixed price", query({"301", 28, 402, "540", "602"}),
         missingRow(" [STDM:Ltr:Comm:CRandAutom019 Pass1]")},
        {"RATE020 nonprofit nonautomation tag", query({"301", 20, 405, "509", "601", 0, "403"}),
         missingRow(" [STDM:Ltr:NProf:NonAutom019 Pass1]")},
        {"RATE028 3-digit automation has no price", query({"301", 28, 402, "510"}), price(0.0)},
        {"plus one nonautomation has no price, by the pound either",
         query({"301", 20, 403, "540", "603", 0, "403"}), price(0.0, 0.0)},
        {"a flat designator", query({"301", 28, 406, "509"}), refused(-17)},
        {"a First-Class designator", query({"301", 15, 401, "509"}), refused(-17)},
    });
}

// The nonprofit nonautomation table has a 996 row and no 995 row, so the first read succeeds and
// the second fails. The whole lookup then counts as failed, but what the first read stored is not
// undone.
TEST_F(MarketingHandler, ASecondReadThatFailsKeepsThePoundPriceOfTheFirst) {
    const handler_fixture::Outcome o =
        handler_fixture::lookUp(query({"301", 15, 405, "502", "601", 0, "403"}));
    // Pass2 in the tag says that it was the second read that found nothing.
    handler_fixture::expectOutcome(o, missingRow(" [STDM:Ltr:NProf:NonAutom Pass2]"),
                                   "missing 995 row");
    // Row 60, the table's only one, with the third column, CR:HIDENS, for sort 502.
    EXPECT_DOUBLE_EQ(o.pound, 60.02);
    // The piece price still holds the fixture's marker value, which shows that the failed read
    // wrote nothing there, not even a zero.
    EXPECT_DOUBLE_EQ(o.piece, handler_fixture::kStalePrice);
}

// The entry of the second read depends on the rate case. Under RATE015 a piece at 603 takes row
// 100 at 603 and then row 101 at origin entry 601. Under RATE023 both reads stay at 603, rows 143
// and 144. RATE022 has its 995 row at 601 only, so the lookup for 603 must fail in Pass2; a price
// there would mean that the origin entry was still being used.
TEST_F(MarketingHandler, FlatsByGenerationWithTheEntryOfTheSecondRead) {
    // Carrier-route and regular flats change tables at different rate cases: RATE021 still reads
    // the 016 carrier-route table though its tag says 019, and RATE028 regular flats still read
    // the 019 one. Preparation 403 moves to the NONAUTOM half, six columns on in the older regular
    // tables: 130.00 becomes 130.06. Both -12 cases ask for rows that do not exist (RATE028
    // carrier route has entry 604 only, regular only weight code 997), so a sort without a column
    // is refused before the read.
    expectLookups({
        {"RATE015: second read at origin entry", query({"305", 15, 408, "533", "603"}),
         price(101.01, 100.01)},
        {"RATE015 nonautomation FSS facility", query({"305", 15, 408, "533", "603", 0, "403"}),
         price(101.07, 100.07)},
        {"RATE023: second read at the piece's own entry", query({"305", 23, 408, "510", "603"}),
         price(144.01, 143.01)},
        {"RATE022: no 995 row for the piece's entry", query({"305", 22, 408, "509", "603"}),
         missingRow(" [STDM:Flt:019:Comm:Regular Pass2]")},
        {"RATE028 regular reads the 019 table", query({"305", 28, 408, "514", "601", kPieceOnly}),
         price(142.03)},
        {"RATE028 carrier route, own entry twice", query({"305", 28, 406, "522", "604"}),
         price(161.01, 160.01)},
        {"RATE026 Hi-Density bundles", query({"305", 26, 407, "539", "601", kPieceOnly}),
         price(150.04)},
        {"RATE016 Basic bundles", query({"305", 16, 406, "537", "601", kPieceOnly}), price(120.05)},
        {"RATE021 reads the 016 carrier-route table",
         query({"305", 21, 406, "503", "601", kPieceOnly}), price(121.04)},
        {"RATE017 FSS scheme pallet, automation", query({"305", 17, 408, "531", "601", kPieceOnly}),
         price(130.00)},
        {"RATE017 FSS scheme pallet, nonautomation",
         query({"305", 17, 408, "531", "601", kPieceOnly, "403"}), price(130.06)},
        {"RATE014 Hi-Density FSS facility", query({"305", 14, 407, "525", "601", kPieceOnly}),
         price(110.06)},
        {"RATE021 tag of the 016 table", query({"305", 21, 406, "503", "603", kPieceOnly}),
         missingRow(" [STDM:Flt:019:Comm:CarRt Pass1]")},
        {"RATE026 nonprofit regular tag", query({"305", 26, 409, "509", "603"}),
         missingRow(" [STDM:Flt:019:NProf:Regular Pass1]")},
        {"RATE028 missing 995 row", query({"305", 28, 407, "501", "601"}),
         missingRow(" [STDM:Flt:028:NProf:CarRt Pass2]")},
        {"RATE028 has no Basic bundle column", query({"305", 28, 406, "537"}), refused(-12)},
        {"letter sorts have no flat column", query({"305", 28, 408, "511"}), refused(-12)},
        {"a letter designator", query({"305", 28, 405, "509"}), refused(-17)},
        {"a parcel designator", query({"305", 28, 410, "509"}), refused(-17)},
    });
}

// One parcel table serves designator 410 for pieces 304 and 338 alike, rows and columns being the
// same. Unlike the later flats, RATE028 parcels take their second read at origin entry: the
// nonprofit parcel at 602 gets 220.00 by the pound from its own entry and 221.00 by the piece from
// 601.
TEST_F(MarketingHandler, ParcelsInEveryRateCase) {
    // The trap row 212 would answer with 212.03 if the key values were matched in record order,
    // since 603 stands there as the weight code and 996 as the entry; the right rows give 210.03
    // and 211.03. For designator 412, preparation 404 reads the MACH columns, and 401 and 403 the
    // IRREG ones. SCF has a column only among the latter, so sort 517 with 404 is refused for its
    // preparation, -10.
    expectLookups({
        {"RATE014 parcel piece price", query({"304", 14, 410, "515", "601", kPieceOnly}),
         price(200.02)},
        {"Marketing parcel at the regular table", query({"338", 14, 410, "509", "601", kPieceOnly}),
         price(200.00)},
        // Found by RTTBLCODE, ENTRY, WEIGHTCODE although the record holds WEIGHTCODE first.
        {"nonprofit Marketing parcel, key order", query({"338", 28, 411, "516", "603"}),
         price(211.03, 210.03)},
        {"nonprofit machinable parcel", query({"304", 28, 412, "509", "602", 0, "404"}),
         price(221.00, 220.00)},
        {"nonprofit irregular SCF", query({"304", 28, 412, "517", "602", 0, "403"}),
         price(221.04, 220.04)},
        {"a pound price of 0.0 is flagged and the second read still runs",
         query({"304", 28, 412, "515", "602", 0, "401"}), price(221.05, 0.0)},
        {"machinable parcels have no SCF price", query({"304", 28, 412, "517", "602", 0, "404"}),
         refused(-10)},
        {"a First-Class designator", query({"304", 28, 401, "509"}), refused(-17)},
        {"designator 413", query({"338", 28, 413, "509"}), refused(-17)},
    });
}

// Apart from the piece code 339, the query is an ordinary RATE028 letter, so the shape alone
// decides the outcome. The code is a positive 1, which sets a shape that is not served apart from
// the negative codes given for bad input.
TEST_F(MarketingHandler, AnotherShapeIsNotServedAndTouchesNothing) {
    TYPRTQUERYDATA q{};
    const handler_fixture::Outcome o = handler_fixture::lookUp(query({"339", 28, 402, "509"}), &q);
    handler_fixture::expectOutcome(o, refused(1), "shape 339");
    // No status bit may be set, not even the one for a zero price, because no price was looked up.
    EXPECT_EQ(o.status, 0);
}

}  // namespace
}  // namespace qm::tariff
