/*
 * Checks how extra-service fees, zero-fee items and the mask of available services come out of a
 * rating. The first group of tests runs the computation directly on queries built by the fixture;
 * the second goes through TARIFF_COMPUTERATE with a Media Mail rate table, so that postage, extras
 * and the completion code are seen together. The compute-extras flag runs through both: zero-fee
 * items are expected with flag 0, and with flag 1 a failed rating still gets its fees.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/runtime/hook_recorder.hpp"
#include "tariffcore/src/extras/extras_fees.hpp"
#include "tariffcore/src/extras/tests/extras_fixture.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff::extras {
namespace {

using fixture::computed;
using fixture::Items;
using fixture::itemsOf;
using fixture::Piece;
using namespace input;

// Each case compares the whole item list, codes, amounts and order. Items 35 and 36 carry the
// included insurance and item 50 the tracking. A paid service can displace them: insurance for 160
// puts item 44 at 4.10 in place of 35, a paper receipt removes 50, and registered mail removes
// both.
TEST(ExtrasComputation, ZeroFeeItemsOfIncludedInsuranceAndTracking) {
    struct Case {
        const char* what;
        Piece piece;
        Items items;
    };
    const Case cases[] = {
        {"Priority Mail Commercial Base", {.priceType = "103"}, {{36, 0}, {50, 0}}},
        {"Priority Mail retail", {.priceType = "101"}, {{35, 0}, {50, 0}}},
        {"Priority Mail Commercial Plus", {.priceType = "104"}, {{36, 0}, {50, 0}}},
        {"Priority Mail commercial", {.priceType = "102"}, {{50, 0}}},
        {"RATE027 Commercial Base", {.rateCase = 27, .priceType = "103"}, {{35, 0}, {50, 0}}},
        {"Express", {.mailClass = "203", .priceType = "102"}, {{36, 0}, {50, 0}}},
        {"Critical Mail",
         {.mailClass = "204", .piece = "318", .priceType = "104"},
         {{36, 0}, {50, 0}}},
        {"First-Class letter", {.mailClass = "201", .piece = "301"}, {{50, 0}}},
        {"Marketing Mail", {.mailClass = "205", .piece = "301"}, {}},
        {"Parcel Return Service", {.mailClass = "216"}, {{50, 0}}},
        {"insured within the included cover",
         {.inputs = kInsured, .value = 60},
         {{35, 0}, {50, 0}}},
        {"insured above it", {.inputs = kInsured, .value = 160}, {{44, 4.10}, {50, 0}}},
        {"registered: no included insurance, tracking covered",
         {.inputs = kRegistered},
         {{30, 14.65}}},
        {"a receipt alone covers tracking", {.inputs = kReturnReceiptPaper}, {{35, 0}}},
        {"retail tracking priced", {.inputs = kTrackingRetail}, {{49, 0}, {35, 0}}},
        {"Restricted Delivery alone",
         {.mailClass = "213", .inputs = kRestrictedDelivery},
         {{50, 0}}},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = computed(c.piece, 0);
        EXPECT_EQ(itemsOf(q), c.items) << c.what;
    }
}

TEST(ExtrasComputation, ChargesJoinThePostageOnce) {
    TYPRTQUERYDATA q = fixture::queryOf({.mailClass = "209", .inputs = kCod, .cod = 75});
    q.O_POSTAGE = 3.49;
    q.O_SURCHARGEPOSTAGE = 0.25;
    // ComputeExtras is called directly here, so the test has to set the flag itself.
    SetExtrasFlag(0);
    const cRateCase& rc = fixture::rc(28);
    ASSERT_TRUE(ComputeExtras(rc, *extrasRateCaseOf(rc), q, true));
    EXPECT_DOUBLE_EQ(q.O_EXSVC_CHARGES, 11.40);
    // A COD amount of 75 costs 11.40. It must be added once to each total: 3.49 becomes 14.89, and
    // the surcharge postage goes from 0.25 to 11.65.
    EXPECT_DOUBLE_EQ(q.O_POSTAGE, 3.49 + 11.40);
    EXPECT_DOUBLE_EQ(q.O_SURCHARGEPOSTAGE, 0.25 + 11.40);
}

TEST(ExtrasComputation, AFeeErrorStillGetsAvailabilityItemsAndTotals) {
    // Insurance and COD exclude each other even with both amounts given. The error code must not
    // cut the computation short: the available services and the tracking item are still filled in.
    const TYPRTQUERYDATA q =
        computed({.mailClass = "209", .inputs = kInsured | kCod, .value = 60, .cod = 5}, 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, code::kIncompatible);
    EXPECT_NE(+q.O_EXSVC_AVAILINPUTSERVICES, 0);
    EXPECT_EQ(itemsOf(q), (Items{{50, 0}}));

    const TYPRTQUERYDATA cod = computed({.mailClass = "209", .inputs = kCod}, 0);
    EXPECT_EQ(+cod.H_COMPLETIONCODE, code::kNoCodAmount);
    EXPECT_EQ(itemsOf(cod), Items{});  // COD leads: tracking is covered
}

TEST(ExtrasComputation, AvailabilityFollowsTheAllowedCombinationsAndInputs) {
    // Sets the low 17 bits; the expected Priority Mail mask is made from it by removing the three
    // services not offered there.
    const int32_t inputs = 0x1FFFF;
    const int32_t priority = inputs & ~(kBulkInsurance | kReturnReceiptMerchandise | kFragile);
    struct Case {
        const char* what;
        Piece piece;
        int32_t avail;
    };
    // The amount bits are expected only when a service that uses them is requested: Registered
    // adds both, Insured the declared value, COD its amount. The RATE024 and RATE026 cases show
    // that the offer also depends on the rate case.
    const Case cases[] = {
        {"Priority Mail", {}, priority},
        {"Priority Mail, Registered input",
         {.inputs = kRegistered},
         priority | kDeclaredValue | kCodAmount},
        {"Priority Mail, Insured input",
         {.inputs = kInsured, .value = 60},
         priority | kDeclaredValue},
        {"Priority Mail, COD input", {.inputs = kCod, .cod = 5}, priority | kCodAmount},
        {"Media Mail, COD input",
         {.mailClass = "209", .inputs = kCod, .cod = 5},
         kTracking | kSignConf | kRestrictedDelivery | kReturnReceipt | kInsured | kCod |
             kTrackingPlus | kCodAmount},
        {"Media Mail in RATE024 offers the merchandise receipt",
         {.rateCase = 24, .mailClass = "209"},
         kTracking | kSignConf | kRestrictedDelivery | kReturnReceipt | kInsured | kCod |
             kReturnReceiptMerchandise | kFragile},
        {"Priority Mail in RATE026",
         {.rateCase = 26},
         (priority & ~(kNonstandardFee | kTrackingPlus)) | kFragile},
        {"Parcel Return Service", {.mailClass = "216"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(+computed(c.piece).O_EXSVC_AVAILINPUTSERVICES, c.avail) << c.what;
    }
}

// Twelve nonstandard and ten Tracking Plus items ask for 22 places: the list keeps 20, the
// rest (with the two zero-fee items) is dropped and traced, and the rating goes on.
TEST(ExtrasComputation, TheExtrasListOverflowIsDroppedAndTraced) {
    qm::rt::HookRecorder rec;
    const TYPRTQUERYDATA q = computed({.inputs = kNonstandardFee | kTrackingPlus}, 0, 1, 0x7FEFFF);
    EXPECT_EQ(+q.O_EXTRACOUNT, 20);
    // Index 19 is the last place. Twelve nonstandard items and the first eight of the ten Tracking
    // Plus items fill the list, so 70 is kept while 71 and 72 are dropped.
    EXPECT_EQ(+q.O_EXTRACODE[19], 70);
    EXPECT_EQ(+q.O_EXSVC_CHARGES, 0.0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    // The overflow may leave debug lines but must not stop the program, and the completion code
    // stays 1.
    EXPECT_TRUE(rec.stops().empty());
    int traced = 0;
    for (const std::string& line : rec.debugLines()) {
        traced += line.find("Attempt to overflow Extras") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(traced, 4);  // items 71, 72, 35 and 50
}

// ---- through the engine's exported rating call ------------------------------------------

struct MediaTables {
    // Media Mail is the only rate table these tests supply, so the queries below have to stay in
    // that class.
    static std::vector<testkit::TableText> tables() { return {testkit::mediaTable()}; }
};

class ExtrasThroughTheEngine : public testkit::RateFileSuite<MediaTables> {
  protected:
    // Starts from the default piece of the test kit and changes just the weight, then adds the
    // requested services and the COD amount. No declared value is set.
    static TYPRTQUERYDATA media(double pounds, int32_t inputs, double cod) {
        testkit::Piece p;
        p.weight = pounds;
        TYPRTQUERYDATA q = testkit::query(p);
        q.I_EXSVC_INPUTINDICATORS = inputs;
        q.I_EXSVC_CODAMOUNT = cod;
        return q;
    }
};

// COD for 75 costs 11.40 and the electronic receipt 2.00, 13.40 together, on top of a postage of
// 3.49. The plain query proves that 3.49 is the postage without extras, and that the tracking item
// appears when no paid service covers it.
TEST_F(ExtrasThroughTheEngine, FeesJoinTheRatedPostage) {
    TYPRTQUERYDATA q = media(1, kCod | kReturnReceiptElectronic, 75);
    ASSERT_EQ(TARIFF_COMPUTERATE(&q, 0), 1) << q.H_COMPLETIONCODE;
    EXPECT_EQ(itemsOf(q), (Items{{48, 11.40}, {38, 2.00}}));
    EXPECT_DOUBLE_EQ(q.O_EXSVC_CHARGES, 13.40);
    EXPECT_DOUBLE_EQ(q.O_POSTAGE, 3.49 + 13.40);
    EXPECT_DOUBLE_EQ(q.O_SURCHARGEPOSTAGE, 13.40);
    EXPECT_NE(q.O_EXSVC_AVAILINPUTSERVICES & kCodAmount, 0);

    TYPRTQUERYDATA plain = media(1, 0, 0);
    ASSERT_EQ(TARIFF_COMPUTERATE(&plain, 0), 1);
    EXPECT_EQ(itemsOf(plain), (Items{{50, 0}}));
    EXPECT_DOUBLE_EQ(plain.O_POSTAGE, 3.49);
}

// A weight of 71 pounds makes the rating itself fail with -20. With flag 1 the COD fee of 9.20 for
// an amount of 20 is still computed and listed; with flag 0 the extras fields stay at zero.
TEST_F(ExtrasThroughTheEngine, AFailedRatingGetsExtrasOnlyWithTheFlag) {
    TYPRTQUERYDATA with = media(71, kCod, 20);
    EXPECT_EQ(TARIFF_COMPUTERATE(&with, 1), 0);
    EXPECT_EQ(+with.H_COMPLETIONCODE, -20);
    EXPECT_EQ(itemsOf(with), (Items{{48, 9.20}}));  // no zero-fee item with the flag
    EXPECT_NE(+with.W_EXSVC_REQUESTEDSERVICES, 0);
    EXPECT_NE(+with.O_EXSVC_AVAILINPUTSERVICES, 0);
    EXPECT_DOUBLE_EQ(with.O_EXSVC_CHARGES, 9.20);

    TYPRTQUERYDATA without = media(71, kCod, 20);
    EXPECT_EQ(TARIFF_COMPUTERATE(&without, 0), 0);
    EXPECT_EQ(+without.O_EXTRACOUNT, 0);
    EXPECT_EQ(+without.W_EXSVC_REQUESTEDSERVICES, 0);
    EXPECT_EQ(+without.O_EXSVC_CHARGES, 0.0);
}

// Each thread's rating sees the compute-extras flag its own call was given.
TEST_F(ExtrasThroughTheEngine, TheFlagBelongsToTheCallingThread) {
    // Atomic because both threads add to it.
    std::atomic<int> wrong{0};
    const auto rate = [&wrong](uint8_t flag) {
        for (int i = 0; i < 200; ++i) {
            TYPRTQUERYDATA q = media(1, 0, 0);
            TARIFF_COMPUTERATE(&q, flag);
            const bool listed =
                q.O_EXTRACOUNT == 1 && q.O_EXTRACODE[0] == item::kTrackingElectronic;
            // Flag 0 must list the tracking item and flag 1 must not, so a call counts as wrong
            // when the two disagree.
            wrong += listed == (flag == 0) ? 0 : 1;
        }
    };
    // The threads rate at the same time with opposite flags, 200 calls each. A flag shared between
    // threads would show up as items missing in one or extra in the other.
    std::thread without(rate, uint8_t{0});
    std::thread with(rate, uint8_t{1});
    without.join();
    with.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The same one-pound piece rates successfully in FeesJoinTheRatedPostage, so the failure here
// comes from the pair of insurance services alone.
TEST_F(ExtrasThroughTheEngine, AnExtrasRefusalFailsTheRating) {
    TYPRTQUERYDATA q = media(1, kInsured | kBulkInsurance, 0);
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, code::kIncompatible);
}

}  // namespace
}  // namespace qm::tariff::extras
