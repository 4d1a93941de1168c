/*
 * Checks Parcel Select parcels priced by zone: nonpresorted, presorted, entered at an ONDC, and
 * cubic parcels, which are priced by volume tier instead of weight. Parcels from ground() or
 * cubic() go through rate(), and the tests compare price, text, table designation and lookup key.
 * The synthetic tables have different bases, so the hundreds of a price tell which table and rate
 * case were read and the cents tell the zone. Peak-season and refusal cases follow, and
 * ShippedRateData checks the same paths against shipped prices.
 */
#include <gtest/gtest.h>

#include <string>

#include "tariffcore/src/families/tests/parcel_fixture.hpp"

namespace qm::tariff {
namespace {

using testkit::ShippedRateData;
using namespace parcel_fixture;

// Zoned prices base + weight (or tier) + zone as in parcel_fixture.hpp. Nonpresorted RATE028
// base 100, RATE024 500, RATE021 700, RATE016 800, RATE022 900; NDC presorted RATE028 200,
// RATE024 600; ONDC presorted RATE028 300; cubic tiers RATE028 400.
struct GroundTables {
    static std::vector<testkit::TableText> tables() {
        // The cubic table is keyed by TIER instead of weight, so tier 0.5 to the local zone costs
        // 400 + 0.5 + 0.12 = 400.62. The weight tables leave gaps on purpose of the refusals: in
        // RATE028 the nonpresorted one has no row 2, and the two presorted ones have no row 5.
        return {
            zoneTable("PrclSel$NonPrst", zoneRows(28, {1, 3, 12, 19, 20, 999}, 100) +
                                             zoneRows(24, {4, 19, 20, 999}, 500) +
                                             zoneRows(21, {12, 20, 25}, 700) +
                                             zoneRows(16, {3}, 800) + zoneRows(22, {3}, 900)),
            zoneTable("PrclSel$NdcPrst", zoneRows(28, {3}, 200) + zoneRows(24, {4}, 600)),
            zoneTable("PrclSel$OndcPrst", zoneRows(28, {3, 999}, 300)),
            zoneTable("PrclSel$Grnd$Cubic", zoneRows(28, {0.1, 0.5, 0.6, 1}, 400), "TIER",
                      kLongZoneHeader),
        };
    }
};

class ParcelSelectGround : public testkit::RateFileSuite<GroundTables> {};

// In RATE028 this mark alone is refused with -25. Beside the oversized mark it changes neither the
// price nor the text.
constexpr int32_t kBalloon = 8;
constexpr int32_t kOversized = 16;
constexpr int32_t kImpbNonCompliant = 64;

// Zone 5 is the default, so a price ends in .05 unless a case names another zone. Piece, sort,
// date and zone code keep the defaults of Parcel.
Parcel ground(std::string_view preparation, std::string_view entry, double pounds, int16_t zone = 5,
              int32_t bits = 0, int rateCase = 28) {
    Parcel p;
    p.rateCase = rateCase;
    p.preparation = preparation;
    p.entry = entry;
    p.weight = pounds;
    p.zone = zone;
    p.bitsA = bits;
    return p;
}

Parcel cubic(double length, double width, double height, int16_t zone = 5) {
    Parcel p = ground("408", "601", 2.4, zone);
    p.piece = "317";
    p.length = length;
    p.width = width;
    p.height = height;
    return p;
}

constexpr std::string_view kGround = " Parcel Select Ground:";
constexpr std::string_view kPresorted = " Parcel Select Presorted:";
constexpr std::string_view kCubic = " Parcel Select Ground:- Cubic";

// Joins without a separator, so the rest brings its own comma and space, or the hyphen before
// Cubic.
std::string text(std::string_view heading, std::string_view rest) {
    return std::string(heading) + std::string(rest);
}

// The table follows entry first and preparation second: 408 entered at 605 reads the ONDC table
// and costs 300 + 3 + 0.03, although its text still says Ground. Unlike destination entry there is
// no machinability here, so the maximum is 70 pounds throughout.
TEST_F(ParcelSelectGround, KindsZonesCubicTiersAndMarks) {
    struct Case {
        Parcel parcel;
        double postage;
        double rated;
        std::string description;
        int16_t designator;
        // The row key: rated pounds for weight tables, 999 for oversized parcels, and the tier for
        // cubic ones.
        double lookup;
        int32_t status = 0;
        // Stays 0 for parcels that are not cubic.
        double tier = 0.0;
    };
    // The tier is the volume in units of 1728, rounded up to a tenth: 12 x 12 x 6 is 864, or 0.5,
    // and 12 x 12 x 6.25 is 900, about 0.52, so 0.6. Sides of 12.2 still give tier 1, though 12.2
    // cubed is about 1816, so the sides are cut down before they are multiplied. Zone code 0
    // leaves the zone out of the text and reads the local price, 100 + 3 + 0.12.
    const Case cases[] = {
        {ground("408", "601", 2.4, 7), 103.07, 3, text(kGround, ", Single-piece, Zone 7"), 510, 3},
        {ground("407", "601", 3, 3), 203.03, 3, text(kPresorted, ", Single-piece, Zone 3"), 508, 3},
        // ONDC entry prices from the ONDC table whatever the preparation.
        {ground("408", "605", 3, 3), 303.03, 3, text(kGround, ", Single-piece, Zone 3, ONDC"), 509,
         3},
        {with(ground("407", "605", 5, 3, kOversized), [](Parcel& p) { p.sort = "515"; }), 1299.03,
         5, text(kPresorted, ", NDC Sort, Zone 3, ONDC (Oversized > 108\")"), 509, 999},
        {with(ground("408", "601", 3, 0), [](Parcel& p) { p.zoneCode = 0; }), 103.12, 3,
         text(kGround, ", Single-piece,"), 510, 3},
        {ground("408", "601", 5, 5, kOversized | kBalloon), 1099.05, 5,
         text(kGround, ", Single-piece, Zone 5 (Oversized > 108\")"), 510, 999},
        {measured(ground("408", "601", 3), 12, 12, 12.5), 112.05, 12,
         text(kGround, ", Single-piece, Zone 5 (Dim. Weight)"), 510, 12, 4},
        // Cubic Parcels by tier: the weight goes through its limits and steps all the same.
        {cubic(12, 12, 12), 401.05, 3, text(kCubic, ", Single-piece, Zone 5"), 518, 1, 0, 1.0},
        {cubic(12.2, 12.2, 12.2), 401.05, 3, text(kCubic, ", Single-piece, Zone 5"), 518, 1, 0,
         1.0},
        {cubic(12, 12, 6, 0), 400.62, 3, text(kCubic, ", Single-piece, Local zone"), 518, 0.5, 0,
         0.5},
        {cubic(12, 12, 6.25, 0), 400.72, 3, text(kCubic, ", Single-piece, Local zone"), 518, 0.6, 0,
         0.6},
        {cubic(6, 6, 4.8, 0), 400.22, 3, text(kCubic, ", Single-piece, Local zone"), 518, 0.1, 0,
         0.1},
        {with(cubic(30, 30, 30, 0),
              [](Parcel& p) {
                  // With this bit the value in given is the tier itself. The sides of 30, far over
                  // the cubic limit, then play no part.
                  p.bitsB = 4;
                  p.given = 0.5;
              }),
         400.62, 3, text(kCubic, ", Single-piece, Local zone"), 518, 0.5, 0, 0.5},
        // Older rate cases: balloons priced at 20 pounds up to RATE021, no dimensional weight
        // before RATE023, "Nonpresort" up to RATE016.
        {ground("408", "601", 12, 5, kBalloon, 21), 720.05, 20,
         text(kGround, ", Single-piece, Zone 5 (Balloon > 84\")"), 510, 20, 8},
        {ground("408", "601", 25, 5, kBalloon, 21), 725.05, 25,
         text(kGround, ", Single-piece, Zone 5 (Balloon > 84\")"), 510, 25},
        {ground("408", "601", 3, 3, 0, 16), 803.03, 3,
         " Parcel Select Nonpresort:, Single-piece, Zone 3", 510, 3},
        {measured(ground("408", "601", 3, 5, 0, 22), 12, 12, 13), 903.05, 3,
         text(kGround, ", Single-piece, Zone 5"), 510, 3},
    };
    for (const Case& c : cases) {
        const TYPRTQUERYDATA q = rate(c.parcel);
        const std::string& label = c.description;
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << label;
        EXPECT_NEAR(+q.O_POSTAGE, c.postage, 1e-9) << label;
        EXPECT_NEAR(+q.O_PERPIECEPOSTAGE, c.postage, 1e-9) << label;
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, c.rated) << label;
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
        EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.designator) << label;
        EXPECT_EQ(+q.W_TABLELOOKUPVALUE, c.lookup) << label;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status) << label;
        EXPECT_EQ(+q.O_CUBICRANGE, c.tier) << label;
        EXPECT_EQ(+q.O_MINIMUMWEIGHT, 0.01) << label;
        EXPECT_EQ(+q.O_MAXIMUMWEIGHT, 70.0) << label;
        EXPECT_EQ(+q.W_BINARYWORKINDICATORS, 1) << label;
        EXPECT_EQ(+q.O_EXTRACOUNT, 0) << label;
    }
}

