/*
 * Checks how the raw check boxes of a request are turned into the service combinations that are
 * later priced. A piece becomes a query, ExtraServicesSetup and then NormaliseExtras run on it,
 * and two results are read back: the requested combinations and whether tracking is covered.
 * Nothing is priced here, so a row may ask for COD or insurance without giving an amount.
 */
#include <gtest/gtest.h>

#include "tariffcore/src/extras/extras_setup.hpp"
#include "tariffcore/src/extras/tests/extras_fixture.hpp"

namespace qm::tariff::extras {
namespace {

using fixture::Piece;

// The two outcomes are independent. Tracking can be covered while nothing is requested, as for a
// Return Receipt alone on Priority Mail.
struct Normalised {
    int32_t requested;
    bool trackingCovered;
};

// The order of the two calls matters: the setup works out what the mail class allows, and that
// limits the combinations, as the Media Mail rows show. The setup's result is not tested here, so
// a row must use a mail class that it knows; an unknown one makes it return false.
Normalised normalised(const Piece& p) {
    TYPRTQUERYDATA q = fixture::queryOf(p);
    const cRateCase& rc = fixture::rc(p.rateCase);
    const ExtrasRateCase& rates = *extrasRateCaseOf(rc);
    ExtraServicesSetup(rc, rates, q);
    NormaliseExtras(rc, rates, q);
    // The indicator word is masked down to one bit, so other bits in it cannot affect the
    // comparison.
    return {q.W_EXSVC_REQUESTEDSERVICES, (q.W_BINARYWORKINDICATORS & work::kTrackingCovered) != 0};
}

using namespace input;

// Services that do not fit are mostly dropped or replaced by a simpler form, not refused. The rows
// therefore look at what is left of a request and not at a completion code.
TEST(ExtrasRules, CheckBoxesBecomeCombinations) {
    struct Case {
        const char* what;
        Piece piece;
        // Compared as a whole mask, so an extra combination fails the row just as a missing one
        // does. 0 means that nothing of the request is left.
        int32_t requested;
        bool covered;
    };
    // Value limits are exact: Registered counts 0.01 as no value but 0.02 as one, and Insured
    // keeps Restricted Delivery at 500.01 but not at 500.00. When both forms are ticked, tracking
    // takes retail but Signature Confirmation takes electronic. The lead decides between rivals:
    // with an electronic receipt and an electronic signature, Certified keeps the receipt and COD
    // keeps the signature. A low insured value goes with the merchandise receipt and signature, a
    // high one with the paper receipt.
    const Case cases[] = {
        {"Registered, value 0.01 counts as none",
         {.inputs = kRegistered, .value = 0.01},
         svc::kRegistered,
         true},
        {"Registered with a value",
         {.inputs = kRegistered, .value = 0.02},
         svc::kRegisteredValue,
         true},
        {"Registered RD with COD",
         {.inputs = kRegistered | kRestrictedDelivery | kCod},
         svc::kRegisteredRd | svc::kRegisteredCodRd,
         true},
        {"Registered on Media Mail is not allowed: no companions",
         {.mailClass = "209", .inputs = kRegistered | kCod},
         svc::kRegistered,
         true},
        {"Insured RD at the threshold",
         {.inputs = kInsured | kRestrictedDelivery, .value = 500.00},
         svc::kInsured,
         false},
        {"Insured RD above it",
         {.inputs = kInsured | kRestrictedDelivery, .value = 500.01},
         svc::kInsuredRd,
         false},
        {"Insured adult on Media Mail falls back to plain insurance",
         {.mailClass = "209", .priceType = "102", .inputs = kInsured | kAdultSignature},
         svc::kInsured,
         false},
        {"Insured adult RD on Priority Mail commercial",
         {.priceType = "102",
          .inputs = kInsured | kAdultSignature | kRestrictedDelivery,
          .value = 600},
         svc::kInsuredAdultRd,
         false},
        {"Insured RD adult at retail",
         {.inputs = kInsured | kAdultSignature | kRestrictedDelivery, .value = 600},
         svc::kInsuredRd,
         false},
        {"Insured on a Nonprofit letter: nothing, tracking still handled",
         {.mailClass = "206", .piece = "301", .inputs = kInsured | kTrackingElectronic},
         0,
         true},
        {"Insured on a Marketing parcel: tracking alone",
         {.mailClass = "207", .piece = "338", .inputs = kInsured | kTrackingElectronic},
         svc::kTrackingElectronic,
         false},
        {"Insured at most T with a merchandise receipt and signature",
         {.priceType = "102",
          .inputs = kInsured | kReturnReceiptMerchandise | kSignConfRetail | kRestrictedDelivery |
                    kAdultSignature,
          .value = 100},
         svc::kInsuredAdultRd | svc::kReturnReceiptMerchandise | svc::kSignConfRetail,
         false},
        {"Insured above T takes the paper receipt only",
         {.inputs = kInsured | kReturnReceiptPaper | kSignConfRetail, .value = 501},
         svc::kInsured | svc::kReturnReceiptPaper,
         false},
        {"both tracking forms: retail", {.inputs = kTracking}, svc::kTrackingRetail, false},
        {"both signature forms: electronic", {.inputs = kSignConf}, svc::kSignConfElectronic, true},
        {"Return Receipt alone on Priority Mail", {.inputs = kReturnReceiptPaper}, 0, true},
        {"Return Receipt paper on Express",
         {.mailClass = "203", .inputs = kReturnReceipt},
         svc::kReturnReceiptPaper,
         true},
        {"Return Receipt electronic on Express",
         {.mailClass = "203", .inputs = kReturnReceiptElectronic},
         0,
         true},
        {"Certified adult at retail",
         {.inputs = kCertified | kAdultSignature},
         svc::kCertified,
         true},
        {"Certified adult at Commercial Plus",
         {.priceType = "104", .inputs = kCertified | kAdultSignature},
         svc::kCertifiedAdult,
         true},
        {"Certified RD adult at Commercial Plus: no electronic receipt with an adult signature",
         {.priceType = "104",
          .inputs = kCertified | kAdultSignature | kRestrictedDelivery | kReturnReceiptElectronic},
         svc::kCertifiedAdultRd,
         true},
        {"Certified with an electronic receipt",
         {.inputs = kCertified | kReturnReceiptElectronic | kSignConfElectronic},
         svc::kCertified | svc::kReturnReceiptElectronic,
         true},
        {"COD with a receipt refused electronically by the signature",
         {.inputs = kCod | kReturnReceiptElectronic | kSignConfElectronic},
         svc::kCod | svc::kSignConfElectronic,
         true},
        {"retail signature on a First-Class parcel",
         {.mailClass = "202", .inputs = kSignConfRetail},
         0,
         true},
        {"electronic signature on a First-Class parcel",
         {.mailClass = "202", .inputs = kSignConfElectronic},
         svc::kSignConfElectronic,
         true},
        {"signature on a First-Class letter",
         {.mailClass = "201", .piece = "301", .inputs = kSignConf},
         0,
         true},
        {"Restricted Delivery alone", {.inputs = kRestrictedDelivery}, 0, false},
        {"adult signature alone at commercial price",
         {.priceType = "102", .inputs = kAdultSignature | kRestrictedDelivery},
         svc::kAdultSignatureRd,
         true},
        {"nonstandard fee and Tracking Plus beside a lead",
         {.inputs = kCertified | kNonstandardFee | kTrackingPlus},
         svc::kCertified | svc::kNonstandardFee | svc::kTrackingPlus,
         true},
        {"no nonstandard fee or Tracking Plus in RATE026",
         {.rateCase = 26, .inputs = kNonstandardFee | kTrackingPlus},
         0,
         false},
        {"Nonprofit Marketing tracking in RATE018",
         {.rateCase = 18, .mailClass = "208", .inputs = kTrackingElectronic},
         0,
         true},
        {"Nonprofit Marketing tracking from RATE019",
         {.rateCase = 19, .mailClass = "208", .inputs = kTrackingElectronic},
         svc::kTrackingElectronic,
         false},
        {"Regular Marketing Mail takes no tracking",
         {.mailClass = "205", .inputs = kTracking},
         0,
         true},
    };
    // A fresh query is built for each row, so work fields filled by one row cannot reach the next.
    for (const Case& c : cases) {
        const Normalised n = normalised(c.piece);
        EXPECT_EQ(n.requested, c.requested) << c.what;
        EXPECT_EQ(n.trackingCovered, c.covered) << c.what;
    }
}

}  // namespace
}  // namespace qm::tariff::extras
