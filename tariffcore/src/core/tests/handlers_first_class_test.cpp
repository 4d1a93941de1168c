// First-Class table handler: the table of each designator and rate case, the column of each
// code combination, the card row, the split nonmachinable price, refusals and the trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariffcore/src/core/tests/handler_fixture.hpp"

namespace qm::tariff {
namespace {

using handler_fixture::expectLookups;
using handler_fixture::lookUp;
using handler_fixture::missingRow;
using handler_fixture::price;
using handler_fixture::refused;

// Prices are chosen so that a wrong table, row or column gives a wrong number. In the zoned
// package tables the last digit follows the zone column (Z12 ends in 2, Z9 in 9), and the whole
// part tells commercial, 3, from retail, 4. In the first two letter generations the last two
// digits of the weight 1 5DIG price repeat the rate case, as in 0.418 and 0.425. The tests also
// rely on what is absent: an added weight or rate case can turn an expected missing row into a
// hit.
const std::vector<testkit::FixtureTable> kTables = {
    {"FCM$RetlLetter",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:STAMPED", "POSTAGE:METERED"},
     {{"RATE028", "1", "0.60", "0.57"}}},
    {"FCM$RetlFlatParcel",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:FLAT", "POSTAGE:PARCEL", "POSTAGE:KEYID"},
     {{"RATE028", "1", "1.20", "4.00", "0"}}},
    // One row per generation of the commercial letter tables, priced so that each tells
    // which table was read; the card rows sit at 998.
    {"FCM$CommLtr",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:5DIG", "POSTAGE:3DIG", "POSTAGE:AADC", "POSTAGE:MIXEDAADC",
      "POSTAGE:PRESORTED", "POSTAGE:NONMACH"},
     {{"RATE018", "1", "0.418", "0.428", "0.438", "0.448", "0.458", "0.688"},
      {"RATE018", "998", "0.318", "0.328", "0.338", "0.348", "0.358", "0.368"}}},
    {"FCM$019$CommLtr",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:5DIG", "POSTAGE:AADC", "POSTAGE:MIXEDAADC",
      "POSTAGE:PRESORTED", "POSTAGE:NONMACH"},
     {{"RATE019", "1", "0.419", "0.439", "0.449", "0.459", "0.719"},
      {"RATE020", "1", "0.420", "0.440", "0.450", "0.460", "0.720"},
      {"RATE020", "998", "0.320", "0.340", "0.350", "0.360", "0.370"},
      {"RATE025", "1", "0.425", "0.445", "0.455", "0.465", "0.725"}}},
    {"FCM$026$CommLtr",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:5DIG", "POSTAGE:AADC", "POSTAGE:MIXEDAADC", "POSTAGE:NM_AADC",
      "POSTAGE:NM_MIXEDAADC", "POSTAGE:NN_5DIG", "POSTAGE:NN_3DIG", "POSTAGE:NN_MIXEDADC"},
     {{"RATE026", "1", "0.501", "0.502", "0.503", "0.504", "0.505", "0.506", "0.507", "0.508"}}},
    {"FCM$CommFlats",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:5DIG", "POSTAGE:3DIG", "POSTAGE:ADC", "POSTAGE:MIXEDADC",
      "POSTAGE:PRESORTED"},
     {{"RATE028", "2", "0.91", "0.92", "0.93", "0.94", "0.95"}}},
    {"FCPS$CommBaseParcel",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:5DIG", "POSTAGE:3DIG", "POSTAGE:ADC", "POSTAGE:MIXED"},
     {{"RATE016", "4", "2.01", "2.02", "2.03", "2.04"}}},
    {"FCPS$CommPlusParcel",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:5DIG", "POSTAGE:3DIG", "POSTAGE:ADC", "POSTAGE:MIXED"},
     {{"RATE016", "4", "1.91", "1.92", "1.93", "1.94"}}},
    {"FCPS$017$Commercial",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:SINGLEPC"},
     {{"RATE020", "4", "2.67"}}},
    {"FCPS$022$Commercial",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:Z12", "POSTAGE:Z3", "POSTAGE:Z4", "POSTAGE:Z5", "POSTAGE:Z6",
      "POSTAGE:Z7", "POSTAGE:Z8", "POSTAGE:Z9"},
     {{"RATE028", "4", "3.12", "3.13", "3.14", "3.15", "3.16", "3.17", "3.18", "3.19"}}},
    {"FCPS$022$Retail",
     {"RTTBLCODE", "WEIGHT", "POSTAGE:Z12", "POSTAGE:Z3", "POSTAGE:Z4", "POSTAGE:Z5", "POSTAGE:Z6",
      "POSTAGE:Z7", "POSTAGE:Z8", "POSTAGE:Z9"},
     {{"RATE028", "4", "4.12", "4.13", "4.14", "4.15", "4.16", "4.17", "4.18", "4.19"}}},
    {"Residual$SinglePc",
     {"RTTBLCODE", "WEIGHT", "POSTAGE", "XREF"},
     {{"RATE028", "3.5", "1.11", "letters up to 3.5 oz"}}},
};