// The item must be added to weight-based and cubic prices alike, on top of the rate and not inside
// it.
TEST_F(ParcelSelectGround, ImpbItemWithAPricedParcel) {
    for (const Parcel& p :
         {ground("408", "601", 3, 3, kImpbNonCompliant),
          with(cubic(12, 12, 12), [](Parcel& c) { c.bitsA = kImpbNonCompliant; })}) {
        const TYPRTQUERYDATA q = rate(p);
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
        // Stops the test before the first array entry is read if no item was written.
        ASSERT_EQ(+q.O_EXTRACOUNT, 1);
        EXPECT_EQ(+q.O_EXTRACODE[0], 4);
        EXPECT_EQ(+q.O_EXTRARATE[0], 0.25);
        EXPECT_NEAR(+q.O_POSTAGE, q.O_PERPIECERATE + 0.25, 1e-9);
    }
}

TEST_F(ParcelSelectGround, PeakSeason2020) {
    struct Peak {
        int32_t date;
        Parcel parcel;
        double rate;
    };
    // Well inside the season; the March case shows the same parcel without the raise.
    const int32_t inSeason = testkit::day(11, 2, 2020);
    const Peak peaks[] = {
        {inSeason, ground("408", "601", 4, 5, 0, 24), 504.05 + 0.40},
        {testkit::day(3, 1, 2020), ground("408", "601", 4, 5, 0, 24), 504.05},
        {inSeason, ground("408", "601", 19, 8, 0, 24), 519.08},
        {inSeason, ground("408", "601", 20, 9, 0, 24), 520.09 + 0.06},
        {inSeason, ground("408", "601", 19, 7, 0, 24), 519.07 + 0.40},
        {inSeason, ground("408", "601", 20, 4, 0, 24), 520.04 + 0.40},
        {inSeason, ground("407", "601", 4, 5, 0, 24), 604.05},
        {inSeason, ground("408", "601", 4, 5, kOversized, 24), 1499.05},
    };
    for (const Peak& p : peaks) {
        // The date is set on a copy, because the table of cases is const.
        Parcel parcel = p.parcel;
        parcel.date = p.date;
        const TYPRTQUERYDATA q = rate(parcel);
        const std::string label = std::to_string(p.rate);
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << label;
        // Confirms that the date changed the price within RATE024 and did not lead to another rate
        // case.
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE024");
        EXPECT_NEAR(+q.O_PERPIECERATE, p.rate, 1e-9) << label;
        EXPECT_NEAR(+q.O_POSTAGE, p.rate, 1e-9) << label;
    }
}

