// Periodicals rating through its entry: the checks of the group, the date and the price type,
// what every rate case writes, outside-county and in-county lines, bundles and containers of
// the three table generations, refusals and the zero-price status bits. The rate file is small
// and its prices name their cell: 28.50902 is RATE028, key 509, the table's second price
// column (see price()).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/core/tests/handler_fixture.hpp"
#include "tariffcore/src/periodicals/periodicals_entry.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_cases.hpp"
#include "testkit/rate_file.hpp"

namespace qm::tariff {
namespace {

using handler_fixture::missingRowText;
using testkit::day;
using testkit::FixtureTable;
using testkit::rateCaseId;

// The rate case stands before the point, then three digits of key and two of column: 28, 509 and 2
// give "28.50902". With three-digit keys and at most 13 columns no two cells share a text, so a
// price read from the wrong row, column or rate case shows up as a mismatch.
std::string priceText(int rc, int key, int column) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d%02d", rc, key, column);
    return text;
}

// The price of the fixture's cell: rate case, key of the row, price column counted from 1.
double price(int rc, int key, int column) {
    // Parses the very text that goes into the table instead of adding up fractions, so the
    // expected value carries no rounding of its own.
    return std::stod(priceText(rc, key, column));
}

// A block of rows: each key is written once for each rate case from first to last, both ends
// included. A table may take several blocks, as the pound table does to give key 612 to RATE018
// alone.
struct Rows {
    int first;  // rate cases first ... last
    int last;
    std::vector<int> keys;
};
// An exception to the generated prices. In a list of zeros the column says which price becomes 0;
// in a list of missing rows it has to be 0.
struct Cell {
    int rc;
    int key;
    int column;  // 0: the whole row is left out
};

// Builds a table from blocks of rows and two lists of exceptions. The lists lead to different
// outcomes in the rating: a price of 0 still gives a priced line with a status bit, while a row
// left out makes the line fail with -18.
FixtureTable pricedTable(const char* name, const char* key, const std::vector<std::string>& columns,
                         const std::vector<Rows>& rows, const std::vector<Cell>& zeros = {},
                         const std::vector<Cell>& missing = {}) {
    // The two key columns come first and the price columns follow in the order given, which is
    // also the order in which the row values are pushed below. The position in that list, counted
    // from 1, is the column number that price() expects.
    FixtureTable t{name, {"RTTBLCODE", key}, {}};
    t.columns.insert(t.columns.end(), columns.begin(), columns.end());
    // A cell is listed when rate case, key and column all match. Price columns count from 1, so a
    // column of 0 cannot be mistaken for one of them.
    auto listed = [](const std::vector<Cell>& cells, int rc, int k, int column) {
        for (const Cell& c : cells) {
            if (c.rc == rc && c.key == k && c.column == column) {
                return true;
            }
        }
        return false;
    };
    for (const Rows& r : rows) {
        for (int rc = r.first; rc <= r.last; ++rc) {
            for (int k : r.keys) {
                // Rows are looked up with column 0, so an entry in the missing list with any other
                // column would have no effect.
                if (listed(missing, rc, k, 0)) {
                    continue;
                }
                std::vector<std::string> row{rateCaseId(rc), std::to_string(k)};
                for (int column = 1; column <= int(columns.size()); ++column) {
                    // A zero is written as a readable price of "0", not as an empty field, so the
                    // row is found and the status bit is what gets tested.
                    row.push_back(listed(zeros, rc, k, column) ? "0" : priceText(rc, k, column));
                }
                t.rows.push_back(std::move(row));
            }
        }
    }
    return t;
}

// The tables the rating reads, in two generations for bundles and containers: RATE018 has its own,
// with FSS columns, and RATE019 to RATE028 share those with 019 in their name. The column numbers
// in the comments are the third argument of price() throughout the tests, so a column added in the
// middle shifts the expectations of those after it. The few zeros and gaps are each used by a test
// of a missing price or a missing row.
std::vector<FixtureTable> periodicalsTables() {
    return {
        // 1 regular advertising, 2 regular editorial, 3 science of agriculture advertising,
        // 4 science of agriculture editorial. RATE028 at the DDU has no regular editorial price.
        pricedTable(
            "PERIOD$PerPound", "ENTRY:ZONE",
            {"POSTAGE::REGULAR:ADVERTISING", "POSTAGE::REGULAR:EDITORIAL",
             "POSTAGE::SCIAG:ADVERTISING", "POSTAGE::SCIAG:EDITORIAL"},
            {{18, 28, {327, 303, 304, 305, 306, 307, 308, 309, 603, 604, 611}}, {18, 18, {612}}},
            {{28, 604, 2}}),
        // 1, 2 letters barcoded or not, 3, 4 machinable flats, 5, 6 other flats, 7 parcels.
        // RATE028 parcels of sort 513 have no price.
        pricedTable(
            "PERIOD$PerPiece", "PRESORT",
            {"POSTAGE::LETTER:BARCODED", "POSTAGE::LETTER:NONBARCODED", "POSTAGE::MACHFLT:BARCODED",
             "POSTAGE::MACHFLT:NONBARCODED", "POSTAGE::NONMCHFLT:BARCODED",
             "POSTAGE::NONMCHFLT:NONBARCODED", "POSTAGE::PARCEL"},
            {{18, 28, {509, 513}}}, {{28, 513, 7}}),
        // 1 automation letter, 2 automation flat, 3 nonautomation piece; no row of sort 510.
        pricedTable("PERIOD$InCountyPerPiece", "PRESORT",
                    {"POSTAGE::AUTOM:LETTER", "POSTAGE::AUTOM:FLAT", "POSTAGE::NONAUTOM:PIECE"},
                    {{18, 28, {501, 502, 503, 508, 509}}}),
        // 1 carrier route / 5-digit, 2 FSS facility, 3 FSS scheme, 4 SCF, 5 ADC, 6 mixed ADC;
        // the FSS scheme bundle has no price in an FSS container.
        pricedTable("PERIOD$PerBundle", "PRESORT",
                    {"POSTAGE::CARRT:5DIGIT", "POSTAGE::FSS:FACILITY", "POSTAGE::FSS:SCHEME",
                     "POSTAGE::SCF:3DIGIT", "POSTAGE::ADC", "POSTAGE::MIXEDADC"},
                    {{18, 18, {519, 520, 509, 530, 518, 513, 514}}}, {{18, 530, 2}, {18, 530, 3}}),
        // 1 carrier route, 2 5-digit, 3 SCF, 4 ADC, 5 mixed ADC; RATE027 has no row of 514.
        pricedTable("PERIOD$019$PerBundle", "PRESORT",
                    {"POSTAGE::CARRIERROUTE", "POSTAGE::5DIGIT", "POSTAGE::SCF:3DIGIT",
                     "POSTAGE::ADC", "POSTAGE::MIXEDADC"},
                    {{19, 28, {519, 520, 509, 518, 513, 514}}}, {}, {{27, 514, 0}}),
        // Pallets 1 to 7 (4, 5 FSS), trays and sacks 8 to 13 (10, 11 FSS).
        pricedTable(
            "PERIOD$PerContainer", "ENTRY",
            {"POSTAGE::PALLET:CARRIERROUTE", "POSTAGE::PALLET:5DIGIT", "POSTAGE::PALLET:SCF:3DIGIT",
             "POSTAGE::PALLET:FSS:FACILITY", "POSTAGE::PALLET:FSS:SCHEME", "POSTAGE::PALLET:ADC",
             "POSTAGE::PALLET:MIXEDADC", "POSTAGE::TRAYSACK:CARRT:5DIGIT",
             "POSTAGE::TRAYSACK:SCF:3DIGIT", "POSTAGE::TRAYSACK:FSS:FACILITY",
             "POSTAGE::TRAYSACK:FSS:SCHEME", "POSTAGE::TRAYSACK:ADC", "POSTAGE::TRAYSACK:MIXEDADC"},
            {{18, 18, {601, 602, 603, 604, 611, 612}}}),
        // Pallets 1 carrier route, 2 5-digit, 3 SCF, 4 ADC, 5 mixed ADC; trays and sacks
        // 6 carrier route / 5-digit, 7 SCF, 8 ADC, 9 mixed ADC. RATE026 has no row of the DNDC,
        // RATE028 no ADC tray or sack price at the DSCF.
        pricedTable(
            "PERIOD$019$PerContainer", "ENTRY",
            {"POSTAGE::PALLET:CARRIERROUTE", "POSTAGE::PALLET:5DIGIT", "POSTAGE::PALLET:SCF:3DIGIT",
             "POSTAGE::PALLET:ADC", "POSTAGE::PALLET:MIXEDADC", "POSTAGE::TRAYSACK:CARRT:5DIGIT",
             "POSTAGE::TRAYSACK:SCF:3DIGIT", "POSTAGE::TRAYSACK:ADC", "POSTAGE::TRAYSACK:MIXEDADC"},
            {{19, 28, {601, 602, 603, 604, 611}}}, {{28, 603, 8}}, {{26, 602, 0}}),
    };
}

// The suite is a template over a type, so the tables reach it through a static function of this
// struct.
struct PeriodicalsTables {
    static std::vector<FixtureTable> tables() { return periodicalsTables(); }
};
class Periodicals : public testkit::RateFileSuite<PeriodicalsTables> {};

// A query names no rate case, just a mailing date, so a test picks its rate case by that rate
// case's first day.
int32_t dateOf(int rc) {
    return testkit::effectiveDate(rc);
}

// One line as the periodicals calculator fills it; by default an outside-county machinable
// flat of RATE028 entered at origin in zone 4.
struct Line {
    // The fields are set by name in the tests, which must follow the order of declaration: piece
    // before preparation, preparation before sort, sort before entry.
    int rc = 28;
    const char* mailClass = "217";
    const char* piece = "303";
    // For a bundle line this field holds the level of the container around it, for example "513",
    // instead of a preparation.
    const char* preparation = "404";
    const char* sort = "509";
    const char* entry = "601";
    // Read for outside-county lines without a destination entry; zone 4 leads to the pound price
    // row 304.
    int16_t zone = 4;
    // Bits that add up: 1 science of agriculture, 2 advertising, 4 barcoded. With 0 the line takes
    // the regular editorial pound price and the piece price without barcode; 5 is barcoded science
    // of agriculture editorial.
    int32_t indicators = 0;
};

// Turns a line into a complete group. The braces clear it first, and the tests lean on that:
// prices, status bits and texts a refusal does not write are expected to be 0 or blank afterwards.
TYPPERIODQUERYDATA queryOf(const Line& l) {
    TYPPERIODQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPPERIODQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPPERIODQUERYDATA::kSize;
    q.H_EFFECTIVEDATE = dateOf(l.rc);
    q.H_PRICETYPE = "102";
    q.I_MAILCLASS = l.mailClass;
    q.I_MAILPIECE = l.piece;
    q.I_MAILPREPARATION = l.preparation;
    q.I_MAILSORT = l.sort;
    q.I_MAILENTRY = l.entry;
    q.I_ZONE = l.zone;
    // Differs from the default zone 4, so a price or query text that took this field for the zone
    // would not match: the tests expect row 304 and a 4 in the text.
    q.I_ZONECODE = 2;
    q.I_BINARYINDICATORSA = l.indicators;
    return q;
}

// Passes the size the group really has. Tests that need another size call ComputePeriodicals
// themselves.
uint8_t rate(TYPPERIODQUERYDATA& q) {
    return ComputePeriodicals(q, TYPPERIODQUERYDATA::kSize);
}

// What a line should give: its result and code, its prices, its status bits and its failure
// text.
struct Want {
    // The defaults describe a priced line without any price: result 1 and code 0, because a
    // success writes no code and queryOf leaves 0 there.
    uint8_t result = 1;
    int32_t code = 0;
    double piece = 0.0;
    double pound = 0.0;
    int32_t status = 0;
    std::string error;
};

// The status is needed when the pound price is 0: such a line is priced with status 2, as at the
// DDU in RATE028.
Want priced(double piece, double pound = 0.0, int32_t status = 0) {
    return {1, 0, piece, pound, status, {}};
}
// No piece price: the line is priced, and status bit 1 says there is no price.
Want noPiecePrice(double pound = 0.0) {
    // The pound price can still be there, since the two prices are found apart: an in-county
    // automation parcel has none per piece but 0.156 per pound at the DDU.
    return {1, 0, 0.0, pound, 1, {}};
}
Want refused(int32_t code, double pound = 0.0) {
    return {0, code, 0.0, pound, 0, {}};
}
// A missing row is the one failure in these lines that leaves a text, built from the tag of the
// lookup. The pound price may be filled in although the line failed, because it is set before the
// piece price is looked up.
Want missingRow(const char* tag, double pound = 0.0) {
    return {0, -18, 0.0, pound, 0, missingRowText(tag)};
}

struct Case {
    const char* name;
    Line line;
    Want want;
};

// Rates each line in a fresh group, so no output or code passes from one case to the next. The
// current rate case of the thread does carry over, but the entry selects it anew from each line's
// date. The case name is printed with a mismatch because all cases fail at the same place in the
// code.
void expectLines(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        TYPPERIODQUERYDATA q = queryOf(c.line);
        EXPECT_EQ(rate(q), c.want.result) << c.name << ": " << q.H_ERRORDIAGNOSTIC.str();
        // EXPECT_EQ takes its arguments by reference; the unary plus hands it a plain value
        // instead of the field inside the group.
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.want.code) << c.name;
        EXPECT_DOUBLE_EQ(q.O_PERPIECERATE, c.want.piece) << c.name;
        EXPECT_DOUBLE_EQ(q.O_PERPOUNDRATE, c.want.pound) << c.name;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, c.want.status) << c.name;
        // Compared for priced and refused lines too, so a text left behind where none belongs
        // fails the case.
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.str(), c.want.error) << c.name;
        // The description stays blank whatever the outcome, for priced lines as well as refused
        // ones.
        EXPECT_TRUE(q.O_DESCRIPTION.blank()) << c.name;
    }
}

