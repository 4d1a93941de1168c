// The Parcel Select router (classes 213 and 214, price type, routing by class and entry, the
// IMpb item and the total) and Parcel Select Lightweight.

#include <gtest/gtest.h>

#include <string>

#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/families/tests/parcel_fixture.hpp"

namespace qm::tariff {
namespace {

using testkit::ShippedRateData;
using namespace parcel_fixture;

// The order is part of the test data: cells are filled by position, so the first name gets .01 and
// the eighth .08. The hand-written 5-ounce row and the irregular table follow the same order, and
// moving one name would shift expected prices in many cases.
const std::vector<std::string_view> kLightweightColumns = {
    "POSTAGE:5DIG:DDU",  "POSTAGE:5DIG:DSCF", "POSTAGE:5DIG:DNDC", "POSTAGE:3DIG:DSCF",
    "POSTAGE:3DIG:DNDC", "POSTAGE:NDC:DNDC",  "POSTAGE:NDC:NONE",  "POSTAGE:MIX:NONE"};

// Lightweight prices: base + ounces + the column's hundredths in the order above (5DIG:DDU .01
// ... MIX:NONE .08); the machinable table of RATE016 has no 3DIG columns (5DIG .01 to .03,
// NDC:DNDC .04, NDC:NONE .05, MIX:NONE .06). RATE028 base 100 (5 ounces without a Mixed NDC
// price), RATE024 base 200, RATE017 base 300, RATE016 machinable 400 and irregular 500, RATE014
// irregular 600. One Ground and one Destination Entry row for the routing.
struct LightweightTables {
    // A price can be absent in three ways, and the tests tell them apart. A weight without a row,
    // such as 3 ounces in RATE028, gives completion code -18. A cell that holds 0 (Mixed NDC at 5
    // ounces) and a sort and entry without a column (NDC with DSCF) both give code 1 with a price
    // of 0. Adding a row here can therefore turn an expected refusal into a price.
    static std::vector<testkit::TableText> tables() {
        return {
            columnTable(
                "PSLW$017$CommPrcl", kLightweightColumns,
                columnRows(28, {1, 8, 15, 15.999}, 100, 8) +
                    "RATE028\t5\t105.01\t105.02\t105.03\t105.04\t105.05\t105.06\t105.07\t0\n" +
                    columnRows(24, {8}, 200, 8) + columnRows(17, {2}, 300, 8)),
            columnTable("PrclSel$LiteMach",
                        {"POSTAGE:5DIG:DDU", "POSTAGE:5DIG:DSCF", "POSTAGE:5DIG:DNDC",
                         "POSTAGE:NDC:DNDC", "POSTAGE:NDC:NONE", "POSTAGE:MIX:NONE"},
                        columnRows(16, {4, 15.999}, 400, 6)),
            columnTable("PrclSel$LiteIrreg", kLightweightColumns,
                        columnRows(16, {1, 4}, 500, 8) + columnRows(14, {1}, 600, 8)),
            zoneTable("PrclSel$NonPrst", zoneRows(28, {2}, 700)),
            zoneTable("PrclSel$OndcPrst", zoneRows(28, {2}, 800)),
            columnTable("PrclSel$027$DestEntry",
                        {"POSTAGE:MACH:DDU", "POSTAGE:MACH:DSCF_5D", "POSTAGE:MACH:Z12"},
                        columnRows(28, {2}, 900, 3)),
        };
    }
};

// The alias below gives the router tests a suite name of their own on the same fixture class, so a
// change to LightweightTables touches both suites.
class ParcelSelectLightweight : public testkit::RateFileSuite<LightweightTables> {};
using ParcelSelectRouter = ParcelSelectLightweight;

// Set in bitsA, this bit adds item 4 to a piece that has a price: 0.25 in RATE028 and 0.20 in
// RATE024.
constexpr int32_t kImpbNonCompliant = 64;

// Leaves the fields it does not set, the price type among them, at the Parcel defaults. The
// default preparation 401 suits RATE017 and later; up to RATE016 the tests pass 404 for machinable
// or 406 for irregular parcels, since 401 ends with -10 there.
Parcel lightweight(std::string_view sort, std::string_view entry, double ounces, int32_t bits = 0,
                   int rateCase = 28, std::string_view preparation = "401") {
    Parcel p;
    p.rateCase = rateCase;
    p.mailClass = "214";
    p.preparation = preparation;
    p.sort = sort;
    p.entry = entry;
    p.weight = ounces;
    p.weightCode = 2;
    p.bitsA = bits;
    return p;
}

// The rate is the price without the item, while the outcome's second value is the total: with the
// RATE028 fee of 0.25 the pair is 108.02 and 108.27. A status of 1 marks a price of 0, although
// the completion code is still 1.
struct Case {
    Parcel parcel;
    Outcome outcome;
    double rate;
    // 517 goes with the table used from RATE017 on, 511 and 512 with the machinable and irregular
    // tables up to RATE016.
    int16_t designator;
    int32_t status = 0;
    double impb = 0.0;  // fee of item 4, 0 when not listed
};

// Suits completed ratings, since it expects a designator, a lookup value and a maximum weight even
// when the price is 0. Prices are sums such as 100 + 8 + .02, hence the tolerance instead of an
// exact comparison.
void check(const Case& c) {
    const TYPRTQUERYDATA q = rate(c.parcel);
    const std::string label(c.outcome.description);
    expectOutcome(q, c.outcome, label);
    EXPECT_NEAR(+q.O_PERPIECERATE, c.rate, 1e-9) << label;
    EXPECT_NEAR(+q.O_PERPIECEPOSTAGE, c.rate, 1e-9) << label;
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.designator) << label;
    EXPECT_EQ(+q.W_TABLELOOKUPVALUE, c.outcome.rated) << label;
    EXPECT_EQ(+q.W_BINARYWORKINDICATORS, 1) << label;
    EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status) << label;
    EXPECT_EQ(+q.O_MAXIMUMWEIGHT, 15.999) << label;
    EXPECT_EQ(+q.O_PERPOUNDPOSTAGE, 0.0) << label;
    // Zero in impb means that no item may be listed, not that an item is free. A non-compliant
    // piece without a price takes the else branch, which makes sure that no fee is charged on top
    // of a missing price.
    if (c.impb != 0.0) {
        // A fatal assertion, so that the first array entries are not read when no item was listed.
        // It returns from check alone, which must therefore stay a void function, and the caller
        // goes on with the next case.
        ASSERT_EQ(+q.O_EXTRACOUNT, 1) << label;
        EXPECT_EQ(+q.O_EXTRACODE[0], 4) << label;
        EXPECT_EQ(+q.O_EXTRARATE[0], c.impb) << label;
        EXPECT_EQ(+q.O_SURCHARGEPOSTAGE, c.impb) << label;
    } else {
        EXPECT_EQ(+q.O_EXTRACOUNT, 0) << label;
        EXPECT_EQ(+q.O_SURCHARGEPOSTAGE, 0.0) << label;
    }
}

