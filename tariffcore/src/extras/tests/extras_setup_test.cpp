/*
 * Checks which service combinations ExtraServicesSetup allows for a mail class, piece, price type,
 * date and rate case. allowedFor builds a query, runs the setup and returns the allowed mask,
 * which the tests compare in full or through masks of required and forbidden bits. The last test
 * covers an unknown mail class, where the setup reports a stop and ComputeExtras leaves the
 * query's items and postage alone.
 */
#include <gtest/gtest.h>

#include "platform/runtime/hook_recorder.hpp"
#include "tariffcore/src/extras/extras_setup.hpp"
#include "tariffcore/src/extras/tests/extras_fixture.hpp"

namespace qm::tariff::extras {
namespace {

using fixture::Piece;

int32_t allowedFor(const Piece& p) {
    TYPRTQUERYDATA q = fixture::queryOf(p);
    // With all bits set beforehand, a setup that only added bits would fail the checks for absent
    // services.
    q.W_EXSVC_ALLOWEDSERVICES = -1;  // left over from an earlier rating: never survives
    const cRateCase& rc = fixture::rc(p.rateCase);
    EXPECT_TRUE(ExtraServicesSetup(rc, *extrasRateCaseOf(rc), q));
    return q.W_EXSVC_ALLOWEDSERVICES;
}

TEST(ExtrasSetup, PriorityMailAllowsEverythingButFragile) {
    // The sign bit is left out as well, so the full mask is 0x7FFFF7FF.
    const int32_t everything = 0x7FFFFFFF & ~0x800;  // 0x800 is no combination
    EXPECT_EQ(allowedFor({.mailClass = "204"}), everything & ~svc::kFragile);
    // The day matters: it is the first on which nonstandard fees are allowed, and one day earlier
    // that bit would be missing.
    EXPECT_EQ(allowedFor({.rateCase = 27, .date = qm::testkit::day(4, 3, 2022)}), everything);
}

TEST(ExtrasSetup, CombinationsByClassPieceDateAndRateCase) {
    struct Case {
        const char* what;
        Piece piece;
        // Bits that must all be allowed; 0 demands nothing.
        int32_t present;
        // Bits that must all be clear; -1 demands an empty mask. Bits named in neither field are
        // not checked, so a row fixes the whole mask only when the two fields complement each
        // other, as for Marketing parcel 338.
        int32_t absent;
    };
    // Two neighbouring days within RATE027, so the start of the nonstandard fee shows as a change
    // of date and not of rate case.
    const int32_t d0402 = qm::testkit::day(4, 2, 2022);
    const int32_t d0403 = qm::testkit::day(4, 3, 2022);
    const Case cases[] = {
        {"Parcel Return Service", {.mailClass = "216"}, 0, -1},
        {"Marketing parcel 338",
         {.mailClass = "207", .piece = "338"},
         svc::kTrackingElectronic | svc::kTrackingPlus,
         ~(svc::kTrackingElectronic | svc::kTrackingPlus)},
        {"Marketing parcel 304", {.mailClass = "207", .piece = "304"}, 0, -1},
        {"Marketing parcel 338 in RATE018",
         {.rateCase = 18, .mailClass = "205", .piece = "338"},
         0,
         -1},
        {"Marketing parcel 338 in RATE019: no Tracking Plus yet",
         {.rateCase = 19, .mailClass = "207", .piece = "338"},
         svc::kTrackingElectronic,
         ~svc::kTrackingElectronic},
        {"Priority Mail a day before nonstandard fees",
         {.rateCase = 27, .date = d0402},
         svc::kTrackingPlus | svc::kFragile,
         svc::kNonstandardFee},
        {"Priority Mail from 04-03-2022", {.rateCase = 27, .date = d0403}, svc::kNonstandardFee, 0},
        {"Retail Ground retail parcel", {.mailClass = "211"}, svc::kNonstandardFee | svc::kCod, 0},
        {"Retail Ground commercial parcel",
         {.mailClass = "212", .priceType = "102"},
         svc::kTrackingPlus,
         svc::kNonstandardFee},
        {"Retail Ground retail flat",
         {.mailClass = "211", .piece = "303"},
         0,
         svc::kNonstandardFee},
        {"Critical Mail",
         {.mailClass = "204", .piece = "318", .priceType = "104"},
         svc::kSignConfPlain | svc::kInsuredAll | svc::kAdult,
         svc::kReturnReceipt | svc::kCodAll | svc::kTrackingPlus | svc::kSignConfRestricted |
             svc::kNonstandardFee},
        {"First-Class Mail: electronic Signature Confirmation only",
         {.mailClass = "201"},
         svc::kSignConfElectronic | svc::kSignConfElectronicRd | svc::kRegisteredAll,
         svc::kSignConfRetail | svc::kSignConfRetailRd},
        {"First-Class Package Service",
         {.mailClass = "202"},
         svc::kSignConfElectronic | svc::kCertifiedAll,
         svc::kSignConfRetail | svc::kSignConfRetailRd},
        {"Bound Printed Matter",
         {.mailClass = "215"},
         svc::kCodAll,
         svc::kTrackingPlus | svc::kNonstandardFee | svc::kAdult},
        {"Parcel Select Lightweight",
         {.mailClass = "214"},
         svc::kInsuredWithAdult,
         svc::kCodAll | svc::kFragile},
        {"Nonprofit Marketing Mail",
         {.mailClass = "208"},
         svc::kInsuredAll | svc::kReturnReceipt,
         svc::kCodAll | svc::kReturnReceiptMerchandise},
        {"Fragile for Priority Mail Express in RATE027",
         {.rateCase = 27, .mailClass = "203"},
         svc::kFragile,
         0},
        {"no Fragile for Lightweight in RATE027",
         {.rateCase = 27, .mailClass = "214"},
         0,
         svc::kFragile},
        {"Merchandise receipt for Media Mail in RATE024",
         {.rateCase = 24, .mailClass = "209"},
         svc::kReturnReceiptMerchandise,
         svc::kTrackingPlus},
        {"no merchandise receipt for Media Mail in RATE025",
         {.rateCase = 25, .mailClass = "209"},
         0,
         svc::kReturnReceiptMerchandise},
        {"nothing new in RATE026", {.rateCase = 26}, 0, svc::kNonstandardFee | svc::kTrackingPlus},
    };
    for (const Case& c : cases) {
        const int32_t allowed = allowedFor(c.piece);
        // Comparing with the mask itself requires every bit of it; a test for nonzero would pass
        // with just one of them.
        EXPECT_EQ(allowed & c.present, c.present) << c.what;
        EXPECT_EQ(allowed & c.absent, 0) << c.what;
    }
}

TEST(ExtrasSetup, UnknownMailClassStopsAndAllowsNothing) {
    // Created before the setup runs, so that it is in place when the stop is reported.
    qm::rt::HookRecorder rec;
    TYPRTQUERYDATA q = fixture::queryOf({.mailClass = "217"});
    q.W_EXSVC_ALLOWEDSERVICES = 5;
    const cRateCase& rc = fixture::rc(28);
    EXPECT_FALSE(ExtraServicesSetup(rc, *extrasRateCaseOf(rc), q));
    // The mask is cleared even on failure, so the 5 from before cannot pass for a result.
    EXPECT_EQ(+q.W_EXSVC_ALLOWEDSERVICES, 0);
    // Fatal on failure, because the next line reads the first entry and needs it to exist.
    ASSERT_EQ(rec.stops().size(), 1u);
    EXPECT_EQ(rec.stops()[0], "ExtraServicesSetup -- Unidentifiable Mail");
    // Nothing else of the step runs: no fee, no item, no total.
    q.I_EXSVC_INPUTINDICATORS = input::kCertified;
    // A nonzero start tells untouched postage from postage reset to zero; charging Certified would
    // raise it above 2.00.
    q.O_POSTAGE = 2.0;
    EXPECT_FALSE(ComputeExtras(rc, *extrasRateCaseOf(rc), q, true));
    EXPECT_EQ(+q.O_EXTRACOUNT, 0);
    EXPECT_EQ(+q.O_POSTAGE, 2.0);
    EXPECT_EQ(+q.O_EXSVC_AVAILINPUTSERVICES, 0);
}

}  // namespace
}  // namespace qm::tariff::extras