// ---- the entry ----

TEST_F(Periodicals, EntryChecksGroupDateAndPriceTypeInThatOrder) {
    struct EntryCase {
        const char* name;
        // Gets the size as well as the group, because the passed size and H_GROUPSIZE are checked
        // separately and each must be able to differ alone.
        std::function<void(TYPPERIODQUERYDATA&, int32_t&)> change;
        uint8_t result;
        int32_t code;
        const char* rateCaseUsed;
    };
    // Cases with two faults prove the order of the checks: a bad version with a bad date gives -1,
    // a bad date with price type "101" gives -2. The dates sit on both edges of the accepted
    // range: RATE018's first day passes and the day before does not, the 500th day after RATE028's
    // first day passes and the 501st does not.
    const std::vector<EntryCase> cases = {
        {"the group of a rate query", [](auto& q, auto&) { q.H_GROUPSIZE = 1557; }, 0, -1, ""},
        {"version 2", [](auto& q, auto&) { q.H_GROUPVERSIONCODE = 2; }, 0, -1, ""},
        {"a passed size other than the group's", [](auto&, auto& size) { size = 1557; }, 0, -1, ""},
        {"a bad group with a bad date",
         [](auto& q, auto&) {
             q.H_GROUPVERSIONCODE = 0;
             q.H_EFFECTIVEDATE = 0;
         },
         0, -1, ""},
        {"the day before RATE018", [](auto& q, auto&) { q.H_EFFECTIVEDATE = day(4, 9, 2016); }, 0,
         -2, ""},
        {"RATE018's first day", [](auto& q, auto&) { q.H_EFFECTIVEDATE = day(4, 10, 2016); }, 1, 0,
         "RATE018"},
        {"RATE021's first day", [](auto& q, auto&) { q.H_EFFECTIVEDATE = day(1, 21, 2018); }, 1, 0,
         "RATE021"},
        {"RATE028's first day", [](auto& q, auto&) { q.H_EFFECTIVEDATE = day(7, 10, 2022); }, 1, 0,
         "RATE028"},
        {"500 days after RATE028", [](auto& q, auto&) { q.H_EFFECTIVEDATE = day(11, 22, 2023); }, 1,
         0, "RATE028"},
        {"501 days after RATE028", [](auto& q, auto&) { q.H_EFFECTIVEDATE = day(11, 23, 2023); }, 0,
         -2, ""},
        {"a bad date with a bad price type",
         [](auto& q, auto&) {
             q.H_EFFECTIVEDATE = day(1, 1, 2015);
             q.H_PRICETYPE = "101";
         },
         0, -2, ""},
        {"price type 102 with trailing blanks", [](auto& q, auto&) { q.H_PRICETYPE = "102  "; }, 1,
         0, "RATE028"},
        {"price type 101", [](auto& q, auto&) { q.H_PRICETYPE = "101"; }, 0, -4, ""},
        {"price type 102 behind a blank", [](auto& q, auto&) { q.H_PRICETYPE = " 102"; }, 0, -4,
         ""},
        {"a blank price type", [](auto& q, auto&) { q.H_PRICETYPE = ""; }, 0, -4, ""},
    };
    for (const EntryCase& c : cases) {
        // Starts from a line that RATE028 prices, so the one change made to it is the cause of any
        // failure.
        TYPPERIODQUERYDATA q = queryOf({});
        int32_t size = TYPPERIODQUERYDATA::kSize;
        c.change(q, size);
        EXPECT_EQ(ComputePeriodicals(q, size), c.result) << c.name;
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << c.name;
        // Stays blank for all three kinds of refusal, even for a bad price type, where the
        // thread's rate case is already selected: the field is written by the rating, which is not
        // reached.
        EXPECT_EQ(q.O_RATECASEUSED.view(), c.rateCaseUsed) << c.name;
        if (c.result == 0) {
            // The entry's own failures write nothing else.
            EXPECT_TRUE(q.O_QUERYSTRINGFORM.blank()) << c.name;
            EXPECT_EQ(+q.O_RIDEALONG_PERPIECE, 0.0) << c.name;
            EXPECT_EQ(+q.O_PERPIECERATE, 0.0) << c.name;
        }
    }
}