// Shares one engine over kTables among all tests of the suite, which works because the tests only
// look prices up and never change the tables. No test names file_ itself; they go through lookUp
// and expectLookups.
class FirstClassHandler : public ::testing::Test {
  protected:
    // GoogleTest calls this once, before the first test of the suite and after static
    // initialisation, so kTables is complete by then.
    static void SetUpTestSuite() { file_ = new testkit::EngineOnRateFile(kTables); }
    // Called once after the last test of the suite. Clearing the pointer lets a repeated run in
    // the same process start again from null.
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }
    // Static because GoogleTest makes a new fixture object for each test, so an ordinary member
    // would not last from one test to the next. The suite owns the engine from SetUpTestSuite to
    // TearDownTestSuite.
    static testkit::EngineOnRateFile* file_;
};
testkit::EngineOnRateFile* FirstClassHandler::file_ = nullptr;

// The designator picks the table, and a second code picks the column: the indicator bits for 301,
// the piece for 302, the sort for 303 to 306 and the zone for 308 and 309. For 303 the rate case
// also picks the table, and from RATE026 the preparation picks the group of columns: sort 512
// gives 0.503 with preparation 402 but 0.505 with 404.
TEST_F(FirstClassHandler, TakesTheColumnOfEachDesignatorAndCodeCombination) {
    // Fields left out take the defaults of the query, which here must lead to the RATE028 row at
    // weight 1: the metered letter expects 0.57, a price found only there. Several codes may share
    // a column. Zones 0 and 2 both read Z12 (3.12), sorts 506 and 514 both read MIXED in the base
    // parcel table (2.04), and under RATE026 sorts 507 and 511 both read NM_AADC (0.504). The sort
    // with trailing blanks must still match 509.
    expectLookups({
        {"metered letter", {.designator = 301, .indicators = 512}, price(0.57)},
        {"stamped letter", {.designator = 301, .indicators = 1024}, price(0.60)},
        {"both bits: metered", {.designator = 301, .indicators = 512 | 1024}, price(0.57)},
        {"large envelope", {.designator = 302, .piece = "305"}, price(1.20)},
        {"retail parcel", {.designator = 302, .piece = "304"}, price(4.00)},
        {"commercial flat presorted", {.designator = 304, .lookup = 2, .sort = "507"}, price(0.95)},
        {"commercial flat mixed ADC", {.designator = 304, .lookup = 2, .sort = "514"}, price(0.94)},
        {"commercial flat ADC", {.designator = 304, .lookup = 2, .sort = "513"}, price(0.93)},
        {"commercial flat 3-digit", {.designator = 304, .lookup = 2, .sort = "510"}, price(0.92)},
        {"commercial flat 5-digit", {.designator = 304, .lookup = 2, .sort = "509  "}, price(0.91)},
        {"package base single piece: mixed",
         {.mail_class = "202", .rate_case = 16, .designator = 305, .lookup = 4, .sort = "506"},
         price(2.04)},
        {"package base mixed ADC",
         {.mail_class = "202", .rate_case = 16, .designator = 305, .lookup = 4, .sort = "514"},
         price(2.04)},
        {"package base 3-digit",
         {.mail_class = "202", .rate_case = 16, .designator = 305, .lookup = 4, .sort = "510"},
         price(2.02)},
        {"package plus mixed ADC",
         {.mail_class = "202", .rate_case = 16, .designator = 306, .lookup = 4, .sort = "514"},
         price(1.94)},
        {"package plus 5-digit",
         {.mail_class = "202", .rate_case = 16, .designator = 306, .lookup = 4, .sort = "509"},
         price(1.91)},
        {"package commercial, any sort",
         {.mail_class = "202", .rate_case = 20, .designator = 307, .lookup = 4, .sort = "598"},
         price(2.67)},
        {"package zoned, zone 0",
         {.mail_class = "202", .designator = 308, .lookup = 4},
         price(3.12)},
        {"package zoned, zone 2",
         {.mail_class = "202", .designator = 308, .lookup = 4, .zone = 2},
         price(3.12)},
        {"package zoned, zone 3",
         {.mail_class = "202", .designator = 308, .lookup = 4, .zone = 3},
         price(3.13)},
        {"retail zoned, zone 9", {.designator = 309, .lookup = 4, .zone = 9}, price(4.19)},
        {"residual letter", {.designator = 401, .lookup = 3.5}, price(1.11)},
        // Commercial letters: the generation by rate case at its boundaries.
        {"RATE018 reads the first generation",
         {.rate_case = 18, .designator = 303, .sort = "509"},
         price(0.418)},
        {"RATE018 3-digit", {.rate_case = 18, .designator = 303, .sort = "510"}, price(0.428)},
        {"RATE019 reads the 019 generation",
         {.rate_case = 19, .designator = 303, .sort = "509"},
         price(0.419)},
        {"RATE025 still the 019 generation",
         {.rate_case = 25, .designator = 303, .sort = "511"},
         price(0.445)},
        {"RATE026 reads the 026 generation",
         {.rate_case = 26, .designator = 303, .preparation = "402", .sort = "509"},
         price(0.501)},
        {"026 automation mixed AADC",
         {.rate_case = 26, .designator = 303, .preparation = "402", .sort = "512"},
         price(0.503)},
        {"026 machinable presorted",
         {.rate_case = 26, .designator = 303, .preparation = "404", .sort = "507"},
         price(0.504)},
        {"026 machinable AADC",
         {.rate_case = 26, .designator = 303, .preparation = "404", .sort = "511"},
         price(0.504)},
        {"026 machinable mixed AADC",
         {.rate_case = 26, .designator = 303, .preparation = "404", .sort = "512"},
         price(0.505)},
        {"026 nonmachinable 5-digit",
         {.rate_case = 26, .designator = 303, .preparation = "405", .sort = "509"},
         price(0.506)},
        {"026 nonmachinable 3-digit",
         {.rate_case = 26, .designator = 303, .preparation = "405", .sort = "510"},
         price(0.507)},
        {"026 nonmachinable mixed ADC",
         {.rate_case = 26, .designator = 303, .preparation = "405", .sort = "514"},
         price(0.508)},
        {"presorted machinable letter",
         {.rate_case = 20, .designator = 303, .preparation = "404", .sort = "507"},
         price(0.460)},
        {"presorted machinable card",
         {.rate_case = 20, .designator = 303, .lookup = 998, .preparation = "404", .sort = "507"},
         price(0.360)},
        {"card, 5-digit",
         {.rate_case = 18, .designator = 303, .lookup = 998, .preparation = "402", .sort = "509"},
         price(0.318)},
    });
}

