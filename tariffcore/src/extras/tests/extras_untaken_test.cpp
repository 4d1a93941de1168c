/*
 * Checks that a piece with extra services ticked ends in one of two ways: a positive completion
 * code with no message, or kIncompatible with a message that says which service is not taken. One
 * table-driven test builds its pieces through a small helper per mail class and rates each one
 * through the fixture's computed(). The rows vary both the services and the insured value, because
 * the same pair of services can be taken at one value and refused at another.
 */
#include <gtest/gtest.h>

#include <string>

#include "tariffcore/src/extras/extras_fees.hpp"
#include "tariffcore/src/extras/tests/extras_fixture.hpp"

namespace qm::tariff::extras {
namespace {

using fixture::computed;
using fixture::Piece;
using namespace input;

// Every ticked service is charged, listed as included, or the rating is refused with the
// words that say which one the rules do not take; none goes without a word.
TEST(UntakenExtraServices, ATickedServiceIsChargedOrRefusedInWords) {
    // The value defaults to 0 for the rows that do not tick insurance.
    const auto letter = [](int32_t inputs, double value = 0) {
        return Piece{.mailClass = "201", .piece = "301", .inputs = inputs, .value = value};
    };
    const auto media = [](int32_t inputs, double value = 0) {
        return Piece{.mailClass = "209", .inputs = inputs, .value = value};
    };
    const auto express = [](int32_t inputs) { return Piece{.mailClass = "203", .inputs = inputs}; };
    struct Case {
        const char* what;
        Piece piece;
        std::string refusal;  // empty: every service ticked is taken
    };
    // Several rows come in pairs around the $500.00 insurance line. A letter with receipt and
    // insurance is refused at 200 and taken at 5,000, while media with signature and insurance
    // goes the other way, taken at 200 and refused at 600.
    const Case cases[] = {
        {"letter, receipt and insured 200", letter(kReturnReceiptPaper | kInsured, 200),
         "Insured up to $500.00 does not allow adding the Return Receipt service"},
        {"letter, receipt and insured 5,000", letter(kReturnReceiptPaper | kInsured, 5000), ""},
        {"media, restricted and insured 200", media(kRestrictedDelivery | kInsured, 200),
         "Insured up to $500.00 does not allow adding the Restricted Delivery service"},
        {"media, restricted and insured 600", media(kRestrictedDelivery | kInsured, 600), ""},
        {"media, signature and insured 600", media(kSignConfRetail | kInsured, 600),
         "Insured over $500.00 does not allow adding the Signature Confirmation service"},
        {"media, signature and insured 200", media(kSignConfRetail | kInsured, 200), ""},
        {"media, receipt alone", media(kReturnReceiptPaper),
         "Return Receipt is sold only with Certified, Registered, Insured or COD"},
        {"express, receipt alone", express(kReturnReceiptPaper), ""},
        {"media, restricted alone", media(kRestrictedDelivery),
         "Restricted Delivery is sold only with Certified, Registered, Insured, COD, "
         "Signature Confirmation or Adult Signature"},
        {"letter, certified and fragile", letter(kCertified | kFragile),
         "Certified does not allow adding the Special Handling - Fragile service"},
        {"letter, certified, receipt and tracking",
         letter(kCertified | kReturnReceiptPaper | kTrackingRetail), ""},
        {"letter, signature", letter(kSignConfRetail),
         "The Signature Confirmation service is not sold for this piece"},
        {"media, insured", media(kInsured, 60), ""},
    };
    for (const Case& c : cases) {
        const TYPRTQUERYDATA q = computed(c.piece);
        // A taken piece must also leave the message empty, which the comparison after the branch
        // checks for both outcomes.
        if (c.refusal.empty()) {
            EXPECT_GT(+q.H_COMPLETIONCODE, 0) << c.what << ": " << q.O_ERR50MESSAGE.str();
        } else {
            EXPECT_EQ(+q.H_COMPLETIONCODE, code::kIncompatible) << c.what;
            // A text longer than the field could not come back whole, so this tells a row that is
            // too long from a wrong message.
            EXPECT_LE(c.refusal.size(), decltype(q.O_ERR50MESSAGE)::size) << c.what;
        }
        EXPECT_EQ(q.O_ERR50MESSAGE.str(), c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace qm::tariff::extras