// Follows the thread's rate case through three refused lines. The order matters, since each step
// compares with what the step before it left behind.
TEST_F(Periodicals, TheDateBecomesTheThreadsRateCaseUnlessItIsRefused) {
    // A starting point that none of the dates below would select, so any change of the rate case
    // can be seen.
    ASSERT_TRUE(SetCurrRateCase(day(3, 1, 2020)));  // RATE024
    TYPPERIODQUERYDATA q = queryOf({});
    q.H_EFFECTIVEDATE = day(4, 9, 2016);  // RATE017: the engine has it, periodicals have not
    EXPECT_EQ(rate(q), 0);
    EXPECT_EQ(GetCurrRateCase().view(), "RATE024");

    q = queryOf({});
    // Lies past the end of the engine's range, so here the selection itself refuses the date, and
    // it has to leave the former rate case in place.
    q.H_EFFECTIVEDATE = day(1, 1, 2024);
    EXPECT_EQ(rate(q), 0);
    EXPECT_EQ(GetCurrRateCase().view(), "RATE024");

    // A refused price type comes after the selection.
    q = queryOf({});
    q.H_EFFECTIVEDATE = day(2, 1, 2018);
    q.H_PRICETYPE = "101";
    EXPECT_EQ(rate(q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -4);
    // The line fails with -4, yet its date was good and has replaced RATE024.
    EXPECT_EQ(GetCurrRateCase().view(), "RATE021");
}

// Covers the clearing at the entry from three sides: a code that is not negative is kept, a real
// failure is followed by a success in the same group, and a planted failure is followed by one of
// another kind.
TEST_F(Periodicals, ASuccessKeepsTheCallersCodeButNoEarlierFailure) {
    TYPPERIODQUERYDATA q = queryOf({});
    // Not negative, so the entry leaves it alone, and a success writes no code over it.
    q.H_COMPLETIONCODE = 2;
    EXPECT_EQ(rate(q), 1);
    EXPECT_EQ(+q.H_COMPLETIONCODE, 2);

    // The same group after a failed line: neither the old code nor its text remain.
    q = queryOf({.sort = "510"});
    EXPECT_EQ(rate(q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
    // The group is used again without being rebuilt, so the old -18 and its text are still in it
    // when the entry is called.
    q.I_MAILSORT = "509";
    EXPECT_EQ(rate(q), 1);
    EXPECT_EQ(+q.H_COMPLETIONCODE, 0);
    EXPECT_TRUE(q.H_ERRORDIAGNOSTIC.blank());

    // A later failure of another kind does not show the old text either.
    q.H_COMPLETIONCODE = -18;
    q.H_ERRORDIAGNOSTIC = "I/O Error: old";
    // Preparation 402 is refused for an outside-county line with -10, and that refusal writes no
    // text. A blank text afterwards therefore means the entry cleared the old one.
    q.I_MAILPREPARATION = "402";
    EXPECT_EQ(rate(q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -10);
    EXPECT_TRUE(q.H_ERRORDIAGNOSTIC.blank());
}

// Tries one size on each side of the smallest that holds the completion code. Eight bytes end
// before the code is complete, twelve include it, so the second call may write -1 although 12 is
// not the size of the group.
TEST_F(Periodicals, ASizeTooSmallForTheHeaderIsAnsweredWithoutAWrite) {
    TYPPERIODQUERYDATA q = queryOf({});
    const TYPPERIODQUERYDATA before = q;
    EXPECT_EQ(ComputePeriodicals(q, 8), 0);
    // Compares all bytes of the group, so a write to any field, not just the completion code,
    // would be noticed.
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_EQ(ComputePeriodicals(q, 12), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -1);
}

// ---- what every rate case writes ----

TEST_F(Periodicals, TheQueryTextOfALine) {
    // The number after "/" is the first indicator field, followed by the second, the zone and the
    // weight code. The 5 also drives the prices: its 1 picks the science of agriculture column,
    // its 4 the barcoded one.
    TYPPERIODQUERYDATA q = queryOf({.indicators = 5});
    q.I_WEIGHTCODE = 3;
    q.I_WEIGHT = 1.25;
    EXPECT_EQ(rate(q), 1);
    // A weight is written without trailing zeros: 1.25 gives "$1.25" here and 2 gives "$2" below.
    EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), "102+217+303+404+509+601/5+0+4+3$1.25");
    // Science of Agriculture editorial pounds, a barcoded machinable flat.
    EXPECT_DOUBLE_EQ(q.O_PERPOUNDRATE, price(28, 304, 4));
    EXPECT_DOUBLE_EQ(q.O_PERPIECERATE, price(28, 509, 3));

    // The sort is not named and stays "509", which is why the text has it between the preparation
    // and the entry.
    q = queryOf({.mailClass = "218", .piece = "304", .preparation = "403", .entry = "613"});
    q.I_WEIGHT = 2;
    q.I_BINARYINDICATORSB = 8;
    // Zone 0 would be refused with -16 outside the county from origin; an in-county line is priced
    // without regard to it.
    q.I_ZONE = 0;
    EXPECT_EQ(rate(q), 1);
    EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), "102+218+304+403+509+613/0+8+0+0$2");
}

