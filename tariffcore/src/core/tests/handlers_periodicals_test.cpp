// Periodicals table handler: in-county, outside-county piece and pound prices, bundles and
// containers by generation, the fixed tray prices, refusals, failure texts and the stops for
// designators and containers no table serves.

#include "tariffcore/src/core/handlers_periodicals.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/hooks.hpp"
#include "tariffcore/src/core/tests/handler_fixture.hpp"

namespace qm::tariff {
namespace {

using handler_fixture::Expect;
using handler_fixture::missingRow;
using handler_fixture::price;
using handler_fixture::refused;
using testkit::countingTable;

// The key columns that follow the rate case in a countingTable. RTTBLCODE is not listed, although
// each key row starts with its value; the tables written out in full below name it themselves.
const std::vector<std::string> kPresort = {"PRESORT"};
const std::vector<std::string> kEntry = {"ENTRY"};

// Keeps one rate file for the suite, as every test here needs the same tables. The rate file must
// outlive the last case because the handler is called with nothing but the query.
class PeriodicalsHandler : public ::testing::Test {
  protected:
    // Two kinds of table are mixed. countingTable raises the price by 0.01 a column and 1.00 a row
    // and so cannot leave a price out; the pound and RATE018 bundle tables are written in full
    // because they hold zeros, which stand for a missing price.
    static void SetUpTestSuite() {
        // The eight rows of the 019 container table start at 10.00 and go up by a dollar in the
        // order given, as the numbers beside them show. Inserting a row in the middle would raise
        // the prices after it and upset the expected column prices, such as 14.05 for RATE027 with
        // entry 601.
        file_ = new testkit::EngineOnRateFile({
            // AUTOM:LETTER .00, AUTOM:FLAT .01, NONAUTOM:PIECE .02
            countingTable(
                "PERIOD$InCountyPerPiece", kPresort,
                {"POSTAGE::AUTOM:LETTER", "POSTAGE::AUTOM:FLAT", "POSTAGE::NONAUTOM:PIECE"},
                {{"RATE028", "509"}}, 1),
            // Row 604 has no prices.
            {"PERIOD$PerPound",
             {"RTTBLCODE", "ENTRY:ZONE", "POSTAGE::REGULAR:ADVERTISING",
              "POSTAGE::REGULAR:EDITORIAL", "POSTAGE::SCIAG:ADVERTISING",
              "POSTAGE::SCIAG:EDITORIAL"},
             {{"RATE028", "603", "2.00", "2.01", "2.02", "2.03"},
              {"RATE028", "327", "3.00", "3.01", "3.02", "3.03"},
              {"RATE028", "305", "4.00", "4.01", "4.02", "4.03"},
              {"RATE028", "604", "0", "0", "0", "0"}}},
            // LETTER:BARCODED .00, LETTER:NONBARCODED .01, MACHFLT:BARCODED .02,
            // MACHFLT:NONBARCODED .03, NONMCHFLT:BARCODED .04, NONMCHFLT:NONBARCODED .05,
            // PARCEL .06
            countingTable("PERIOD$PerPiece", kPresort,
                          {"POSTAGE::LETTER:BARCODED", "POSTAGE::LETTER:NONBARCODED",
                           "POSTAGE::MACHFLT:BARCODED", "POSTAGE::MACHFLT:NONBARCODED",
                           "POSTAGE::NONMCHFLT:BARCODED", "POSTAGE::NONMCHFLT:NONBARCODED",
                           "POSTAGE::PARCEL"},
                          {{"RATE028", "509"}}, 5),
            // CARRT:5DIGIT .00, FSS:FACILITY .01, FSS:SCHEME .02, SCF:3DIGIT .03, ADC .04,
            // MIXEDADC .05; the FSS scheme bundle of sort 530 has no price.
            {"PERIOD$PerBundle",
             {"RTTBLCODE", "PRESORT", "POSTAGE::CARRT:5DIGIT", "POSTAGE::FSS:FACILITY",
              "POSTAGE::FSS:SCHEME", "POSTAGE::SCF:3DIGIT", "POSTAGE::ADC", "POSTAGE::MIXEDADC"},
             {{"RATE018", "513", "6.00", "6.01", "6.02", "6.03", "6.04", "6.05"},
              {"RATE018", "530", "7.00", "7.01", "0", "7.03", "7.04", "7.05"}}},
            // CARRIERROUTE .00, 5DIGIT .01, SCF:3DIGIT .02, ADC .03, MIXEDADC .04
            countingTable("PERIOD$019$PerBundle", kPresort,
                          {"POSTAGE::CARRIERROUTE", "POSTAGE::5DIGIT", "POSTAGE::SCF:3DIGIT",
                           "POSTAGE::ADC", "POSTAGE::MIXEDADC"},
                          {{"RATE019", "513"}}, 8),
            // Pallets .00 to .06, trays and sacks .07 to .12.
            countingTable(
                "PERIOD$PerContainer", kEntry,
                {"POSTAGE::PALLET:CARRIERROUTE", "POSTAGE::PALLET:5DIGIT",
                 "POSTAGE::PALLET:SCF:3DIGIT", "POSTAGE::PALLET:FSS:FACILITY",
                 "POSTAGE::PALLET:FSS:SCHEME", "POSTAGE::PALLET:ADC", "POSTAGE::PALLET:MIXEDADC",
                 "POSTAGE::TRAYSACK:CARRT:5DIGIT", "POSTAGE::TRAYSACK:SCF:3DIGIT",
                 "POSTAGE::TRAYSACK:FSS:FACILITY", "POSTAGE::TRAYSACK:FSS:SCHEME",
                 "POSTAGE::TRAYSACK:ADC", "POSTAGE::TRAYSACK:MIXEDADC"},
                {{"RATE018", "601"}}, 9),
            // PALLET:CARRIERROUTE .00, 5DIGIT .01, SCF:3DIGIT .02, ADC .03, MIXEDADC .04,
            // TRAYSACK:CARRT:5DIGIT .05, SCF:3DIGIT .06, ADC .07, MIXEDADC .08
            countingTable(
                "PERIOD$019$PerContainer", kEntry,
                {"POSTAGE::PALLET:CARRIERROUTE", "POSTAGE::PALLET:5DIGIT",
                 "POSTAGE::PALLET:SCF:3DIGIT", "POSTAGE::PALLET:ADC", "POSTAGE::PALLET:MIXEDADC",
                 "POSTAGE::TRAYSACK:CARRT:5DIGIT", "POSTAGE::TRAYSACK:SCF:3DIGIT",
                 "POSTAGE::TRAYSACK:ADC", "POSTAGE::TRAYSACK:MIXEDADC"},
                {{"RATE024", "603"},   // 10
                 {"RATE025", "604"},   // 11
                 {"RATE026", "604"},   // 12
                 {"RATE027", "603"},   // 13
                 {"RATE027", "601"},   // 14
                 {"RATE028", "603"},   // 15
                 {"RATE028", "601"},   // 16
                 {"RATE028", "611"}},  // 17
                10),
        });
    }
    // Runs after the last test of the suite and frees what SetUpTestSuite allocated.
    static void TearDownTestSuite() {
        delete file_;
        file_ = nullptr;
    }
    static testkit::EngineOnRateFile* file_;
};
testkit::EngineOnRateFile* PeriodicalsHandler::file_ = nullptr;

// The cases fill this mostly by position, as in {"217", 28, "301", "", "509", "", 4, 602}. Five
// members are strings, so swapping two of them would still compile and quietly send codes to the
// wrong fields. The designated form also depends on the order of declaration.
struct Periodical {
    const char* mail_class;
    int rate_case;
    const char* piece = "";
    const char* preparation = "";
    const char* sort = "";
    const char* entry = "";
    // A bit set. In the cases below, 1 selects the science of agriculture prices, 2 advertising
    // instead of editorial, and 4 barcoded pieces; 3 therefore means science of agriculture
    // advertising.
    int32_t indicators = 0;
    // Used by class 217, where 601 asks for the pound price and 602 for the piece price.
    // In-county, bundle and container cases leave it at 0.
    int16_t designator = 0;
    // The row key of the pound table as a number, for example 603 for the row "603". The other
    // tables take their row key from the sort or the entry.
    double lookup = 0.0;
};

// Fills the record as a caller would hand it over, with version and size in the header. Value
// initialization clears the fields that are not set here, so no case depends on leftovers.
TYPPERIODQUERYDATA periodicalsQuery(const Periodical& p) {
    TYPPERIODQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPPERIODQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPPERIODQUERYDATA::kSize;
    // Starts at 1 so that a handler that sets no code can be recognized: the class 221 case and
    // the stop cases expect to find this 1 again.
    q.H_COMPLETIONCODE = 1;
    q.I_MAILCLASS = p.mail_class;
    q.O_RATECASEUSED = testkit::rateCaseId(p.rate_case);
    q.I_MAILPIECE = p.piece;
    q.I_MAILPREPARATION = p.preparation;
    q.I_MAILSORT = p.sort;
    q.I_MAILENTRY = p.entry;
    q.I_BINARYINDICATORSA = p.indicators;
    q.W_TPSRATETABLEDESIGNATION = p.designator;
    q.W_TABLELOOKUPVALUE = p.lookup;
    // Both prices start from a stale value, which shows whether the handler wrote a field. A pound
    // lookup, for instance, must leave the piece price at this value.
    q.O_PERPIECERATE = handler_fixture::kStalePrice;
    q.O_PERPOUNDRATE = handler_fixture::kStalePrice;
    return q;
}

// Works on a local record and takes the outcome from it before it goes out of scope. The handler's
// return value is passed along separately because a false result can leave the completion code at
// 1.
handler_fixture::Outcome rate(const Periodical& p) {
    TYPPERIODQUERYDATA q = periodicalsQuery(p);
    const bool ok = PeriodicalsTableHandler(q);
    return handler_fixture::outcomeOf(ok, q);
}

struct Case {
    const char* name;
    Periodical query;
    Expect expect;
};

// The case name goes along with each comparison, so a failure can be traced to its row in the
// list.
void expectRatings(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        handler_fixture::expectOutcome(rate(c.query), c.expect, c.name);
    }
}

// A pound price alone: the piece price stays as it was.
Expect pound(double p) {
    // The first argument is the piece price and the second the pound price, so this also checks
    // that the piece field was not written.
    return price(handler_fixture::kStalePrice, p);
}

// In-county preparation 402 is automation and 403 nonautomation. Automation has letter and flat
// columns but none for parcels, hence 0.0 for piece 304, while nonautomation has one column
// whatever the shape. For class 217 the flats divide on preparation 404, and the parcel price
// ignores the barcode bit. The code " 403" with a leading blank must still count as 403.
TEST_F(PeriodicalsHandler, PiecesAndPoundsOfOutsideAndInCountyMail) {
    // The lookup value 603.9 shows that the fraction is cut off: rounding would lead to row 604,
    // whose prices are zero, and the case would see 0.0 instead of 2.01. For science of
    // agriculture advertising, indicators 3 pick the third price of row 305, which is 4.02.
    expectRatings({
        {"in-county automation letter", {"218", 28, "301", "402", "509"}, price(1.00)},
        {"in-county automation flat", {"218", 28, "303", "402", "509"}, price(1.01)},
        {"in-county nonautomation parcel", {"218", 28, "304", "403", "509"}, price(1.02)},
        {"in-county automation parcel: no price", {"218", 28, "304", "402", "509"}, price(0.0)},
        {"in-county preparation compared by number",
         {"218", 28, "303", " 403", "509"},
         price(1.02)},
        {"per pound, regular editorial",
         {.mail_class = "217", .rate_case = 28, .designator = 601, .lookup = 603},
         pound(2.01)},
        {"per pound, a fraction of the row is cut off",
         {.mail_class = "217", .rate_case = 28, .designator = 601, .lookup = 603.9},
         pound(2.01)},
        {"per pound, zones 1 and 2, advertising",
         {.mail_class = "217", .rate_case = 28, .indicators = 2, .designator = 601, .lookup = 327},
         pound(3.00)},
        {"per pound, science of agriculture editorial",
         {.mail_class = "217", .rate_case = 28, .indicators = 1, .designator = 601, .lookup = 305},
         pound(4.03)},
        {"per pound, science of agriculture advertising",
         {.mail_class = "217", .rate_case = 28, .indicators = 3, .designator = 601, .lookup = 305},
         pound(4.02)},
        {"per pound without a price",
         {.mail_class = "217", .rate_case = 28, .designator = 601, .lookup = 604},
         pound(0.0)},
        {"barcoded letter", {"217", 28, "301", "", "509", "", 4, 602}, price(5.00)},
        {"letter", {"217", 28, "301", "", "509", "", 0, 602}, price(5.01)},
        {"barcoded machinable flat", {"217", 28, "303", "404", "509", "", 4, 602}, price(5.02)},
        {"machinable flat", {"217", 28, "303", "404", "509", "", 0, 602}, price(5.03)},
        {"barcoded other flat", {"217", 28, "303", "402", "509", "", 4, 602}, price(5.04)},
        {"other flat", {"217", 28, "303", "403", "509", "", 0, 602}, price(5.05)},
        {"parcel", {"217", 28, "304", "", "509", "", 4, 602}, price(5.06)},
    });
}

// In a bundle query the preparation picks the column and the sort picks the row. In a container
// query the piece chooses between pallet and tray or sack prices, the sort picks the column within
// that group, and the entry picks the row. RATE018 uses the tables with FSS columns; the later
// rate cases here use the 019 tables.
TEST_F(PeriodicalsHandler, BundlesAndContainersByGeneration) {
    // Fixed tray prices can be told from column prices: RATE028 with entry 601 would read a row
    // starting at 16.00, but the carrier route tray expects 4.33. Where no fixed price applies,
    // the column counts: under RATE027 with entry 601 the row starts at 14.00 and
    // TRAYSACK:CARRT:5DIGIT is the sixth column, so 14.05.
    expectRatings({
        {"RATE018 bundle ADC", {"219", 18, "", "513", "513"}, price(6.04)},
        {"RATE018 bundle carrier route or 5-digit", {"219", 18, "", "505", "513"}, price(6.00)},
        {"RATE018 FSS scheme bundle without a price", {"219", 18, "", "530", "530"}, price(0.0)},
        {"RATE019 bundle carrier route", {"219", 19, "", "520", "513"}, price(8.00)},
        {"RATE019 bundle mixed ADC", {"219", 19, "", "514", "513"}, price(8.04)},
        {"RATE019 bundle in a carrier route / 5-digit container: no price",
         {"219", 19, "", "505", "513"},
         price(0.0)},
        {"RATE018 FSS facility pallet", {"220", 18, "344", "", "529", "601"}, price(9.03)},
        {"RATE018 tray or sack FSS scheme", {"220", 18, "345", "", "530", "601"}, price(9.10)},
        {"RATE024 pallet SCF", {"220", 24, "344", "", "518", "603"}, price(10.02)},
        {"RATE024 tray or sack mixed ADC", {"220", 24, "345", "", "514", "603"}, price(10.08)},
        {"RATE025 sack", {"220", 25, "346", "", "513", "604"}, price(11.07)},
        // Trays from RATE025: fixed prices by rate case, sort and entry, else the column.
        {"RATE025 tray carrier route DDU", {"220", 25, "347", "", "505", "604"}, price(1.427)},
        {"RATE026 tray carrier route DDU", {"220", 26, "347", "", "505", "604"}, price(1.434)},
        {"RATE027 tray carrier route DSCF", {"220", 27, "347", "", "505", "603"}, price(2.14)},
        {"RATE028 tray carrier route DSCF", {"220", 28, "347", "", "505", "603"}, price(2.155)},
        {"RATE027 tray carrier route origin: the column",
         {"220", 27, "347", "", "505", "601"},
         price(14.05)},
        {"RATE028 tray carrier route origin", {"220", 28, "347", "", "505", "601"}, price(4.33)},
        {"RATE028 tray SCF DADC", {"220", 28, "347", "", "518", "611"}, price(2.341)},
        {"RATE028 tray ADC DADC", {"220", 28, "347", "", "513", "611"}, price(1.375)},
        {"RATE028 tray mixed ADC origin", {"220", 28, "347", "", "514", "601"}, price(1.318)},
        {"RATE028 tray mixed ADC DSCF: the column",
         {"220", 28, "347", "", "514", "603"},
         price(15.08)},
        {"RATE027 tray SCF DSCF", {"220", 27, "347", "", "518", "603"}, price(1.247)},
    });
}

// The refusal code names the field at fault: -8 the piece, -10 the preparation, -12 the sort.
// Codes are checked before the read, as the RATE019 FSS pallet shows: its table has no RATE019
// row, yet the result is -12 and not a missing row.
TEST_F(PeriodicalsHandler, RefusalsAndFailedReads) {
    // Pallet and tray or sack rows of RATE018 come from one table but fail with different tags, so
    // the tag follows the piece. For trays the row is read even if a fixed price would replace it,
    // and a missing row therefore fails the lookup. Class 221 comes back false with the completion
    // code still at its starting value of 1.
    expectRatings({
        {"in-county machinable", {"218", 28, "301", "404", "509"}, refused(-10)},
        {"per piece of a card", {"217", 28, "302", "", "509", "", 0, 602}, refused(-8)},
        {"RATE018 bundle carrier route", {"219", 18, "", "520", "513"}, refused(-10)},
        {"RATE019 FSS facility bundle", {"219", 19, "", "529", "513"}, refused(-10)},
        {"RATE019 FSS pallet", {"220", 19, "344", "", "529", "603"}, refused(-12)},
        {"tray 5-digit", {"220", 28, "347", "", "509", "601"}, refused(-12)},
        {"in-county row", {"218", 27, "301", "402", "509"}, missingRow(" [Period:InCounty]")},
        {"per pound row",
         {.mail_class = "217", .rate_case = 28, .designator = 601, .lookup = 602},
         missingRow(" [Period:PerPound]")},
        {"per piece row",
         {"217", 28, "301", "", "510", "", 0, 602},
         missingRow(" [PERIOD:PerPiece]")},
        {"bundle row", {"219", 28, "", "513", "513"}, missingRow(" [Period:Bundle]")},
        {"RATE018 pallet row",
         {"220", 18, "344", "", "509", "603"},
         missingRow(" [Period:Pallet]")},
        {"RATE018 tray or sack row",
         {"220", 18, "345", "", "505", "603"},
         missingRow(" [Period:TraySack]")},
        {"pallet 019 row",
         {"220", 28, "344", "", "509", "604"},
         missingRow(" [Period:Pallet 019]")},
        {"sack row", {"220", 28, "346", "", "505", "604"}, missingRow(" [Period:TraySack]")},
        {"tray row, even with a fixed price",
         {"220", 28, "347", "", "505", "602"},
         missingRow(" [Period:Tray]")},
        // Not a periodicals class: nothing is touched.
        {"class 221", {"221", 28, "301", "402", "509"}, refused(1)},
    });
}

// Some input leads to a stop with a message rather than to a refusal code. The test answers each
// stop with GoOn and checks that the handler then returns false, with code and piece price as they
// were.
TEST_F(PeriodicalsHandler, StopsForWhatNoTableServesAndGoesOnWithFalse) {
    // Declared ahead of the hook, which holds a reference to it; destruction runs in reverse
    // order, so the list is still there when the hook goes.
    std::vector<std::string> stops;
    // The hook stays in place until the end of the test, so one hook serves the whole loop.
    const qm::rt::ScopedStopHook hook([&](const std::string& message) {
        stops.push_back(message);
        return qm::rt::StopChoice::GoOn;
    });
    struct Stop {
        const char* name;
        Periodical query;
        const char* message;
    };
    // The messages are compared in full, including the two blanks at the end of the container
    // texts. RATE018 reports from "Container" and the later rate cases from "Container 019", so
    // the text also shows which generation handled the query. Pieces 346 and 347 are served from
    // RATE025 on, and RATE024 is the last rate case in which they stop.
    const std::vector<Stop> cases = {
        {"designator 603",
         {.mail_class = "217", .rate_case = 28, .designator = 603, .lookup = 603},
         "Handler:Period:PiecePound: Bad table designator = 603"},
        {"a tray before RATE025",
         {"220", 24, "347", "", "505", "603"},
         "Handler:Period:Container 019: Bad Piece Code = 347  "},
        {"a sack before RATE025",
         {"220", 24, "346", "", "505", "603"},
         "Handler:Period:Container 019: Bad Piece Code = 346  "},
        {"a sack before RATE019",
         {"220", 18, "346", "", "505", "601"},
         "Handler:Period:Container: Bad Piece Code = 346  "},
        {"a piece that is no container",
         {"220", 28, "301", "", "505", "601"},
         "Handler:Period:Container 019: Bad Piece Code = 301  "},
    };
    for (const Stop& c : cases) {
        // Without this the messages of earlier cases would remain and the comparison with a
        // single-entry list would fail from the second case on.
        stops.clear();
        const handler_fixture::Outcome o = rate(c.query);
        EXPECT_FALSE(o.ok) << c.name;
        // Still the value set by periodicalsQuery, so a stop is not reported to the caller as a
        // refusal.
        EXPECT_EQ(o.code, 1) << c.name;
        EXPECT_DOUBLE_EQ(o.piece, handler_fixture::kStalePrice) << c.name;
        // Comparing the whole list also proves that the handler stopped exactly once, since a
        // second message would make it longer.
        EXPECT_EQ(stops, std::vector<std::string>{c.message}) << c.name;
    }
}

}  // namespace
}  // namespace qm::tariff
