/*
 * Rates pieces of mail class 203 through the Priority Mail fixture and compares price, rated
 * weight, description, extra items and refusal codes with expected values. Flat-rate pieces are
 * held against prices written out below, weight-rated ones against the price that the fixture
 * holds for the rounded weight and zone. A case names the fields that matter to it and takes the
 * rest from the PieceQuery defaults. The later tests look at fees, dimensional weight and the 2020
 * peak increase, which change the price or come on top of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tariffcore/src/families/tests/priority_mail_fixture.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff {
namespace {

using namespace priority_fixture;

// Goes into bitsA and lists item 1; the next two bits list items 2 and 4.
constexpr int32_t kSunday = 2;
constexpr int32_t kTenThirty = 4;
constexpr int32_t kNoImpb = 64;
// Belongs to bitsB, so sharing the value 2 with kSunday causes no clash. With it the dimensional
// weight comes from the given field and needs no dims.
constexpr int32_t kGivenDimWeight = 2;

// Ratings of this file are of Priority Mail Express.
Rated rateExpress(PieceQuery p) {
    // Changes the function's own copy, so the case tables need not name the class and stay intact
    // for the later checks of c.p.
    p.mailClass = "203";
    return priority_fixture::rate(p);
}

// Whatever is neither 101 nor 103 counts as Comm.Plus. The refused price type 102 must therefore
// not get this far, and WeightRatedPieces moves on to the next case before it looks up a price.
int tableOf(const char* priceType) {
    const std::string_view p(priceType);
    return p == "101" ? kExpressRetail : p == "103" ? kExpressCommBase : kExpressCommPlus;
}

class PriorityMailExpress : public testkit::RateFileSuite<priority_fixture::Tables> {};

// The flat-rate envelopes of each rate case, Retail / Comm.Base / Comm.Plus, for 306, 312, 311
// and, up to RATE016, the flat-rate box 308.
struct FlatRow {
    int rateCase;
    // Indexed by piece, then by price type. Rows from RATE017 on give three inner lists, so the
    // fourth is filled with zeros; the test does not read it, because the box is refused there.
    double prices[4][3];
};

// Neighbouring rows with equal prices are still written out, because the test takes the rate cases
// to try from these rows; dropping one would leave its rate case untested.
constexpr FlatRow kFlatRates[] = {
    {14,
     {{19.99, 18.11, 14.85}, {19.99, 18.11, 14.85}, {19.99, 18.11, 14.85}, {44.95, 44.95, 44.95}}},
    {15,
     {{19.99, 18.11, 14.85}, {19.99, 18.11, 14.85}, {19.99, 18.11, 14.85}, {44.95, 44.95, 44.95}}},
    {16,
     {{19.99, 18.11, 14.85}, {19.99, 18.11, 14.85}, {19.99, 18.11, 14.85}, {44.95, 44.95, 44.95}}},
    {17, {{22.95, 20.66, 20.66}, {22.95, 20.66, 20.66}, {22.95, 20.66, 20.66}}},
    {18, {{22.95, 20.66, 20.66}, {22.95, 20.66, 20.66}, {22.95, 20.66, 20.66}}},
    {19, {{23.75, 21.18, 21.18}, {23.95, 21.28, 21.28}, {24.45, 21.64, 21.64}}},
    {20, {{23.75, 21.18, 21.18}, {23.95, 21.28, 21.28}, {24.45, 21.64, 21.64}}},
    {21, {{24.70, 21.98, 21.98}, {24.90, 22.09, 22.09}, {25.40, 22.46, 22.46}}},
    {22, {{25.50, 22.68, 22.68}, {25.70, 22.80, 22.80}, {26.20, 23.18, 23.18}}},
    {23, {{25.50, 22.68, 22.68}, {25.70, 22.80, 22.80}, {26.20, 23.18, 23.18}}},
    {24, {{26.35, 22.75, 22.75}, {26.50, 22.95, 22.95}, {26.95, 23.25, 23.25}}},
    {25, {{26.35, 22.75, 22.75}, {26.50, 22.95, 22.95}, {26.95, 23.25, 23.25}}},
    {26, {{26.35, 22.75, 22.75}, {26.50, 22.95, 22.95}, {26.95, 23.25, 23.25}}},
    {27, {{26.95, 23.50, 23.50}, {27.10, 23.75, 23.75}, {27.50, 23.95, 23.95}}},
    {28, {{26.95, 23.50, 23.50}, {27.10, 23.75, 23.75}, {27.50, 23.95, 23.95}}},
};

// Priced whatever the weight, weight code and zone; the IMpb fee of a commercial envelope only
// from RATE019 on, where the price type itself marks the price.
TEST_F(PriorityMailExpress, FlatRateEnvelopesInEveryRateCase) {
    // Both arrays run parallel to the first index of prices, so a new order here needs the same
    // order in the rows of kFlatRates.
    const char* pieces[] = {"306", "312", "311", "308"};
    const char* texts[] = {"FR envelope", "FR legal envelope", "FR padded envelope", "FR box"};
    for (const FlatRow& row : kFlatRates) {
        for (int s = 0; s < 4; ++s) {
            for (int t = 0; t < 3; ++t) {
                const Rated r = rate(flatRatePiece(row.rateCase, t, pieces[s], "203"));
                const std::string what =
                    std::to_string(row.rateCase) + " " + pieces[s] + " " + kPriceTypes[t];
                // The refusal text ends after the price type, as the piece is rejected before its
                // own text is added. The continue keeps the zero-filled prices from serving as an
                // expectation.
                if (s == 3 && row.rateCase >= 17) {  // the flat-rate box: up to RATE016
                    EXPECT_EQ(r.code, -9) << what;
                    EXPECT_EQ(r.description, std::string("PM Express ") + kPriceTexts[t] + ":");
                    continue;
                }
                expectFlatRated(r, row.prices[s][t], flatRateImpbFee(row.rateCase, t),
                                std::string("PM Express ") + kPriceTexts[t] + ": " + texts[s],
                                what);
            }
        }
    }
}

TEST_F(PriorityMailExpress, WeightRatedPieces) {
    struct C {
        PieceQuery p;
        int32_t code;
        // For a refusal this is 0 unless the weight was outside the limits; -19 and -20 report the
        // weight that was given.
        double rated;
        const char* description;
    };
    // Zone 0 with zone code 1 ends the description after the comma, yet it is priced from the same
    // zone 0 as a piece described as Local zone.
    const C cases[] = {
        {{.priceType = "101", .piece = "304", .weight = 0.3, .zone = 5},
         1,
         0.5,
         "PM Express Retail: Parcel, Zone 5"},
        {{.priceType = "103", .piece = "304", .weight = 0.5001},
         1,
         1,
         "PM Express Comm.Base: Parcel, Zone 3"},
        {{.priceType = "104", .piece = "301", .weight = 0.50004, .zone = 0},
         1,
         0.5,
         "PM Express Comm.Plus: Letter, Local zone"},
        {{.priceType = "101", .piece = "305", .weight = 0.00096},
         1,
         0.5,
         "PM Express Retail: Large envelope, Zone 3"},
        {{.priceType = "104", .piece = "305", .weight = 69.2, .zone = 9},
         1,
         70,
         "PM Express Comm.Plus: Large envelope, Zone 9"},
        {{.priceType = "101", .piece = "304", .weight = 3, .zone = 0, .zoneCode = 1},
         1,
         3,
         "PM Express Retail: Parcel,"},
        {{.rateCase = 19, .priceType = "101", .piece = "304", .weight = 0.005},
         1,
         0.5,
         "PM Express Retail: Parcel, Zone 3"},
        // Refusals.
        {{.priceType = "101", .piece = "304", .weight = 0.00004},
         -3,
         0,
         "PM Express Retail: Parcel, Zone 3"},
        {{.priceType = "101", .piece = "304", .weight = 0.0009},
         -19,
         0.0009,
         "PM Express Retail: Parcel, Zone 3"},
        {{.rateCase = 18, .priceType = "101", .piece = "304", .weight = 0.005},
         -19,
         0.005,
         "PM Express Retail: Parcel, Zone 3"},
        {{.priceType = "101", .piece = "304", .weight = 70.0001},
         -20,
         70.0001,
         "PM Express Retail: Parcel, Zone 3"},
        {{.priceType = "101", .piece = "304", .weightCode = 2},
         -3,
         0,
         "PM Express Retail: Parcel, Zone 3"},
        {{.priceType = "103", .piece = "304", .zoneCode = 3},
         -16,
         0,
         "PM Express Comm.Base: Parcel"},
        {{.priceType = "102", .piece = "304"}, -5, 0, "PM Express"},
        {{.priceType = "101", .piece = "307"}, -9, 0, "PM Express Retail:"},
        {{.priceType = "104", .piece = "313"}, -9, 0, "PM Express Comm.Plus:"},
    };
    for (const C& c : cases) {
        const Rated r = rateExpress(c.p);
        const std::string what = std::string(c.description) + " " + std::to_string(c.p.weight);
        EXPECT_EQ(r.code, c.code) << what;
        EXPECT_EQ(r.ok, c.code == 1 ? 1 : 0) << what;
        EXPECT_EQ(r.rated, c.rated) << what;
        EXPECT_EQ(r.description, c.description) << what;
        // These refusals must leave no table designator and no postage, and they stop here because
        // there is no price to compare with.
        if (c.code != 1) {
            EXPECT_EQ(r.designator, 0) << what;
            EXPECT_EQ(r.postage, 0.0) << what;
            continue;
        }
        const std::string_view priceType(c.p.priceType);
        EXPECT_EQ(r.designator, priceType == "101" ? 101 : priceType == "103" ? 102 : 103);
        EXPECT_EQ(r.lookup, c.rated) << what;
        // The expected price is looked up with the rounded weight, so 0.5001 pounds must cost what
        // 1 pound costs in the same zone.
        EXPECT_EQ(r.postage,
                  price(tableOf(c.p.priceType), c.p.rateCase, weightKey(c.rated), c.p.zone))
            << what;
        EXPECT_EQ(r.work, priceType == "101" ? 0 : 1) << what;
        // The minimum drops from 0.01 to 0.001 pounds with RATE019, which is why 0.005 is refused
        // in RATE018 and rated at half a pound in RATE019.
        EXPECT_EQ(r.minimum, c.p.rateCase >= 19 ? 0.001 : 0.01) << what;
    }

    // Kept out of the loop because a price record that is not found leaves the designator at 103,
    // whereas the refusals above expect 0.
    const Rated missing =
        rateExpress({.rateCase = 14, .priceType = "104", .piece = "304", .weight = 70});
    EXPECT_EQ(missing.code, -18);
    EXPECT_EQ(missing.diagnostic, "I/O Error: Record Not Found [Expr:CommPlus]");
    EXPECT_EQ(missing.designator, 103);
}

TEST_F(PriorityMailExpress, DeliveryAndImpbItems) {
    struct C {
        PieceQuery p;
        Extras extras;
    };
    // Item 2 costs 5.00 in RATE014 and RATE025 and 0.00 in RATE026, but it is listed even when
    // free. Item 4 is left out for Retail and costs 0.20 in RATE017 and RATE024. With several bits
    // set, the items come in the order 1, 2, 4.
    const C cases[] = {
        {{.priceType = "101", .piece = "306", .bitsA = kSunday}, {{1, 12.50}}},
        {{.rateCase = 14, .priceType = "104", .piece = "304", .bitsA = kSunday}, {{1, 12.50}}},
        {{.priceType = "101", .piece = "304", .bitsA = kTenThirty}, {{2, 0.00}}},
        {{.rateCase = 26, .priceType = "103", .piece = "311", .bitsA = kTenThirty}, {{2, 0.00}}},
        {{.rateCase = 25, .priceType = "101", .piece = "304", .bitsA = kTenThirty}, {{2, 5.00}}},
        {{.rateCase = 14, .priceType = "101", .piece = "306", .bitsA = kTenThirty}, {{2, 5.00}}},
        {{.priceType = "101", .piece = "304", .bitsA = kNoImpb}, {}},
        {{.priceType = "104", .piece = "304", .bitsA = kSunday | kTenThirty | kNoImpb},
         {{1, 12.50}, {2, 0.00}, {4, 0.25}}},
        {{.rateCase = 24, .priceType = "103", .piece = "301", .bitsA = kSunday | kNoImpb},
         {{1, 12.50}, {4, 0.20}}},
        // Before RATE019 only the table step marks the price for the IMpb fee.
        {{.rateCase = 17, .priceType = "103", .piece = "304", .bitsA = kNoImpb}, {{4, 0.20}}},
        {{.rateCase = 17, .priceType = "103", .piece = "306", .bitsA = kNoImpb}, {}},
        {{.rateCase = 15, .priceType = "104", .piece = "308", .bitsA = kNoImpb}, {}},
    };
    for (const C& c : cases) {
        const Rated r = rateExpress(c.p);
        const std::string what = std::to_string(c.p.rateCase) + " " + c.p.priceType + " " +
                                 c.p.piece + " " + std::to_string(c.p.bitsA);
        double fees = 0;
        for (const auto& e : c.extras) {
            fees += e.second;
        }
        EXPECT_EQ(r.code, 1) << what;
        // Compares codes, fees and order at once. This also catches a missing item with a fee of
        // 0, which the surcharge below could not show.
        EXPECT_EQ(r.extras, c.extras) << what;
        EXPECT_DOUBLE_EQ(r.surcharge, fees) << what;
        // The case does not state the base price, so the total is checked against the rate
        // returned with it.
        EXPECT_DOUBLE_EQ(r.postage, r.rate + fees) << what;
    }
}

// Dimensional weight takes over when it is greater than the actual one. On a tie, 12 pounds
// against 12, the piece keeps its own weight and gets no mark. The same box makes no difference
// for piece 305, nor in RATE014 and RATE022.
TEST_F(PriorityMailExpress, DimensionalWeightFromRate023) {
    struct C {
        PieceQuery p;
        double rated;
        bool dim;
    };
    // 1872 is 12 x 12 x 13, so the side of 12.5 inches counts as 13; the sides as given would make
    // 1800.
    const Dims big{12, 12, 12.5};  // 1872 cubic inches: 12 pounds
    // The 30-inch cube is rated at 70 and not refused, although an actual weight above 70 pounds
    // gives -20. A given dimensional weight of 40.5 goes up to 41, and one of 4 loses to the
    // actual 10.
    const C cases[] = {
        {{.rateCase = 23, .priceType = "101", .piece = "304", .zone = 5, .dims = big}, 12, true},
        {{.rateCase = 28, .priceType = "104", .piece = "304", .dims = {30, 30, 30}}, 70, true},
        {{.rateCase = 22, .priceType = "101", .piece = "304", .zone = 5, .dims = big}, 1, false},
        {{.rateCase = 14, .priceType = "101", .piece = "304", .zone = 5, .dims = big}, 1, false},
        {{.rateCase = 28, .priceType = "101", .piece = "305", .dims = big}, 1, false},
        {{.rateCase = 28, .priceType = "101", .piece = "304", .weight = 12, .dims = big},
         12,
         false},
        {{.rateCase = 28,
          .priceType = "101",
          .piece = "304",
          .weight = 10,
          .bitsB = kGivenDimWeight,
          .given = 4},
         10,
         false},
        {{.rateCase = 28,
          .priceType = "101",
          .piece = "304",
          .weight = 10,
          .bitsB = kGivenDimWeight,
          .given = 40.5},
         41,
         true},
    };
    for (const C& c : cases) {
        const Rated r = rateExpress(c.p);
        const std::string what = std::to_string(c.p.rateCase) + " " + c.p.piece;
        EXPECT_EQ(r.code, 1) << what;
        EXPECT_EQ(r.rated, c.rated) << what;
        EXPECT_EQ(r.status, c.dim ? 4 : 0) << what;
        EXPECT_EQ(r.description.ends_with(" (Dim. Weight)"), c.dim) << what;
        EXPECT_EQ(r.postage,
                  price(tableOf(c.p.priceType), c.p.rateCase, weightKey(c.rated), c.p.zone))
            << what;
    }
    // The full text is checked once to fix the place of the suffix after the zone; ends_with would
    // not notice a change in front of it.
    EXPECT_EQ(rateExpress(cases[0].p).description,
              "PM Express Retail: Parcel, Zone 5 (Dim. Weight)");
}

// The increase of 1.50 applies to commercial prices, weight-rated and flat, from 18 October
// through 26 December. Retail keeps its price on days inside the season too.
TEST_F(PriorityMailExpress, PeakSeasonOf2020) {
    const int32_t dayBefore = testkit::day(10, 17, 2020);
    const int32_t firstDay = testkit::day(10, 18, 2020);
    const int32_t lastDay = testkit::day(12, 26, 2020);
    const int32_t dayAfter = testkit::day(12, 27, 2020);
    struct C {
        const char* priceType;
        const char* piece;
        int32_t date;
        double increase;
    };
    const C cases[] = {
        {"103", "304", lastDay, 1.50},  {"103", "304", dayAfter, 0}, {"104", "301", firstDay, 1.50},
        {"104", "301", dayBefore, 0},   {"101", "304", lastDay, 0},  {"101", "304", dayAfter, 0},
        {"103", "306", firstDay, 1.50}, {"104", "311", dayAfter, 0}, {"101", "312", firstDay, 0},
    };
    for (const C& c : cases) {
        const Rated r = rateExpress({.rateCase = 24,
                                     .priceType = c.priceType,
                                     .piece = c.piece,
                                     .weight = 2,
                                     .date = c.date});
        // Comparing as strings works because the piece codes have three digits: 301 and 304 sort
        // below 306, the envelopes at or above it.
        const bool flat = std::string_view(c.piece) >= "306";
        // Repeats RATE024 prices of kFlatRates for the envelopes used here: 26.50 for Retail 312,
        // 22.75 for commercial 306 and 23.25 for commercial 311. Another flat piece in the cases
        // may need a branch of its own. The last branch uses weight key 20 for 2 pounds and the
        // default zone 3.
        const double base = flat ? (std::string_view(c.priceType) == "101" ? 26.50
                                    : std::string_view(c.piece) == "306"   ? 22.75
                                                                           : 23.25)
                                 : price(tableOf(c.priceType), 24, 20, 3);
        EXPECT_EQ(r.code, 1) << c.priceType << " " << c.piece << " " << c.date;
        EXPECT_DOUBLE_EQ(r.rate, base + c.increase) << c.priceType << " " << c.piece;
        EXPECT_DOUBLE_EQ(r.postage, base + c.increase) << c.priceType << " " << c.piece;
    }
    // A price that does not exist is not raised.
    const Rated none = rateExpress(
        {.rateCase = 24, .priceType = "103", .piece = "304", .weight = 69, .date = lastDay});
    // A missing price still completes with code 1, and status 1 marks it. Had the increase been
    // added, a postage of 1.50 would look like a real price.
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.postage, 0.0);
    EXPECT_EQ(none.status, 1);
}

}  // namespace
}  // namespace qm::tariff
