// Parcel Select table handlers: destination entry by generation and codes, the presort and
// nonpresort zone tables with their oversized rows, Lightweight by sort and entry, and the
// Ground cubic handler, also as the library's export.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tariffcore/src/core/tests/handler_fixture.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/process.hpp"

namespace qm::tariff {
namespace {

using handler_fixture::expectLookups;
using handler_fixture::missingRow;
using handler_fixture::price;
using handler_fixture::refused;
using testkit::countingTable;

// The order of these names fixes the expected prices, because countingTable gives each later
// column one cent more: 5DIG:DDU is .00, 3DIG:DSCF .03, NDC:NONE .06 and MIX:NONE .07. The
// irregular table (base 0.60) and the commercial table (base 0.70) share the list, so an irregular
// 3DIG:DSCF price is 0.63 and a commercial MIX:NONE price is 0.77. Moving a name shifts the
// expectations of both.
const std::vector<std::string> kLightweight = {
    "POSTAGE:5DIG:DDU",  "POSTAGE:5DIG:DSCF", "POSTAGE:5DIG:DNDC", "POSTAGE:3DIG:DSCF",
    "POSTAGE:3DIG:DNDC", "POSTAGE:NDC:DNDC",  "POSTAGE:NDC:NONE",  "POSTAGE:MIX:NONE"};

// Holds one rate file for the whole suite. The tests never pass file_ on, yet their lookups depend
// on the tables it was built from, so it has to stay alive from the first case to the last.
class ParcelSelectHandler : public ::testing::Test {
  protected:
    // GoogleTest runs this once before the first test of the suite, so the tables are built a
    // single time and the cases share them.
    static void SetUpTestSuite() {
        // Each price tells which row and column was read: a column adds 0.01 and the next key row
        // adds 1.00. The bases are spaced so that the expected prices of neighbouring tables stay
        // apart; NDC presort, for example, takes 5.00 and 6.00 for its two rows, ONDC 7.00, and
        // nonpresort 8.00 and 9.00. A new row or column changes the prices behind it, and the case
        // lists have to follow.
        file_ = new testkit::EngineOnRateFile({
            // 1.00 MACH:DDU, 1.01 MACH:DSCF, 1.02 MACH:Z12 ... 1.05 MACH:Z5, 1.06 NMACH:DDU,
            // 1.07 NMACH:5DIG, 1.08 NMACH:3DIG, 1.09 NMACH:Z12 ... 1.12 NMACH:Z5; the oversized
            // row 999 starts at 2.00.
            countingTable(
                "PrclSel$DestEntry", {"WEIGHT"},
                {"POSTAGE:MACH:DDU", "POSTAGE:MACH:DSCF", "POSTAGE:MACH:Z12", "POSTAGE:MACH:Z3",
                 "POSTAGE:MACH:Z4", "POSTAGE:MACH:Z5", "POSTAGE:NMACH:DDU", "POSTAGE:NMACH:5DIG",
                 "POSTAGE:NMACH:3DIG", "POSTAGE:NMACH:Z12", "POSTAGE:NMACH:Z3", "POSTAGE:NMACH:Z4",
                 "POSTAGE:NMACH:Z5"},
                {{"RATE026", "1"}, {"RATE026", "999"}}, 1.00),
            // 3.00 MACH:DDU, 3.01 DSCF_5D, 3.02 DSCF_SCF, 3.03 MACH:Z12 ... 3.06 MACH:Z5,
            // 3.07 NMACH:DDU, 3.08 NMACH:5DIG, 3.09 NMACH:3DIG, 3.10 NMACH:Z12 ... 3.13 NMACH:Z5
            // (RATE027); RATE028 starts at 4.00.
            countingTable(
                "PrclSel$027$DestEntry", {"WEIGHT"},
                {"POSTAGE:MACH:DDU", "POSTAGE:MACH:DSCF_5D", "POSTAGE:MACH:DSCF_SCF",
                 "POSTAGE:MACH:Z12", "POSTAGE:MACH:Z3", "POSTAGE:MACH:Z4", "POSTAGE:MACH:Z5",
                 "POSTAGE:NMACH:DDU", "POSTAGE:NMACH:5DIG", "POSTAGE:NMACH:3DIG",
                 "POSTAGE:NMACH:Z12", "POSTAGE:NMACH:Z3", "POSTAGE:NMACH:Z4", "POSTAGE:NMACH:Z5"},
                {{"RATE027", "1"}, {"RATE028", "1"}}, 3.00),
            countingTable("PrclSel$NdcPrst", {"WEIGHT"}, testkit::kShortZoneColumns,
                          {{"RATE028", "2"}, {"RATE028", "999"}}, 5.00),
            countingTable("PrclSel$OndcPrst", {"WEIGHT"}, testkit::kShortZoneColumns,
                          {{"RATE028", "2"}}, 7.00),
            countingTable("PrclSel$NonPrst", {"WEIGHT"}, testkit::kShortZoneColumns,
                          {{"RATE028", "2"}, {"RATE028", "999"}}, 8.00),
            countingTable("PrclSel$LiteMach", {"WEIGHT"},
                          {"POSTAGE:5DIG:DDU", "POSTAGE:5DIG:DSCF", "POSTAGE:5DIG:DNDC",
                           "POSTAGE:NDC:DNDC", "POSTAGE:NDC:NONE", "POSTAGE:MIX:NONE"},
                          {{"RATE016", "4"}}, 0.50),
            countingTable("PrclSel$LiteIrreg", {"WEIGHT"}, kLightweight, {{"RATE016", "4"}}, 0.60),
            countingTable("PSLW$017$CommPrcl", {"WEIGHT"}, kLightweight, {{"RATE020", "4"}}, 0.70),
            countingTable("PrclSel$Grnd$Cubic", {"TIER"}, testkit::kLongZoneColumns,
                          {{"RATE028", "0.3"}, {"RATE028", "0.31"}}, 6.00),
        });
    }
    static void TearDownTestSuite() {
        // The object was allocated with new in SetUpTestSuite and has no other owner here. A
        // repeated run of the suite builds a fresh one, so the old one must go first.
        delete file_;
        file_ = nullptr;
    }
    static testkit::EngineOnRateFile* file_;
};
// A static member that is not inline needs this one definition outside the class; without it the
// test program does not link.
testkit::EngineOnRateFile* ParcelSelectHandler::file_ = nullptr;

// Builds a query for designator 507. As the cases use the codes, preparation 404 is machinable and
// 405 nonmachinable, while entry 604 is DDU, 603 DSCF and 602 DNDC. The sort matters for some DSCF
// prices and the zone for DNDC, so both have defaults. The weight is the row key: 1 finds the
// ordinary row and 999 the oversized one.
handler_fixture::RateQuery destination(int rate_case, const char* preparation, const char* entry,
                                       const char* sort = "", int16_t zone = 0, double weight = 1) {
    // Designated initializers must follow the order in which RateQuery declares its members, so a
    // field added here has to go in its declared place.
    return {.mail_class = "213",
            .rate_case = rate_case,
            .designator = 507,
            .lookup = weight,
            .preparation = preparation,
            .sort = sort,
            .entry = entry,
            .zone = zone};
}

TEST_F(ParcelSelectHandler, DestinationEntryByGenerationAndCodes) {
    // For RATE028, nonmachinable DNDC in zone 5, the second row of the 027 table starts at 4.00
    // and NMACH:Z5 is its fourteenth column, hence 4.13. Zone 0 shares the Z12 column with zones 1
    // and 2. Zones 7 and 9 are valid but have no column here and give 0.0, whereas zones 10 and 12
    // are refused. With entry 604 even zone 12 does no harm, since the zone is not looked at.
    expectLookups({
        {"RATE026 machinable DDU", destination(26, "404", "604"), price(1.00)},
        {"RATE026 machinable DSCF, any sort", destination(26, "404", "603", "510"), price(1.01)},
        {"RATE026 machinable DNDC zone 0", destination(26, "404", "602", "", 0), price(1.02)},
        {"RATE026 machinable DNDC zone 5", destination(26, "404", "602", "", 5), price(1.05)},
        {"RATE026 nonmachinable DDU", destination(26, "405", "604"), price(1.06)},
        {"RATE026 nonmachinable DSCF 5-digit", destination(26, "405", "603", "509"), price(1.07)},
        {"RATE026 nonmachinable DSCF 3-digit", destination(26, "405", "603", "510"), price(1.08)},
        {"RATE026 nonmachinable DNDC zone 3", destination(26, "405", "602", "", 3), price(1.10)},
        {"RATE026 oversized row", destination(26, "404", "604", "", 0, 999), price(2.00)},
        {"RATE027 reads the 027 table", destination(27, "404", "604"), price(3.00)},
        {"RATE027 machinable DSCF 5-digit", destination(27, "404", "603", "509"), price(3.01)},
        {"RATE027 machinable DSCF SCF", destination(27, "404", "603", "517"), price(3.02)},
        {"RATE027 machinable DNDC zone 4", destination(27, "404", "602", "", 4), price(3.05)},
        {"RATE028 nonmachinable DNDC zone 5", destination(28, "405", "602", "", 5), price(4.13)},
        // Combinations without a price take 0.0, which the status bit reports.
        {"RATE028 machinable DSCF 3-digit", destination(28, "404", "603", "510"), price(0.0)},
        {"RATE026 machinable DNDC zone 7", destination(26, "404", "602", "", 7), price(0.0)},
        {"RATE028 nonmachinable DNDC zone 9", destination(28, "405", "602", "", 9), price(0.0)},
        {"nonmachinable DSCF SCF", destination(28, "405", "603", "517"), price(0.0)},
        {"other preparation", destination(26, "403", "604"), price(0.0)},
        {"other entry", destination(26, "404", "605"), price(0.0)},
        // A zone no chart has is refused before the lookup, even where there is no row.
        {"DNDC zone 12", destination(26, "404", "602", "", 12), refused(-16)},
        {"DNDC zone 10, no rows", destination(20, "405", "602", "", 10), refused(-16)},
        {"DDU ignores the zone", destination(26, "404", "604", "", 12), price(1.00)},
    });
}

TEST_F(ParcelSelectHandler, PresortAndNonpresortTakeTheZoneColumn) {
    expectLookups({
        {"NDC presort zone 1",
         {.mail_class = "213", .designator = 508, .lookup = 2, .zone = 1},
         price(5.00)},
        {"NDC presort oversized zone 9",
         {.mail_class = "213", .designator = 508, .lookup = 999, .zone = 9},
         price(6.07)},
        {"ONDC presort zone 6",
         {.mail_class = "213", .designator = 509, .lookup = 2, .zone = 6},
         price(7.04)},
        {"nonpresort zone 3",
         {.mail_class = "213", .designator = 510, .lookup = 2, .zone = 3},
         price(8.01)},
        {"nonpresort oversized zone 8",
         {.mail_class = "213", .designator = 510, .lookup = 999, .zone = 8},
         price(9.06)},
        {"NDC presort zone 10",
         {.mail_class = "213", .designator = 508, .lookup = 2, .zone = 10},
         refused(-16)},
    });
}

// Builds a Lightweight query for designator 511 (machinable), 512 (irregular) or 517 (commercial).
// The weight is fixed at 4, the key of the rows in all three tables. The default rate case suits
// 511 and 512, whose rows are RATE016; the commercial row is RATE020, so its priced cases must
// pass 20.
handler_fixture::RateQuery lightweight(int16_t designator, const char* sort, const char* entry,
                                       int rate_case = 16) {
    return {.mail_class = "214",
            .rate_case = rate_case,
            .designator = designator,
            .lookup = 4,
            .sort = sort,
            .entry = entry};
}

// A pair of known codes without a column gives 0.0, but a code that is unknown to the handler is
// refused: -14 for the entry and -12 for the sort. Codes do not mean the same as in destination
// entry: there 510 is the 3-digit sort and 517 the SCF, while here 517 is the 3-digit sort and 510
// is refused.
TEST_F(ParcelSelectHandler, LightweightBySortAndEntry) {
    // The machinable table has no 3DIG columns, so NDC:DNDC is its fourth and costs 0.53, while
    // NDC:NONE in the irregular table is the seventh and costs 0.66. Entry 601 selects the NONE
    // columns. Sorts 506 and 516 both lead to MIX:NONE at 0.55.
    expectLookups({
        {"machinable 5-digit DDU", lightweight(511, "509", "604"), price(0.50)},
        {"machinable 5-digit DSCF", lightweight(511, "509", "603"), price(0.51)},
        {"machinable 5-digit DNDC", lightweight(511, "509", "602"), price(0.52)},
        {"machinable NDC DNDC", lightweight(511, "515", "602"), price(0.53)},
        {"machinable NDC origin", lightweight(511, "515", "601"), price(0.54)},
        {"machinable mixed NDC origin", lightweight(511, "516", "601"), price(0.55)},
        {"machinable single piece origin", lightweight(511, "506", "601"), price(0.55)},
        {"machinable has no 3-digit prices", lightweight(511, "517", "603"), price(0.0)},
        {"machinable 5-digit origin", lightweight(511, "509", "601"), price(0.0)},
        {"machinable NDC DDU", lightweight(511, "515", "604"), price(0.0)},
        {"machinable mixed NDC DSCF", lightweight(511, "516", "603"), price(0.0)},
        {"irregular 3-digit DSCF", lightweight(512, "517", "603"), price(0.63)},
        {"irregular 3-digit DNDC", lightweight(512, "517", "602"), price(0.64)},
        {"irregular 3-digit DDU", lightweight(512, "517", "604"), price(0.0)},
        {"irregular NDC origin", lightweight(512, "515", "601"), price(0.66)},
        {"commercial 3-digit DSCF", lightweight(517, "517", "603", 20), price(0.73)},
        {"commercial mixed NDC origin", lightweight(517, "516", "601", 20), price(0.77)},
        {"an entry without a column", lightweight(511, "509", "605"), refused(-14)},
        {"a sort without a column", lightweight(512, "510", "603"), refused(-12)},
    });
}

TEST_F(ParcelSelectHandler, GroundCubicRoundsTheTierToTwoDecimals) {
    const auto cubic = [](double tier, int16_t zone) {
        return handler_fixture::RateQuery{
            .mail_class = "213", .designator = 518, .lookup = tier, .zone = zone};
    };
    expectLookups({
        {"tier 0.3, local zone", cubic(0.3, 0), price(6.00)},
        {"tier 0.304 reads 0.3", cubic(0.304, 2), price(6.00)},
        {"tier 0.305 reads 0.31", cubic(0.305, 3), price(7.01)},
        {"tier 0.306 reads 0.31", cubic(0.306, 9), price(7.07)},
        {"tier 0.3149 reads 0.31", cubic(0.3149, 5), price(7.03)},
        {"tier 0.316 reads 0.32", cubic(0.316, 5), missingRow(" [PrclSel:Grnd:Cubic]")},
        {"zone 10", cubic(0.3, 10), refused(-16)},
    });
}

// Rows are matched exactly on rate case and key. Weight 2 does not move up to the 999 row, and a
// RATE017 query does not fall back to the RATE016 row. Both destination entry generations fail
// with the same tag, so the text alone does not tell which of their two tables was read.
TEST_F(ParcelSelectHandler, AMissingRowFailsWithTheTagOfItsTable) {
    expectLookups({
        {"destination entry, first generation", destination(26, "404", "604", "", 0, 2),
         missingRow(" [Parcel Select:Destination Entry]")},
        {"destination entry, 027 generation", destination(28, "404", "604", "", 0, 2),
         missingRow(" [Parcel Select:Destination Entry]")},
        {"NDC presort",
         {.mail_class = "213", .designator = 508, .lookup = 3},
         missingRow(" [PrclSelNdcPrst]")},
        {"ONDC presort",
         {.mail_class = "213", .designator = 509, .lookup = 999},
         missingRow(" [PrclSelOndcPrst]")},
        {"nonpresort",
         {.mail_class = "213", .designator = 510, .lookup = 3},
         missingRow(" [PrclSelNonPrst]")},
        {"lightweight machinable", lightweight(511, "509", "604", 17),
         missingRow(" [PrclSelLiteMach]")},
        {"lightweight irregular", lightweight(512, "509", "604", 15),
         missingRow(" [PrclSelLiteIrreg]")},
        {"lightweight commercial", lightweight(517, "509", "604", 28),
         missingRow(" [PrclSelLiteCommercial]")},
    });
}

// Code -17 stands for a designator outside the handler's set and is expected under both mail
// classes, 213 and 214. These queries name no codes or zone, so the designator alone must decide
// the result.
TEST_F(ParcelSelectHandler, RefusesDesignatorsItDoesNotServe) {
    expectLookups({
        {"the undefined designator", {.mail_class = "213", .designator = 500}, refused(-17)},
        {"a Bound Printed Matter designator",
         {.mail_class = "214", .designator = 513},
         refused(-17)},
        {"a Parcel Return designator", {.mail_class = "213", .designator = 505}, refused(-17)},
    });
}

// Calls the exported function on a raw query record, without the lookup helper. Tier 0.306 rounds
// to 0.31, whose row starts at 7.00, and zone 4 is the third column, which makes 7.02.
TEST_F(ParcelSelectHandler, TheExportedCubicHandlerServesTheCubicTableAlone) {
    TYPRTQUERYDATA q = handler_fixture::makeQuery(
        {.mail_class = "213", .designator = 518, .lookup = 0.306, .zone = 4});
    EXPECT_EQ(HANDLER__PARCELSELECT_CUBIC(&q), 1);
    EXPECT_DOUBLE_EQ(+q.O_PERPIECERATE, 7.02);

    // The same query is priced at 8.01 as a nonpresort lookup in the test above. The cubic entry
    // point must refuse it with -17 and leave the price field alone, which the stale price written
    // beforehand makes visible.
    q = handler_fixture::makeQuery(
        {.mail_class = "213", .designator = 510, .lookup = 2, .zone = 3});
    q.O_PERPIECERATE = handler_fixture::kStalePrice;
    EXPECT_EQ(HANDLER__PARCELSELECT_CUBIC(&q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -17);
    EXPECT_DOUBLE_EQ(+q.O_PERPIECERATE, handler_fixture::kStalePrice);

    // A null record is a permitted argument and has to come back as 0 without being read.
    EXPECT_EQ(HANDLER__PARCELSELECT_CUBIC(nullptr), 0);
}

// A host loads the library at run time and finds the cubic handler by its exported name. The
// library's own engine reads the data file beside this test program, which has none, so a
// lookup that gets as far as the read fails there with the cubic table's tag.
TEST(ParcelSelectCubicExport, IsCallableThroughTheSharedLibrary) {
    // RTLD_NOW resolves the library's undefined functions at load time, so a missing one fails
    // here with a dlerror text and not in the middle of a call. RTLD_LOCAL keeps its symbols out
    // of the lookup for libraries loaded later.
    void* lib = dlopen(qm::testkit::binFile("libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Cubic = uint8_t (*)(TYPRTQUERYDATA*);
    // dlsym compares the plain string, so the function is found only if it is exported under this
    // unmangled name. The cast is unchecked: the Cubic alias has to match the real signature by
    // hand.
    const auto cubic = reinterpret_cast<Cubic>(dlsym(lib, "HANDLER__PARCELSELECT_CUBIC"));
    ASSERT_NE(cubic, nullptr);

    // The three queries go one check further each time. Zone 12 is refused with -16 although the
    // library has no data file, which shows that the zone is tested before the read.
    TYPRTQUERYDATA q = handler_fixture::makeQuery(
        {.mail_class = "213", .designator = 518, .lookup = 0.3, .zone = 12});
    EXPECT_EQ(cubic(&q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -16);

    // Designator 517 is served by the Lightweight tables, but not through this entry point.
    q = handler_fixture::makeQuery({.mail_class = "213", .designator = 517, .lookup = 0.3});
    EXPECT_EQ(cubic(&q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -17);

    // With a valid designator and zone the handler reaches the read, which gives -18. Only the
    // opening and the tag are compared, because the middle of the text depends on how the read
    // failed.
    q = handler_fixture::makeQuery(
        {.mail_class = "213", .designator = 518, .lookup = 0.3, .zone = 3});
    EXPECT_EQ(cubic(&q), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
    EXPECT_TRUE(q.H_ERRORDIAGNOSTIC.str().starts_with("I/O Error: "));
    EXPECT_TRUE(q.H_ERRORDIAGNOSTIC.str().ends_with(" [PrclSel:Grnd:Cubic]"));
    dlclose(lib);
}

}  // namespace
}  // namespace qm::tariff