// Weights go up to the next whole ounce: 7.3 is rated at 8, and 0 at 1. Above 15 the step is
// 15.999 instead of 16, so 15.001 ounces cost 100 + 15.999 + .05 = 116.049. The .05 shows that the
// SCF sort 517 reads the 3DIG columns. Sort 506 gives the same Mixed NDC price as 516.
TEST_F(ParcelSelectLightweight, OuncesSortsAndEntries) {
    // In RATE016 a machinable 5-Digit, DNDC parcel of 15.5 ounces costs 400 + 15.999 + .03 =
    // 416.029, and an irregular SCF, DSCF piece costs 500 + 1 + .04 = 501.04. The same SCF sort
    // finds no column in the machinable table and comes out at 0 with status 1.
    const Case cases[] = {
        {lightweight("509", "603", 7.3),
         {1, 108.02, 8, " Parcel Select Lightweight: 5-Digit, DSCF"},
         108.02,
         517},
        {lightweight("516", "601", 0),
         {1, 101.08, 1, " Parcel Select Lightweight: Mixed NDC"},
         101.08,
         517},
        {lightweight("506", "601", 0.2),
         {1, 101.08, 1, " Parcel Select Lightweight: Mixed NDC"},
         101.08,
         517},
        {lightweight("515", "602", 15.0),
         {1, 115.06, 15, " Parcel Select Lightweight: NDC, DNDC"},
         115.06,
         517},
        {lightweight("517", "602", 15.001),
         {1, 116.049, 15.999, " Parcel Select Lightweight: SCF, DNDC"},
         116.049,
         517},
        {lightweight("515", "601", 15.999),
         {1, 116.069, 15.999, " Parcel Select Lightweight: NDC"},
         116.069,
         517},
        {lightweight("509", "604", 1),
         {1, 101.01, 1, " Parcel Select Lightweight: 5-Digit, DDU"},
         101.01,
         517},
        // No price for the combination, or a cell without a price: rated at 0, status bit 1,
        // and no IMpb item even for a non-compliant piece.
        {lightweight("515", "603", 8, kImpbNonCompliant),
         {1, 0, 8, " Parcel Select Lightweight: NDC, DSCF"},
         0,
         517,
         1},
        {lightweight("509", "601", 8), {1, 0, 8, " Parcel Select Lightweight: 5-Digit"}, 0, 517, 1},
        {lightweight("516", "601", 4.2),
         {1, 0, 5, " Parcel Select Lightweight: Mixed NDC"},
         0,
         517,
         1},
        // The IMpb non-compliance item of the rate case.
        {lightweight("509", "603", 8, kImpbNonCompliant),
         {1, 108.27, 8, " Parcel Select Lightweight: 5-Digit, DSCF"},
         108.02,
         517,
         0,
         0.25},
        {lightweight("509", "604", 8, kImpbNonCompliant, 24),
         {1, 208.21, 8, " Parcel Select Lightweight: 5-Digit, DDU"},
         208.01,
         517,
         0,
         0.20},
        {lightweight("516", "601", 2, 0, 17),
         {1, 302.08, 2, " Parcel Select Lightweight: Mixed NDC"},
         302.08,
         517},
        // Up to RATE016: machinable parcels from 3.5 ounces, irregular ones in a table of their
        // own; machinable parcels have no SCF price.
        {lightweight("506", "601", 3.5, 0, 16, "404"),
         {1, 404.06, 4, " Parcel Select Lightweight: Mixed NDC/Single-piece (Machinable Parcel)"},
         404.06,
         511},
        {lightweight("509", "602", 15.5, 0, 16, "404"),
         {1, 416.029, 15.999, " Parcel Select Lightweight: 5-Digit, DNDC (Machinable Parcel)"},
         416.029,
         511},
        {lightweight("517", "603", 4, 0, 16, "404"),
         {1, 0, 4, " Parcel Select Lightweight: SCF, DSCF (Machinable Parcel)"},
         0,
         511,
         1},
        {lightweight("517", "603", 0.0005, 0, 16, "406"),
         {1, 501.04, 1, " Parcel Select Lightweight: SCF, DSCF (Irregular Parcel)"},
         501.04,
         512},
        {lightweight("516", "601", 0.05, 0, 14, "406"),
         {1, 601.08, 1, " Parcel Select Lightweight: Mixed NDC/Single-piece (Irregular Parcel)"},
         601.08,
         512},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The increase of 0.24 runs from 18 October to 26 December 2020, both days included, so each end
// is tested together with the day just outside it. The ordinary price is 200 + 8 + .01 = 208.01,
// which becomes 208.25 in the season.
TEST_F(ParcelSelectLightweight, PeakSeason2020) {
    struct Peak {
        int32_t date;
        std::string_view sort;
        std::string_view entry;
        double rate;
    };
    for (const Peak& p : {Peak{testkit::day(10, 17, 2020), "509", "604", 208.01},
                          Peak{testkit::day(10, 18, 2020), "509", "604", 208.25},
                          Peak{testkit::day(12, 26, 2020), "509", "604", 208.25},
                          Peak{testkit::day(12, 27, 2020), "509", "604", 208.01},
                          // A rate that does not exist is not raised.
                          Peak{testkit::day(11, 2, 2020), "515", "603", 0.0}}) {
        // The rate case is fixed at 24 for these dates, and the check of O_RATECASEUSED below
        // makes sure that the price moved because of the date and not because another rate case
        // was chosen.
        Parcel parcel = lightweight(p.sort, p.entry, 8, 0, 24);
        parcel.date = p.date;
        const TYPRTQUERYDATA q = rate(parcel);
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << p.date;
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE024");
        EXPECT_NEAR(+q.O_PERPIECERATE, p.rate, 1e-9) << p.date;
        EXPECT_NEAR(+q.O_POSTAGE, p.rate, 1e-9) << p.date;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, p.rate == 0.0 ? 1 : 0) << p.date;
    }
}

// The description shows how far the rating got. A refused piece, weight code or sort leaves just
// the class name, a refused entry adds the sort, and an unfit preparation has both sort and entry.
// Code -3 arises at two points: weight code 3 fails before the sort is described, a weight of -1
// after it.
TEST_F(ParcelSelectLightweight, Refusals) {
    struct Refusal {
        Parcel parcel;
        Outcome outcome;
        std::string_view diagnostic = {};
    };
    // The rated weight tells the same story: -19 and -20 report the weight as given, 3.4 or 16,
    // while -18 comes after rounding and reports 6 for 5.5 ounces. The -18 cases ask for ounces
    // that LightweightTables has no row for, and the diagnostic tells which table was searched.
    const Refusal cases[] = {
        {with(lightweight("509", "603", 8), [](Parcel& p) { p.piece = "303"; }),
         {-8, 0, 0, " Parcel Select Lightweight:"}},
        {with(lightweight("509", "603", 0.5), [](Parcel& p) { p.weightCode = 3; }),
         {-3, 0, 0, " Parcel Select Lightweight:"}},
        {lightweight("510", "603", 8), {-12, 0, 0, " Parcel Select Lightweight:"}},
        {lightweight("516", "605", 8), {-14, 0, 0, " Parcel Select Lightweight: Mixed NDC"}},
        {lightweight("509", "603", 8, 0, 28, "404"),
         {-10, 0, 0, " Parcel Select Lightweight: 5-Digit, DSCF"}},
        {lightweight("516", "601", 8, 0, 16, "401"),
         {-10, 0, 0, " Parcel Select Lightweight: Mixed NDC/Single-piece"}},
        {lightweight("516", "601", 16), {-20, 0, 16, " Parcel Select Lightweight: Mixed NDC"}},
        {lightweight("516", "601", -1), {-3, 0, -1, " Parcel Select Lightweight: Mixed NDC"}},
        {lightweight("506", "601", 3.4, 0, 16, "404"),
         {-19, 0, 3.4, " Parcel Select Lightweight: Mixed NDC/Single-piece (Machinable Parcel)"}},
        {lightweight("516", "601", 3),
         {-18, 0, 3, " Parcel Select Lightweight: Mixed NDC"},
         "I/O Error: Record Not Found [PrclSelLiteCommercial]"},
        {lightweight("509", "604", 5.5, 0, 16, "404"),
         {-18, 0, 6, " Parcel Select Lightweight: 5-Digit, DDU (Machinable Parcel)"},
         "I/O Error: Record Not Found [PrclSelLiteMach]"},
        {lightweight("509", "604", 2, 0, 16, "406"),
         {-18, 0, 2, " Parcel Select Lightweight: 5-Digit, DDU (Irregular Parcel)"},
         "I/O Error: Record Not Found [PrclSelLiteIrreg]"},
    };
    for (const Refusal& c : cases) {
        expectRefused(c.parcel, c.outcome, c.diagnostic);
    }
}

TEST_F(ParcelSelectRouter, RoutesByClassAndEntry) {
    struct Route {
        Parcel parcel;
        int32_t code;
        std::string_view description;
        int16_t designator;
        double postage;
    };
    // The weight of 2 has to match the single weight for which the Ground, ONDC and Destination
    // Entry tables have a row. Class, price type and sort stay at the Parcel defaults unless a
    // case changes them.
    auto select = [](std::string_view preparation, std::string_view entry, int32_t bits = 0) {
        Parcel p;
        p.preparation = preparation;
        p.entry = entry;
        p.weight = 2;
        p.bitsA = bits;
        return p;
    };
    // Preparation 408 leads to Ground and 404 to Destination Entry, and entry 605 moves 408 to the
    // ONDC table. The bases 700, 800 and 900 reveal which table was read: 902.02 is 900 + 2 + .02
    // from the second column. The fee of 0.25 lifts 702.12 to 702.37.
    const Route routes[] = {
        {lightweight("509", "604", 1), 1, " Parcel Select Lightweight: 5-Digit, DDU", 517, 101.01},
        {select("408", "601"), 1, " Parcel Select Ground:, Single-piece, Local zone", 510, 702.12},
        {select("408", "605"), 1, " Parcel Select Ground:, Single-piece, Local zone, ONDC", 509,
         802.12},
        {select("404", "604"), 1, " Parcel Select Destination Entry: Machinable, Single-piece, DDU",
         507, 902.01},
        {with(select("404", "603"), [](Parcel& p) { p.sort = "509"; }), 1,
         " Parcel Select Destination Entry: Machinable, 5-Digit, DSCF", 507, 902.02},
        {select("404", "602"), 1,
         " Parcel Select Destination Entry: Machinable, Single-piece, DNDC Local zone", 507,
         902.03},
        // The IMpb item with a priced Parcel Select parcel of every sub-family.
        {select("408", "601", kImpbNonCompliant), 1,
         " Parcel Select Ground:, Single-piece, Local zone", 510, 702.37},
        {select("404", "604", kImpbNonCompliant), 1,
         " Parcel Select Destination Entry: Machinable, Single-piece, DDU", 507, 902.26},
        // Refused before any sub-family runs.
        {select("408", "606"), -14, "", 0, 0},
        {with(select("408", "601"), [](Parcel& p) { p.priceType = "101"; }), -4, "", 0, 0},
        {with(select("408", "601"), [](Parcel& p) { p.priceType = "103"; }), -4, "", 0, 0},
        {with(lightweight("509", "604", 1), [](Parcel& p) { p.priceType = "104"; }), -4, "", 0, 0},
    };
    for (const Route& r : routes) {
        TYPRTQUERYDATA q = query(r.parcel);
        const std::string label(r.description);
        // The return value is tested along with the completion code: it is 1 for code 1 and 0 for
        // a refusal, whose reason is found in H_COMPLETIONCODE.
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), r.code == 1 ? 1 : 0) << label;
        EXPECT_EQ(+q.H_COMPLETIONCODE, r.code) << label;
        EXPECT_EQ(q.O_DESCRIPTION.view(), r.description) << label;
        EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, r.designator) << label;
        EXPECT_NEAR(+q.O_POSTAGE, r.postage, 1e-9) << label;
        // Derives the expected item count from the prices. A fee makes a gap of 0.25, well over
        // 0.1, while rounding noise stays far below it. A refused row expects a postage of 0 and
        // therefore no item.
        EXPECT_EQ(+q.O_EXTRACOUNT, r.postage - q.O_PERPIECERATE > 0.1 ? 1 : 0) << label;
    }
}