// The text shows how far rating came. Zone code 3 fails before the comma that introduces the zone,
// while zone 12 fails after it. A cubic parcel with preparation 407 stops right after its heading,
// but one with entry 605 is refused only once sort and zone are in the text.
TEST_F(ParcelSelectGround, Refusals) {
    struct Refusal {
        Parcel parcel;
        int32_t code;
        std::string description;
        // Zero when a cubic parcel is refused before a tier is fixed, as for 12.25 x 12 x 12,
        // whose volume of 1764 is over 1728 and gives -23.
        double tier = 0.0;
        std::string_view diagnostic = {};
    };
    // A cubic parcel of 71 pounds is refused with -20 even though its price would not use the
    // weight. The -18 cases reach the lookup with a row that does not exist, and the diagnostic
    // names the table, which proves that the right one was chosen.
    const Refusal cases[] = {
        {with(ground("408", "601", 3), [](Parcel& p) { p.piece = "303"; }), -8, " Parcel Select"},
        {with(ground("408", "601", 3, 5, 0, 27), [](Parcel& p) { p.piece = "317"; }), -8,
         " Parcel Select"},
        {ground("404", "601", 3), -10, " Parcel Select"},
        // Cubic prices exist for nonpresorted origin entry only.
        {with(cubic(12, 12, 12), [](Parcel& p) { p.preparation = "407"; }), -10,
         text(kPresorted, "- Cubic")},
        {with(cubic(12, 12, 12), [](Parcel& p) { p.entry = "605"; }), -14,
         text(kCubic, ", Single-piece, Zone 5")},
        {with(cubic(12, 12, 12), [](Parcel& p) { p.weightCode = 2; }), -3, std::string(kCubic)},
        // Pounds only, Parcels as well.
        {with(ground("408", "601", 8), [](Parcel& p) { p.weightCode = 2; }), -3,
         std::string(kGround)},
        {with(ground("408", "601", 3), [](Parcel& p) { p.sort = "509"; }), -12,
         std::string(kGround)},
        {with(ground("408", "601", 3), [](Parcel& p) { p.zoneCode = 3; }), -16,
         text(kGround, ", Single-piece")},
        {ground("408", "601", 3, 12), -16, text(kGround, ", Single-piece,")},
        {ground("408", "601", 3, 5, kBalloon), -25, text(kGround, ", Single-piece, Zone 5")},
        {ground("408", "601", 3, 5, kBalloon, 22), -25, text(kGround, ", Single-piece, Zone 5")},
        {with(cubic(12, 12, 12), [](Parcel& p) { p.weight = 71; }), -20,
         text(kCubic, ", Single-piece, Zone 5")},
        {cubic(12.25, 12, 12), -23, text(kCubic, ", Single-piece, Zone 5")},
        {ground("408", "601", 0.005), -19, text(kGround, ", Single-piece, Zone 5")},
        {ground("408", "601", 2), -18, text(kGround, ", Single-piece, Zone 5"), 0,
         "I/O Error: Record Not Found [PrclSelNonPrst]"},
        {ground("407", "601", 5), -18, text(kPresorted, ", Single-piece, Zone 5"), 0,
         "I/O Error: Record Not Found [PrclSelNdcPrst]"},
        {ground("408", "605", 5), -18, text(kGround, ", Single-piece, Zone 5, ONDC"), 0,
         "I/O Error: Record Not Found [PrclSelOndcPrst]"},
        {with(cubic(12, 12, 12),
              [](Parcel& p) {
                  p.bitsB = 4;
                  // A given tier is not rounded up to 0.6. It looks for its own row, finds none,
                  // and remains in the result.
                  p.given = 0.55;
              }),
         -18, text(kCubic, ", Single-piece, Zone 5"), 0.55,
         "I/O Error: Record Not Found [PrclSel:Grnd:Cubic]"},
    };
    for (const Refusal& c : cases) {
        const TYPRTQUERYDATA q = rate(c.parcel);
        const std::string label = c.description + " " + std::to_string(c.code);
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << label;
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
        EXPECT_EQ(+q.O_CUBICRANGE, c.tier) << label;
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), c.diagnostic) << label;
        EXPECT_EQ(+q.O_POSTAGE, 0.0) << label;
        EXPECT_EQ(+q.O_EXTRACOUNT, 0) << label;
    }
}

