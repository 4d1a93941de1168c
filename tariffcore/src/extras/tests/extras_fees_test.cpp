/*
 * Prices extra services for one mail piece and checks the fee list, the completion code and the
 * totals. A table row pairs a piece with the expected result; expectFees sends the piece through
 * the fixture's computed, which builds a fresh query and runs ComputeExtras on it, and compares
 * what comes back. Where the message text or diagnostic matters, a test reads the returned query
 * directly. The tables go from value limits through combinations and list-only items to earlier
 * rate cases.
 */
#include <gtest/gtest.h>

#include "tariffcore/src/extras/extras_fees.hpp"
#include "tariffcore/src/extras/tests/extras_fixture.hpp"

namespace qm::tariff::extras {
namespace {

using fixture::computed;
using fixture::Items;
using fixture::itemsOf;
using fixture::Piece;
using namespace input;

// A Piece starts as RATE028, class 204, piece 304, retail price 101, with no inputs and zero
// amounts, so a row names only what differs from that.
struct FeeCase {
    const char* what;
    Piece piece;
    // Compared by order and count as well as by content, so a row lists its items in the order in
    // which the extras list holds them.
    Items items;
    // queryOf puts 1 into the query beforehand, so a row without a code expects no refusal. A
    // refusal row may still list items.
    int32_t code = 1;
};

// Fee items only (the compute-extras flag 1 leaves the zero-fee items out); the charges are
// the sum of the listed fees but for the list-only items 51 to 72.
void expectFees(const FeeCase& c, uint8_t batch = 0, int32_t bits = 0) {
    const TYPRTQUERYDATA q = computed(c.piece, 1, batch, bits);
    EXPECT_EQ(itemsOf(q), c.items) << c.what;
    EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << c.what;
    double charged = 0.0;
    for (const auto& i : c.items) {
        // In the batch case the list adds up to 42.09, but only item 44 counts and the charge is
        // 4.10. Negative fees count too: 3.35 and -0.80 make 2.55.
        charged += i.code < item::kFirstNonstandard ? i.fee : 0.0;
    }
    EXPECT_NEAR(q.O_EXSVC_CHARGES, charged, 1e-9) << c.what;
    // The query starts with zero postage, so the postage after the step is the extras charge
    // alone.
    EXPECT_NEAR(q.O_POSTAGE, charged, 1e-9) << c.what;
    EXPECT_NEAR(q.O_SURCHARGEPOSTAGE, charged, 1e-9) << c.what;
}

// A band includes its upper limit: 50.00 costs 2.60 and 50.01 costs 3.35. Above 600 the insured
// fees fit 1.65 for each started 100, so 5,000.00 gives 11.00 + 44 x 1.65 = 83.60. Registered
// value above 25,000 keeps item 31 at 66.30 and adds item 32, which fits 1.95 for each started
// 1,000: 15,000,000 is 14,975 steps, or 29,201.25.
TEST(ExtraServiceFees, ValueBandsAndLimits) {
    // Class 209 pays for insurance from the first cent, so the low bands show here. Classes 203
    // and 204 at price 102 include the first 100.00 and list nothing for it.
    const auto media = [](int32_t inputs, double value, double cod = 0.0) {
        return Piece{.mailClass = "209", .inputs = inputs, .value = value, .cod = cod};
    };
    const auto priority = [](int32_t inputs, double value, const char* mailClass = "204") {
        return Piece{.mailClass = mailClass, .priceType = "102", .inputs = inputs, .value = value};
    };
    // The COD fees above 50 fit 2.50 for each further started 100 above 100: 1,000.00 gives 11.40
    // + 9 x 2.50 = 33.90. A missing amount and an excessive one have separate codes, and both
    // leave the list empty.
    const FeeCase cases[] = {
        {"insured 0.01", media(kInsured, 0.01), {{44, 2.60}}},
        {"insured 50.00", media(kInsured, 50.00), {{44, 2.60}}},
        {"insured 50.01", media(kInsured, 50.01), {{44, 3.35}}},
        {"insured 600.00", media(kInsured, 600.00), {{44, 11.00}}},
        {"insured 600.01", media(kInsured, 600.01), {{44, 12.65}}},
        {"insured 5,000.00", media(kInsured, 5000.00), {{44, 83.60}}},
        {"insured 5,000.01", media(kInsured, 5000.01), {}, code::kInsuredValueTooHigh},
        {"insured without value", media(kInsured, 0.0), {}, code::kNoDeclaredValue},
        {"COD 50.00", media(kCod, 0, 50.00), {{48, 9.20}}},
        {"COD 50.01", media(kCod, 0, 50.01), {{48, 11.40}}},
        {"COD 100.01", media(kCod, 0, 100.01), {{48, 13.90}}},
        {"COD 1,000.00", media(kCod, 0, 1000.00), {{48, 33.90}}},
        {"COD 1,000.01", media(kCod, 0, 1000.01), {}, code::kCodAmountTooHigh},
        {"COD without amount", media(kCod, 0, 0.0), {}, code::kNoCodAmount},
        {"registered", priority(kRegistered, 0), {{30, 14.65}}},
        {"registered 100.00", priority(kRegistered, 100.00), {{31, 15.25}}},
        {"registered 1,000.01", priority(kRegistered, 1000.01), {{31, 21.45}}},
        {"registered 25,000.00", priority(kRegistered, 25000.00), {{31, 66.30}}},
        {"registered 25,000.01", priority(kRegistered, 25000.01), {{31, 66.30}, {32, 1.95}}},
        {"registered 15,000,000.00", priority(kRegistered, 15e6), {{31, 66.30}, {32, 29201.25}}},
        {"registered above 15,000,000.00",
         priority(kRegistered, 15e6 + 0.01),
         {},
         code::kRegisteredValueTooHigh},
        {"Express insured 100.00: included", priority(kInsured, 100.00, "203"), {}},
        {"Express insured 100.01", priority(kInsured, 100.01, "203"), {{44, 4.10}}},
        {"Priority insured 100.00: included", priority(kInsured, 100.00), {}},
        {"Priority insured 100.01", priority(kInsured, 100.01), {{44, 4.10}}},
    };
    for (const FeeCase& c : cases) {
        expectFees(c);
    }
}

// The leading service comes first in the list, and a companion's fee can depend on it. Item 34
// costs 6.35 beside Certified but 6.25 beside Registered or COD; item 43 costs 6.35 beside
// Certified but 8.75 beside insurance.
TEST(ExtraServiceFees, CombinationsAndRestrictedDelivery) {
    // Insured rows with Restricted Delivery but no adult signature declare 600, because at 500.00
    // or less the restriction is dropped. Adult signature rows need a commercial price type, as
    // retail drops that service. In the refused COD row the earlier work stands: items 30 and 34
    // stay listed and 14.65 + 6.25 = 20.90 stays charged.
    const FeeCase cases[] = {
        {"Registered with COD",
         {.inputs = kRegistered | kCod, .cod = 20},
         {{30, 14.65}, {33, 7.05}}},
        {"Registered RD: item 34 at the lower fee",
         {.inputs = kRegistered | kRestrictedDelivery},
         {{30, 14.65}, {34, 6.25}}},
        {"Registered COD refused keeps what came before",
         {.inputs = kRegistered | kRestrictedDelivery | kCod, .cod = 1000.01},
         {{30, 14.65}, {34, 6.25}},
         code::kCodAmountTooHigh},
        {"Certified with adult RD",
         {.priceType = "104", .inputs = kCertified | kAdultSignature | kRestrictedDelivery},
         {{41, 4.00}, {43, 6.35}}},
        {"Certified with adult",
         {.priceType = "104", .inputs = kCertified | kAdultSignature},
         {{41, 4.00}, {42, 6.35}}},
        {"Certified Priority Mail RD",
         {.inputs = kCertified | kRestrictedDelivery},
         {{41, 4.00}, {34, 6.35}}},
        {"Certified with paper receipt",
         {.inputs = kCertified | kReturnReceiptPaper},
         {{41, 4.00}, {37, 3.25}}},
        {"Insured with adult RD",
         {.priceType = "102",
          .inputs = kInsured | kAdultSignature | kRestrictedDelivery,
          .value = 600},
         {{44, 11.00}, {43, 8.75}}},
        {"insured Priority Mail RD",
         {.inputs = kInsured | kRestrictedDelivery, .value = 600},
         {{44, 11.00}, {34, 6.25}}},
        {"insured First-Class Mail RD",
         {.mailClass = "201", .inputs = kInsured | kRestrictedDelivery, .value = 600},
         {{44, 11.00}, {34, 6.35}}},
        {"insured Library Mail RD",
         {.mailClass = "210", .inputs = kInsured | kRestrictedDelivery, .value = 600},
         {{44, 11.00}, {34, 6.25}}},
        {"insured with adult signature at commercial price",
         {.mailClass = "213",
          .priceType = "102",
          .inputs = kInsured | kAdultSignature,
          .value = 60},
         {{44, 3.35}, {42, 8.50}}},
        {"COD RD with paper receipt",
         {.mailClass = "213",
          .inputs = kCod | kRestrictedDelivery | kReturnReceiptPaper,
          .cod = 10},
         {{48, 9.20}, {34, 6.25}, {37, 3.25}}},
        {"COD parcel with retail signature",
         {.mailClass = "213", .inputs = kCod | kSignConfRetail, .cod = 10},
         {{48, 9.20}, {39, 3.65}}},
        {"signature RD leads",
         {.inputs = kSignConfElectronic | kRestrictedDelivery},
         {{40, 3.10}, {34, 6.25}}},
        {"Express receipt leads with adult",
         {.mailClass = "203", .priceType = "102", .inputs = kReturnReceiptPaper | kAdultSignature},
         {{37, 3.25}, {42, 8.50}}},
        {"receipt leading with tracking: no tracking item",
         {.mailClass = "203", .inputs = kReturnReceiptPaper | kTrackingRetail},
         {{37, 3.25}}},
        {"merchandise receipt leading prices its tracking",
         {.inputs = kReturnReceiptMerchandise | kTrackingRetail},
         {{49, 0.00}}},
        {"electronic tracking", {.mailClass = "213", .inputs = kTrackingElectronic}, {{50, 0.00}}},
        {"Marketing parcel tracking",
         {.mailClass = "207", .piece = "338", .inputs = kTrackingElectronic},
         {{50, 0.26}}},
        {"a combination the class does not allow is refused",
         {.mailClass = "209", .inputs = kCertified},
         {},
         code::kIncompatible},
    };
    for (const FeeCase& c : cases) {
        expectFees(c);
    }
}

// When a request holds several conflicts, the order of the checks decides the text. Insured with
// Bulk-Insured is reported ahead of any conflict with Registered, and Certified is named ahead of
// Insured, so reordering the checks changes the messages.
TEST(ExtraServiceFees, IncompatibleInputsAreRefusedBeforeAnyItem) {
    struct Case {
        int32_t inputs;
        const char* text;
    };
    const Case cases[] = {
        {kInsured | kBulkInsurance | kRegistered, "Specify Insured or Bulk-Insured, but not both"},
        {kRegistered | kCertified,
         "Register does not allow adding the incompatible Certified service"},
        {kRegistered | kCertified | kInsured,
         "Register does not allow adding the incompatible Certified service"},
        {kRegistered | kBulkInsurance,
         "Register does not allow adding the incompatible Insured service"},
        {kCertified | kCod, "Certified does not allow adding the incompatible COD service"},
        {kInsured | kCod, "Insured does not allow adding the incompatible COD service"},
    };
    for (const Case& c : cases) {
        // Both amounts are 60, within the limits, so a missing or excessive amount cannot cause
        // the refusal.
        const TYPRTQUERYDATA q = computed({.inputs = c.inputs, .value = 60, .cod = 60});
        EXPECT_EQ(+q.H_COMPLETIONCODE, code::kIncompatible) << c.text;
        EXPECT_EQ(q.O_ERR50MESSAGE.view(), c.text);
        EXPECT_EQ(+q.O_EXTRACOUNT, 0) << c.text;
    }
    EXPECT_EQ(+computed({.inputs = kRegistered | kCod, .cod = 10}).H_COMPLETIONCODE, 1);
}

// Bulk insurance is for Parcel Select Lightweight and Nonprofit parcels only, and those take
// no other insurance: the wrong kind is refused with its own code and a text, nothing priced.
TEST(ExtraServiceFees, InsuranceOfTheWrongKindIsRefused) {
    // The nonstandard fee is requested too, with selectors that list three items on class 204, so
    // the empty list must hold for more than the insurance.
    const TYPRTQUERYDATA bulk = computed(
        {.mailClass = "209", .inputs = kBulkInsurance | kNonstandardFee, .value = 124, .cod = 1});
    EXPECT_EQ(+bulk.H_COMPLETIONCODE, code::kWrongInsuranceKind);
    EXPECT_EQ(+bulk.O_EXTRACOUNT, 0);
    EXPECT_NE(bulk.H_ERRORDIAGNOSTIC.view().find("Bulk insurance"), std::string_view::npos);

    const TYPRTQUERYDATA plain = computed({.mailClass = "214", .inputs = kInsured, .value = 60});
    EXPECT_EQ(+plain.H_COMPLETIONCODE, code::kWrongInsuranceKind);
    EXPECT_EQ(+plain.O_EXTRACOUNT, 0);
    EXPECT_FALSE(plain.H_ERRORDIAGNOSTIC.blank());

    // Item 44 has the plain insurance fee for 60.00, and item 45 takes 0.80 off it, so 2.55 is
    // charged.
    expectFees({"bulk insurance on Lightweight",
                {.mailClass = "214", .inputs = kBulkInsurance, .value = 60},
                {{44, 3.35}, {45, -0.80}}});
    expectFees({"bulk insurance on a Nonprofit parcel",
                {.mailClass = "206", .piece = "304", .inputs = kBulkInsurance, .value = 60},
                {{44, 3.35}, {45, -0.80}}});
}

// Here the declared value and COD amount are selectors, not money. For the nonstandard fee the
// digits of the value name groups and the COD amount names a column: 124 with 1 gives items 52, 56
// and 60, and 2 with 4 gives 58. In the batch form bits select items: bit 0 gives 51, bit 6 gives
// 57, bit 11 gives 62 and bit 22 gives 72. Bits 12 and 13 together add only item 63, so the
// numbering shifts by one after bit 11.
TEST(ExtraServiceFees, NonstandardFeesAndTrackingPlusAreListedOnly) {
    // For Tracking Plus, value 2 picks the plain form and 3 the signature form, while cod picks
    // the period: 3 with 10 is item 72.
    const auto piece = [](int32_t inputs, double value, double cod) {
        return Piece{.inputs = inputs, .value = value, .cod = cod};
    };
    // Selectors that match no item are not an error: nothing is listed or charged, and the code
    // stays 1.
    const FeeCase cases[] = {
        {"L1, L2, L4 at None/Origin",
         piece(kNonstandardFee, 124, 1),
         {{52, 4.00}, {56, 15.00}, {60, 15.00}}},
        {"L2 at DDU", piece(kNonstandardFee, 2, 4), {{58, 7.50}}},
        {"L1 and L4 with no entry", piece(kNonstandardFee, 14, 0), {{51, 4.00}, {59, 15.00}}},
        {"no such group", piece(kNonstandardFee, 3, 1), {}},
        {"no such column", piece(kNonstandardFee, 1, 3), {}},
        {"Tracking Plus 6 months", piece(kTrackingPlus, 2, 0), {{63, 0.99}}},
        {"Tracking Plus signature 10 years", piece(kTrackingPlus, 3, 10), {{72, 6.75}}},
        {"no such Tracking Plus", piece(kTrackingPlus, 3, 1), {}},
    };
    for (const FeeCase& c : cases) {
        expectFees(c);
    }
    // The batch form selects by bits and leaves the declared value and COD amount alone.
    expectFees({"batch",
                {.inputs = kNonstandardFee | kTrackingPlus | kInsured, .value = 160},
                {{44, 4.10}, {51, 4.00}, {57, 11.25}, {62, 15.00}, {63, 0.99}, {72, 6.75}}},
               1, 0x1 | 0x40 | 0x800 | 0x1000 | 0x2000 | 0x400000);
}

// What the older fee classes do otherwise, one case per difference.
TEST(ExtraServiceFees, EarlierRateCases) {
    // The RATE020 rows use this day instead of the fixture's choice. The RATE027 nonstandard fee
    // row also sets its day, since that fee begins part way through the rate case.
    const int32_t d20170903 = qm::testkit::day(9, 3, 2017);
    // Several rows matter only against a neighbour. Item 43 costs 5.75 with or without Certified
    // in RATE016, but 4.95 with it and 5.95 alone in RATE018. Item 34 is 5.40 for both Certified
    // Priority Mail and insured Library Mail in RATE025, but 6.00 and 5.85 in RATE026. A service
    // that the rate case lacks is dropped without a refusal, like the merchandise receipt in
    // RATE025.
    const FeeCase cases[] = {
        {"RATE019 Registered COD",
         {.rateCase = 19, .inputs = kRegistered | kCod, .cod = 5},
         {{30, 11.70}, {33, 5.65}}},
        {"RATE020 Registered COD",
         {.rateCase = 20, .inputs = kRegistered | kCod, .cod = 5, .date = d20170903},
         {{30, 11.70}, {33, 5.65}}},
        {"RATE020 Certified",
         {.rateCase = 20, .inputs = kCertified, .date = d20170903},
         {{41, 3.35}}},
        {"RATE016 Certified adult RD",
         {.rateCase = 16,
          .priceType = "104",
          .inputs = kCertified | kAdultSignature | kRestrictedDelivery},
         {{41, 3.45}, {43, 5.75}}},
        {"RATE016 adult RD alone",
         {.rateCase = 16, .priceType = "104", .inputs = kAdultSignature | kRestrictedDelivery},
         {{43, 5.75}}},
        {"RATE018 Certified adult RD",
         {.rateCase = 18,
          .priceType = "104",
          .inputs = kCertified | kAdultSignature | kRestrictedDelivery},
         {{41, 3.30}, {43, 4.95}}},
        {"RATE018 adult RD alone",
         {.rateCase = 18, .priceType = "104", .inputs = kAdultSignature | kRestrictedDelivery},
         {{43, 5.95}}},
        {"RATE024 insured with a merchandise receipt",
         {.rateCase = 24, .inputs = kInsured | kReturnReceiptMerchandise, .value = 200},
         {{44, 3.55}, {46, 4.30}}},
        {"RATE024 merchandise receipt alone",
         {.rateCase = 24, .inputs = kReturnReceiptMerchandise},
         {{46, 4.30}}},
        {"RATE025 no merchandise receipt",
         {.rateCase = 25, .inputs = kInsured | kReturnReceiptMerchandise, .value = 200},
         {{44, 3.60}}},
        {"RATE018 Nonprofit parcel tracking",
         {.rateCase = 18, .mailClass = "206", .inputs = kTrackingElectronic},
         {{50, 0.35}}},
        {"RATE019 Marketing parcel tracking",
         {.rateCase = 19, .mailClass = "207", .piece = "338", .inputs = kTrackingElectronic},
         {{50, 0.37}}},
        {"RATE019 Nonprofit Marketing tracking",
         {.rateCase = 19, .mailClass = "208", .piece = "301", .inputs = kTrackingElectronic},
         {{50, 0.37}}},
        {"RATE027 retail Priority Mail insured 75.00",
         {.rateCase = 27, .inputs = kInsured, .value = 75},
         {{44, 3.15}}},
        {"RATE027 Commercial Plus Priority Mail insured 75.00: included",
         {.rateCase = 27, .priceType = "104", .inputs = kInsured, .value = 75},
         {}},
        {"RATE028 retail Priority Mail insured 75.00: included",
         {.rateCase = 28, .inputs = kInsured, .value = 75},
         {}},
        {"RATE026 nonstandard fee and Tracking Plus",
         {.rateCase = 26, .inputs = kNonstandardFee | kTrackingPlus, .value = 2, .cod = 0},
         {}},
        {"RATE027 nonstandard fee",
         {.rateCase = 27,
          .inputs = kNonstandardFee,
          .value = 1,
          .cod = 2,
          .date = qm::testkit::day(5, 1, 2022)},
         {{53, 3.00}}},
        {"RATE025 Certified Priority Mail RD",
         {.rateCase = 25, .inputs = kCertified | kRestrictedDelivery},
         {{41, 3.60}, {34, 5.40}}},
        {"RATE025 insured Library Mail RD",
         {.rateCase = 25,
          .mailClass = "210",
          .inputs = kInsured | kRestrictedDelivery,
          .value = 600},
         {{44, 9.70}, {34, 5.40}}},
        {"RATE026 Certified Priority Mail RD",
         {.rateCase = 26, .inputs = kCertified | kRestrictedDelivery},
         {{41, 3.75}, {34, 6.00}}},
        {"RATE026 insured Library Mail RD",
         {.rateCase = 26,
          .mailClass = "210",
          .inputs = kInsured | kRestrictedDelivery,
          .value = 600},
         {{44, 10.35}, {34, 5.85}}},
        {"RATE027 fragile is charged",
         {.rateCase = 27, .mailClass = "213", .inputs = kFragile},
         {{47, 12.15}}},
        {"RATE022 adult RD full fee",
         {.rateCase = 22, .priceType = "102", .inputs = kAdultSignature | kRestrictedDelivery},
         {{43, 6.66}}},
    };
    for (const FeeCase& c : cases) {
        expectFees(c);
    }
}

}  // namespace
}  // namespace qm::tariff::extras