TEST_F(FirstClassHandler, SplitsAPresortedNonmachinableLetterButNotACard) {
    TYPRTQUERYDATA q{};
    // The second argument gives the test the query record itself, since the split is checked in
    // its fields and not in the returned outcome.
    handler_fixture::expectOutcome(
        lookUp({.rate_case = 20, .designator = 303, .preparation = "405", .sort = "507"}, &q),
        price(0.720), "nonmachinable letter");
    // This is the PRESORTED price of the row that gave 0.720. The unary plus hands the macro a
    // computed value instead of the record's field.
    EXPECT_DOUBLE_EQ(+q.W_MK_ALTERNATEPOSTAGE, 0.460);
    // Compared with a tolerance because 0.720 and 0.460 have no exact binary form, so a difference
    // worked out another way may be off in the last bits.
    EXPECT_NEAR(+q.W_MK_ALTERNATESURCHARGE, 0.720 - 0.460, 1e-12);
    // Bit 0x10000 marks that the price was split. The mask leaves the other work bits out of the
    // check.
    EXPECT_NE(q.W_BINARYWORKINDICATORS & 0x10000, 0);

    // The same q is passed again on purpose. It still holds the flag and the 0.460 of the letter,
    // so the two checks after this lookup would catch a split carried over into the refused card.
    handler_fixture::expectOutcome(lookUp({.rate_case = 20,
                                           .designator = 303,
                                           .lookup = 998,
                                           .preparation = "405",
                                           .sort = "507"},
                                          &q),
                                   refused(-10), "nonmachinable card");
    EXPECT_EQ(q.W_BINARYWORKINDICATORS & 0x10000, 0);
    // A leftover from the letter would show here as 0.460.
    EXPECT_EQ(+q.W_MK_ALTERNATEPOSTAGE, 0.0);
}

