/*
 * Rates Media Mail (class 209) and Library Mail (class 210) through the exported call on a small
 * set of rate tables. Each test builds a piece with `media` or `library`, turns it into a query
 * record, calls TARIFF_COMPUTERATE and reads the results back from the same record. The date of
 * the piece selects the rate case. The tests cover prices, weight steps, refusals, missing rows,
 * agreement accounts and calls from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tariffcore/src/core/agreement_tariff.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff {
namespace {

using testkit::day;

// The suite base takes its table texts from this static function, so a price expected below must
// be in one of these two tables.
struct MediaLibraryTables {
    static std::vector<testkit::TableText> tables() {
        return {testkit::mediaTable(), testkit::libraryTable()};
    }
};

class MediaLibraryMail : public testkit::RateFileSuite<MediaLibraryTables> {};

// The arguments are month, day and year. Each date falls within the rate case named beside it, and
// moving one across a rate change would alter the expected prices.
const int32_t k2014 = day(3, 1, 2014);  // RATE014
const int32_t k2016 = day(5, 1, 2016);  // RATE018
const int32_t k2019 = day(2, 1, 2019);  // RATE022: the fixture has no rows of it
const int32_t k2023 = day(3, 1, 2023);  // RATE028

// The order is return value, completion code, postage, rated weight and description. A refusal
// needs the two zeros written out to reach the description.
struct Expect {
    uint8_t result;
    int32_t code;
    double postage = 0.0;
    double rated = 0.0;
    const char* description = nullptr;
};

struct Case {
    testkit::Piece piece;
    Expect expect;
};

testkit::Piece media(int32_t date, const char* priceType, const char* piece, const char* sort,
                     double pounds) {
    testkit::Piece p;
    p.date = date;
    p.priceType = priceType;
    p.mailClass = "209";
    p.piece = piece;
    p.sort = sort;
    p.weight = pounds;
    return p;
}

// Goes through `media` and then replaces the class, so both products are built from the same
// fields.
testkit::Piece library(int32_t date, const char* priceType, const char* piece, const char* sort,
                       double pounds) {
    testkit::Piece p = media(date, priceType, piece, sort, pounds);
    p.mailClass = "210";
    return p;
}

testkit::Piece withWeightCode(testkit::Piece p, uint8_t code) {
    p.weightCode = code;
    return p;
}

// Weight is charged by the started pound: 1.5 is rated as 2, and 0.3 as 1. Retail pieces use sort
// 506, commercial ones 508 or 509, and the presort words follow two spaces in the description.
TEST_F(MediaLibraryMail, RatedEndToEndInSeveralRateCases) {
    const Case cases[] = {
        {media(k2023, "101", "304", "506", 1), {1, 1, 3.49, 1, "Media Mail Retail: Parcel"}},
        {media(k2023, "102", "303", "509", 1.5),
         {1, 1, 2.89, 2, "Media Mail Commercial: Flat,  5-Digit Presort"}},
        {media(k2023, "102", "303", "508", 1.5),
         {1, 1, 3.44, 2, "Media Mail Commercial: Flat,  Basic Presort"}},
        {media(k2016, "101", "303", "506", 2), {1, 1, 3.09, 2, "Media Mail Retail: Flat"}},
        {media(k2014, "102", "304", "508", 0.5),
         {1, 1, 1.81, 1, "Media Mail Commercial: Parcel,  Basic Presort"}},
        {library(k2023, "101", "304", "506", 1), {1, 1, 3.32, 1, "Library Mail Retail: Parcel"}},
        {library(k2023, "102", "304", "509", 2),
         {1, 1, 2.74, 2, "Library Mail Commercial: Parcel,  5-Digit Presort"}},
        {library(k2016, "101", "304", "506", 1), {1, 1, 2.48, 1, "Library Mail Retail: Parcel"}},
        {library(k2014, "102", "303", "509", 0.3),
         {1, 1, 1.05, 1, "Library Mail Commercial: Flat,  5-Digit Presort"}},
        // No price in the table: rated, with status bit 1.
        {media(k2023, "102", "304", "508", 3),
         {1, 1, 0.0, 3, "Media Mail Commercial: Parcel,  Basic Presort"}},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = testkit::query(c.piece);
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), c.expect.result) << c.expect.description;
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.expect.code) << c.expect.description;
        EXPECT_EQ(+q.O_POSTAGE, c.expect.postage) << c.expect.description;
        // The whole postage is the piece price. Nothing is charged by the pound, although the
        // price is looked up by weight.
        EXPECT_EQ(+q.O_PERPIECEPOSTAGE, c.expect.postage);
        EXPECT_EQ(+q.O_PERPIECERATE, c.expect.postage);
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, c.expect.rated);
        EXPECT_EQ(+q.W_TABLELOOKUPVALUE, c.expect.rated);
        EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION,
                  c.piece.mailClass == std::string_view("209") ? 503 : 504);
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.expect.description);
        // A price of 0 in a row that exists is no failure: the call returns 1 and status bit 1
        // tells the caller.
        EXPECT_EQ(+q.O_STATUSINDICATORSA, c.expect.postage == 0.0 ? 1 : 0);
        EXPECT_EQ(+q.O_MINIMUMWEIGHT, 0.01);
        EXPECT_EQ(+q.O_MAXIMUMWEIGHT, 70.0);
        EXPECT_EQ(+q.O_SURCHARGEPOSTAGE, 0.0);
        EXPECT_EQ(+q.O_EXTRACOUNT, 0);
        EXPECT_TRUE(q.H_ERRORDIAGNOSTIC.blank());
    }
}

TEST_F(MediaLibraryMail, WeightLimitsAndSteps) {
    struct W {
        double pounds;
        int32_t code;
        double rated;
    };
    // The weight is first rounded to four decimals and then raised to the next pound. So 1.00004
    // becomes 1.0000 and stays 1, while 1.0001 becomes 2. Likewise 70.00004 passes and 70.0001 is
    // too heavy, and 0.00004 rounds to 0 and is refused with -3 like a true zero. A refused weight
    // is reported before the step to whole pounds, as 0.004 shows, but 1e12 leaves 0.
    for (const W& w : {W{0.00004, -3, 0}, W{0.004, -19, 0.004}, W{0.01, 1, 1}, W{70, 1, 70},
                       W{70.00004, 1, 70}, W{70.0001, -20, 70.0001}, W{1.0001, 1, 2},
                       W{1.00004, 1, 1}, W{0, -3, 0}, W{-2, -3, -2}, W{1e12, -20, 0}}) {
        TYPRTQUERYDATA q = testkit::query(media(k2023, "101", "304", "506", w.pounds));
        TARIFF_COMPUTERATE(&q, 0);
        EXPECT_EQ(+q.H_COMPLETIONCODE, w.code) << w.pounds;
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, w.rated) << w.pounds;
        if (w.code != 1) {
            EXPECT_EQ(+q.O_POSTAGE, 0.0);
            EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, 0);  // the rating stopped before the lookup
            EXPECT_EQ(q.O_DESCRIPTION.view(), "Media Mail Retail: Parcel");
        }
    }
}

TEST_F(MediaLibraryMail, CodesTheFamilyRefuses) {
    // The description shows the order of the checks: price type (-5) before Retail or Commercial
    // is written, then shape (-9), then sort (-12), and the weight code (-3) last, when the
    // presort words are already there.
    const Case cases[] = {
        {media(k2023, "101", "304", "508", 1), {0, -12, 0, 0, "Media Mail Retail: Parcel"}},
        {media(k2023, "102", "304", "506", 1), {0, -12, 0, 0, "Media Mail Commercial: Parcel"}},
        {media(k2023, "103", "304", "506", 1), {0, -5, 0, 0, "Media Mail"}},
        {media(k2023, "104", "304", "506", 1), {0, -5, 0, 0, "Media Mail"}},
        {media(k2023, "101", "301", "506", 1), {0, -9, 0, 0, "Media Mail Retail:"}},
        {media(k2023, "101", "305", "506", 1), {0, -9, 0, 0, "Media Mail Retail:"}},
        {withWeightCode(media(k2023, "101", "304", "506", 16), 2),
         {0, -3, 0, 0, "Media Mail Retail: Parcel"}},
        {withWeightCode(library(k2023, "102", "303", "509", 1), 1),
         {0, -3, 0, 0, "Library Mail Commercial: Flat,  5-Digit Presort"}},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = testkit::query(c.piece);
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0) << c.expect.description;
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.expect.code) << c.expect.description;
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.expect.description);
        EXPECT_EQ(+q.O_POSTAGE, 0.0);
    }
}

TEST_F(MediaLibraryMail, MissingRowsGiveTheTableTag) {
    struct M {
        testkit::Piece piece;
        const char* diag;
    };
    // 3.5 pounds is looked up as 4. In contrast to the row with an empty price above, a missing
    // row fails the call with -18, and the tag names the table that was read.
    for (const M& m :
         {M{media(k2023, "101", "304", "506", 3.5), "I/O Error: Record Not Found [Media:Mail]"},
          M{library(k2023, "101", "304", "506", 3), "I/O Error: Record Not Found [Library:Mail]"},
          M{media(k2019, "101", "304", "506", 1), "I/O Error: Record Not Found [Media:Mail]"}}) {
        TYPRTQUERYDATA q = testkit::query(m.piece);
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0);
        EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), m.diag);
        EXPECT_EQ(+q.O_POSTAGE, 0.0);
    }
}

// An agreement account changes the status and the contract text but not the postage, and it does
// so in RATE028 and not in RATE014.
TEST_F(MediaLibraryMail, AgreementAccountAfterASuccessfulRating) {
    for (const int32_t date : {k2023, k2014}) {
        TYPRTQUERYDATA q = testkit::query(media(date, "101", "304", "506", 1));
        q.I_NSAPRICING_CUSTID = "C00042";
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1);
        const bool agreements = date == k2023;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, agreements ? 16 : 0);
        EXPECT_EQ(q.O_APPLICABLENSAPRICINGCONTRACT.view(),
                  agreements ? kNoAgreementPricingText : "");
        EXPECT_EQ(+q.O_POSTAGE, date == k2023 ? 3.49 : 2.35);
    }
}

TEST_F(MediaLibraryMail, TwoThreadsRateDifferentDatesAtOnce) {
    // The threads count mismatches here instead of using test macros, and the total is checked
    // once on the main thread.
    std::atomic<int> wrong{0};
    auto rate = [&wrong](testkit::Piece piece, double postage, const char* rateCase) {
        for (int i = 0; i < 3000; ++i) {
            // Every pass builds its own record, so the threads share nothing but the library's
            // state and the counter. A mix-up of rate cases between calls would show as a wrong
            // price or rate case name.
            TYPRTQUERYDATA q = testkit::query(piece);
            if (TARIFF_COMPUTERATE(&q, 0) != 1 || q.O_POSTAGE != postage ||
                q.O_RATECASEUSED.view() != rateCase) {
                ++wrong;
            }
        }
    };
    // Two of the threads rate the same piece at different dates, 3.09 against 4.16, and the third
    // uses the other table.
    std::thread a(rate, media(k2016, "101", "304", "506", 2), 3.09, "RATE018");
    std::thread b(rate, media(k2023, "101", "304", "506", 2), 4.16, "RATE028");
    std::thread c(rate, library(k2014, "101", "304", "506", 1), 2.23, "RATE014");
    // All three must be joined before the counter is read, and before it goes out of scope, since
    // the threads hold a reference to it.
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace qm::tariff