// Holds the values of one rate case as the caller should receive them. They are typed in again
// here instead of being taken from the engine's own table, so a change to that table has to be
// repeated on purpose.
struct RateCaseValues {
    int rc;
    double rideAlongPiece;
    double rideAlongFirmBundle;
    double nonAdvertFactor;
    double dduDiscount;
    double inCountyDdu;
    double inCountyOther;
};

constexpr RateCaseValues kRateCaseValues[] = {
    {18, 0.175, 0.195, 0.00108, 0.008, 0.154, 0.201},
    {19, 0.175, 0.202, 0.00109, 0.008, 0.154, 0.201},
    {20, 0.175, 0.202, 0.00109, 0.008, 0.154, 0.201},
    {21, 0.176, 0.207, 0.0011, 0.008, 0.156, 0.204},
    {22, 0.178, 0.21, 0.00111, 0.008, 0.156, 0.204},
    {23, 0.178, 0.21, 0.00111, 0.008, 0.156, 0.204},
    {24, 0.179, 0.21, 0.00111, 0.008, 0.156, 0.204},
    {25, 0.18, 0.21, 0.00112, 0.008, 0.156, 0.204},
    {26, 0.181, 0.21, 0.00112, 0.01, 0.156, 0.204},
    {27, 0.181, 0.21, 0.00112, 0.01, 0.156, 0.204},
    {28, 0.19, 0.22, 0.00112, 0.012, 0.156, 0.204},
};

