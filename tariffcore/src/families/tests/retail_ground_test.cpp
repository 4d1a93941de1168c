/*
 * Checks prices, descriptions and refusal codes for parcels of mail classes 211 and 212. The first
 * two tests rate against small tables built here, whose prices encode row and zone, so a wrong
 * postage tells which cell was read. Two builder functions supply a plain parcel of either class,
 * and the case tables vary its weight, zone, flags or a single field before it is rated. The last
 * tests run the same builders against the shipped rate file, first for two exact prices and then
 * across the rate cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "tariffcore/src/families/tests/parcel_fixture.hpp"

namespace qm::tariff {
namespace {

using testkit::ShippedRateData;
using namespace parcel_fixture;

// RATE028 retail prices have base 100, LOR prices base 200; RATE016 base 300, RATE017 base 400.
// RATE028 8 pounds has no price in zone 9.
struct RetailGroundTables {
    // A price is base plus row plus zone in hundredths: 3 pounds in zone 5 gives 100 + 3 + 0.05 =
    // 103.05. The first column, used for the local zone, ends in .12. Row 8 is written by hand to
    // put a 0 in zone 9. RATE028 has no retail row 4 and no LOR row 2, and Refusals relies on both
    // gaps for code -18.
    static std::vector<testkit::TableText> tables() {
        std::string retail =
            zoneRows(28, {1, 2, 3, 5, 20, 25, 70, 999}, 100) + zoneRows(16, {2}, 300) +
            zoneRows(17, {2}, 400) +
            "RATE028\t8\t108.12\t108.03\t108.04\t108.05\t108.06\t108.07\t108.08\t0\n";
        return {zoneTable("StdPost$Retail", retail),
                zoneTable("StdPost$LOR", zoneRows(28, {1, 20}, 200) + zoneRows(16, {2}, 500))};
    }
};

class RetailGround : public testkit::RateFileSuite<RetailGroundTables> {};

// Starts from a parcel that passes the checks, so a refusal case can change one field and see the
// code for that field.
Parcel retail(double pounds, int16_t zone = 5, int32_t bits = 0, int rateCase = 28) {
    Parcel p;
    p.rateCase = rateCase;
    p.priceType = "101";
    p.mailClass = "211";
    p.preparation = "401";
    p.weight = pounds;
    p.zone = zone;
    p.bitsA = bits;
    return p;
}

Parcel lor(double pounds, int16_t zone = 5, int32_t bits = 0, int rateCase = 28) {
    Parcel p = retail(pounds, zone, bits, rateCase);
    p.mailClass = "212";
    return p;
}

// Both are bits of bitsA and can be set together; the oversized row then gives the price while the
// balloon minimum still raises the weight to 20.
constexpr int32_t kBalloon = 8;
constexpr int32_t kOversized = 16;

TEST_F(RetailGround, RatesByWholePoundsZoneAndClass) {
    struct Case {
        Parcel parcel;
        Outcome outcome;
        double lookup;
        int32_t status;
    };
    // The outcome's third value is the charged weight, while lookup is the row key. They part for
    // oversized parcels: 5 pounds stays 5, but the key is 999 and the price 100 + 999 + 0.06 =
    // 1099.06. Status 8 appears when the balloon minimum raised the weight: 12 becomes 20 with
    // status 8, 25 stays 25 with status 0. An excess as small as 70.00004 still rates as 70.
    const Case cases[] = {
        {retail(2.4), {1, 103.05, 3, "Retail Ground: Parcel, Single-piece, Zone 5"}, 3, 0},
        {retail(0.3, 7), {1, 101.07, 1, "Retail Ground: Parcel, Single-piece, Zone 7"}, 1, 0},
        {retail(1.2, 3), {1, 102.03, 2, "Retail Ground: Parcel, Single-piece, Zone 3"}, 2, 0},
        {retail(70, 9), {1, 170.09, 70, "Retail Ground: Parcel, Single-piece, Zone 9"}, 70, 0},
        {retail(70.00004, 9),
         {1, 170.09, 70, "Retail Ground: Parcel, Single-piece, Zone 9"},
         70,
         0},
        {lor(0.5, 0), {1, 201.12, 1, "Retail Ground LOR: Parcel, Single-piece, Local zone"}, 1, 0},
        // Balloons are rated at 20 pounds at least.
        {lor(12, 0, kBalloon),
         {1, 220.12, 20, "Retail Ground LOR: Parcel, Single-piece, Local zone (Balloon > 84\"))"},
         20,
         8},
        {retail(25, 4, kBalloon),
         {1, 125.04, 25, "Retail Ground: Parcel, Single-piece, Zone 4 (Balloon > 84\"))"},
         25,
         0},
        // Oversized parcels are priced from the row 999 whatever their weight.
        {retail(5, 6, kOversized),
         {1, 1099.06, 5, "Retail Ground: Parcel, Single-piece, Zone 6 (Oversized > 108\"))"},
         999,
         0},
        {retail(5, 6, kOversized | kBalloon),
         {1, 1099.06, 20, "Retail Ground: Parcel, Single-piece, Zone 6 (Oversized > 108\"))"},
         999,
         8},
        // No zone given: the first column, and a lone comma.
        {[] {
             Parcel p = retail(3, 0);
             p.zoneCode = 0;
             return p;
         }(),
         {1, 103.12, 3, "Retail Ground: Parcel, Single-piece,"},
         3,
         0},
        // A cell without a price: rated, and status bit 1 says so.
        {retail(7.5, 9), {1, 0.0, 8, "Retail Ground: Parcel, Single-piece, Zone 9"}, 8, 1},
        // The older name up to RATE016.
        {retail(2, 3, 0, 16), {1, 302.03, 2, "Standard Post: Parcel, Single-piece, Zone 3"}, 2, 0},
        {lor(2, 3, 0, 16), {1, 502.03, 2, "Standard Post LOR: Parcel, Single-piece, Zone 3"}, 2, 0},
        {retail(2, 3, 0, 17), {1, 402.03, 2, "Retail Ground: Parcel, Single-piece, Zone 3"}, 2, 0},
    };
    for (const Case& c : cases) {
        const TYPRTQUERYDATA q = rate(c.parcel);
        const std::string label(c.outcome.description);
        expectOutcome(q, c.outcome, label);
        // These cases carry no extras, so per-piece and total postage must agree.
        EXPECT_EQ(+q.O_PERPIECEPOSTAGE, +q.O_POSTAGE) << label;
        EXPECT_EQ(+q.W_TABLELOOKUPVALUE, c.lookup) << label;
        EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.parcel.mailClass == "211" ? 501 : 502) << label;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status) << label;
        EXPECT_EQ(+q.O_MINIMUMWEIGHT, 0.01) << label;
        EXPECT_EQ(+q.O_MAXIMUMWEIGHT, 70.0) << label;
        EXPECT_EQ(+q.O_EXTRACOUNT, 0) << label;
    }
}

TEST_F(RetailGround, Refusals) {
    struct Case {
        Parcel parcel;
        Outcome outcome;
        std::string_view diagnostic = {};
    };
    // The expected description shows how far the rating got: a bad price type leaves just the
    // class name, while a bad entry is refused after the zone was added. Most early refusals leave
    // the weight 0, but zone 12 already reports 2, which places the missing-column refusal later
    // than the one for zone code 3.
    const Case cases[] = {
        {with(retail(2), [](Parcel& p) { p.priceType = "102"; }), {-4, 0, 0, "Retail Ground:"}},
        {with(retail(2), [](Parcel& p) { p.piece = "303"; }), {-8, 0, 0, "Retail Ground:"}},
        // Pounds only, whatever unit the caller names.
        {with(retail(8), [](Parcel& p) { p.weightCode = 2; }), {-3, 0, 0, "Retail Ground: Parcel"}},
        {with(retail(2), [](Parcel& p) { p.preparation = "402"; }),
         {-10, 0, 0, "Retail Ground: Parcel"}},
        {with(retail(2), [](Parcel& p) { p.sort = "507"; }), {-12, 0, 0, "Retail Ground: Parcel"}},
        {with(retail(2), [](Parcel& p) { p.zoneCode = 3; }),
         {-16, 0, 0, "Retail Ground: Parcel, Single-piece"}},
        {with(lor(2), [](Parcel& p) { p.entry = "602"; }),
         {-14, 0, 0, "Retail Ground LOR: Parcel, Single-piece, Zone 5"}},
        // A zone the table has no column for is refused, not priced at a stale rate.
        {retail(2, 12), {-16, 0, 2, "Retail Ground: Parcel, Single-piece,"}},
        {retail(0), {-3, 0, 0, "Retail Ground: Parcel, Single-piece, Zone 5"}},
        {retail(-1), {-3, 0, -1, "Retail Ground: Parcel, Single-piece, Zone 5"}},
        {retail(0.004), {-19, 0, 0.004, "Retail Ground: Parcel, Single-piece, Zone 5"}},
        {retail(70.0001), {-20, 0, 70.0001, "Retail Ground: Parcel, Single-piece, Zone 5"}},
        {retail(1000), {-20, 0, 1000, "Retail Ground: Parcel, Single-piece, Zone 5"}},
        {retail(1e12), {-20, 0, 0, "Retail Ground: Parcel, Single-piece, Zone 5"}},
        {retail(4),
         {-18, 0, 4, "Retail Ground: Parcel, Single-piece, Zone 5"},
         "I/O Error: Record Not Found [StdPost:Retail]"},
        {lor(2),
         {-18, 0, 2, "Retail Ground LOR: Parcel, Single-piece, Zone 5"},
         "I/O Error: Record Not Found [StdPost:LOR:Retail]"},
    };
    for (const Case& c : cases) {
        expectRefused(c.parcel, c.outcome, c.diagnostic);
    }
}

TEST_F(ShippedRateData, RetailGround) {
    const TYPRTQUERYDATA q = rate(retail(2.4));
    expectOutcome(q, {1, 17.06, 3, "Retail Ground: Parcel, Single-piece, Zone 5"}, "RATE028");
    const TYPRTQUERYDATA old = rate(lor(1.5, 3, 0, 16));
    expectOutcome(old, {1, 9.64, 2, "Standard Post LOR: Parcel, Single-piece, Zone 3"}, "RATE016");
}

// One parcel for each way of choosing a row: the weight rounded up, the 20-pound balloon minimum
// and the oversized row 999. The rate case is the last parameter, so zone and bits have to be
// given as well.
TEST_F(ShippedRateData, RetailGroundInEveryRateCase) {
    expectPricedInRateCases([](int n) { return retail(4.5, 5, 0, n); });
    expectPricedInRateCases([](int n) { return lor(12, 0, kBalloon, n); });
    expectPricedInRateCases([](int n) { return retail(3, 8, kOversized, n); });
}

}  // namespace
}  // namespace qm::tariff
