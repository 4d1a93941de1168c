/*
 * Checks how Parcel Return parcels are priced or refused, by sending test parcels through rate()
 * and comparing the filled-in query with expected values. Tests on the ParcelReturn fixture use
 * made-up tables whose prices encode base, row and column, so a wrong lookup shows in the digits
 * of the postage. Tests on ShippedRateData pin a few prices of the shipped rate data and then run
 * parcels through ranges of rate cases. The parcels come from returned(), and with() adjusts a
 * field where a case needs it.
 */
#include <gtest/gtest.h>

#include <string>

#include "tariffcore/src/families/tests/parcel_fixture.hpp"

namespace qm::tariff {
namespace {

using testkit::ShippedRateData;
using namespace parcel_fixture;

// Destination entry prices: base + weight + the column's hundredths (MACH:RDU .01, MACH:RSCF
// .02, MACH:RNDC .03, NMACH:RDU .04, NMACH:RSCF .05, NMACH:RNDC .06), RATE028 base 100,
// RATE024 base 200, RATE016 base 300; Full Network RATE014 base 400.
struct ParcelReturnTables {
    static std::vector<testkit::TableText> tables() {
        // The last argument of columnRows matches the six price columns. A 2.4 pound machinable
        // parcel at the RSCF reads row 3 of RATE028, so it costs 100 + 3 + 0.02 = 103.02. Row 999
        // serves oversized parcels. RATE028 has no row 4 and RATE014 no row 5, and the
        // record-not-found refusals depend on those gaps.
        return {
            columnTable("Parcel$ReturnService",
                        {"POSTAGE:MACH:RDU", "POSTAGE:MACH:RSCF", "POSTAGE:MACH:RNDC",
                         "POSTAGE:NMACH:RDU", "POSTAGE:NMACH:RSCF", "POSTAGE:NMACH:RNDC"},
                        columnRows(28, {1, 2, 3, 12, 20, 25, 35, 40, 70, 999}, 100, 6) +
                            columnRows(24, {5}, 200, 6) + columnRows(16, {3, 20}, 300, 6) +
                            columnRows(17, {3}, 500, 6)),
            zoneTable("Parcel$ReturnService$FullNet", zoneRows(14, {2, 999}, 400)),
        };
    }
};

class ParcelReturn : public testkit::RateFileSuite<ParcelReturnTables> {};

// Bits of Parcel::bitsA, joined with | when a parcel carries both marks. Oversized then wins: 12
// pounds stay 12 and read row 999, instead of rising to 20.
constexpr int32_t kBalloon = 8;
constexpr int32_t kOversized = 16;

// The weight goes in as entered, because rounding it up is part of what is tested. Zone, sort,
// piece, date and the code fields keep the defaults of Parcel, so a case that depends on one of
// them must set it itself.
Parcel returned(std::string_view preparation, std::string_view entry, double pounds,
                int32_t bits = 0, int rateCase = 28) {
    Parcel p;
    p.rateCase = rateCase;
    p.mailClass = "216";
    p.preparation = preparation;
    p.entry = entry;
    p.weight = pounds;
    p.bitsA = bits;
    return p;
}

constexpr std::string_view kMachRscf =
    "Parcel Return Destination Entry: Machinable Single-piece, RSCF";
constexpr std::string_view kNonmachRscf =
    "Parcel Return Destination Entry: Nonmachinable Single-piece, RSCF";
constexpr std::string_view kNonmachRdu =
    "Parcel Return Destination Entry: Nonmachinable Single-piece, RDU";

// Covers parcels that get a price, with the fields rewritten on the way. A 404 parcel of 40 pounds
// leaves as 405 with a maximum of 70 and costs 100 + 40 + 0.04 at the RDU. A tiny excess is
// dropped before rounding up: 2.00004 rates as 2, and 0.00996 still meets the 0.01 minimum and
// rates as 1.
TEST_F(ParcelReturn, MachinabilityWeightsAndMarks) {
    struct Case {
        Parcel parcel;
        Outcome outcome;
        std::string_view preparationAfter;
        double maximum;
        // Row key of the table. It equals the rated weight except for oversized parcels, where it
        // is 999 while the rated weight keeps the real pounds.
        double lookup;
        // Becomes 8 where the balloon minimum really raised the weight, as from 12 to 20 pounds.
        // At 25 pounds the balloon text still appears, but the status stays 0.
        int32_t status = 0;
    };
    const std::string oversizedRscf = std::string(kNonmachRscf) + " (Oversized > 108\"))";
    const std::string balloonRscf = std::string(kNonmachRscf) + " (Balloon > 84\"))";
    // Expected for a parcel with both marks; the text names the oversize alone.
    const std::string bothRdu = std::string(kNonmachRdu) + " (Oversized > 108\"))";
    const std::string fullNetworkOversized =
        "Parcel Return Full Network: Single-piece, Local zone (Oversized > 108\"))";
    // Outcomes list completion code, postage, rated weight and description. For RNDC the zone
    // shows in the text but not in the price, since the table has no zone columns: 2.5 pounds in
    // RATE016 cost 300 + 3 + 0.03. Full Network does price by zone: 1.5 pounds to zone 5 cost 400
    // + 2 + 0.05, and the local zone adds 0.12 instead.
    const Case cases[] = {
        {returned("404", "608", 2.4), {1, 103.02, 3, kMachRscf}, "404", 35, 3},
        {returned("404", "609", 40), {1, 140.04, 40, kNonmachRdu}, "405", 70, 40},
        {returned("404", "608", 35), {1, 135.02, 35, kMachRscf}, "404", 35, 35},
        // The entered weight decides: above 35 is nonmachinable, although it rates as 35.
        {returned("404", "608", 35.00004), {1, 135.05, 35, kNonmachRscf}, "405", 70, 35},
        {returned("404", "608", 3, kOversized), {1, 1099.05, 3, oversizedRscf}, "405", 70, 999},
        {returned("405", "608", 12, kBalloon), {1, 120.05, 20, balloonRscf}, "405", 70, 20, 8},
        {returned("405", "608", 25, kBalloon), {1, 125.05, 25, balloonRscf}, "405", 70, 25},
        // Oversized at the RDU: no refusal, the row 999, and no balloon minimum there.
        {returned("405", "609", 12, kBalloon | kOversized),
         {1, 1099.04, 12, bothRdu},
         "405",
         70,
         999},
        {returned("404", "608", 0.00996), {1, 101.02, 1, kMachRscf}, "404", 35, 1},
        {returned("404", "608", 2.00004), {1, 102.02, 2, kMachRscf}, "404", 35, 2},
        // Every price type is rated alike.
        {with(returned("404", "608", 2), [](Parcel& p) { p.priceType = "101"; }),
         {1, 102.02, 2, kMachRscf},
         "404",
         35,
         2},
        {with(returned("404", "608", 2), [](Parcel& p) { p.priceType = "104"; }),
         {1, 102.02, 2, kMachRscf},
         "404",
         35,
         2},
        // RNDC and Full Network up to RATE016 and RATE015.
        {with(returned("404", "607", 2.5, 0, 16), [](Parcel& p) { p.zone = 3; }),
         {1, 303.03, 3, "Parcel Return Destination Entry: Machinable Single-piece, RNDC Zone 3"},
         "404",
         35,
         3},
        {with(returned("405", "607", 12, kBalloon, 16), [](Parcel& p) { p.zone = 0; }),
         {1, 320.06, 20,
          "Parcel Return Destination Entry: Nonmachinable Single-piece, RNDC Local zone "
          "(Balloon > 84\"))"},
         "405",
         70,
         20,
         8},
        {with(returned("401", "601", 1.5, 0, 14), [](Parcel& p) { p.zone = 5; }),
         {1, 402.05, 2, "Parcel Return Full Network: Single-piece, Zone 5"},
         "401",
         70,
         2},
        // Oversized at Full Network: the row 999 of its own table; no entry is looked at.
        {with(returned("401", "608", 40, kOversized, 14), [](Parcel& p) { p.zone = 0; }),
         {1, 1399.12, 40, fullNetworkOversized},
         "401",
         70,
         999},
    };
    for (const Case& c : cases) {
        const TYPRTQUERYDATA q = rate(c.parcel);
        const std::string label(c.outcome.description);
        expectOutcome(q, c.outcome, label);
        EXPECT_EQ(q.I_MAILPREPARATION.view(), c.preparationAfter) << label;
        EXPECT_EQ(+q.O_MAXIMUMWEIGHT, c.maximum) << label;
        EXPECT_EQ(+q.O_MINIMUMWEIGHT, 0.01) << label;
        EXPECT_EQ(+q.W_TABLELOOKUPVALUE, c.lookup) << label;
        // Full Network reads a table of its own, hence 506. Machinable and nonmachinable
        // destination entry share one table and so share 505.
        EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.parcel.preparation == "401" ? 506 : 505) << label;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status) << label;
        // No extra items apply to these parcels, so the piece postage must equal the total.
        EXPECT_EQ(+q.O_PERPIECEPOSTAGE, +q.O_POSTAGE) << label;
        EXPECT_EQ(+q.O_EXTRACOUNT, 0) << label;
    }
}