// Rates a good and a failing line under each rate case and expects the same identification and
// constants from both, because they are written before the checks of the rating.
TEST_F(Periodicals, EveryRateCaseWritesItsIdDateAndConstantsEvenWhenTheLineFails) {
    for (const RateCaseValues& v : kRateCaseValues) {
        const std::string name = rateCaseId(v.rc);
        // 221 lies just past the last known mail class, 220, and serves as the failing line.
        for (const char* mailClass : {"217", "221"}) {
            TYPPERIODQUERYDATA q = queryOf({.rc = v.rc, .mailClass = mailClass});
            // The string on the right makes this a comparison of text; two plain character
            // pointers would be compared by address.
            EXPECT_EQ(rate(q), mailClass == std::string("217") ? 1 : 0) << name;
            EXPECT_EQ(q.O_RATECASEUSED.view(), name);
            EXPECT_EQ(+q.O_RATECASEEFFECTIVEDATE, dateOf(v.rc)) << name;
            EXPECT_FALSE(q.O_QUERYSTRINGFORM.blank()) << name;
            // Compared exactly, without tolerance: the constants are handed over without any
            // arithmetic.
            EXPECT_EQ(+q.O_RIDEALONG_PERPIECE, v.rideAlongPiece) << name;
            EXPECT_EQ(+q.O_RIDEALONG_PERFIRMBUNDLE, v.rideAlongFirmBundle) << name;
            EXPECT_EQ(+q.O_NONADVERTADJUSTMENTFACTOR, v.nonAdvertFactor) << name;
            EXPECT_EQ(+q.O_DDUDISCOUNT_IC_PPIECE, v.dduDiscount) << name;
            EXPECT_EQ(+q.O_FSIMCOMPLIANCEDISCOUNT, 0.001) << name;
            EXPECT_EQ(+q.O_DALDMLFEE, 0.0) << name;
            EXPECT_EQ(+q.O_PREFERREDDISCOUNT, 0.05) << name;
        }
        TYPPERIODQUERYDATA q = queryOf({.rc = v.rc, .mailClass = "221"});
        rate(q);
        // Shows that the failing line above failed on its mail class and not on an earlier check,
        // such as the piece with -8.
        EXPECT_EQ(+q.H_COMPLETIONCODE, -6) << name;
    }
}

// Runs the same set of lines through all eleven rate cases, with expectations that depend on the
// number where a rule changes: DFSS entry for RATE018 alone, sacks and trays from RATE025 on.
TEST_F(Periodicals, LinesOfEveryRateCase) {
    for (const RateCaseValues& v : kRateCaseValues) {
        const int rc = v.rc;
        // Before RATE025 units 346 and 347 are refused with -8, whatever level or entry comes with
        // them.
        const bool sacksAndTrays = rc >= 25;
        // The same bundle reads another column in RATE018, because the FSS columns push ADC back:
        // it is the fifth price there and the fourth from RATE019 on. Zone 2 is looked up by key
        // 327, and in-county lines take their pound price from the rate case values, not from a
        // table.
        expectLines({
            {"in-county automation letter at the DDU",
             {.rc = rc, .mailClass = "218", .piece = "301", .preparation = "402", .entry = "604"},
             priced(price(rc, 509, 1), v.inCountyDdu)},
            {"in-county nonautomation parcel elsewhere",
             {.rc = rc,
              .mailClass = "218",
              .piece = "304",
              .preparation = "403",
              .sort = "501",
              .entry = "613"},
             priced(price(rc, 501, 3), v.inCountyOther)},
            {"in-county automation parcel",
             {.rc = rc, .mailClass = "218", .piece = "304", .preparation = "402", .entry = "613"},
             noPiecePrice(v.inCountyOther)},
            {"outside-county flat, zone 2",
             {.rc = rc, .zone = 2},
             priced(price(rc, 509, 4), price(rc, 327, 2))},
            {"outside-county letter at the DADC",
             {.rc = rc, .piece = "301", .preparation = "401", .entry = "611"},
             priced(price(rc, 509, 2), price(rc, 611, 2))},
            {"outside-county at the DFSS",
             {.rc = rc, .entry = "612"},
             rc == 18 ? priced(price(rc, 509, 4), price(rc, 612, 2)) : refused(-14)},
            {"sack",
             {.rc = rc,
              .mailClass = "220",
              .piece = "346",
              .preparation = "401",
              .sort = "513",
              .entry = "604"},
             sacksAndTrays ? priced(price(rc, 604, 8)) : refused(-8)},
            {"tray of mixed ADC at the DSCF",
             {.rc = rc,
              .mailClass = "220",
              .piece = "347",
              .preparation = "401",
              .sort = "514",
              .entry = "603"},
             sacksAndTrays ? priced(price(rc, 603, 9)) : refused(-8)},
            {"bundle of 5-digit in an ADC container",
             {.rc = rc, .mailClass = "219", .piece = "342", .preparation = "513", .sort = "509"},
             priced(rc == 18 ? price(rc, 509, 5) : price(rc, 509, 4))},
        });
    }
}

// ---- outside county (217) and in county (218) ----

TEST_F(Periodicals, OutsideCountyPiecesAndPounds) {
    // The piece price of the default line: a machinable flat without barcode at sort 509, so
    // 28.50904. Cases that change just the zone, the entry or the pound price category keep it.
    const double flat = price(28, 509, 4);
    // Zones 3 to 9 are looked up by 300 plus the zone, zones 1 and 2 by 327, and anything outside
    // 1 to 9 gives -16. A destination entry with its own row replaces the zone, so entry 603 is
    // priced even with zone 0. Indicators 1 and 2 select the pound column; indicator 4, the shape
    // and the preparation select the piece column, where parcels have one price with or without
    // barcode.
    expectLines({
        {"zone 1 shares the row of zone 2", {.zone = 1}, priced(flat, price(28, 327, 2))},
        {"zone 3", {.zone = 3}, priced(flat, price(28, 303, 2))},
        {"zone 9", {.zone = 9}, priced(flat, price(28, 309, 2))},
        {"zone 0", {.zone = 0}, refused(-16)},
        {"zone 10", {.zone = 10}, refused(-16)},
        {"the DSCF takes its own row whatever the zone",
         {.entry = "603", .zone = 0},
         priced(flat, price(28, 603, 2))},
        {"the DNDC", {.entry = "602"}, refused(-14)},
        {"other than DDU", {.entry = "613"}, refused(-14)},
        {"a pound price of 0 at the DDU", {.entry = "604"}, priced(flat, 0.0, 2)},
        {"advertising", {.indicators = 2}, priced(flat, price(28, 304, 1))},
        {"science of agriculture advertising", {.indicators = 3}, priced(flat, price(28, 304, 3))},
        {"science of agriculture editorial", {.indicators = 1}, priced(flat, price(28, 304, 4))},
        {"barcoded letter",
         {.piece = "301", .indicators = 4},
         priced(price(28, 509, 1), price(28, 304, 2))},
        {"letter", {.piece = "301"}, priced(price(28, 509, 2), price(28, 304, 2))},
        {"barcoded machinable flat",
         {.indicators = 4},
         priced(price(28, 509, 3), price(28, 304, 2))},
        {"barcoded flat without preparation",
         {.preparation = "401", .indicators = 4},
         priced(price(28, 509, 5), price(28, 304, 2))},
        {"flat without preparation",
         {.preparation = "401"},
         priced(price(28, 509, 6), price(28, 304, 2))},
        {"barcoded parcel",
         {.piece = "304", .indicators = 4},
         priced(price(28, 509, 7), price(28, 304, 2))},
        {"parcel", {.piece = "304"}, priced(price(28, 509, 7), price(28, 304, 2))},
        {"a parcel without a piece price",
         {.piece = "304", .sort = "513"},
         noPiecePrice(price(28, 304, 2))},
        {"a sort without a row keeps the pound price",
         {.sort = "510"},
         missingRow(" [PERIOD:PerPiece]", price(28, 304, 2))},
        {"automation", {.preparation = "402"}, refused(-10)},
        {"nonautomation", {.preparation = "403"}, refused(-10)},
        {"a bundle unit", {.piece = "342"}, refused(-8)},
        {"a card", {.piece = "302"}, refused(-8)},
        {"a tray before RATE025", {.rc = 24, .piece = "347"}, refused(-8)},
    });
}