// The code tells which input was at fault: -24 the indicators, -8 the piece, -12 a sort without a
// column, -10 the preparation, -16 the zone and -17 the designator. Apart from the RATE023 zone
// case and the three foreign designators, the row asked for exists in kTables, so a refusal cannot
// be mistaken for a missing row.
TEST_F(FirstClassHandler, RefusesCombinationsWithoutAPriceInsteadOfKeepingAStaleOne) {
    // The same sort can be priced or refused depending on the other codes. Sort 507 under RATE020
    // costs 0.460 with preparation 404 but is refused with -10 for 402; sort 506 reads MIXED in
    // the base parcel table but gives -12 in the plus table. Sort 510 has a 3DIG column under
    // RATE018 and none under RATE019.
    expectLookups({
        {"retail letter neither metered nor stamped",
         {.designator = 301, .indicators = 4},
         refused(-24)},
        {"retail flat-parcel table, letter piece",
         {.designator = 302, .piece = "301"},
         refused(-8)},
        {"commercial flat, AADC sort",
         {.designator = 304, .lookup = 2, .sort = "511"},
         refused(-12)},
        {"package plus has no single-piece price",
         {.mail_class = "202", .rate_case = 16, .designator = 306, .lookup = 4, .sort = "506"},
         refused(-12)},
        {"019 tables have no 3-digit column",
         {.rate_case = 19, .designator = 303, .sort = "510"},
         refused(-12)},
        {"presorted letter, automation preparation",
         {.rate_case = 20, .designator = 303, .preparation = "402", .sort = "507"},
         refused(-10)},
        {"026 nonautomation preparation",
         {.rate_case = 26, .designator = 303, .preparation = "403", .sort = "509"},
         refused(-10)},
        {"026 automation has no ADC price",
         {.rate_case = 26, .designator = 303, .preparation = "402", .sort = "513"},
         refused(-12)},
        {"zone 10 on a zoned table", {.designator = 309, .lookup = 4, .zone = 10}, refused(-16)},
        // Refused before the read: this rate case has no rows at all.
        {"zone refused before the lookup",
         {.mail_class = "202", .rate_case = 23, .designator = 308, .lookup = 4, .zone = 11},
         refused(-16)},
        {"the undefined designator", {.designator = 300}, refused(-17)},
        {"a Marketing Mail designator", {.designator = 402}, refused(-17)},
        {"a parcel designator", {.designator = 503}, refused(-17)},
    });
}

