// The peak-season amount by class, piece, zone, rated weight and the oversize and balloon
// marks, and the piece as the window and its rating describe it.

#include <gtest/gtest.h>

#include "tariffdesk/peak_surcharge.hpp"

namespace qm::tariffdesk {
namespace {

// Neighbouring rows mostly differ in a field or two, so a failing row points at the rule that
// moved. For class 211 in zone 6, bit 8 alone expects 2.50 and bits 16 and 8 together expect 5.00.
TEST(PeakSurcharge, TheTableCaseByCase) {
    struct Case {
        const char* mailClass;
        const char* piece;
        const char* prep;
        const char* entry;
        const char* price;
        int32_t zone;
        double pounds;
        int32_t bits;
        // An amount of 0 means that no surcharge applies; it is an expected result, not a missing
        // one.
        double amount;
    } cases[] = {
        {"204", "304", "401", "601", "101", 0, 5, 0, 0},  // zone 0: no band
        {"204", "304", "401", "601", "101", 1, 5, 0, 0.25},
        {"204", "304", "401", "601", "101", 5, 15, 0, 3.00},
        {"204", "304", "401", "601", "101", 4, 70.9, 0, 2.50},  // 70.9 counts as 70
        {"204", "304", "401", "601", "101", 4, 71.0, 0, 0},
        {"203", "306", "401", "601", "101", 9, 30, 0, 0.75},  // flat rate, any zone
        {"204", "317", "401", "601", "103", 0, 1, 0, 0.25},   // cubic
        {"204", "317", "401", "601", "103", 10, 1, 0, 0},
        {"204", "317", "401", "601", "103", -1, 1, 0, 0},  // read unsigned
        {"204", "329", "401", "601", "103", 7, 1, 0, 0.75},
        {"211", "304", "401", "601", "102", 6, 1, 8, 0},     // retail only
        {"211", "304", "401", "601", "101", 6, 1, 8, 2.50},  // balloon
        {"211", "304", "401", "601", "101", 6, 1, 16 | 8, 5.00},
        {"211", "304", "401", "601", "101", 2, 12, 0, 1.50},
        {"212", "304", "401", "601", "102", 6, 1, 8, 0.75},  // LOR: balloon not counted
        {"212", "304", "401", "601", "102", 3, 1, 16, 2.50},
        {"213", "304", "404", "604", "102", 3, 1, 0, 0},  // DDU
        {"213", "304", "404", "603", "102", 3, 1, 0, 1.00},
        {"213", "304", "408", "601", "102", 8, 25, 0, 5.00},
        {"213", "304", "402", "601", "102", 8, 25, 0, 0},
        {"214", "304", "401", "604", "102", 3, 1, 0, 0},
        {"214", "304", "401", "602", "102", 3, 1, 0, 1.00},
        {"202", "304", "401", "601", "104", 3, 1, 0, 0.30},
        {"202", "304", "401", "601", "106", 3, 1, 0, 0},
        {"209", "304", "401", "601", "101", 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const PeakPiece p{.mailClass = c.mailClass,
                          .piece = c.piece,
                          .preparation = c.prep,
                          .entry = c.entry,
                          .priceType = c.price,
                          .zone = c.zone,
                          .weightPounds = c.pounds,
                          .indicatorsA = c.bits};
        // The message names class, piece, zone and weight only; rows that differ just in
        // preparation, entry, price type or bits have to be told apart by the expected amount.
        EXPECT_DOUBLE_EQ(peakSurcharge(p), c.amount)
            << c.mailClass << " " << c.piece << " zone " << c.zone << " " << c.pounds;
    }
}

// Checks the step before the table: peakPiece must turn the rated weight into pounds before a band
// is picked, here 200 / 16 = 12.5.
TEST(PeakSurcharge, TheRatedWeightInOuncesCountsInPounds) {
    OptionState s;
    s.mailClass = "204";
    s.mailPiece = "304";
    s.priceType = "101";
    RateQuery q;
    q.SetWeightOunces(200);
    // No rating runs in this test, so the effective weight that the engine would deliver is
    // planted by hand.
    q.group().O_EFFECTIVEWEIGHT = 200;  // 12.5 pounds: band 11-20
    q.SetIndicatorA(16);
    // The zone is an argument of its own and comes neither from the option state nor from the
    // query.
    const PeakPiece p = peakPiece(s, 6, q);
    EXPECT_DOUBLE_EQ(p.weightPounds, 12.5);
    EXPECT_EQ(p.indicatorsA, 16);
    EXPECT_DOUBLE_EQ(peakSurcharge(p), 3.00);
    // The same 200 now counts as pounds. That is above the 70 pounds that end the last band of
    // class 204, so the amount drops to 0.
    q.SetWeightPounds(200);
    EXPECT_DOUBLE_EQ(peakSurcharge(peakPiece(s, 6, q)), 0);
}

}  // namespace
}  // namespace qm::tariffdesk