TEST_F(Periodicals, OutsideCountyWorkFieldsNameTheLastTableRead) {
    TYPPERIODQUERYDATA q = queryOf({.zone = 2});
    EXPECT_EQ(rate(q), 1);
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, 602);
    // The key that stays in the field is the 327 of the pound price, not the sort 509 used for the
    // piece price.
    EXPECT_EQ(+q.W_TABLELOOKUPVALUE, 327.0);

    q = queryOf({.mailClass = "218", .piece = "301", .preparation = "402", .entry = "604"});
    EXPECT_EQ(rate(q), 1);
    // An in-county line ends with 0 in both fields, although it read a piece price from a table.
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, 0);
    EXPECT_EQ(+q.W_TABLELOOKUPVALUE, 0.0);
}

TEST_F(Periodicals, InCountyPieces) {
    // The base of the cases below; its sort is the default "509". Each case changes what it tests
    // and keeps the rest.
    const Line ddu{.mailClass = "218", .piece = "301", .preparation = "402", .entry = "604"};
    // Works on a copy of the base, so the changes of one case do not reach the next.
    auto with = [&](auto change) {
        Line l = ddu;
        change(l);
        return l;
    };
    // The preparation decides how the piece price is found: with 402 the shape picks the letter or
    // flat column and a parcel has none, with 403 all shapes share the third column. Sort 505 is
    // refused with -12 before any price is set, while 510 is an accepted sort without a row, so it
    // fails later with -18 and leaves the pound price 0.156 behind.
    expectLines({
        {"automation letter", ddu, priced(price(28, 509, 1), 0.156)},
        {"automation flat", with([](Line& l) { l.piece = "303"; }),
         priced(price(28, 509, 2), 0.156)},
        {"nonautomation letter", with([](Line& l) { l.preparation = "403"; }),
         priced(price(28, 509, 3), 0.156)},
        {"nonautomation flat, other than DDU", with([](Line& l) {
             l.piece = "303";
             l.preparation = "403";
             // The one change that affects the pound price: away from the DDU it is 0.204 instead
             // of 0.156.
             l.entry = "613";
         }),
         priced(price(28, 509, 3), 0.204)},
        {"automation parcel at the DDU", with([](Line& l) { l.piece = "304"; }),
         noPiecePrice(0.156)},
        {"carrier route saturation", with([](Line& l) { l.sort = "501"; }),
         priced(price(28, 501, 1), 0.156)},
        {"basic", with([](Line& l) { l.sort = "508"; }), priced(price(28, 508, 1), 0.156)},
        {"no preparation", with([](Line& l) { l.preparation = "401"; }), refused(-10)},
        {"machinable", with([](Line& l) { l.preparation = "404"; }), refused(-10)},
        {"sort 505", with([](Line& l) { l.sort = "505"; }), refused(-12)},
        {"3-digit without a row keeps the pound price", with([](Line& l) { l.sort = "510"; }),
         missingRow(" [Period:InCounty]", 0.156)},
        {"origin entry", with([](Line& l) { l.entry = "601"; }), refused(-14)},
        {"a pallet", with([](Line& l) { l.piece = "344"; }), refused(-8)},
        {"shape before preparation", with([](Line& l) {
             // Both fields are unacceptable here; -8 and not -10 shows that the shape is tested
             // first.
             l.piece = "342";
             l.preparation = "401";
         }),
         refused(-8)},
    });
}

// ---- bundles (219) and containers (220) ----

Line bundle(int rc, const char* containerLevel, const char* bundleLevel,
            const char* entry = "601") {
    // The holding container's level travels in the preparation field, so bundle(28, "514", "520")
    // is a bundle of level 520 inside a container of level 514.
    return {.rc = rc,
            .mailClass = "219",
            .piece = "342",
            .preparation = containerLevel,
            .sort = bundleLevel,
            .entry = entry};
}

// The preparation is fixed at "401" because a container with another one, such as "402", is
// refused with -10.
Line container(int rc, const char* unit, const char* level, const char* entry) {
    return {.rc = rc,
            .mailClass = "220",
            .piece = unit,
            .preparation = "401",
            .sort = level,
            .entry = entry};
}

