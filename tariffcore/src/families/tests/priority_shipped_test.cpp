// Priority Mail and Priority Mail Express end to end through TARIFF:COMPUTERATE on the rate data
// file shipped with the suite: every piece each rate case prices finds its row there, and a few
// ratings give the demonstration prices of data/rates.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tariffcore/src/families/tests/priority_mail_fixture.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff {
namespace {

using priority_fixture::PieceQuery;
using priority_fixture::query;
using testkit::ShippedRateData;

// Rates the query and reports any rating that fails or finds no price.
void expectPriced(PieceQuery p, int& ratings) {
    TYPRTQUERYDATA q = query(p);
    const uint8_t ok = TARIFF_COMPUTERATE(&q, 0);
    // Counted even when the rating fails, so the total at the end measures how much the loops
    // cover, not how much succeeds.
    ++ratings;
    // The return value alone is not enough: the retail ground tests have a rating that succeeds
    // with postage 0 and a status bit set because the cell has no price. The rate case name is
    // "RATE0" plus the number, 28 giving RATE028, which fits two-digit numbers only.
    const bool priced = ok == 1 && q.H_COMPLETIONCODE == 1 && q.O_STATUSINDICATORSA == 0 &&
                        q.O_POSTAGE > 0.0 &&
                        q.O_RATECASEUSED.view() == "RATE0" + std::to_string(p.rateCase);
    EXPECT_TRUE(priced) << "RATE0" << p.rateCase << " class " << p.mailClass << " price type "
                        << p.priceType << " piece " << p.piece << " entry " << p.entry << " weight "
                        << p.weight << " zone " << p.zone << ": code " << q.H_COMPLETIONCODE << " "
                        << q.H_ERRORDIAGNOSTIC.str();
}

// Gives one weight inside each pound, 0.7, 1.7 and so on up to 69.7, so no step falls on a whole
// pound. With halfPound a 0.4 comes first, to reach the half-pound price, making 71 weights
// instead of 70.
std::vector<double> weightSteps(bool halfPound) {
    std::vector<double> w;
    if (halfPound) {
        w.push_back(0.4);
    }
    for (int p = 1; p <= 70; ++p) {
        w.push_back(p - 0.3);
    }
    return w;
}

// expectPriced uses EXPECT, so a missing price is reported and the loops go on to list the others
// too.
TEST_F(ShippedRateData, EveryPieceOfEveryRateCaseFindsItsPrice) {
    int ratings = 0;
    for (int n = 14; n <= 28; ++n) {
        for (int16_t zone = 0; zone <= 9; ++zone) {
            const PieceQuery base{.rateCase = n, .zone = zone};
            // Weight-priced pieces of both families at every step.
            for (const char* mailClass : {"204", "203"}) {
                for (const char* priceType : {"101", "103", "104"}) {
                    // Class 203 has the half-pound step at each price type here, class 204 only at
                    // 104. The string_view makes this a comparison of text; two const char
                    // pointers would be compared by address.
                    const bool halfPound = std::string_view(mailClass) == "203" ||
                                           std::string_view(priceType) == "104";
                    for (const double w : weightSteps(halfPound)) {
                        PieceQuery p = base;
                        p.mailClass = mailClass;
                        p.priceType = priceType;
                        p.piece = "304";
                        p.weight = w;
                        expectPriced(p, ratings);
                    }
                }
            }
            // Regional boxes, cubic tiers, tray boxes and Critical Mail.
            for (const char* priceType : {"103", "104"}) {
                for (const char* box : {"313", "314", "315"}) {
                    // Box 315 is expected up to rate case 16 only.
                    if (std::string_view(box) == "315" && n > 16) {
                        continue;
                    }
                    PieceQuery p = base;
                    p.priceType = priceType;
                    p.piece = box;
                    p.weight = 14.5;
                    expectPriced(p, ratings);
                }
                // For price type 103 the cubic tiers are checked in rate case 28 only. The
                // continue leaves the rest of the body for this price type, so checks added below
                // the tiers would be skipped too.
                if (std::string_view(priceType) == "103" && n < 28) {
                    continue;
                }
                for (const double tier : {0.1, 0.2, 0.3, 0.4, 0.5}) {
                    PieceQuery p = base;
                    p.priceType = priceType;
                    p.piece = "317";
                    p.bitsB = 4;  // the caller gives the tier
                    p.given = tier;
                    expectPriced(p, ratings);
                }
            }
            for (const char* entry : {"604", "613"}) {
                for (const char* tray : {"323", "324", "325", "326"}) {
                    PieceQuery p = base;
                    p.priceType = "104";
                    p.piece = tray;
                    p.entry = entry;
                    p.weight = 40;
                    expectPriced(p, ratings);
                }
            }
            // Critical Mail is checked in rate cases 14 to 16 only, with weight code 2 set
            // explicitly instead of the fixture's default.
            if (n <= 16) {
                for (const char* critical : {"318", "319", "320", "321"}) {
                    PieceQuery p = base;
                    p.priceType = "104";
                    p.piece = critical;
                    p.weight = 2.5;
                    p.weightCode = 2;
                    expectPriced(p, ratings);
                }
            }
        }
    }
    // The loops make 66380 ratings, 63600 of them weight-priced: 424 for each of 15 rate cases and
    // 10 zones. The floor catches a change that cuts the loops down by a good deal.
    EXPECT_GT(ratings, 60000);
}

TEST_F(ShippedRateData, DemonstrationPrices) {
    struct C {
        PieceQuery p;
        double postage;
        const char* description;
    };
    // Fields left out keep the fixture's defaults: the first case sets no zone and is described as
    // Zone 3. C++20 wants designated initializers in declaration order, which is why mailClass
    // stands last. Sums such as 23.41 + 1.50 + 12.50 spell out the parts of the postage.
    const C cases[] = {
        {{.rateCase = 28, .priceType = "101", .piece = "304", .weight = 0.7},
         8.92,
         "Priority Mail Retail: Parcel, Zone 3"},
        {{.rateCase = 28,
          .priceType = "104",
          .piece = "324",
          .weight = 30,
          .zone = 7,
          .entry = "613"},
         46.12,
         "Priority Mail Comm.Plus: PMOD Half Tray Box, Zone 7"},
        {{.rateCase = 16,
          .priceType = "104",
          .piece = "318",
          .weight = 2.5,
          .zone = 5,
          .bitsA = 64,
          .weightCode = 2},
         5.76 + 0.20,
         "Priority Mail Comm.Plus: Critical Mail Letter, Zone 5"},
        {{.rateCase = 27, .priceType = "104", .piece = "309"},
         19.30,
         "Priority Mail Comm.Plus: Large FR box"},
        {{.rateCase = 28, .priceType = "101", .piece = "301", .weight = 1, .mailClass = "203"},
         31.25,
         "PM Express Retail: Letter, Zone 3"},
        {{.rateCase = 24,
          .priceType = "103",
          .piece = "304",
          .weight = 1.5,
          .zone = 0,
          .bitsA = 2,
          .date = testkit::day(12, 26, 2020),
          .mailClass = "203"},
         23.41 + 1.50 + 12.50,
         "PM Express Comm.Base: Parcel, Local zone"},
        {{.rateCase = 28, .priceType = "104", .piece = "311", .mailClass = "203"},
         23.95,
         "PM Express Comm.Plus: FR padded envelope"},
    };
    for (const C& c : cases) {
        TYPRTQUERYDATA q = query(c.p);
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1) << c.description;
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << c.description;
        // Tolerates a few units in the last place, since adding the same parts in another order
        // can round differently.
        EXPECT_DOUBLE_EQ(+q.O_POSTAGE, c.postage) << c.description;
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE0" + std::to_string(c.p.rateCase));
    }
}

}  // namespace
}  // namespace qm::tariff