// Each table of kTables is asked at least once for a key it lacks, and the tag in the error must
// name that table. The leading blank belongs to the expected text. Tags need not mirror table
// names: FCPS$017$Commercial reports FCPS:Commercial.
TEST_F(FirstClassHandler, AMissingRowFailsWithTheTagOfItsTable) {
    // RATE017, RATE021 and RATE028 have no commercial letter rows, yet their tags show which
    // generation was searched, so the table is picked from the rate case number and not by looking
    // for rows. A weight of 0.9999999 must miss the row at 1, which shows that weights are not
    // rounded to the closest row.
    expectLookups({
        {"retail letter weight",
         {.designator = 301, .lookup = 2, .indicators = 512},
         missingRow(" [FCM:Retl:Letter]")},
        {"no nearest step",
         {.designator = 301, .lookup = 0.9999999, .indicators = 512},
         missingRow(" [FCM:Retl:Letter]")},
        {"retail flat parcel",
         {.rate_case = 27, .designator = 302, .piece = "305"},
         missingRow(" [FCM:Retl:FlatParcel]")},
        {"first generation",
         {.rate_case = 17, .designator = 303, .sort = "509"},
         missingRow(" [FCM:Comm:Ltr]")},
        {"019 generation",
         {.rate_case = 21, .designator = 303, .sort = "509"},
         missingRow(" [FCM:Comm:Ltr_019]")},
        {"026 generation",
         {.rate_case = 28, .designator = 303, .preparation = "402", .sort = "509"},
         missingRow(" [FCM:Comm:Ltr_026]")},
        {"commercial flats", {.designator = 304, .sort = "509"}, missingRow(" [FCM:Comm:Flat]")},
        {"package base",
         {.mail_class = "202", .designator = 305, .sort = "509"},
         missingRow(" [FCPS:CommBase:Parcel]")},
        {"package plus",
         {.mail_class = "202", .designator = 306, .sort = "509"},
         missingRow(" [FCPS:CommPlus:Parcel]")},
        {"package commercial",
         {.mail_class = "202", .designator = 307},
         missingRow(" [FCPS:Commercial]")},
        {"package zoned",
         {.mail_class = "202", .designator = 308},
         missingRow(" [FCPS:022:Commercial]")},
        {"retail zoned", {.designator = 309}, missingRow(" [FCPS:022:Retail]")},
        {"residual", {.designator = 401}, missingRow(" [Residuals From Stdm]")},
    });
}

// Piece 337 reads the KEYID column, whose RATE028 price is 0. The row and the column exist, so the
// outcome is a price of zero and neither a refusal nor a missing row; the status word carries the
// warning.
TEST_F(FirstClassHandler, AZeroPriceIsTakenAndFlagged) {
    const handler_fixture::Outcome o = lookUp({.designator = 302, .piece = "337"});
    handler_fixture::expectOutcome(o, price(0.0),
                                   "keys and identification devices without a price");
    // Bit 1 of the status marks the zero price.
    EXPECT_EQ(o.status & 1, 1);
    // Bit 2 must stay clear, so that one zero price does not raise both flags.
    EXPECT_EQ(o.status & 2, 0);
}

// The trace is written even when the lookup is refused, as with designator 300, so the outcomes
// are ignored here. Weights print without trailing zeros: 1 and 3.5, not 1.0 or 3.50.
TEST_F(FirstClassHandler, TracesTheDesignatorAndWeightOfEveryLookup) {
    TYPRTQUERYDATA q{};
    lookUp({.designator = 300, .lookup = 3.5}, &q);
    EXPECT_EQ(q.H_DEBUGMSG.str(), "FC Handler: FirstClass:Undefined EffWt = 3.5");
    // The record is reused, and the expected text holds this lookup alone, so traces do not pile
    // up from one call to the next.
    lookUp({.designator = 301, .lookup = 1, .indicators = 512}, &q);
    EXPECT_EQ(q.H_DEBUGMSG.str(), "FC Handler: eTPS:FCM:Retail:Letter EffWt = 1");
    // An unknown designator is traced by its number, with no blank between the number and the text
    // that follows.
    lookUp({.designator = 518, .lookup = 998}, &q);
    EXPECT_EQ(q.H_DEBUGMSG.str(), "FC Handler: #518Unrecognized eTps code number EffWt = 998");
}

}  // namespace
}  // namespace qm::tariff