TEST_F(Periodicals, BundlesOfEachGeneration) {
    // The container level picks the column and the bundle level the row: level 520 in a 514
    // container of RATE028 reads row 520, column 5, which is 28.52005. From RATE019 on, container
    // level 505 is accepted but has no column, so the line is priced at 0 with status 1; in
    // RATE018 it is the first column. A bad container level gives -10, a bad bundle level -12, and
    // an entry other than origin -14, tested last.
    expectLines({
        {"RATE028 in a carrier route container", bundle(28, "520", "519"),
         priced(price(28, 519, 1))},
        {"RATE028 in a 5-digit container", bundle(28, "509", "509"), priced(price(28, 509, 2))},
        {"RATE028 in an SCF container", bundle(28, "518", "518"), priced(price(28, 518, 3))},
        {"RATE028 in an ADC container", bundle(28, "513", "513"), priced(price(28, 513, 4))},
        {"RATE028 in a mixed ADC container", bundle(28, "514", "520"), priced(price(28, 520, 5))},
        {"RATE019 in a carrier route / 5-digit container", bundle(19, "505", "509"),
         noPiecePrice()},
        {"RATE027 without a row", bundle(27, "513", "514"), missingRow(" [Period:Bundle]")},
        {"RATE019 in an FSS container", bundle(19, "529", "509"), refused(-10)},
        {"RATE019 FSS scheme bundle", bundle(19, "513", "530"), refused(-12)},
        {"sort 505 is no bundle level", bundle(28, "513", "505"), refused(-12)},
        {"the level is tested before the entry", bundle(28, "513", "530", "603"), refused(-12)},
        {"bundles enter at origin", bundle(28, "513", "509", "603"), refused(-14)},
        {"a pallet is no bundle",
         {.mailClass = "219", .piece = "344", .preparation = "513"},
         refused(-8)},
        {"RATE018 in a carrier route / 5-digit container", bundle(18, "505", "519"),
         priced(price(18, 519, 1))},
        {"RATE018 in an FSS facility container", bundle(18, "529", "509"),
         priced(price(18, 509, 2))},
        {"RATE018 in an FSS scheme container", bundle(18, "530", "513"), priced(price(18, 513, 3))},
        {"RATE018 in an SCF container", bundle(18, "518", "518"), priced(price(18, 518, 4))},
        {"RATE018 in an ADC container", bundle(18, "513", "520"), priced(price(18, 520, 5))},
        {"RATE018 in a mixed ADC container", bundle(18, "514", "514"), priced(price(18, 514, 6))},
        // An FSS scheme bundle has no charge of its own in an FSS container: 0, reported.
        {"RATE018 FSS scheme bundle in an FSS scheme container", bundle(18, "530", "530"),
         noPiecePrice()},
        {"RATE018 FSS scheme bundle in an FSS facility container", bundle(18, "529", "530"),
         noPiecePrice()},
        {"RATE018 in a carrier route container", bundle(18, "520", "509"), refused(-10)},
        {"RATE018 in a 5-digit container", bundle(18, "509", "509"), refused(-10)},
        {"RATE018 FSS facility bundle", bundle(18, "513", "529"), refused(-12)},
    });
}

// Checks where a container price comes from. Pallets, tray/sacks (345) and sacks (346) read the
// table row of their entry; trays (347) have fixed prices for some pairs of level and entry and
// use the row for the others.
TEST_F(Periodicals, ContainersFromRate025WithTheTraySchedule) {
    // The small prices such as 1.434 cannot come from the fixture, whose cell for the same line
    // would be 28.60406, so they prove that the row was passed over. Which pairs have a fixed
    // price depends on the rate case: level 518 at entry 611 gives 2.341 in RATE028 but the row's
    // price in RATE025. RATE026 has no row for entry 602, so all units fail there, a tray with a
    // tag of its own.
    expectLines({
        {"pallet carrier route", container(28, "344", "520", "602"), priced(price(28, 602, 1))},
        {"pallet 5-digit", container(28, "344", "509", "602"), priced(price(28, 602, 2))},
        {"pallet SCF", container(28, "344", "518", "602"), priced(price(28, 602, 3))},
        {"pallet ADC", container(28, "344", "513", "602"), priced(price(28, 602, 4))},
        {"pallet mixed ADC", container(28, "344", "514", "602"), priced(price(28, 602, 5))},
        {"tray/sack carrier route / 5-digit", container(28, "345", "505", "604"),
         priced(price(28, 604, 6))},
        {"sack SCF", container(28, "346", "518", "611"), priced(price(28, 611, 7))},
        {"tray/sack mixed ADC", container(28, "345", "514", "601"), priced(price(28, 601, 9))},
        {"RATE028 tray 505 at the DDU", container(28, "347", "505", "604"), priced(1.434)},
        {"RATE028 tray 505 at the DSCF", container(28, "347", "505", "603"), priced(2.155)},
        {"RATE028 tray 505 at the DADC", container(28, "347", "505", "611"), priced(2.952)},
        {"RATE028 tray 505 at the DNDC", container(28, "347", "505", "602"), priced(3.19)},
        {"RATE028 tray 505 at origin", container(28, "347", "505", "601"), priced(4.33)},
        {"RATE028 tray SCF at the DSCF", container(28, "347", "518", "603"), priced(1.278)},
        {"RATE028 tray SCF at the DADC", container(28, "347", "518", "611"), priced(2.341)},
        {"RATE028 tray SCF at the DNDC", container(28, "347", "518", "602"), priced(2.444)},
        {"RATE028 tray SCF at origin", container(28, "347", "518", "601"), priced(3.558)},
        {"RATE028 tray ADC at the DADC", container(28, "347", "513", "611"), priced(1.375)},
        {"RATE028 tray ADC at the DNDC", container(28, "347", "513", "602"), priced(2.415)},
        {"RATE028 tray ADC at origin", container(28, "347", "513", "601"), priced(3.712)},
        {"RATE028 tray mixed ADC at origin", container(28, "347", "514", "601"), priced(1.318)},
        {"RATE028 tray SCF at the DDU: the row", container(28, "347", "518", "604"),
         priced(price(28, 604, 7))},
        {"RATE028 tray mixed ADC at the DNDC: the row", container(28, "347", "514", "602"),
         priced(price(28, 602, 9))},
        {"RATE028 tray ADC at the DSCF without a price", container(28, "347", "513", "603"),
         noPiecePrice()},
        {"RATE025 tray 505 at the DDU", container(25, "347", "505", "604"), priced(1.427)},
        {"RATE025 tray 505 at the DSCF", container(25, "347", "505", "603"), priced(2.129)},
        {"RATE025 tray SCF at the DSCF", container(25, "347", "518", "603"), priced(1.241)},
        {"RATE025 tray SCF at the DADC: the row", container(25, "347", "518", "611"),
         priced(price(25, 611, 7))},
        {"RATE026 tray 505 at the DDU", container(26, "347", "505", "604"), priced(1.434)},
        {"RATE026 sack 505 at the DDU: the row", container(26, "346", "505", "604"),
         priced(price(26, 604, 6))},
        {"RATE026 tray/sack 505 at the DDU: the row", container(26, "345", "505", "604"),
         priced(price(26, 604, 6))},
        {"RATE026 tray SCF at the DSCF", container(26, "347", "518", "603"), priced(1.247)},
        {"RATE027 tray 505 at the DSCF", container(27, "347", "505", "603"), priced(2.14)},
        {"RATE027 tray 505 at origin: the row", container(27, "347", "505", "601"),
         priced(price(27, 601, 6))},
        {"RATE026 pallet without a row", container(26, "344", "509", "602"),
         missingRow(" [Period:Pallet 019]")},
        {"RATE026 tray/sack without a row", container(26, "345", "505", "602"),
         missingRow(" [Period:TraySack]")},
        {"RATE026 sack without a row", container(26, "346", "505", "602"),
         missingRow(" [Period:TraySack]")},
        {"RATE026 tray without a row", container(26, "347", "505", "602"),
         missingRow(" [Period:Tray]")},
    });
}

