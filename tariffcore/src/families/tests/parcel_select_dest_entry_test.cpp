/*
 * Checks Parcel Select parcels entered at a destination facility: which price column they land in,
 * what their weight becomes, and which extra items follow. A parcel built by destination() goes
 * through rate(), and check() compares the resulting query with a Case; the peak-season and
 * refusal tests use smaller structs, as they look at fewer fields. The synthetic tables put base,
 * row and column into the price, so the cents name the column that was read. Tests on
 * ShippedRateData repeat the path with the shipped prices.
 */
#include <gtest/gtest.h>

#include <string>

#include "tariffcore/src/families/tests/parcel_fixture.hpp"

namespace qm::tariff {
namespace {

using testkit::ShippedRateData;
using namespace parcel_fixture;

// Prices: base + weight + the column's hundredths in the order of the lists below. RATE028
// base 100, RATE026 base 200, RATE024 base 300, RATE021 base 400, RATE022 base 500.
const std::vector<std::string_view> kColumns027 = {
    "POSTAGE:MACH:DDU",   "POSTAGE:MACH:DSCF_5D", "POSTAGE:MACH:DSCF_SCF", "POSTAGE:MACH:Z12",
    "POSTAGE:MACH:Z3",    "POSTAGE:MACH:Z4",      "POSTAGE:MACH:Z5",       "POSTAGE:NMACH:DDU",
    "POSTAGE:NMACH:5DIG", "POSTAGE:NMACH:3DIG",   "POSTAGE:NMACH:Z12",     "POSTAGE:NMACH:Z3",
    "POSTAGE:NMACH:Z4",   "POSTAGE:NMACH:Z5"};
// Layout for the older rate cases, with one machinable DSCF column in place of the separate
// 5-digit and SCF ones. From the third column on, the cents are therefore one lower than in the
// list above: nonmachinable DDU is .07 here and .08 there. The order fixes the expected prices, so
// moving or inserting a column changes them.
const std::vector<std::string_view> kColumns = {
    "POSTAGE:MACH:DDU",   "POSTAGE:MACH:DSCF", "POSTAGE:MACH:Z12",  "POSTAGE:MACH:Z3",
    "POSTAGE:MACH:Z4",    "POSTAGE:MACH:Z5",   "POSTAGE:NMACH:DDU", "POSTAGE:NMACH:5DIG",
    "POSTAGE:NMACH:3DIG", "POSTAGE:NMACH:Z12", "POSTAGE:NMACH:Z3",  "POSTAGE:NMACH:Z4",
    "POSTAGE:NMACH:Z5"};

struct DestEntryTables {
    // The counts 14 and 13 match the two column lists. Rows 35 and 36 lie on either side of the
    // machinable limit, and 12 and 13 serve rounding and dimensional weight. Neither RATE028 nor
    // RATE026 has a row 2, which the record-not-found refusals rely on.
    static std::vector<testkit::TableText> tables() {
        return {
            columnTable("PrclSel$027$DestEntry", kColumns027,
                        columnRows(28, {1, 3, 12, 13, 20, 35, 36, 70, 999}, 100, 14)),
            columnTable("PrclSel$DestEntry", kColumns,
                        columnRows(26, {3}, 200, 13) + columnRows(24, {3}, 300, 13) +
                            columnRows(21, {12, 20, 25}, 400, 13) + columnRows(22, {3}, 500, 13)),
        };
    }
};

class ParcelSelectDestEntry : public testkit::RateFileSuite<DestEntryTables> {};

// In RATE028 this mark alone is refused with -25; together with the oversized mark it has no
// effect.
constexpr int32_t kBalloon = 8;
constexpr int32_t kOversized = 16;
// Adds item 4, a fee of 0.25, to a parcel that has a price. A parcel rated at 0 gets no item.
constexpr int32_t kImpbNonCompliant = 64;
// Yields item 10, a rebate of 2.42, for a nonmachinable DNDC parcel that is not oversized.
constexpr int32_t kSpecialHandling = 16384;

// The rate case comes last, so a case for an older one has to spell out zone and bits as well.
// Piece, date and zone code keep the defaults of Parcel, and cases change them through with() or
// by assignment.
Parcel destination(std::string_view preparation, std::string_view sort, std::string_view entry,
                   double pounds, int16_t zone = 0, int32_t bits = 0, int rateCase = 28) {
    Parcel p;
    p.rateCase = rateCase;
    p.preparation = preparation;
    p.sort = sort;
    p.entry = entry;
    p.weight = pounds;
    p.zone = zone;
    p.bitsA = bits;
    return p;
}

constexpr std::string_view kHeading = " Parcel Select Destination Entry:";

// The rest brings its own leading space. An empty rest gives the bare heading, which is what the
// earliest refusals leave behind.
std::string described(std::string_view rest) {
    return std::string(kHeading) + std::string(rest);
}

// One expected extra entry; a negative fee is a rebate.
struct Item {
    int16_t code;
    double fee;
};

// The rate is the table price alone, while postage is the total with the items. With both items on
// a 113.13 parcel the total is 113.13 - 2.42 + 0.25 = 110.96. The lookup differs from the rated
// weight for oversized parcels, where it is 999.
struct Case {
    Parcel parcel;
    double postage;
    double rated;
    std::string description;
    double rate;
    std::string_view preparationAfter;
    double maximum;
    double lookup;
    // 0 in the ordinary case, 1 when the combination has no price, 4 when a dimensional weight was
    // used, 8 when a balloon was raised to 20 pounds.
    int32_t status = 0;
    // The order counts, because check() compares the items by position.
    std::vector<Item> items = {};
};

// Sums that pass through floating-point addition are compared with a tolerance; weights, codes and
// single fees must match exactly.
void check(const Case& c) {
    const TYPRTQUERYDATA q = rate(c.parcel);
    const std::string& label = c.description;
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << label;
    EXPECT_NEAR(+q.O_POSTAGE, c.postage, 1e-9) << label;
    EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, c.rated) << label;
    EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
    EXPECT_NEAR(+q.O_PERPIECERATE, c.rate, 1e-9) << label;
    EXPECT_NEAR(+q.O_PERPIECEPOSTAGE, c.rate, 1e-9) << label;
    EXPECT_EQ(q.I_MAILPREPARATION.view(), c.preparationAfter) << label;
    EXPECT_EQ(+q.O_MAXIMUMWEIGHT, c.maximum) << label;
    EXPECT_EQ(+q.O_MINIMUMWEIGHT, 0.01) << label;
    EXPECT_EQ(+q.W_TABLELOOKUPVALUE, c.lookup) << label;
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, 507) << label;
    EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status) << label;
    // A wrong count leaves check() here, before the item arrays are read by index. It does not end
    // the calling test, so the remaining cases still run.
    ASSERT_EQ(+q.O_EXTRACOUNT, static_cast<int16_t>(c.items.size())) << label;
    // Starting from zero also checks that a parcel without items reports no surcharge.
    double surcharge = 0.0;
    for (size_t i = 0; i < c.items.size(); ++i) {
        EXPECT_EQ(+q.O_EXTRACODE[i], c.items[i].code) << label;
        EXPECT_EQ(+q.O_EXTRARATE[i], c.items[i].fee) << label;
        surcharge += c.items[i].fee;
    }
    EXPECT_NEAR(+q.O_SURCHARGEPOSTAGE, surcharge, 1e-9) << label;
}