// The dates sit on both sides of each edge: 18 October and 26 December 2020 still belong to the
// season. A 5 pound RSCF parcel costs 200 + 5 + 0.02 = 205.02, and 0.24 more in season.
TEST_F(ParcelReturn, PeakSeason2020) {
    struct Case {
        int32_t date;
        double postage;
    };
    for (const Case& c :
         {Case{testkit::day(10, 17, 2020), 205.02}, Case{testkit::day(10, 18, 2020), 205.26},
          Case{testkit::day(12, 26, 2020), 205.26}, Case{testkit::day(12, 27, 2020), 205.02}}) {
        Parcel p = returned("404", "608", 5, 0, 24);
        p.date = c.date;
        const TYPRTQUERYDATA q = rate(p);
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << c.date;
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE024");
        EXPECT_NEAR(+q.O_POSTAGE, c.postage, 1e-9) << c.date;
        // The 0.24 must be inside the per-piece rate too, not just in the total.
        EXPECT_NEAR(+q.O_PERPIECERATE, c.postage, 1e-9) << c.date;
    }
}

// The description grows as steps succeed, so the expected text shows where rating stopped: a bad
// preparation leaves the bare service name, a bad sort comes after the machinability, and weight
// limits come after the full text. Refusals before the weight step report a rated weight of 0;
// later ones keep the weight, such as 90 with code -20.
TEST_F(ParcelReturn, Refusals) {
    struct Case {
        Parcel parcel;
        Outcome outcome;
        std::string_view preparationAfter;
        // Empty unless the table lookup itself fails with -18.
        std::string_view diagnostic = {};
    };
    constexpr std::string_view kMach = "Parcel Return Destination Entry: Machinable";
    const std::string machSingle = std::string(kMach) + " Single-piece,";
    const std::string oversizedRscf = std::string(kNonmachRscf) + " (Oversized > 108\"))";
    // Code -3 arises at two points: weight code 2 is refused early, a negative weight only once
    // the description is complete. The oversized mark does not lift the 70 pound limit, so 90
    // pounds give -20. At 4 pounds the checks pass, but the lookup wants an exact row and does not
    // move on to 12, so it ends with -18.
    const Case cases[] = {
        {returned("406", "608", 2), {-10, 0, 0, "Parcel Return"}, "406"},
        {returned("401", "608", 2, 0, 16), {-10, 0, 0, "Parcel Return"}, "401"},
        {with(returned("404", "608", 2), [](Parcel& p) { p.piece = "303"; }),
         {-8, 0, 0, "Parcel Return Destination Entry:"},
         "404"},
        {with(returned("404", "608", 2), [](Parcel& p) { p.weightCode = 2; }),
         {-3, 0, 0, "Parcel Return Destination Entry:"},
         "404"},
        // The nonmachinable preparation stays written when a later step fails.
        {with(returned("404", "608", 40), [](Parcel& p) { p.sort = "509"; }),
         {-12, 0, 0, "Parcel Return Destination Entry: Nonmachinable"},
         "405"},
        {with(returned("404", "608", 2), [](Parcel& p) { p.zoneCode = 5; }),
         {-16, 0, 0, machSingle},
         "404"},
        {returned("404", "601", 2), {-14, 0, 0, machSingle}, "404"},
        {returned("404", "607", 2), {-14, 0, 0, machSingle}, "404"},
        {returned("405", "609", 12, kBalloon), {-14, 0, 0, kNonmachRdu}, "405"},
        {with(returned("404", "607", 3, 0, 16), [](Parcel& p) { p.zone = 6; }),
         {-16, 0, 0, "Parcel Return Destination Entry: Machinable Single-piece, RNDC Zone 6"},
         "404"},
        {returned("405", "608", 90, kOversized), {-20, 0, 90, oversizedRscf}, "405"},
        {returned("404", "608", 0.0099), {-19, 0, 0.0099, kMachRscf}, "404"},
        {returned("404", "608", -2), {-3, 0, -2, kMachRscf}, "404"},
        {returned("405", "608", 1000), {-20, 0, 1000, kNonmachRscf}, "405"},
        {returned("404", "608", 4),
         {-18, 0, 4, kMachRscf},
         "404",
         "I/O Error: Record Not Found [Parcel Return Service]"},
        {with(returned("401", "608", 5, 0, 14), [](Parcel& p) { p.zone = 3; }),
         {-18, 0, 5, "Parcel Return Full Network: Single-piece, Zone 3"},
         "401",
         "I/O Error: Record Not Found [PRS-Full Network]"},
    };
    for (const Case& c : cases) {
        const TYPRTQUERYDATA q = rate(c.parcel);
        // Several refusals share a description, so the code keeps their labels apart.
        const std::string label =
            std::string(c.outcome.description) + " " + std::to_string(c.outcome.code);
        expectOutcome(q, c.outcome, label);
        EXPECT_EQ(q.I_MAILPREPARATION.view(), c.preparationAfter) << label;
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), c.diagnostic) << label;
    }
}