TEST_F(Periodicals, ContainerRefusalsInTheirOrder) {
    Line prepared = container(28, "344", "520", "601");
    // Everything else in this container is acceptable, so -10 can come from nothing but the
    // preparation.
    prepared.preparation = "402";
    // Two cases carry two faults to show the order: a bad unit wins over a bad entry, and a bad
    // entry over a bad level. Bundles are the other way round, with the level tested before the
    // entry. The RATE024 and RATE019 cases show codes that other rate cases accept: trays and
    // sacks come later, the DFSS entry and the FSS levels belong to RATE018.
    expectLines({
        {"pallet 505", container(28, "344", "505", "601"), refused(-12)},
        {"tray carrier route", container(28, "347", "520", "601"), refused(-12)},
        {"tray carrier route at the DFSS: the entry first", container(28, "347", "520", "612"),
         refused(-14)},
        {"a bundle unit at the DFSS: the unit first", container(28, "342", "520", "612"),
         refused(-8)},
        {"a preparation", prepared, refused(-10)},
        {"RATE028 FSS facility pallet", container(28, "344", "529", "601"), refused(-12)},
        {"RATE024 pallet SCF", container(24, "344", "518", "603"), priced(price(24, 603, 3))},
        {"RATE024 tray/sack carrier route / 5-digit", container(24, "345", "505", "611"),
         priced(price(24, 611, 6))},
        {"RATE024 tray", container(24, "347", "505", "603"), refused(-8)},
        {"RATE024 sack", container(24, "346", "505", "603"), refused(-8)},
        {"RATE019 at the DFSS", container(19, "344", "518", "612"), refused(-14)},
        {"RATE019 FSS facility pallet", container(19, "344", "529", "603"), refused(-12)},
        {"RATE019 FSS scheme tray/sack", container(19, "345", "530", "603"), refused(-12)},
    });
}

TEST_F(Periodicals, ContainersOfRate018) {
    // RATE018's table has two FSS columns each for pallets and for trays and sacks, so the later
    // columns move: a pallet of level 513 reads column 6 here and column 4 from RATE019 on, and
    // tray/sack level 505 reads column 8 instead of 6. Entry 612 has a row of its own here.
    expectLines({
        {"pallet carrier route", container(18, "344", "520", "601"), priced(price(18, 601, 1))},
        {"pallet FSS facility at the DFSS", container(18, "344", "529", "612"),
         priced(price(18, 612, 4))},
        {"pallet FSS scheme", container(18, "344", "530", "603"), priced(price(18, 603, 5))},
        {"pallet ADC", container(18, "344", "513", "604"), priced(price(18, 604, 6))},
        {"tray/sack carrier route / 5-digit", container(18, "345", "505", "611"),
         priced(price(18, 611, 8))},
        {"tray/sack FSS facility", container(18, "345", "529", "602"), priced(price(18, 602, 10))},
        {"tray/sack FSS scheme", container(18, "345", "530", "602"), priced(price(18, 602, 11))},
        {"tray/sack mixed ADC", container(18, "345", "514", "612"), priced(price(18, 612, 13))},
        {"a sack", container(18, "346", "505", "601"), refused(-8)},
        {"tray/sack 5-digit", container(18, "345", "509", "601"), refused(-12)},
    });
}

TEST_F(Periodicals, AZeroChargeKeepsTheBitsAlreadySet) {
    // No fixed price covers a RATE028 tray of level 513 at the DSCF, and the row it falls back to
    // holds 0 in column 8, so this line raises status bit 1.
    TYPPERIODQUERYDATA q = queryOf(container(28, "347", "513", "603"));
    q.O_STATUSINDICATORSA = 8;
    EXPECT_EQ(rate(q), 1);
    EXPECT_EQ(+q.O_PERPIECERATE, 0.0);
    // Bit 1 is added to the 8 already there, giving 9; a plain assignment would have left 1.
    EXPECT_EQ(+q.O_STATUSINDICATORSA, 9);
}

// Each thread rates under the rate case of its own dates and reads only its own rows.
TEST_F(Periodicals, ThreadsRateAtOnceUnderTheirOwnRateCases) {
    // Counts mismatches instead of asserting on the spot, so the checks themselves stay on the
    // main thread. A line counts as right when result, rate case, both prices and the thread's
    // current rate case all agree.
    auto rateMany = [](int rc, int* wrong) {
        for (int i = 0; i < 300; ++i) {
            // The zone alternates between 3 and 4, so neighbouring lines need pound rows 303 and
            // 304 and a row kept from the line before would show. The cast is needed because
            // braces do not allow a narrowing from int.
            TYPPERIODQUERYDATA q = queryOf({.rc = rc, .zone = int16_t(3 + i % 2)});
            // Prices are compared with a plain ==, which works because price() parses the same
            // text the table holds.
            const bool right = rate(q) == 1 && q.O_RATECASEUSED.view() == rateCaseId(rc) &&
                               q.O_PERPIECERATE == price(rc, 509, 4) &&
                               q.O_PERPOUNDRATE == price(rc, 303 + i % 2, 2) &&
                               GetCurrRateCase().view() == rateCaseId(rc);
            *wrong += right ? 0 : 1;
        }
    };
    // One counter for each thread, so no two threads write to the same int and no lock is needed.
    int wrong[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads rate under 18, 21, 24 and 27, which covers all three groups of rules at the
        // same time.
        threads.emplace_back(rateMany, 18 + 3 * t, &wrong[t]);
    }
    // Joining comes before the counters are read and before the vector goes out of scope: it makes
    // the threads' last writes visible here, and destroying a thread that is still joinable would
    // end the program.
    for (std::thread& t : threads) {
        t.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(wrong[t], 0) << rateCaseId(18 + 3 * t);
    }
}

}  // namespace
}  // namespace qm::tariff
