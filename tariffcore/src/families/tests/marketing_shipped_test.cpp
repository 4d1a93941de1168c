// Marketing Mail end to end through TARIFF:COMPUTERATE on the rate data file shipped with the
// suite: every shape, preparation, sort and entry a rate case accepts finds its rows there, by
// the piece and by the pound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariffcore/src/families/tests/marketing_fixture.hpp"

namespace qm::tariff {
namespace {

using marketing_test::Piece;

// Takes its prices from the shipped file, so the tests below compare no exact amounts. They ask
// just that prices exist and add up.
class MarketingShippedData : public testkit::ShippedRateData {};

// One group of sorts that share class, shape, preparation and span of rate cases. Both ends of the
// span are included, and a group that gives none covers 14 to 28.
struct Kind {
    const char* mailClass;
    const char* piece;
    const char* preparation;
    std::vector<const char*> sorts;
    int firstRateCase = 14;
    int lastRateCase = 28;
};

// The sorts of each kind of piece, with the rate cases that accept them.
std::vector<Kind> kinds() {
    // A lone number after the sorts sets the first rate case, so sort 540 runs from 27 to 28. A
    // sort listed outside the rate cases that accept it fails the test, because just the weight
    // refusals are skipped.
    return {
        {"205", "301", "402", {"501", "502", "503", "504", "522", "509", "511", "512"}},
        {"206", "301", "402", {"510"}, 14, 18},  // no automation 3-Digit price from RATE019
        {"205", "301", "402", {"540"}, 27},
        {"206", "301", "404", {"501", "511", "512"}},
        {"207", "301", "405", {"502", "509", "510", "513", "514"}},
        {"208", "339", "401", {"506"}},
        {"205", "305", "402", {"501", "502", "503", "504", "522", "509", "510", "513", "514"}},
        {"206", "305", "403", {"501", "509", "510", "513", "514"}},
        {"207", "305", "402", {"537"}, 16, 27},
        {"208", "305", "403", {"539"}, 26, 27},
        {"205", "305", "403", {"531", "532"}, 16, 18},
        {"206", "305", "402", {"523", "524", "525", "526", "527", "528", "533", "534"}, 14, 15},
        {"206", "304", "404", {"509", "515", "516"}},
        {"206", "304", "403", {"509", "517", "515", "516"}},
        {"205", "338", "402", {"509", "517", "515", "516"}},
        {"208", "338", "404", {"509", "517", "515", "516"}},
    };
}

TEST_F(MarketingShippedData, EveryPieceOfEveryRateCaseFindsItsPrices) {
    int ratings = 0;
    for (const Kind& k : kinds()) {
        for (int n = k.firstRateCase; n <= k.lastRateCase; ++n) {
            for (const char* sort : k.sorts) {
                for (const char* entry : {"601", "602", "603", "604"}) {
                    // 1.0 lies under every piece limit, 3.9 between the limits of 3.3 or 3.5 and
                    // that of 4.0, and 15.9 just below 15.999, so both ways of pricing are
                    // reached.
                    for (const double ounces : {1.0, 3.9, 15.9}) {
                        const Piece p{.rateCase = n,
                                      .mailClass = k.mailClass,
                                      .piece = k.piece,
                                      .preparation = k.preparation,
                                      .sort = sort,
                                      .entry = entry,
                                      .weight = ounces};
                        const TYPRTQUERYDATA q = marketing_test::rate(p);
                        ++ratings;
                        if (q.H_COMPLETIONCODE == -19 || q.H_COMPLETIONCODE == -20) {
                            continue;  // outside the limits of the piece
                        }
                        // Status 0 matters as much as code 1: a row with an empty price also
                        // returns 1, but with a status bit and no postage.
                        EXPECT_TRUE(q.H_COMPLETIONCODE == 1 && q.O_STATUSINDICATORSA == 0 &&
                                    q.O_PERPIECERATE > 0.0 && q.O_POSTAGE > 0.0)
                            << marketing_test::nameOf(p) << ": code " << +q.H_COMPLETIONCODE
                            << " status " << +q.O_STATUSINDICATORSA << " "
                            << q.H_ERRORDIAGNOSTIC.view();
                    }
                }
            }
        }
    }
    // The groups give 733 combinations of sort and rate case, times 4 entries and 3 weights, or
    // 8796 ratings. The floor catches a list or span that shrinks by accident. Ratings skipped for
    // their weight are counted too.
    EXPECT_GT(ratings, 5000);
}

// The pieces that pay by the pound have both prices.
TEST_F(MarketingShippedData, PoundRatedPiecesHaveBothPrices) {
    // At 9.0 ounces these pieces are past the piece-price limits of 3.3 to 4.0 ounces, so each
    // must pay a piece part and a pound part.
    const Piece pieces[] = {
        {.mailClass = "207", .preparation = "405", .sort = "514", .entry = "603", .weight = 9.0},
        {.piece = "305", .preparation = "403", .sort = "501", .entry = "604", .weight = 9.0},
        {.mailClass = "206", .piece = "304", .preparation = "403", .sort = "517", .weight = 9.0},
    };
    for (int n = 14; n <= 28; ++n) {
        // Copied by value, so that the rate case can be set without touching the constant list.
        for (Piece p : pieces) {
            p.rateCase = n;
            const TYPRTQUERYDATA q = marketing_test::rate(p);
            EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << marketing_test::nameOf(p);
            EXPECT_GT(+q.O_PERPOUNDRATE, 0.0) << marketing_test::nameOf(p);
            EXPECT_GT(+q.O_PERPOUNDPOSTAGE, 0.0) << marketing_test::nameOf(p);
            // Compared with a tolerance, since the sum is formed again here in floating point.
            EXPECT_NEAR(+q.O_POSTAGE, q.O_PERPIECEPOSTAGE + q.O_PERPOUNDPOSTAGE, 1e-9);
        }
    }
}

}  // namespace
}  // namespace qm::tariff
