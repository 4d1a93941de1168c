/*
 * Rates Priority Mail pieces of mail class 204 through the public rating call and checks price,
 * fees, rated weight, limits, status bits, description and refusal code. A test lists its cases as
 * data, turns each into a PieceQuery, passes it to rate(), and compares the returned Rated with
 * the expectation. Table prices are expected through price(), built from the same base, rate case,
 * key and zone that filled the table, so a wrong row or column shows in the failing number.
 * Flat-rate and Keys and IDs prices are literals, since the generated tables hold no rows for
 * them. rate() builds a fresh query per call, so no result carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tariffcore/src/families/tests/priority_mail_fixture.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff {
namespace {

using namespace priority_fixture;

// This bit and the next three belong in PieceQuery::bitsA, which goes to I_BINARYINDICATORSA. They
// are kept apart from the two after them because both fields use small bit values, so a constant
// in the wrong field would set a different flag without any compile error.
constexpr int32_t kPaidAtRetail = 32;
constexpr int32_t kNoImpb = 64;
constexpr int32_t kBalloon = 8;
constexpr int32_t kNonRectangular = 256;
// This bit and kGivenTier belong in PieceQuery::bitsB. Both make the rating read
// PieceQuery::given, which is a weight in pounds under this one and a cubic tier such as 0.3 under
// the other.
constexpr int32_t kGivenDimWeight = 2;
constexpr int32_t kGivenTier = 4;

// The body stays empty because the tests vary the query and share one set of tables, which the
// suite takes from Tables::tables(). A new table for a test belongs there, not in a test body.
class PriorityMail : public testkit::RateFileSuite<priority_fixture::Tables> {};

// ---- fixed prices ---------------------------------------------------------------------------

// The flat-rate prices of each rate case, Retail / Comm.Base / Comm.Plus, for the shapes 306,
// 312, 311, 307, 308, 309 and 310, as the price lists give them.
struct FlatRow {
    int rateCase;
    // Indexed as prices[shape][price type]. The shape order is that of the pieces array in the
    // flat-rate test, not numeric, and the price type order is that of kPriceTypes. In the RATE014
    // row, prices[4][1] is 11.30: piece 308 at price type 103.
    double prices[7][3];
};

// There is one row for each rate case from 14 to 28, even where neighbours such as 15 and 16 or 17
// and 18 hold the same prices. The test has no fallback to an earlier row, so a rate case without
// a row would simply go unchecked.
constexpr FlatRow kFlatRates[] = {
    {14,
     {{5.60, 5.05, 4.95},
      {5.75, 5.25, 4.99},
      {5.95, 5.70, 5.35},
      {5.80, 5.25, 5.20},
      {12.35, 11.30, 10.65},
      {17.45, 15.80, 14.80},
      {15.45, 13.80, 12.80}}},
    {15,
     {{5.75, 5.05, 4.95},
      {5.90, 5.25, 4.99},
      {6.10, 5.70, 5.35},
      {5.95, 5.25, 5.20},
      {12.65, 11.30, 10.65},
      {17.90, 15.80, 14.80},
      {15.90, 13.80, 12.80}}},
    {16,
     {{5.75, 5.05, 4.95},
      {5.90, 5.25, 4.99},
      {6.10, 5.70, 5.35},
      {5.95, 5.25, 5.20},
      {12.65, 11.30, 10.65},
      {17.90, 15.80, 14.80},
      {15.90, 13.80, 12.80}}},
    {17,
     {{6.45, 5.75, 5.60},
      {6.45, 5.75, 5.60},
      {6.80, 6.10, 5.90},
      {6.80, 6.10, 5.90},
      {13.45, 11.95, 11.60},
      {18.75, 16.35, 15.85},
      {16.75, 14.35, 13.85}}},
    {18,
     {{6.45, 5.75, 5.60},
      {6.45, 5.75, 5.60},
      {6.80, 6.10, 5.90},
      {6.80, 6.10, 5.90},
      {13.45, 11.95, 11.60},
      {18.75, 16.35, 15.85},
      {16.75, 14.35, 13.85}}},
    {19,
     {{6.65, 5.95, 5.75},
      {6.95, 6.25, 6.05},
      {7.20, 6.50, 6.30},
      {7.15, 6.45, 6.25},
      {13.60, 12.40, 12.05},
      {18.85, 17.05, 16.55},
      {17.35, 15.55, 15.05}}},
    {20,
     {{6.65, 5.95, 5.75},
      {6.95, 6.25, 6.05},
      {7.20, 6.50, 6.30},
      {7.15, 6.45, 6.25},
      {13.60, 12.40, 12.05},
      {18.85, 17.05, 16.55},
      {17.35, 15.55, 15.05}}},
    {21,
     {{6.70, 6.55, 6.35},
      {7.00, 6.85, 6.65},
      {7.25, 7.10, 6.90},
      {7.20, 7.05, 6.85},
      {13.65, 12.85, 12.45},
      {18.90, 17.65, 17.10},
      {17.40, 16.15, 15.60}}},
    {22,
     {{7.35, 6.95, 6.95},
      {7.65, 7.25, 7.25},
      {8.00, 7.55, 7.55},
      {7.90, 7.50, 7.50},
      {14.35, 12.80, 12.80},
      {19.95, 17.60, 17.60},
      {18.45, 16.10, 16.10}}},
    {23,
     {{7.35, 6.95, 6.95},
      {7.65, 7.25, 7.25},
      {8.00, 7.55, 7.55},
      {7.90, 7.50, 7.50},
      {14.35, 12.80, 12.80},
      {19.95, 17.60, 17.60},
      {18.45, 16.10, 16.10}}},
    {24,
     {{7.75, 7.15, 7.15},
      {8.05, 7.45, 7.45},
      {8.40, 7.75, 7.75},
      {8.30, 7.65, 7.65},
      {15.05, 13.20, 13.20},
      {21.10, 18.30, 18.30},
      {19.60, 16.80, 16.80}}},
    {25,
     {{7.95, 7.40, 7.40},
      {8.25, 7.70, 7.70},
      {8.55, 8.00, 8.00},
      {8.45, 7.90, 7.90},
      {15.50, 13.75, 13.75},
      {21.90, 19.30, 19.30},
      {20.40, 17.80, 17.80}}},
    {26,
     {{7.95, 7.40, 7.40},
      {8.25, 7.70, 7.70},
      {8.55, 8.00, 8.00},
      {8.45, 7.90, 7.90},
      {15.50, 13.75, 13.75},
      {21.90, 19.30, 19.30},
      {20.40, 17.80, 17.80}}},
    {27,
     {{8.95, 7.75, 7.75},
      {9.25, 8.05, 8.05},
      {9.65, 8.45, 8.45},
      {9.45, 8.25, 8.25},
      {16.10, 14.25, 14.24},
      {21.50, 19.20, 19.30},
      {20.00, 17.70, 17.70}}},
    {28,
     {{8.95, 7.75, 7.75},
      {9.25, 8.05, 8.05},
      {9.65, 8.45, 8.45},
      {9.45, 8.25, 8.25},
      {16.10, 14.25, 14.25},
      {21.50, 19.20, 19.20},
      {20.00, 17.70, 17.70}}},
};

// A flat-rate piece is priced whatever its weight, weight code and zone; from RATE019 on its
// commercial price carries the IMpb fee of a non-compliant piece.
TEST_F(PriorityMail, FlatRatePiecesInEveryRateCase) {
    // This order must match the first index of FlatRow::prices, and texts below must follow it
    // too. The three are tied together only by position, so a shape added to one has to be added
    // to the others and to the loop bound of 7.
    const char* pieces[] = {"306", "312", "311", "307", "308", "309", "310"};
    const char* texts[] = {"FR envelope",         "FR legal envelope", "FR padded envelope",
                           "Small FR box",        "Medium FR box",     "Large FR box",
                           "Large FR box APO/FPO"};
    for (const FlatRow& row : kFlatRates) {
        for (int s = 0; s < 7; ++s) {
            for (int t = 0; t < 3; ++t) {
                // The piece carries 90 in weight code 2 and zone code 5. For a parcel, weight code
                // 2 ends in -3 and a bad zone code in -16, so success here shows that flat-rate
                // pieces are priced without those checks.
                const Rated r = rate(flatRatePiece(row.rateCase, t, pieces[s], "204"));
                // The fee is expected on top of the fixed price and as extra 4, not inside the
                // rate. For piece 308 at 103 in RATE028 the rate is 14.25 and the postage 14.25 +
                // 0.25 = 14.50; in RATE018 there is no fee and both are 11.95.
                expectFlatRated(
                    r, row.prices[s][t], flatRateImpbFee(row.rateCase, t),
                    std::string("Priority Mail ") + kPriceTexts[t] + ": " + texts[s],
                    std::to_string(row.rateCase) + " " + pieces[s] + " " + kPriceTypes[t]);
            }
        }
    }
}

TEST_F(PriorityMail, KeysAndIdsInEveryRateCase) {
    // Keys and IDs have two price steps: up to one pound and up to two. The price does not depend
    // on a zone, so the queries send zone code 0 and the description names no zone.
    struct K {
        int rateCase;
        double upToOne, upToTwo;
    };
    const K keys[] = {{14, 6.68, 7.68},  {15, 6.68, 7.68},   {16, 6.85, 7.90},  {17, 7.67, 8.57},
                      {18, 7.67, 8.57},  {19, 8.08, 9.48},   {20, 8.08, 9.48},  {21, 8.14, 9.59},
                      {22, 8.68, 10.28}, {23, 8.68, 10.28},  {24, 8.85, 10.75}, {25, 9.11, 10.96},
                      {26, 9.17, 11.02}, {27, 10.37, 11.62}, {28, 10.37, 11.62}};
    for (const K& k : keys) {
        struct W {
            double pounds;
            int32_t code;
            double price;
        };
        // The cases sit on both sides of each step. A weight of 0 takes the first step instead of
        // being refused, 1.01 already costs the second, 2.01 is over the limit (-20), and only a
        // negative weight gives -3 in this list. In RATE028, 1.0 costs 10.37 and 1.01 costs 11.62.
        for (const W& w :
             {W{1.0, 1, k.upToOne}, W{0.2, 1, k.upToOne}, W{0, 1, k.upToOne}, W{1.01, 1, k.upToTwo},
              W{1.5, 1, k.upToTwo}, W{2.0, 1, k.upToTwo}, W{2.01, -20, 0}, W{-0.5, -3, 0}}) {
            const Rated r = rate({.rateCase = k.rateCase,
                                  .priceType = "101",
                                  .piece = "337",
                                  .weight = w.pounds,
                                  .zoneCode = 0});
            const std::string what = std::to_string(k.rateCase) + " " + std::to_string(w.pounds);
            EXPECT_EQ(r.code, w.code) << what;
            EXPECT_EQ(r.postage, w.price) << what;
            // Refused weights are expected to carry the full description as well, so the text has
            // to be written before the weight is checked.
            EXPECT_EQ(r.description, "Priority Mail Retail: Keys && IDs") << what;
            // No rated weight is reported for this piece, even on success. A caller cannot read
            // from the result which of the two price steps was used.
            EXPECT_EQ(r.rated, 0.0) << what;
            // The limits are written after the check that ends in -3 but before the one that ends
            // in -20, so a piece that is too heavy still reports them.
            if (w.code != -3) {
                // 0.8125 pounds is 13 ounces. It is reported but not enforced: the 0.2 pound case
                // above is below it and still rates with code 1.
                EXPECT_EQ(r.minimum, 0.8125) << what;
                EXPECT_EQ(r.maximum, 2.0) << what;
            }
        }
    }
    // Unlike the flat-rate pieces, this one does look at the weight code: 2 is refused with -3.
    // The two lines after it show that the piece exists at retail only.
    EXPECT_EQ(rate({.priceType = "101", .piece = "337", .weightCode = 2}).code, -3);
    EXPECT_EQ(rate({.priceType = "103", .piece = "337"}).code, -9);
    EXPECT_EQ(rate({.priceType = "104", .piece = "337"}).code, -9);
}

// ---- price types and pieces -----------------------------------------------------------------

TEST_F(PriorityMail, PiecesEachPriceTypeTakes) {
    struct C {
        int rateCase;
        const char* priceType;
        const char* piece;
        int32_t code;
        const char* description;
    };
    // The description tells how far a rating came. An unknown price type stops at "Priority Mail"
    // with -5, a piece the price type does not take stops after the price type and colon with -9,
    // and a rated piece adds its name and zone. Several pieces appear on both sides of the rate
    // case where they start or end, such as 315 in RATE016 and RATE017.
    const C cases[] = {
        {28, "102", "304", -5, "Priority Mail"},
        {28, "101", "313", -9, "Priority Mail Retail:"},
        {28, "101", "317", -9, "Priority Mail Retail:"},
        {28, "103", "323", -9, "Priority Mail Comm.Base:"},
        {28, "101", "323", -9, "Priority Mail Retail:"},
        {28, "104", "315", -9, "Priority Mail Comm.Plus:"},
        {28, "104", "318", -9, "Priority Mail Comm.Plus:"},
        {28, "104", "302", -9, "Priority Mail Comm.Plus:"},
        {28, "104", "337", -9, "Priority Mail Comm.Plus:"},
        // Cubic pieces at Comm.Base only in the newest rate case.
        {28, "103", "317", 1, "Priority Mail Comm.Base: Cubic Parcel, Zone 3"},
        {28, "103", "316", 1, "Priority Mail Comm.Base: Cubic Envelope, Zone 3"},
        {27, "103", "317", -9, "Priority Mail Comm.Base:"},
        {26, "103", "316", -9, "Priority Mail Comm.Base:"},
        {23, "103", "317", -9, "Priority Mail Comm.Base:"},
        {22, "103", "317", -9, "Priority Mail Comm.Base:"},
        {14, "103", "317", -9, "Priority Mail Comm.Base:"},
        {27, "104", "317", 1, "Priority Mail Comm.Plus: Cubic Parcel, Zone 3"},
        {14, "104", "316", 1, "Priority Mail Comm.Plus: Cubic Envelope, Zone 3"},
        // Regional box C and Critical Mail only up to RATE016.
        {16, "103", "315", 1, "Priority Mail Comm.Base: Regional box C, Zone 3"},
        {16, "101", "315", -9, "Priority Mail Retail:"},
        {17, "103", "315", -9, "Priority Mail Comm.Base:"},
        {22, "104", "315", -9, "Priority Mail Comm.Plus:"},
        {17, "104", "318", -9, "Priority Mail Comm.Plus:"},
        {16, "103", "318", -9, "Priority Mail Comm.Base:"},
        {16, "101", "319", -9, "Priority Mail Retail:"},
        {16, "104", "320", 1, "Priority Mail Comm.Plus: Critical Mail Letter w/Signature, Zone 3"},
        {28, "104", "326", 1, "Priority Mail Comm.Plus: PMOD Flat Tub Box, Zone 3"},
        {28, "103", "314", 1, "Priority Mail Comm.Base: Regional box B, Zone 3"},
        {28, "101", "305", 1, "Priority Mail Retail: Large envelope, Zone 3"},
        {28, "103", "301", 1, "Priority Mail Comm.Base: Letter, Zone 3"},
    };
    for (const C& c : cases) {
        // The comparison is by text, which agrees with numeric order because the piece codes here
        // all have three digits. string_view is needed, as comparing the const char* values
        // directly would compare addresses.
        const bool critical =
            std::string_view(c.piece) >= "318" && std::string_view(c.piece) <= "321";
        // Two settings let the intended rows reach a price. Entry 604 has tray box rows, while the
        // default 601 has none and would turn the 326 case into a failed lookup. Critical Mail
        // needs weight code 2, because with code 3 it ends in -3.
        const Rated r = rate({.rateCase = c.rateCase,
                              .priceType = c.priceType,
                              .piece = c.piece,
                              .weight = 1,
                              .entry = "604",
                              .weightCode = static_cast<uint8_t>(critical ? 2 : 3)});
        EXPECT_EQ(r.code, c.code) << c.rateCase << " " << c.priceType << " " << c.piece;
        EXPECT_EQ(r.ok, c.code == 1 ? 1 : 0);
        EXPECT_EQ(r.description, c.description) << c.rateCase << " " << c.priceType;
        // These refusals come before a rate table is chosen, hence designator 0. Later refusals
        // can leave one behind, as the zone 10 case of the next test does.
        if (c.code != 1) {
            EXPECT_EQ(r.postage, 0.0);
            EXPECT_EQ(r.designator, 0);
        }
    }
}

// ---- zone and weight ------------------------------------------------------------------------

TEST_F(PriorityMail, ZoneAndWeightPieces) {
    struct C {
        PieceQuery p;
        int32_t code;
        double rated;
        int16_t designator;
        double price;
        const char* description;
    };
    // Weights are rounded to four decimals before the limits apply: 70.00004 rates as 70 but
    // 70.0001 is refused, 0.00004 becomes 0 (-3), and 0.00005 becomes 0.0001, under the 0.01
    // minimum (-19). After that they go up to the next table step. At 0.3 pounds Comm.Plus uses
    // its half-pound row, price 328.0053, while Comm.Base and Retail start at one pound, so
    // Comm.Base gives 228.0103.
    const C cases[] = {
        {{.priceType = "104", .piece = "301", .weight = 0.3},
         1,
         0.5,
         203,
         price(kCommPlus, 28, 5, 3),
         "Priority Mail Comm.Plus: Letter, Zone 3"},
        {{.priceType = "103", .piece = "301", .weight = 0.3},
         1,
         1,
         202,
         price(kCommBase, 28, 10, 3),
         "Priority Mail Comm.Base: Letter, Zone 3"},
        {{.priceType = "101", .piece = "301", .weight = 0.3},
         1,
         1,
         201,
         price(kRetail, 28, 10, 3),
         "Priority Mail Retail: Letter, Zone 3"},
        {{.priceType = "104", .piece = "305", .weight = 1.2, .zone = 9},
         1,
         2,
         203,
         price(kCommPlus, 28, 20, 9),
         "Priority Mail Comm.Plus: Large envelope, Zone 9"},
        {{.priceType = "103", .piece = "304", .weight = 1.2, .zone = 0},
         1,
         2,
         202,
         price(kCommBase, 28, 20, 0),
         "Priority Mail Comm.Base: Parcel, Local zone"},
        {{.priceType = "101", .piece = "304", .weight = 5, .zone = 1},
         1,
         5,
         201,
         price(kRetail, 28, 50, 1),
         "Priority Mail Retail: Parcel, Zone 1"},
        {{.priceType = "101", .piece = "304", .weight = 5, .zone = 0, .zoneCode = 0},
         1,
         5,
         201,
         price(kRetail, 28, 50, 0),
         "Priority Mail Retail: Parcel,"},
        {{.priceType = "101", .piece = "304", .weight = 70, .zone = 8},
         1,
         70,
         201,
         price(kRetail, 28, 700, 8),
         "Priority Mail Retail: Parcel, Zone 8"},
        {{.priceType = "101", .piece = "304", .weight = 70.00004},
         1,
         70,
         201,
         price(kRetail, 28, 700, 3),
         "Priority Mail Retail: Parcel, Zone 3"},
        {{.rateCase = 14, .priceType = "104", .piece = "304", .weight = 0.5, .zone = 4},
         1,
         0.5,
         203,
         price(kCommPlus, 14, 5, 4),
         "Priority Mail Comm.Plus: Parcel, Zone 4"},
        // Refusals: what earlier steps wrote stays.
        {{.priceType = "101", .piece = "304", .weight = 70.0001},
         -20,
         70.0001,
         0,
         0,
         "Priority Mail Retail: Parcel, Zone 3"},
        {{.priceType = "101", .piece = "304", .weight = 0.00004},
         -3,
         0,
         0,
         0,
         "Priority Mail Retail: Parcel, Zone 3"},
        {{.priceType = "101", .piece = "304", .weight = 0.00005},
         -19,
         0.0001,
         0,
         0,
         "Priority Mail Retail: Parcel, Zone 3"},
        {{.priceType = "101", .piece = "304", .weight = -1},
         -3,
         -1,
         0,
         0,
         "Priority Mail Retail: Parcel, Zone 3"},
        {{.priceType = "101", .piece = "304", .weightCode = 2},
         -3,
         0,
         0,
         0,
         "Priority Mail Retail: Parcel, Zone 3"},
        {{.priceType = "103", .piece = "304", .zoneCode = 3},
         -16,
         0,
         0,
         0,
         "Priority Mail Comm.Base: Parcel"},
        // A zone outside 0 to 9 is refused before the lookup.
        {{.priceType = "103", .piece = "304", .zone = 10},
         -16,
         1,
         202,
         0,
         "Priority Mail Comm.Base: Parcel,"},
    };
    for (const C& c : cases) {
        const Rated r = rate(c.p);
        // The two -16 cases stop at different points. A bad zone code is refused before any weight
        // is written, so rated stays 0; zone 10 is refused after the weight became 1 and
        // designator 202 was set. Moving either check changes these expectations.
        EXPECT_EQ(r.code, c.code) << c.description << " " << c.p.weight;
        EXPECT_EQ(r.rated, c.rated) << c.description << " " << c.p.weight;
        EXPECT_EQ(r.designator, c.designator) << c.description;
        EXPECT_EQ(r.description, c.description);
        // Refused cases list a price of 0, so this also checks that no rate is left behind. Rate
        // and postage are equal because no case here sets a bit that adds a fee.
        EXPECT_EQ(r.rate, c.price) << c.description;
        EXPECT_EQ(r.postage, c.price) << c.description;
        if (c.code == 1) {
            // The value used for the table lookup is the rounded-up weight, not the weight sent:
            // 1.2 pounds looks up 2.
            EXPECT_EQ(r.lookup, c.rated);
            EXPECT_EQ(r.minimum, 0.01);
            EXPECT_EQ(r.maximum, 70.0);
            EXPECT_EQ(r.status, 0);
            // The work bit is 1 for the commercial price types and 0 at retail. Tray boxes are an
            // exception and leave it 0.
            EXPECT_EQ(r.work, std::string_view(c.p.priceType) == "101" ? 0 : 1);
        }
    }
}

// A table cell of 0 is no price: rated with status bit 1.
TEST_F(PriorityMail, NoPriceInTheTable) {
    // Weight 69 hits the row of zeros that the Comm.Base table has for RATE024. The call still
    // succeeds with code 1, so a caller that checks only the code would take 0.00 for a real
    // price; the status bit is what tells them apart.
    const Rated r = rate({.rateCase = 24, .priceType = "103", .piece = "304", .weight = 69});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.postage, 0.0);
    EXPECT_EQ(r.status, 1);
}

// ---- dimensional weight ---------------------------------------------------------------------

TEST_F(PriorityMail, DimensionalWeightOnBothSidesOfTheDivisorChange) {
    // These two days are the last of RATE022 and the first of RATE023. The cases that use them set
    // the date explicitly, and their rateCase then serves only to compute the expected price, so
    // the two must agree.
    const int32_t lastOf22 = testkit::day(6, 22, 2019);
    const int32_t firstOf23 = testkit::day(6, 23, 2019);
    const Dims cube14{14, 14, 14};  // 2744 cubic inches: 15 pounds by 194, 17 by 166
    struct C {
        PieceQuery p;
        double rated;
        bool dim;
    };
    // Through RATE022 the rule is expected only from zone 5 up; from RATE023 it holds in near
    // zones too. A box of exactly 12 x 12 x 12 inches is not over the size threshold. At 12 x 12 x
    // 12.5 the last side counts as 13: 1872 / 166 = 11.28, so 12 pounds, where unrounded sides
    // would give 1800 / 166 = 10.84 and 11. The result is capped at 70, as 30 x 30 x 30 shows.
    const C cases[] = {
        {{.rateCase = 22, .weight = 5, .zone = 4, .dims = cube14, .date = lastOf22}, 5, false},
        {{.rateCase = 22, .weight = 5, .zone = 5, .dims = cube14, .date = lastOf22}, 15, true},
        {{.rateCase = 22,
          .weight = 5,
          .zone = 5,
          .bitsA = kNonRectangular,
          .dims = cube14,
          .date = lastOf22},
         12,
         true},
        {{.rateCase = 23, .weight = 5, .zone = 4, .dims = cube14, .date = firstOf23}, 17, true},
        {{.rateCase = 23, .weight = 5, .zone = 0, .dims = cube14, .date = firstOf23}, 17, true},
        {{.rateCase = 23, .weight = 18, .zone = 5, .dims = cube14, .date = firstOf23}, 18, false},
        {{.rateCase = 14, .weight = 5, .zone = 5, .dims = {20, 12, 12}}, 15, true},
        {{.rateCase = 14, .weight = 5, .zone = 4, .dims = {20, 12, 12}}, 5, false},
        {{.rateCase = 28, .weight = 1, .dims = {12, 12, 12}}, 1, false},
        {{.rateCase = 28, .weight = 1, .dims = {12, 12, 12.5}}, 12, true},
        {{.rateCase = 28, .weight = 11.5, .dims = {12, 12, 12.5}}, 12, false},
        {{.rateCase = 28, .weight = 10.2, .dims = {12, 12, 12.5}}, 12, true},
        {{.rateCase = 28, .weight = 2, .dims = {30, 30, 30}}, 70, true},
        // A weight the caller gives counts only when it is larger.
        {{.rateCase = 28, .weight = 10, .bitsB = kGivenDimWeight, .given = 3.0}, 10, false},
        {{.rateCase = 28, .weight = 10, .bitsB = kGivenDimWeight, .given = 12.2}, 13, true},
        {{.rateCase = 21, .weight = 5, .zone = 2, .bitsB = kGivenDimWeight, .given = 30}, 5, false},
        {{.rateCase = 21, .weight = 5, .zone = 6, .bitsB = kGivenDimWeight, .given = 30}, 30, true},
        // Only parcels.
        {{.rateCase = 28, .piece = "305", .weight = 2, .dims = {30, 30, 30}}, 2, false},
        {{.rateCase = 28, .piece = "301", .weight = 2, .dims = {30, 30, 30}}, 2, false},
    };
    for (const C& c : cases) {
        const Rated r = rate(c.p);
        const std::string what = std::to_string(c.p.rateCase) + " zone " +
                                 std::to_string(c.p.zone) + " " + std::to_string(c.p.weight);
        EXPECT_EQ(r.code, 1) << what;
        // The larger of the two weights is billed after both are rounded up, and a tie goes to the
        // real weight. With a dimensional weight of 12, a parcel of 11.5 pounds becomes 12 and is
        // not marked, while one of 10.2 becomes 11 and is billed at 12.
        EXPECT_EQ(r.rated, c.rated) << what;
        EXPECT_EQ(r.lookup, c.rated) << what;
        // The expected cell follows the billed weight, not the weight sent. The RATE023 cube in
        // zone 4 is billed at 17 pounds, key 170, so its price is 123.1704 although it weighs 5.
        EXPECT_EQ(r.rate, price(kRetail, c.p.rateCase, weightKey(c.rated), c.p.zone)) << what;
        // Status bit 4 and the description ending must appear together and only when the
        // dimensional weight won, not merely when dimensions were sent.
        EXPECT_EQ(r.status, c.dim ? 4 : 0) << what;
        EXPECT_EQ(r.description.ends_with(" (Dim. Weight)"), c.dim) << what << r.description;
    }
}

// ---- cubic ----------------------------------------------------------------------------------

TEST_F(PriorityMail, CubicTiers) {
    struct C {
        PieceQuery p;
        int32_t code;
        double tier;
    };
    // The tier is the volume in cubic feet, raised to the next tenth: 12 x 12 x 1.25 is 180 / 1728
    // = 0.104, so 0.2. Sides are not rounded to whole inches as they are for dimensional weight.
    // 9.6 x 6 x 3 is 172.8 / 1728, exactly 0.1, and counting 9.6 as 10 would move it to 0.2. A
    // given tier replaces the dimensions, so 0.3 rates even with a 30-inch cube.
    const C cases[] = {
        {{.priceType = "104", .piece = "317", .weight = 3, .dims = {9.6, 6, 3}}, 1, 0.1},
        {{.priceType = "104", .piece = "316", .weight = 3, .zone = 7, .dims = {12, 12, 1.25}},
         1,
         0.2},
        {{.priceType = "103", .piece = "317", .weight = 20, .dims = {12, 12, 6}}, 1, 0.5},
        {{.rateCase = 24, .priceType = "104", .piece = "317", .weight = 3, .dims = {12, 12, 4.7}},
         1,
         0.4},
        // Larger than the top tier; heavier than 20 pounds.
        {{.priceType = "104", .piece = "317", .weight = 3, .dims = {12, 12, 6.25}}, -23, 0},
        {{.priceType = "104", .piece = "317", .weight = 20.01, .dims = {1, 1, 1}}, -20, 0},
        // A tier the caller gives.
        {{.priceType = "104",
          .piece = "317",
          .bitsB = kGivenTier,
          .dims = {30, 30, 30},
          .given = 0.3},
         1,
         0.3},
        {{.priceType = "104", .piece = "317", .bitsB = kGivenTier, .given = 0.35}, -18, 0.35},
        // A cubic parcel never gets a dimensional weight.
        {{.priceType = "104",
          .piece = "317",
          .weight = 2,
          .bitsB = kGivenDimWeight,
          .dims = {12, 12, 6},
          .given = 30},
         1,
         0.5},
    };
    for (const C& c : cases) {
        const Rated r = rate(c.p);
        EXPECT_EQ(r.code, c.code) << c.p.dims.height << " " << c.p.weight;
        // A tier worked out from dimensions is not reported when the piece is refused, but a given
        // tier of 0.35 stays in the result after its failed lookup.
        EXPECT_EQ(r.tier, c.tier) << c.p.dims.height;
        if (c.code == 1) {
            EXPECT_EQ(r.designator, 206);
            // The tier takes the place of the weight as the lookup value. Weight matters only for
            // the 20 pound limit, so the 20 pound parcel and the 2 pound one share the price of
            // tier 0.5.
            EXPECT_EQ(r.lookup, c.tier);
            EXPECT_EQ(r.rate, price(kCubic, c.p.rateCase, weightKey(c.tier), c.p.zone));
            EXPECT_EQ(r.maximum, 20.0);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.work, 1);
            EXPECT_FALSE(r.description.ends_with("(Dim. Weight)"));
        } else if (c.code == -18) {
            // The tier table has rows for 0.1 to 0.5 in steps of 0.1, so 0.35 finds nothing. A
            // given tier is not raised to the next one, unlike a computed volume.
            EXPECT_EQ(r.diagnostic, "I/O Error: Record Not Found [Priority:Cubic]");
        } else {
            // The size and weight refusals happen before a table is chosen.
            EXPECT_EQ(r.designator, 0);
        }
    }
}

// ---- regional boxes -------------------------------------------------------------------------

TEST_F(PriorityMail, RegionalBoxesPaidAtRetail) {
    struct C {
        PieceQuery p;
        int32_t code;
        Extras extras;
    };
    // Builds a query with only the fields these cases vary. The weight defaults to 2 pounds, well
    // under the lowest box limit of 15, so a surcharge case cannot fail on weight.
    auto box = [](int rateCase, const char* priceType, const char* piece, int16_t zone,
                  int32_t bits, double weight = 2) {
        return PieceQuery{.rateCase = rateCase,
                          .priceType = priceType,
                          .piece = piece,
                          .weight = weight,
                          .zone = zone,
                          .bitsA = bits};
    };
    // Extra 3 is the surcharge for paying at retail and extra 4 the IMpb fee; they are compared in
    // that order. In RATE020 the surcharge differs by zone: 2.25 in zone 3 but 1.00 in zones 0 and
    // 8. RATE017 has 0.75 in both zones tried, and RATE021 charges 2.25 in zone 8.
    const C cases[] = {
        {box(17, "103", "313", 3, kPaidAtRetail), 1, {{3, 0.75}}},
        {box(17, "103", "313", 8, kPaidAtRetail), 1, {{3, 0.75}}},
        {box(20, "103", "313", 3, kPaidAtRetail), 1, {{3, 2.25}}},
        {box(20, "103", "313", 8, kPaidAtRetail), 1, {{3, 1.00}}},
        {box(20, "104", "314", 0, kPaidAtRetail), 1, {{3, 1.00}}},
        {box(19, "104", "314", 4, kPaidAtRetail), 1, {{3, 2.25}}},
        {box(21, "103", "313", 8, kPaidAtRetail), 1, {{3, 2.25}}},
        {box(22, "103", "313", 3, kPaidAtRetail), 1, {{3, 2.30}}},
        {box(16, "103", "315", 2, kPaidAtRetail), 1, {{3, 0.75}}},
        {box(14, "104", "315", 8, kPaidAtRetail), 1, {{3, 0.75}}},
        {box(28, "103", "314", 7, kPaidAtRetail), 1, {{3, 2.30}}},
        {box(28, "103", "314", 7, kPaidAtRetail | kNoImpb), 1, {{3, 2.30}, {4, 0.25}}},
        {box(23, "104", "313", 1, kPaidAtRetail | kNoImpb), 1, {{3, 2.30}, {4, 0.20}}},
        {box(28, "104", "314", 7, 0), 1, {}},
        // Weight limits: A to 15 pounds, B to 20, C to 25.
        {box(28, "103", "313", 3, 0, 15.0), 1, {}},
        {box(28, "103", "313", 3, 0, 15.01), -20, {}},
        {box(28, "104", "314", 3, 0, 20.0), 1, {}},
        {box(28, "104", "314", 3, 0, 20.01), -20, {}},
        {box(16, "103", "315", 3, 0, 25.0), 1, {}},
        {box(16, "103", "315", 3, 0, 25.01), -20, {}},
    };
    for (const C& c : cases) {
        const Rated r = rate(c.p);
        const std::string what = std::to_string(c.p.rateCase) + " " + c.p.piece + " zone " +
                                 std::to_string(c.p.zone) + " " + std::to_string(c.p.weight);
        EXPECT_EQ(r.code, c.code) << what;
        EXPECT_EQ(r.extras, c.extras) << what;
        // Refused boxes have been checked for an empty extras list by now. The price checks below
        // do not apply to them.
        if (c.code != 1) {
            continue;
        }
        // The price depends on box and zone, not on weight. Box 314 in zone 7 of RATE028 has key
        // 14 and price 528.0147; with fees of 2.30 and 0.25 the postage is 530.5647.
        const double table = price(kRegional, c.p.rateCase, std::stoi(c.p.piece) - 300, c.p.zone);
        double fees = 0;
        for (const auto& e : c.extras) {
            fees += e.second;
        }
        EXPECT_EQ(r.designator, std::string_view(c.p.priceType) == "103" ? 204 : 205) << what;
        EXPECT_EQ(r.rate, table) << what;
        // Sums of fees are compared with EXPECT_DOUBLE_EQ because adding decimal amounts in binary
        // can differ in the last bits. The rate itself comes straight from the table and must
        // match exactly.
        EXPECT_DOUBLE_EQ(r.surcharge, fees) << what;
        EXPECT_DOUBLE_EQ(r.postage, table + fees) << what;
        // The weight is still rounded up and reported although it plays no part in the price, so 2
        // pounds gives 2 and 15.0 gives 15.
        EXPECT_EQ(r.rated, std::ceil(c.p.weight)) << what;
        EXPECT_EQ(r.work, 1) << what;
    }
}

// ---- PMOD -----------------------------------------------------------------------------------

TEST_F(PriorityMail, TrayBoxesByEntryAndBox) {
    struct C {
        int rateCase;
        const char* piece;
        const char* entry;
        int16_t zone;
        int32_t code;
    };
    // The table has entries 604 and 613 only, so 605 reaches the lookup and fails there with -18.
    // The remaining cases spread over both entries, the four boxes and near and far zones.
    const C cases[] = {
        {28, "323", "604", 3, 1},   {28, "324", "613", 9, 1}, {28, "325", "604", 0, 1},
        {28, "326", "613", 5, 1},   {15, "323", "613", 4, 1}, {14, "324", "604", 6, 1},
        {28, "323", "605", 3, -18},
    };
    for (const C& c : cases) {
        const Rated r = rate({.rateCase = c.rateCase,
                              .priceType = "104",
                              .piece = c.piece,
                              .weight = 30,
                              .zone = c.zone,
                              .bitsA = kNoImpb,
                              .entry = c.entry});
        const std::string what = std::to_string(c.rateCase) + " " + c.piece + " " + c.entry;
        EXPECT_EQ(r.code, c.code) << what;
        // Checked before the split on purpose: the designator is set ahead of the lookup, so the
        // failed case reports 207 as well.
        EXPECT_EQ(r.designator, 207) << what;
        if (c.code != 1) {
            EXPECT_EQ(r.diagnostic, "I/O Error: Record Not Found [Priority:PMOD]");
            EXPECT_EQ(r.rated, 30.0);  // the weights are cleared only after a lookup
            continue;
        }
        // Entry and box together form the key, which keeps the two entries apart in the price. Box
        // 324 at entry 613 in zone 9 has key 124 and price 628.1249; box 323 at entry 604 in zone
        // 3 has key 23 and price 628.0233.
        const double table =
            price(kTrayBox, c.rateCase, trayBoxKey(std::stoi(c.entry), std::stoi(c.piece)), c.zone);
        EXPECT_EQ(r.postage, table) << what;
        EXPECT_EQ(r.extras, Extras{}) << what;  // never the IMpb fee
        // The other commercial pieces tested here leave 1. For tray boxes it is 0, and the IMpb
        // fee is absent too even though every query sets kNoImpb.
        EXPECT_EQ(r.work, 0) << what;
        EXPECT_EQ(r.rated, 0.0) << what;
        EXPECT_EQ(r.minimum, 0.0) << what;
        EXPECT_EQ(r.maximum, 0.0) << what;
        // The rating writes to an input field here: in RATE014 the weight code sent as 3 comes
        // back as 1, while RATE015 and RATE028 leave it alone. Code that rates the same query
        // twice has to set it again.
        EXPECT_EQ(r.weightCode, c.rateCase == 14 ? 1 : 3) << what;
    }
    // The weight does not affect the tray box price and is cleared on success, but the 70 pound
    // limit is still enforced first.
    EXPECT_EQ(rate({.priceType = "104", .piece = "323", .weight = 70.01, .entry = "604"}).code,
              -20);
}

// ---- Critical Mail --------------------------------------------------------------------------

TEST_F(PriorityMail, CriticalMailInOunces) {
    struct C {
        int rateCase;
        const char* piece;
        double ounces;
        uint8_t weightCode;
        int16_t zone;
        int32_t bits;
        int32_t code;
        double rated;
        Extras extras;
    };
    // Weights are whole ounces after rounding up: 2.5 becomes 3 and 0.2 becomes 1. The limit is
    // tested before that step, so 3.01 is refused and reported as 3.01, not as 4. Piece 319 may
    // weigh up to 13 ounces, the other two up to 3. Weight code 3, right for parcels, is refused
    // with -3 before a weight is written.
    const C cases[] = {
        {16, "318", 2.5, 2, 5, 0, 1, 3, {}},
        {16, "318", 2.5, 2, 5, kNoImpb, 1, 3, {{4, 0.20}}},
        {14, "319", 13.0, 2, 0, 0, 1, 13, {}},
        {15, "320", 0.2, 2, 9, 0, 1, 1, {}},
        {16, "318", 3.0, 2, 5, 0, 1, 3, {}},
        {16, "318", 3.01, 2, 5, 0, -20, 3.01, {}},
        {16, "319", 13.01, 2, 5, 0, -20, 13.01, {}},
        {16, "318", 2.5, 3, 5, 0, -3, 0, {}},
        {16, "318", 0.00005, 2, 5, 0, -19, 0.0001, {}},
    };
    for (const C& c : cases) {
        const Rated r = rate({.rateCase = c.rateCase,
                              .priceType = "104",
                              .piece = c.piece,
                              .weight = c.ounces,
                              .zone = c.zone,
                              .bitsA = c.bits,
                              .weightCode = c.weightCode});
        const std::string what =
            std::to_string(c.rateCase) + " " + c.piece + " " + std::to_string(c.ounces);
        EXPECT_EQ(r.code, c.code) << what;
        EXPECT_EQ(r.rated, c.rated) << what;
        EXPECT_EQ(r.extras, c.extras) << what;
        if (c.code == 1) {
            // The weight only has to be within the limit; the price comes from piece and zone.
            // Piece 318 in zone 5 of RATE016 has key 18 and price 716.0185.
            const double table = price(kCritical, c.rateCase, std::stoi(c.piece) - 300, c.zone);
            EXPECT_EQ(r.designator, 208) << what;
            EXPECT_EQ(r.rate, table) << what;
            // 0.20 can be fixed here because the single case with a fee is in RATE016. A case from
            // a rate case with another fee would need the amount taken from its extras.
            EXPECT_DOUBLE_EQ(r.postage, table + (c.extras.empty() ? 0 : 0.20)) << what;
            EXPECT_EQ(r.maximum, std::string_view(c.piece) == "319" ? 13.0 : 3.0) << what;
        }
    }
    const Rated r = rate({.rateCase = 16,
                          .priceType = "104",
                          .piece = "318",
                          .weight = 2.5,
                          .zone = 5,
                          .weightCode = 2});
    EXPECT_EQ(r.description, "Priority Mail Comm.Plus: Critical Mail Letter, Zone 5");

    // A piece without a row: the failure text has no "I/O Error: " opening.
    const Rated missing =
        rate({.rateCase = 16, .priceType = "104", .piece = "321", .weight = 2, .weightCode = 2});
    // The piece passes the price type and weight checks and fails only in the lookup, hence -18
    // and not the -9 of a piece that is not offered.
    EXPECT_EQ(missing.code, -18);
    EXPECT_EQ(missing.diagnostic, "Record Not Found [Priority:Critical Mail]");
}

// ---- balloon rule ---------------------------------------------------------------------------

TEST_F(PriorityMail, BalloonParcelsUpToRate021) {
    struct C {
        int rateCase;
        int16_t zone;
        double weight;
        int32_t code;
        double rated;
        int32_t status;
        const char* ending;
    };
    // Up to RATE021 the bit has two effects. Far zones, 5 and 7 here, are refused with -22; near
    // zones are billed for at least 20 pounds, so 4 and 12 become 20 while 22 and 25 stay. From
    // RATE022 on, the 40 x 30 x 30 box gives 36000 / 194 = 185.6 or more, capped at 70.
    const C cases[] = {
        {21, 7, 4, -22, 4, 0, ", Zone 7"},
        {21, 3, 4, 1, 20, 8, ", Zone 3 (balloon > 84\")"},
        {21, 3, 25, 1, 25, 0, ", Zone 3"},
        {14, 5, 4, -22, 4, 0, ", Zone 5"},
        {14, 4, 12, 1, 20, 8, ", Zone 4 (balloon > 84\")"},
        {14, 4, 22, 1, 22, 0, ", Zone 4"},
        {17, 0, 3, 1, 20, 8, ", Local zone (balloon > 84\")"},
        // RATE022 on: the bit is not looked at, and the large parcel gets its dimensional weight.
        {22, 7, 4, 1, 70, 4, ", Zone 7 (Dim. Weight)"},
        {28, 3, 4, 1, 70, 4, ", Zone 3 (Dim. Weight)"},
    };
    for (const C& c : cases) {
        // The same large dimensions go into every case, so the RATE021 zone 7 case also shows that
        // the balloon refusal wins over a dimensional weight, which that zone would otherwise
        // allow.
        const Rated r = rate({.rateCase = c.rateCase,
                              .priceType = "101",
                              .piece = "304",
                              .weight = c.weight,
                              .zone = c.zone,
                              .bitsA = kBalloon,
                              .dims = {40, 30, 30}});
        const std::string what = std::to_string(c.rateCase) + " zone " + std::to_string(c.zone);
        EXPECT_EQ(r.code, c.code) << what;
        EXPECT_EQ(r.rated, c.rated) << what;
        // Status bit 8 and the "balloon" ending mean that the 20 pound minimum was applied, not
        // that the caller set the bit. The 25 pound parcel has the bit set and gets neither.
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.description, std::string("Priority Mail Retail: Parcel") + c.ending) << what;
        if (c.code == 1) {
            EXPECT_EQ(r.rate, price(kRetail, c.rateCase, weightKey(c.rated), c.zone)) << what;
        } else {
            // The refusal falls between two steps: the 70 pound maximum is already written, but no
            // table has been chosen. The rated weight stays at the real 4 pounds, not 20.
            EXPECT_EQ(r.designator, 0) << what;
            EXPECT_EQ(r.maximum, 70.0) << what;
        }
    }
}

// ---- IMpb -----------------------------------------------------------------------------------

TEST_F(PriorityMail, ImpbFeeByRateCase) {
    struct C {
        int rateCase;
        const char* priceType;
        const char* piece;
        Extras extras;
    };
    // Retail pieces pay no fee. Commercial pieces priced by weight pay 0.20 already in RATE014,
    // while flat-rate pieces start only with RATE019, so 307 is listed in both RATE018 and
    // RATE019. From RATE025 the fee is 0.25.
    const C cases[] = {
        {23, "104", "304", {{4, 0.20}}}, {24, "104", "304", {{4, 0.20}}},
        {25, "104", "304", {{4, 0.25}}}, {28, "103", "301", {{4, 0.25}}},
        {14, "103", "304", {{4, 0.20}}}, {28, "101", "304", {}},
        {28, "101", "308", {}},          {18, "103", "307", {}},
        {19, "103", "307", {{4, 0.20}}}, {16, "104", "308", {}},
        {28, "104", "308", {{4, 0.25}}},
    };
    for (const C& c : cases) {
        const Rated r = rate({.rateCase = c.rateCase,
                              .priceType = c.priceType,
                              .piece = c.piece,
                              .weight = 2,
                              .bitsA = kNoImpb});
        const std::string what = std::to_string(c.rateCase) + " " + c.priceType + " " + c.piece;
        EXPECT_EQ(r.code, 1) << what;
        EXPECT_EQ(r.extras, c.extras) << what;
        const double fee = c.extras.empty() ? 0.0 : c.extras[0].second;
        // The expected postage is built from the rate that came back, so this checks the adding of
        // the fee alone. The two literal checks after the loop pin the actual amounts: 6.10
        // without the fee and 6.45 + 0.20 = 6.65 with it.
        EXPECT_DOUBLE_EQ(r.postage, r.rate + fee) << what;
        EXPECT_EQ(r.surcharge, fee) << what;
    }
    EXPECT_EQ(rate({.rateCase = 18, .priceType = "103", .piece = "307", .bitsA = kNoImpb}).postage,
              6.10);
    EXPECT_DOUBLE_EQ(
        rate({.rateCase = 19, .priceType = "103", .piece = "307", .bitsA = kNoImpb}).postage, 6.65);
}

// ---- 2020 peak season -----------------------------------------------------------------------

TEST_F(PriorityMail, PeakSeasonOf2020) {
    // The first four dates test both ends of the window, which includes October 18 and December
    // 26. All six fall in RATE024, so a difference between them comes from the season and not from
    // another price list.
    const int32_t dayBefore = testkit::day(10, 17, 2020);
    const int32_t firstDay = testkit::day(10, 18, 2020);
    const int32_t lastDay = testkit::day(12, 26, 2020);
    const int32_t dayAfter = testkit::day(12, 27, 2020);
    const int32_t inside = testkit::day(11, 2, 2020);
    const int32_t spring = testkit::day(3, 2, 2020);

    // Commercial flat-rate box.
    for (const auto& [date, expected] : {std::pair{dayBefore, 13.20}, std::pair{firstDay, 13.60},
                                         std::pair{lastDay, 13.60}, std::pair{dayAfter, 13.20}}) {
        const Rated r = rate({.rateCase = 24, .priceType = "104", .piece = "308", .date = date});
        EXPECT_EQ(r.code, 1);
        // The increase of 0.40 is part of the rate itself, 13.20 + 0.40 = 13.60. It therefore
        // shows in the per-piece rate and postage as well, and is not listed as an extra.
        EXPECT_DOUBLE_EQ(r.rate, expected) << date;
        EXPECT_DOUBLE_EQ(r.piecePostage, expected) << date;
        EXPECT_DOUBLE_EQ(r.postage, expected) << date;
    }
    // Retail never.
    EXPECT_EQ(rate({.rateCase = 24, .priceType = "101", .piece = "308", .date = inside}).postage,
              15.05);
    // 10.75 is the second price step of RATE024 for Keys and IDs, unchanged inside the window. The
    // parcel after it likewise gets its plain table price.
    EXPECT_EQ(
        rate({.rateCase = 24, .priceType = "101", .piece = "337", .weight = 1.5, .date = inside})
            .postage,
        10.75);
    EXPECT_EQ(
        rate({.rateCase = 24, .priceType = "101", .piece = "304", .weight = 3, .date = inside})
            .postage,
        price(kRetail, 24, 30, 3));

    // Regional box paid at retail: +0.40 on the rate and a lower surcharge inside the window.
    for (const int16_t zone : {3, 8}) {
        // Box 313 has key 13, so the two zones give 524.0133 and 524.0138. Both are expected to
        // take the same increase and surcharge.
        const double table = price(kRegional, 24, 13, zone);
        const Rated in = rate({.rateCase = 24,
                               .priceType = "103",
                               .piece = "313",
                               .zone = zone,
                               .bitsA = kPaidAtRetail,
                               .date = inside});
        EXPECT_DOUBLE_EQ(in.rate, table + 0.40);
        EXPECT_EQ(in.extras, (Extras{{3, 1.90}}));
        // The two changes cancel out: 0.40 + 1.90 equals the usual 2.30, so the customer's total
        // is the same as outside the window and only its split differs. Changing one amount
        // without the other would break that.
        EXPECT_DOUBLE_EQ(in.postage, table + 0.40 + 1.90);
        const Rated out = rate({.rateCase = 24,
                                .priceType = "103",
                                .piece = "313",
                                .zone = zone,
                                .bitsA = kPaidAtRetail,
                                .date = spring});
        EXPECT_EQ(out.rate, table);
        EXPECT_EQ(out.extras, (Extras{{3, 2.30}}));
        EXPECT_DOUBLE_EQ(out.postage, table + 2.30);
    }

    // Tray box, cubic and weight-priced pieces at commercial prices.
    const Rated tray = rate({.rateCase = 24,
                             .priceType = "104",
                             .piece = "323",
                             .weight = 10,
                             .bitsA = kNoImpb,
                             .entry = "604",
                             .date = testkit::day(12, 1, 2020)});
    // The increase applies to tray boxes too, giving 624.0233 + 0.40, while their other rules
    // hold: no IMpb extra despite the bit, and a cleared weight.
    EXPECT_DOUBLE_EQ(tray.postage, price(kTrayBox, 24, 23, 3) + 0.40);
    EXPECT_EQ(tray.extras, Extras{});
    EXPECT_EQ(tray.rated, 0.0);
    const Rated cubic = rate({.rateCase = 24,
                              .priceType = "104",
                              .piece = "316",
                              .weight = 1,
                              .dims = {6, 6, 6},
                              .date = lastDay});
    // 6 x 6 x 6 is 216 / 1728 = 0.125 cubic feet, so tier 0.2 with key 2 and a table price of
    // 424.0023 before the increase. The date is the last day of the window.
    EXPECT_DOUBLE_EQ(cubic.postage, price(kCubic, 24, 2, 3) + 0.40);
    const Rated letter = rate({.rateCase = 24,
                               .priceType = "103",
                               .piece = "301",
                               .weight = 2,
                               .bitsA = kNoImpb,
                               .date = firstDay});
    // The increase and the IMpb fee add up: 224.0203 + 0.40 + 0.20 = 224.6203. The first is in the
    // rate, the second is a separate extra.
    EXPECT_DOUBLE_EQ(letter.postage, price(kCommBase, 24, 20, 3) + 0.40 + 0.20);

    // A price that does not exist is not raised.
    const Rated none =
        rate({.rateCase = 24, .priceType = "103", .piece = "304", .weight = 69, .date = inside});
    EXPECT_EQ(none.code, 1);
    // This uses the zero cell of RATE024 at 69 pounds inside the window. Adding 0.40 to it would
    // turn a missing price into one that looks real, so the check for a price has to guard the
    // increase.
    EXPECT_EQ(none.postage, 0.0);
    EXPECT_EQ(none.status, 1);

    // Other rate cases have no peak season (a late-2020 date would not select them anyway).
    EXPECT_EQ(rate({.rateCase = 25, .priceType = "104", .piece = "308"}).postage, 13.75);
}

}  // namespace
}  // namespace qm::tariff