// Preparation, sort, entry and zone choose the column. A 5-digit DSCF parcel reads .02 when
// machinable and .09 when nonmachinable. A machinable DNDC parcel of 2.2 pounds to zone 5 rounds
// up to 3 and costs 100 + 3 + 0.07 = 103.07. Zone code 0 drops the zone from the text and reads
// the first zone column. Going over 35 pounds or being oversized turns 404 into 405 and lifts the
// maximum to 70.
TEST_F(ParcelSelectDestEntry, MachinabilitySortsEntriesAndRebate) {
    // The rebate needs nonmachinable preparation and DNDC entry together: 12.3 pounds to zone 4
    // cost 100 + 13 + 0.13 = 113.13, less 2.42. Sides of 12 x 12 x 12 leave a 3 pound parcel at 3,
    // while a height of 12.5 makes it 12. The 30 x 30 x 30 parcel rates at 70 yet stays 404,
    // because machinability follows the entered weight and not the dimensional one.
    const Case cases[] = {
        {destination("404", "506", "604", 35), 135.01, 35,
         described(" Machinable, Single-piece, DDU"), 135.01, "404", 35, 35},
        // Above 35 pounds as entered: nonmachinable, with the nonmachinable maximum.
        {destination("404", "506", "604", 35.01), 136.08, 36,
         described(" Nonmachinable, Single-piece, DDU"), 136.08, "405", 70, 36},
        {destination("404", "506", "604", 3, 0, kOversized), 1099.08, 3,
         described(" Nonmachinable, Single-piece, DDU (Oversized > 108\")"), 1099.08, "405", 70,
         999},
        {destination("405", "506", "602", 3, 3, kOversized | kBalloon | kSpecialHandling), 1099.12,
         3, described(" Nonmachinable, Single-piece, DNDC Zone 3 (Oversized > 108\")"), 1099.12,
         "405", 70, 999},
        {destination("404", "509", "602", 2.2, 5), 103.07, 3,
         described(" Machinable, 5-Digit, DNDC Zone 5"), 103.07, "404", 35, 3},
        {with(destination("404", "506", "602", 3), [](Parcel& p) { p.zoneCode = 0; }), 103.04, 3,
         described(" Machinable, Single-piece, DNDC"), 103.04, "404", 35, 3},
        {destination("404", "509", "603", 3), 103.02, 3, described(" Machinable, 5-Digit, DSCF"),
         103.02, "404", 35, 3},
        {destination("404", "517", "603", 3), 103.03, 3, described(" Machinable, SCF, DSCF"),
         103.03, "404", 35, 3},
        // No price for a machinable single piece at a DSCF: rated at 0, no items.
        {destination("404", "506", "603", 3, 0, kImpbNonCompliant), 0, 3,
         described(" Machinable, Single-piece, DSCF"), 0, "404", 35, 3, 1},
        {destination("405", "510", "603", 3), 103.10, 3, described(" Nonmachinable, 3-Digit, DSCF"),
         103.10, "405", 70, 3},
        {destination("405", "509", "603", 3), 103.09, 3, described(" Nonmachinable, 5-Digit, DSCF"),
         103.09, "405", 70, 3},
        // The special-handling rebate of nonmachinable DNDC parcels, before the IMpb item.
        {destination("405", "506", "602", 12.3, 4, kSpecialHandling),
         113.13 - 2.42,
         13,
         described(" Nonmachinable, Single-piece, DNDC Zone 4"),
         113.13,
         "405",
         70,
         13,
         0,
         {{10, -2.42}}},
        {destination("405", "506", "602", 12.3, 4, kSpecialHandling | kImpbNonCompliant),
         113.13 - 2.42 + 0.25,
         13,
         described(" Nonmachinable, Single-piece, DNDC Zone 4"),
         113.13,
         "405",
         70,
         13,
         0,
         {{10, -2.42}, {4, 0.25}}},
        {destination("404", "506", "602", 12.3, 4, kSpecialHandling), 113.06, 13,
         described(" Machinable, Single-piece, DNDC Zone 4"), 113.06, "404", 35, 13},
        {destination("405", "506", "604", 12.3, 4, kSpecialHandling), 113.08, 13,
         described(" Nonmachinable, Single-piece, DDU"), 113.08, "405", 70, 13},
        // Dimensional weight, also above the machinable maximum.
        {measured(destination("404", "506", "604", 3), 12, 12, 12.5), 112.01, 12,
         described(" Machinable, Single-piece, DDU (Dim. Weight)"), 112.01, "404", 35, 12, 4},
        {measured(destination("404", "506", "604", 3), 30, 30, 30), 170.01, 70,
         described(" Machinable, Single-piece, DDU (Dim. Weight)"), 170.01, "404", 35, 70, 4},
        {measured(destination("404", "506", "604", 3), 12, 12, 12), 103.01, 3,
         described(" Machinable, Single-piece, DDU"), 103.01, "404", 35, 3},
        // A dimensional weight the caller gives counts only when larger, in whole pounds.
        {with(destination("404", "506", "604", 3),
              [](Parcel& p) {
                  // With this bit the value in given is taken as the dimensional weight: 12.5
                  // exceeds the actual 3 and rounds up to 13, so the price is 113.01.
                  p.bitsB = 2;
                  p.given = 12.5;
              }),
         113.01, 13, described(" Machinable, Single-piece, DDU (Dim. Weight)"), 113.01, "404", 35,
         13, 4},
        {with(destination("404", "506", "604", 3),
              [](Parcel& p) {
                  p.bitsB = 2;
                  // Below the actual 3 pounds, so neither the text nor the status mentions a
                  // dimensional weight.
                  p.given = 2.0;
              }),
         103.01, 3, described(" Machinable, Single-piece, DDU"), 103.01, "404", 35, 3},
        // Older rate cases: one machinable DSCF price, no dimensional weight before RATE023,
        // balloons priced at 20 pounds up to RATE021.
        {destination("404", "506", "603", 3, 0, 0, 26), 203.02, 3,
         described(" Machinable, Single-piece, DSCF"), 203.02, "404", 35, 3},
        {measured(destination("404", "506", "604", 3, 0, 0, 22), 12, 12, 13), 503.01, 3,
         described(" Machinable, Single-piece, DDU"), 503.01, "404", 35, 3},
        {destination("404", "506", "604", 12, 0, kBalloon, 21), 420.01, 20,
         described(" Machinable, Single-piece, DDU (Balloon > 84\")"), 420.01, "404", 35, 20, 8},
        {destination("404", "506", "604", 25, 0, kBalloon, 21), 425.01, 25,
         described(" Machinable, Single-piece, DDU (Balloon > 84\")"), 425.01, "404", 35, 25},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// In season a DDU parcel rises by 0.24 and a DSCF or DNDC parcel by 0.40. 18 October and 26
// December still count, 27 December does not.
TEST_F(ParcelSelectDestEntry, PeakSeason2020) {
    struct Peak {
        int32_t date;
        std::string_view preparation;
        std::string_view entry;
        double rate;
    };
    for (const Peak& p : {Peak{testkit::day(12, 26, 2020), "404", "604", 303.01 + 0.24},
                          Peak{testkit::day(12, 26, 2020), "404", "603", 303.02 + 0.40},
                          Peak{testkit::day(10, 18, 2020), "404", "602", 303.03 + 0.40},
                          Peak{testkit::day(12, 27, 2020), "404", "604", 303.01},
                          Peak{testkit::day(12, 27, 2020), "404", "603", 303.02},
                          // A rate that does not exist is not raised.
                          Peak{testkit::day(11, 2, 2020), "405", "603", 0}}) {
        // Sort 506 at a DSCF has a machinable price in RATE024, unlike RATE028, where the same
        // parcel rates at 0. For nonmachinable parcels it has none here either, so that case must
        // stay 0 and not become 0.40.
        Parcel parcel = destination(p.preparation, "506", p.entry, 3, 0, 0, 24);
        parcel.date = p.date;
        const TYPRTQUERYDATA q = rate(parcel);
        const std::string label = std::string(p.entry) + " " + std::to_string(p.date);
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << label;
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE024");
        EXPECT_NEAR(+q.O_PERPIECERATE, p.rate, 1e-9) << label;
        EXPECT_NEAR(+q.O_POSTAGE, p.rate, 1e-9) << label;
    }
}

// The text shows the order of the checks: piece, weight code and preparation fail with the bare
// heading, the sort fails after the machinability, and zone and weight fail after sort and entry.
// Which sorts are allowed depends on machinability: 510 is refused for 404 and 517 for 405. A 404
// parcel of 40 pounds has already become 405 when its sort 517 is looked at, so it is refused too.
TEST_F(ParcelSelectDestEntry, Refusals) {
    struct Refusal {
        Parcel parcel;
        int32_t code;
        std::string description;
        std::string_view preparationAfter;
        std::string_view diagnostic = {};
    };
    // Zone 6 lies beyond the zone columns, which end at 5. Sort 509 is accepted for a machinable
    // DSCF parcel in RATE028 but refused in RATE026. A balloon is refused from RATE022 on in these
    // cases, whereas RATE021 still prices it at 20 pounds.
    const Refusal cases[] = {
        {with(destination("404", "506", "604", 3), [](Parcel& p) { p.piece = "317"; }), -8,
         described(""), "404"},
        {with(destination("404", "506", "604", 3), [](Parcel& p) { p.weightCode = 2; }), -3,
         described(""), "404"},
        {destination("406", "506", "604", 3), -10, described(""), "406"},
        {destination("404", "510", "604", 3), -12, described(" Machinable"), "404"},
        {destination("405", "517", "604", 3), -12, described(" Nonmachinable"), "405"},
        // The nonmachinable preparation stays written after a later refusal.
        {destination("404", "517", "604", 40), -12, described(" Nonmachinable"), "405"},
        {destination("404", "509", "603", 3, 0, 0, 26), -12, described(" Machinable"), "404"},
        {destination("404", "506", "602", 3, 6), -16,
         described(" Machinable, Single-piece, DNDC Zone 6"), "404"},
        {with(destination("404", "506", "602", 3), [](Parcel& p) { p.zoneCode = 3; }), -16,
         described(" Machinable, Single-piece, DNDC"), "404"},
        {destination("404", "506", "604", 3, 0, kBalloon), -25,
         described(" Machinable, Single-piece, DDU"), "404"},
        {destination("404", "506", "604", 3, 0, kBalloon, 22), -25,
         described(" Machinable, Single-piece, DDU"), "404"},
        {destination("404", "506", "604", 0.005), -19, described(" Machinable, Single-piece, DDU"),
         "404"},
        {destination("405", "506", "604", 70.5), -20,
         described(" Nonmachinable, Single-piece, DDU"), "405"},
        {destination("404", "506", "604", 2), -18, described(" Machinable, Single-piece, DDU"),
         "404", "I/O Error: Record Not Found [Parcel Select:Destination Entry]"},
        {destination("404", "506", "604", 2, 0, 0, 26), -18,
         described(" Machinable, Single-piece, DDU"), "404",
         "I/O Error: Record Not Found [Parcel Select:Destination Entry]"},
    };
    for (const Refusal& c : cases) {
        const TYPRTQUERYDATA q = rate(c.parcel);
        const std::string label = c.description + " " + std::to_string(c.code);
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << label;
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
        EXPECT_EQ(q.I_MAILPREPARATION.view(), c.preparationAfter) << label;
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), c.diagnostic) << label;
        // A refusal must leave no postage and no items, even when it comes as late as the table
        // lookup.
        EXPECT_EQ(+q.O_POSTAGE, 0.0) << label;
        EXPECT_EQ(+q.O_EXTRACOUNT, 0) << label;
    }
}

