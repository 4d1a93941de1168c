/*
 * Checks the rating of mail class 215 by building a query, rating it and comparing the resulting
 * record. The first three tests read invented tables whose prices encode their own row and column,
 * so a wrong lookup shows as a recognisable wrong amount. The last two run on the shipped rate
 * data, first for exact amounts and then for pricing across rate cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "tariffcore/src/families/tests/parcel_fixture.hpp"

namespace qm::tariff {
namespace {

using testkit::ShippedRateData;
using namespace parcel_fixture;

// Presorted rows "RATE0nn <destination> <piece columns> <pound>": each piece column holds its
// base + destination / 1000 (carrier route 1.xxx or 3.xxx, presorted 2.xxx or 4.xxx), the pound
// price pound + destination / 10000 unless the destination is named in `pounds`.
std::string presortRows(int rateCase, std::initializer_list<int> destinations,
                        std::initializer_list<double> pieceBases, double pound,
                        std::initializer_list<std::pair<int, double>> pounds = {}) {
    // The text carries no header; the caller puts one in front with its columns in the same order.
    // Destination 327 with bases 3 and 4 and pound 0.1 gives 3.327, 4.327 and 0.1327.
    std::string text;
    for (const int d : destinations) {
        text += rateCaseId(rateCase) + "\t" + std::to_string(d);
        for (const double base : pieceBases) {
            text += "\t" + weightText(base + d / 1000.0);
        }
        double p = pound + d / 10000.0;
        // A named price replaces the computed one outright, even with 0, which is how destination
        // 314 of the RATE028 flats is left without a pound price.
        for (const auto& [destination, price] : pounds) {
            if (destination == d) {
                p = price;
            }
        }
        text += "\t" + weightText(p) + "\n";
    }
    return text;
}

// As the cases below reach them: at entry 601, 327 is the local zone, 304 zone 4 and 307 zone 7;
// at 602, 328 serves zone 2, 312 zone 3 and 314 zone 5; 315 is entry 603 and 317 entry 604. DFSS
// destination 316 is absent, so only the handwritten RATE017 row has it.
constexpr auto kAllDestinations = {327, 303, 304, 305, 306, 307, 308,
                                   309, 328, 312, 313, 314, 315, 317};

// Single pieces: RATE028 flats base 100, parcels base 200, RATE014 flats base 300. Presorted
// RATE028 flats: carrier route 3.xxx, presorted 4.xxx, pound 0.1xxx (DSCF 0.1252, DDU 0.3333,
// DNDC zone 5 without a pound price); parcels 1.xxx, 2.xxx, pound 0.0xxx. The FSS tables of
// RATE015 and RATE017 and the RATE014 parcels hold a few rows.
struct BpmTables {
    // Refusals relies on gaps here: there is no presorted flat row for RATE019 and no 3 pound row
    // for single parcels. Adding either would turn an expected -18 into a price.
    static std::vector<testkit::TableText> tables() {
        return {
            zoneTable("BndPm$SingleFlat",
                      zoneRows(28, {1, 1.5, 5, 6, 15}, 100) + zoneRows(14, {1}, 300)),
            zoneTable("BndPm$SingleParcel", zoneRows(28, {1, 1.5, 2, 5, 6}, 200)),
            {"BPM$Flat$019$PrstCarRt",
             "RTTBLCODE\tDESTINATION\tPOSTAGE::PIECE:CARRT\tPOSTAGE::PIECE:PRESORT\tPOSTAGE::"
             "POUND\n" +
                 presortRows(28, kAllDestinations, {3, 4}, 0.1,
                             {{315, 0.1252}, {317, 0.3333}, {314, 0}})},
            {"BPM$Prcl$PrstCarRt",
             "RTTBLCODE\tDESTINATION\tPOSTAGE::PIECE:CARRT\tPOSTAGE::PIECE:PRESORT\tPOSTAGE::"
             "POUND\n" +
                 presortRows(28, kAllDestinations, {1, 2}, 0) + "RATE014\t327\t8.1\t8.2\t0.8\n"},
            {"BPM$Flat$016$PrstCarRt",
             "RTTBLCODE\tDESTINATION\tPOSTAGE::PIECE:CARRT\tPOSTAGE::PIECE:PRESORT"
             "\tPOSTAGE::PIECE:FSS:SCHEME\tPOSTAGE::PIECE:FSS:SCH:CONT\tPOSTAGE::PIECE:FSS:FAC:CONT"
             "\tPOSTAGE::POUND\n"
             "RATE017\t327\t5.1\t5.2\t5.3\t5.4\t5.5\t0.5\n"
             "RATE017\t316\t6.1\t6.2\t6.3\t6.4\t6.5\t0.6\n"},
            {"BPM$Flat$PrstCarRt",
             "RTTBLCODE\tDESTINATION\tPOSTAGE::PIECE:CARRT\tPOSTAGE::PIECE:CARRT:FSS"
             "\tPOSTAGE::PIECE:PRESORT\tPOSTAGE::PIECE:PRESORT:FSS\tPOSTAGE::POUND\n"
             "RATE015\t327\t7.1\t7.2\t7.3\t7.4\t0.7\n"},
        };
    }
};

class BoundPrintedMatter : public testkit::RateFileSuite<BpmTables> {};

// Setting this bit does not ensure the discount: a presorted flat at the DDU carries it below and
// still expects no extra item.
constexpr int32_t kFullService = 128;

// Fields not set here keep the defaults of Parcel, so a test needing another price type, weight
// code or zone code changes the returned value. The bits come before the rate case, so a row for
// an older rate case must spell out both zone and bits.
Parcel bpm(std::string_view piece, std::string_view preparation, std::string_view entry,
           double pounds, int16_t zone = 5, int32_t bits = 0, int rateCase = 28) {
    Parcel p;
    p.rateCase = rateCase;
    p.mailClass = "215";
    p.piece = piece;
    p.preparation = preparation;
    p.entry = entry;
    p.weight = pounds;
    p.zone = zone;
    p.bitsA = bits;
    return p;
}

Parcel withSort(Parcel p, std::string_view sort) {
    p.sort = sort;
    return p;
}

// Rows are filled by position, and status precedes extras, so a row expecting the discount item
// must write a 0 for status first. The lookup is the weight step for nonpresorted pieces, such as
// 1.5, and the destination for presorted ones, such as 327.
struct Case {
    Parcel parcel;
    Outcome outcome;
    double perPiece;
    double perPound;
    double lookup;
    int16_t designator;
    int32_t status = 0;
    int16_t extras = 0;  // item 5 entries
};

// The description doubles as the label, so a failure names its row. Amounts are compared within
// 1e-9, but the lookup value exactly: it is a whole number or a half, which a double holds without
// error.
void check(const Case& c) {
    const TYPRTQUERYDATA q = rate(c.parcel);
    const std::string label(c.outcome.description);
    expectOutcome(q, c.outcome, label);
    // Unary plus yields a plain value, so the macros bind to a temporary and not to the record's
    // own field.
    EXPECT_NEAR(+q.O_PERPIECEPOSTAGE, c.perPiece, 1e-9) << label;
    EXPECT_NEAR(+q.O_PERPOUNDPOSTAGE, c.perPound, 1e-9) << label;
    EXPECT_EQ(+q.W_TABLELOOKUPVALUE, c.lookup) << label;
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.designator) << label;
    EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status) << label;
    // A wrong count leaves this helper at once, before entry 0 is examined; the caller's loop
    // still goes on to the next case.
    ASSERT_EQ(+q.O_EXTRACOUNT, c.extras) << label;
    // The discount lowers the postage and not the per-piece amount: a piece price of 201.05 stays
    // as it is while the postage becomes 201.049.
    if (c.extras == 1) {
        EXPECT_EQ(+q.O_EXTRACODE[0], 5) << label;
        EXPECT_EQ(+q.O_EXTRARATE[0], -0.001) << label;
        EXPECT_EQ(+q.O_SURCHARGEPOSTAGE, -0.001) << label;
    }
    EXPECT_EQ(+q.O_MAXIMUMWEIGHT, 15.0) << label;
}

// Table prices read as base plus step plus a zone part, so 1.2 pounds to zone 5 rounds up to the
// 1.5 row and costs 200 + 1.5 + 0.05 = 201.55. Zones 0 and 1 both end in .12. Above 5 pounds the
// steps are whole pounds: 5.01 goes to 6, not 5.5.
TEST_F(BoundPrintedMatter, NonpresortedPiecesByHalfPoundSteps) {
    const Case cases[] = {
        {bpm("304", "408", "601", 1.2),
         {1, 201.55, 1.5, "Bound Printed Matter: Parcel, Nonpresort, Zone 5"},
         201.55,
         0,
         1.5,
         514},
        {bpm("303", "408", "601", 4.6, 0),
         {1, 105.12, 5, "Bound Printed Matter: Flat, Nonpresort, Local zone"},
         105.12,
         0,
         5,
         513},
        {bpm("303", "408", "601", 5.01, 9),
         {1, 106.09, 6, "Bound Printed Matter: Flat, Nonpresort, Zone 9"},
         106.09,
         0,
         6,
         513},
        {bpm("303", "408", "601", 0.2, 3),
         {1, 101.03, 1, "Bound Printed Matter: Flat, Nonpresort, Zone 3"},
         101.03,
         0,
         1,
         513},
        // Rounded up at the fourth decimal: 0.00095 is 0.001, the minimum.
        {bpm("304", "408", "601", 0.00095, 4),
         {1, 201.04, 1, "Bound Printed Matter: Parcel, Nonpresort, Zone 4"},
         201.04,
         0,
         1,
         514},
        {bpm("303", "408", "601", 15, 7),
         {1, 115.07, 15, "Bound Printed Matter: Flat, Nonpresort, Zone 7"},
         115.07,
         0,
         15,
         513},
        // Full-Service: flats and parcels alike earn item 5.
        {bpm("304", "408", "601", 1, 5, kFullService),
         {1, 201.049, 1, "Bound Printed Matter: Parcel, Nonpresort, Zone 5"},
         201.05,
         0,
         1,
         514,
         0,
         1},
        {bpm("303", "408", "601", 1, 5, kFullService),
         {1, 101.049, 1, "Bound Printed Matter: Flat, Nonpresort, Zone 5"},
         101.05,
         0,
         1,
         513,
         0,
         1},
        // RATE014: no least rated weight at the entry, but the steps start at 1 pound.
        {bpm("303", "408", "601", 0.5, 1, 0, 14),
         {1, 301.12, 1, "Bound Printed Matter: Flat, Nonpresort, Zone 1"},
         301.12,
         0,
         1,
         513},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The pound price times the weight is rounded to three decimals and added to the destination's
// piece price. For 2 pounds in the local zone, 2 x 0.1327 = 0.2654 becomes 0.265, and 4.327 +
// 0.265 = 4.592.
TEST_F(BoundPrintedMatter, PresortedPiecesPerPiecePlusPerPound) {
    // The zone does not matter at the DDU: the parcel there is given zone 5 and still reads
    // destination 317. Where item 5 is earned it comes off last, as in 4.315 + 0.250 - 0.001 =
    // 4.564. In the RATE014 row the two possible products round to 0.400 and 0.401, so the
    // per-pound check tells them apart.
    const Case cases[] = {
        {bpm("303", "407", "601", 2, 0),
         {1, 4.592, 2, "Bound Printed Matter: Flat, Presorted, Local zone"},
         4.327,
         0.265,
         327,
         515},
        {bpm("303", "407", "601", 2, 7),
         {1, 4.307 + 0.261, 2, "Bound Printed Matter: Flat, Presorted, Zone 7"},
         4.307,
         0.261,
         307,
         515},
        {bpm("303", "409", "602", 3, 3),
         {1, 3.706, 3, "Bound Printed Matter: Flat, CarRt, Zone 3, DNDC"},
         3.312,
         0.394,
         312,
         515},
        {bpm("303", "409", "602", 1, 2),
         {1, 3.328 + 0.133, 1, "Bound Printed Matter: Flat, CarRt, Zone 2, DNDC"},
         3.328,
         0.133,
         328,
         515},
        {bpm("304", "407", "604", 2, 5, kFullService),
         {1, 2.380, 2, "Bound Printed Matter: Parcel, Presorted, DDU"},
         2.317,
         0.063,
         317,
         516},
        {bpm("304", "409", "603", 1.2, 0),
         {1, 1.353, 1.2, "Bound Printed Matter: Parcel, CarRt, DSCF"},
         1.315,
         0.038,
         315,
         516},
        // Half up at the third decimal: 0.2504 is 0.250, 0.49995 is 0.500.
        {bpm("303", "407", "603", 2, 0, kFullService),
         {1, 4.564, 2, "Bound Printed Matter: Flat, Presorted, DSCF"},
         4.315,
         0.250,
         315,
         515,
         0,
         1},
        {bpm("303", "409", "604", 1.5, 0, kFullService),
         {1, 3.816, 1.5, "Bound Printed Matter: Flat, CarRt, DDU"},
         3.317,
         0.500,
         317,
         515,
         0,
         1},
        // A carrier-route flat at the DDU may weigh less than a pound; it is rated as 1.
        {bpm("303", "409", "604", 0.5, 0),
         {1, 3.650, 1, "Bound Printed Matter: Flat, CarRt, DDU"},
         3.317,
         0.333,
         317,
         515},
        // A presorted flat at the DDU: above a pound, and no Full-Service item.
        {bpm("303", "407", "604", 1.00005, 0, kFullService),
         {1, 4.650, 1.0001, "Bound Printed Matter: Flat, Presorted, DDU"},
         4.317,
         0.333,
         317,
         515},
        // No pound price: rated, status bit 2, no Full-Service item.
        {bpm("303", "407", "602", 2, 5, kFullService),
         {1, 4.314, 2, "Bound Printed Matter: Flat, Presorted, Zone 5, DNDC"},
         4.314,
         0,
         314,
         515,
         2},
        // RATE017: FSS flats priced by sort; DFSS entry.
        {withSort(bpm("303", "410", "601", 1, 0, 0, 17), "530"),
         {1, 5.8, 1, "Bound Printed Matter: Flat, FSS Scheme, Local zone"},
         5.3,
         0.5,
         327,
         515},
        {withSort(bpm("303", "410", "601", 1, 0, 0, 17), "535"),
         {1, 6.0, 1, "Bound Printed Matter: Flat, FSS Facility Container, Local zone"},
         5.5,
         0.5,
         327,
         515},
        {withSort(bpm("303", "410", "601", 1, 0, 0, 17), "536"),
         {1, 5.9, 1, "Bound Printed Matter: Flat, FSS Scheme Container, Local zone"},
         5.4,
         0.5,
         327,
         515},
        {bpm("303", "407", "612", 1, 0, 0, 17),
         {1, 6.8, 1, "Bound Printed Matter: Flat, Presorted, DFSS"},
         6.2,
         0.6,
         316,
         515},
        // RATE015: FSS preparations of their own.
        {bpm("303", "410", "601", 0.5, 0, 0, 15),
         {1, 8.1, 1, "Bound Printed Matter: Flat, FSS Presort, Local zone"},
         7.4,
         0.7,
         327,
         515},
        {bpm("303", "411", "601", 1, 0, 0, 15),
         {1, 7.9, 1, "Bound Printed Matter: Flat, FSS CarRt, Local zone"},
         7.2,
         0.7,
         327,
         515},
        // RATE014: the weight stays below a pound, and the pound price multiplies the entered
        // weight (0.50062 x 0.8 = 0.400496), not the rated one (0.5007 x 0.8 = 0.40056).
        {bpm("304", "407", "601", 0.50062, 0, 0, 14),
         {1, 8.6, 0.5007, "Bound Printed Matter: Parcel, Presorted, Local zone"},
         8.2,
         0.4,
         327,
         516},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// The expected weight and description show how far rating got, so the rows also pin the order of
// the checks: price type, piece, weight unit, weight limits, preparation, then entry and zone, and
// the table read last. Moving a check can break a row even when its refusal code stays the same.
TEST_F(BoundPrintedMatter, Refusals) {
    struct Refusal {
        Parcel parcel;
        Outcome outcome;
        std::string_view diagnostic = {};
    };
    // Refused before the weight is taken over, hence an expected weight of 0 and not 2.
    Parcel ounces = bpm("304", "408", "601", 2);
    ounces.weightCode = 2;
    // The zone itself stays at 5, which this piece accepts, so the zone code alone causes the -16.
    Parcel badZoneCode = bpm("303", "408", "601", 2);
    badZoneCode.zoneCode = 4;
    // Limits apply to the weight rounded up at the fourth decimal: 15.00001 becomes 15.0001 and
    // exceeds 15. A presorted flat at the DDU must weigh more than 1 pound, so exactly 1 gives
    // -19. Entry 602 takes zone 5 but not 6.
    const Refusal cases[] = {
        {[] {
             // This is the only row with an empty description, because the price type is refused
             // before the title is written.
             Parcel p = bpm("304", "408", "601", 2);
             p.priceType = "101";
             return p;
         }(),
         {-4, 0, 0, ""}},
        {bpm("305", "408", "601", 2), {-8, 0, 0, "Bound Printed Matter:"}},
        {ounces, {-3, 0, 0, "Bound Printed Matter: Parcel"}},
        {bpm("304", "408", "601", 0.0005), {-19, 0, 0.0005, "Bound Printed Matter: Parcel"}},
        {bpm("304", "408", "601", 15.00001), {-20, 0, 15.0001, "Bound Printed Matter: Parcel"}},
        {bpm("304", "408", "601", 1e12), {-20, 0, 0, "Bound Printed Matter: Parcel"}},
        {bpm("303", "407", "604", 1), {-19, 0, 1, "Bound Printed Matter: Flat"}},
        {bpm("304", "408", "601", 0.05, 5, 0, 14), {-19, 0, 0.05, "Bound Printed Matter: Parcel"}},
        {bpm("303", "401", "601", 2), {-10, 0, 2, "Bound Printed Matter: Flat"}},
        {bpm("303", "411", "601", 2), {-10, 0, 2, "Bound Printed Matter: Flat"}},
        {bpm("304", "410", "601", 2, 5, 0, 15), {-10, 0, 2, "Bound Printed Matter: Parcel"}},
        {bpm("304", "411", "601", 2, 5, 0, 15), {-10, 0, 2, "Bound Printed Matter: Parcel"}},
        {bpm("303", "408", "602", 2), {-14, 0, 2, "Bound Printed Matter: Flat, Nonpresort"}},
        {badZoneCode, {-16, 0, 2, "Bound Printed Matter: Flat, Nonpresort"}},
        {bpm("303", "407", "602", 2, 6), {-16, 0, 2, "Bound Printed Matter: Flat, Presorted"}},
        {bpm("304", "409", "601", 2, 10), {-16, 0, 2, "Bound Printed Matter: Parcel, CarRt"}},
        {bpm("303", "407", "605", 2), {-14, 0, 2, "Bound Printed Matter: Flat, Presorted"}},
        {bpm("303", "407", "612", 2), {-14, 0, 2, "Bound Printed Matter: Flat, Presorted"}},
        {bpm("304", "407", "612", 2, 0, 0, 17),
         {-14, 0, 2, "Bound Printed Matter: Parcel, Presorted"}},
        // FSS flats have no piece price of their own from RATE019 on: refused, not priced at
        // the pound price alone.
        {bpm("303", "410", "601", 2, 3), {-10, 0, 2, "Bound Printed Matter: Flat, Zone 3"}},
        {bpm("304", "408", "601", 3),
         {-18, 0, 3, "Bound Printed Matter: Parcel, Nonpresort, Zone 5"},
         "I/O Error: Record Not Found [BndPmSingleParcel]"},
        {bpm("303", "409", "601", 2, 3, 0, 19),
         {-18, 0, 2, "Bound Printed Matter: Flat, CarRt, Zone 3"},
         "I/O Error: Record Not Found [BPM:Flat:PrstCarRt]"},
    };
    for (const Refusal& c : cases) {
        expectRefused(c.parcel, c.outcome, c.diagnostic);
    }
}

TEST_F(ShippedRateData, BoundPrintedMatter) {
    // RATE028 presorted parcel, origin entry zone 4: DESTINATION 304.
    const TYPRTQUERYDATA q = rate(bpm("304", "407", "601", 3, 4));
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(q.O_DESCRIPTION.view(), "Bound Printed Matter: Parcel, Presorted, Zone 4");
    EXPECT_EQ(+q.O_PERPIECEPOSTAGE, 1.778);
    // The pound part is computed, 3 pounds at 0.51, and so gets a tolerance, while the piece price
    // above must match exactly.
    EXPECT_NEAR(+q.O_PERPOUNDPOSTAGE, 1.53, 1e-9);
    EXPECT_NEAR(+q.O_POSTAGE, 3.308, 1e-9);
    const TYPRTQUERYDATA single = rate(bpm("303", "408", "601", 2.2, 6));
    EXPECT_EQ(+single.H_COMPLETIONCODE, 1);
    EXPECT_EQ(single.O_DESCRIPTION.view(), "Bound Printed Matter: Flat, Nonpresort, Zone 6");
    EXPECT_EQ(+single.O_POSTAGE, 6.0);
}

// Each lambda receives the rate case number and keeps the rest of the piece fixed, so the piece
// must be acceptable in every rate case tried. That is why the presorted flat at the DDU weighs 4
// pounds and the piece at entry 602 stays in zone 5.
TEST_F(ShippedRateData, BoundPrintedMatterInEveryRateCase) {
    expectPricedInRateCases([](int n) { return bpm("303", "408", "601", 3.2, 7, 0, n); });
    expectPricedInRateCases([](int n) { return bpm("304", "408", "601", 14.5, 0, 0, n); });
    expectPricedInRateCases([](int n) { return bpm("304", "407", "601", 6, 3, 0, n); });
    expectPricedInRateCases([](int n) { return bpm("303", "409", "602", 2, 5, 0, n); });
    expectPricedInRateCases([](int n) { return bpm("303", "407", "604", 4, 0, 0, n); });
    expectPricedInRateCases([](int n) { return bpm("304", "409", "603", 1, 0, 0, n); });
    // Limited by 14 and 18, since entry 612 is not taken in every rate case: RATE028 answers it
    // with -14.
    expectPricedInRateCases([](int n) { return bpm("303", "407", "612", 2, 0, 0, n); }, 14, 18);
}

}  // namespace
}  // namespace qm::tariff