TEST_F(ShippedRateData, ParcelReturn) {
    const TYPRTQUERYDATA q = rate(returned("404", "608", 2.4));
    expectOutcome(q, {1, 4.97, 3, kMachRscf}, "RATE028");
    // RATE014 is chosen because preparation 401 is already refused in RATE016.
    Parcel fullNetwork = returned("401", "601", 1.2, 0, 14);
    fullNetwork.zone = 4;
    const TYPRTQUERYDATA old = rate(fullNetwork);
    expectOutcome(old, {1, 7.41, 2, "Parcel Return Full Network: Single-piece, Zone 4"}, "RATE014");
}

TEST_F(ShippedRateData, ParcelReturnInEveryRateCase) {
    // The callback must hand its rate case number on to the builder; otherwise the default RATE028
    // would be rated again and again.
    expectPricedInRateCases([](int n) { return returned("404", "608", 7.5, 0, n); });
    expectPricedInRateCases([](int n) { return returned("405", "609", 44, 0, n); });
    expectPricedInRateCases([](int n) { return returned("404", "608", 3, kOversized, n); });
    // RNDC entry stops at RATE016; in RATE028 it is refused with -14.
    expectPricedInRateCases(
        [](int n) { return with(returned("404", "607", 3, 0, n), [](Parcel& p) { p.zone = 4; }); },
        14, 16);
    // Full Network stops one rate case earlier than RNDC, since 401 gives -10 in RATE016.
    expectPricedInRateCases(
        [](int n) { return with(returned("401", "601", 3, 0, n), [](Parcel& p) { p.zone = 8; }); },
        14, 15);
}

}  // namespace
}  // namespace qm::tariff