TEST_F(ShippedRateData, ParcelSelectDestinationEntry) {
    const TYPRTQUERYDATA q = rate(destination("405", "506", "602", 12.3, 4, kSpecialHandling));
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(q.O_DESCRIPTION.view(), described(" Nonmachinable, Single-piece, DNDC Zone 4"));
    // 12.3 pounds are priced as 13. The rate stays free of the rebate, and the postage below is
    // 15.39 - 2.42 = 12.97.
    EXPECT_EQ(+q.O_PERPIECERATE, 15.39);
    EXPECT_NEAR(+q.O_POSTAGE, 12.97, 1e-9);
}

// The parcels reach different columns: machinable DDU, nonmachinable 3-digit DSCF, zoned
// nonmachinable DNDC, and the oversized row.
TEST_F(ShippedRateData, ParcelSelectDestinationEntryInEveryRateCase) {
    expectPricedInRateCases([](int n) { return destination("404", "506", "604", 3, 0, 0, n); });
    expectPricedInRateCases([](int n) { return destination("405", "510", "603", 50, 0, 0, n); });
    expectPricedInRateCases([](int n) { return destination("405", "506", "602", 9, 4, 0, n); });
    expectPricedInRateCases(
        [](int n) { return destination("404", "506", "604", 2, 0, kOversized, n); });
    // Machinable SCF sort is limited to 27 and 28, the rate cases whose table has separate DSCF
    // columns.
    expectPricedInRateCases([](int n) { return destination("404", "517", "603", 2, 0, 0, n); }, 27,
                            28);
}

}  // namespace
}  // namespace qm::tariff