// 2.4 pounds are priced as 3. The cubic parcel of 12 x 12 x 6 has tier 0.5, yet its expected
// outcome still carries 3 as the weight.
TEST_F(ShippedRateData, ParcelSelectGround) {
    const TYPRTQUERYDATA q = rate(ground("408", "601", 2.4, 7));
    expectOutcome(q, {1, 19.49, 3, text(kGround, ", Single-piece, Zone 7")}, "RATE028");
    const TYPRTQUERYDATA tier = rate(cubic(12, 12, 6, 3));
    expectOutcome(tier, {1, 11.14, 3, text(kCubic, ", Single-piece, Zone 3")}, "cubic");
    Parcel peak = ground("408", "601", 19.2, 9, 0, 24);
    peak.date = testkit::day(12, 1, 2020);
    // 19.2 pounds round up to 20, and to zone 9 the season adds 0.06 to the table price of 64.69.
    expectOutcome(rate(peak), {1, 64.69 + 0.06, 20, text(kGround, ", Single-piece, Zone 9")},
                  "RATE024");
}

TEST_F(ShippedRateData, ParcelSelectGroundInEveryRateCase) {
    // Together these reach the nonpresorted, presorted and ONDC tables and the oversized row, at
    // weights including the 70 pound maximum.
    expectPricedInRateCases([](int n) { return ground("408", "601", 33.3, 9, 0, n); });
    expectPricedInRateCases([](int n) { return ground("407", "601", 2, 0, 0, n); });
    expectPricedInRateCases([](int n) { return ground("408", "605", 70, 4, 0, n); });
    expectPricedInRateCases([](int n) { return ground("408", "601", 4, 6, kOversized, n); });
    // The callback ignores its number because cubic() is fixed to RATE028, so the range must stay
    // 28 to 28.
    expectPricedInRateCases([](int) { return cubic(10, 10, 10, 7); }, 28, 28);
}

}  // namespace
}  // namespace qm::tariff