TEST_F(ParcelSelectRouter, AClassOtherThan213And214IsRefused) {
    const RatingFamily* router = familyFor(213);
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(familyFor(214), router);
    TYPRTQUERYDATA q = query(lightweight("509", "604", 1));
    q.I_MAILCLASS = "215";
    // ComputeRate is called directly here, so the test fills in these fields itself. Starting from
    // code 1 proves that the router writes -6 and does not just leave the field as it was.
    q.H_COMPLETIONCODE = 1;
    q.O_RATECASEUSED = "RATE028";
    EXPECT_FALSE(router->ComputeRate(*rateCase(28), q));
    EXPECT_EQ(+q.H_COMPLETIONCODE, -6);
    EXPECT_TRUE(q.O_DESCRIPTION.blank());
}

// Runs on another fixture, so the prices do not follow the base and hundredths pattern: 3.52 for
// the 8 ounces that 7.3 is rounded up to, plus the 0.25 item, makes 3.77.
TEST_F(ShippedRateData, ParcelSelectLightweight) {
    const TYPRTQUERYDATA q = rate(lightweight("509", "603", 7.3, kImpbNonCompliant));
    expectOutcome(q, {1, 3.77, 8, " Parcel Select Lightweight: 5-Digit, DSCF"}, "RATE028");
    EXPECT_EQ(+q.O_PERPIECERATE, 3.52);
}

TEST_F(ShippedRateData, ParcelSelectLightweightInEveryRateCase) {
    // The last two arguments bound the rate cases tried. The split follows the preparation: 404
    // and 406 are rated in 14 to 16, the default 401 from 17 to 28. The weights meet different
    // rounding steps; 15.2 ounces, for example, go to 15.999.
    expectPricedInRateCases([](int n) { return lightweight("509", "603", 7.3, 0, n, "404"); }, 14,
                            16);
    expectPricedInRateCases([](int n) { return lightweight("517", "602", 0.4, 0, n, "406"); }, 14,
                            16);
    expectPricedInRateCases([](int n) { return lightweight("516", "601", 15.2, 0, n); }, 17, 28);
    expectPricedInRateCases([](int n) { return lightweight("515", "602", 3, 0, n); }, 17, 28);
}

}  // namespace
}  // namespace qm::tariff
