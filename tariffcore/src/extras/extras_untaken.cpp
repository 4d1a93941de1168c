/*
 * Finds the first ticked service that no taken combination carries and words the refusal for it.
 * Ticked boxes and taken combinations are different sets of bits, so carried first translates the
 * combinations into the boxes they account for. untakenService then walks kTicked once,
 * remembering the first taken service as the leader and stopping at the first untaken one. The
 * text depends on whether a leader was met before that point.
 */
#include "tariffcore/src/extras/extras_untaken.hpp"

#include <string_view>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/src/extras/extras_bits.hpp"
#include "tariffcore/src/extras/extras_fees.hpp"

namespace qm::tariff::extras {
namespace {

// The services a clerk ticks, in the order the rules lead with them; alternatives of one
// service (paper or electronic receipt, retail or electronic tracking) count as one.
struct Ticked {
    // May hold several bits for alternatives; any one of them counts as the service being ticked.
    int32_t inputs;
    std::string_view name;
};
// The order matters twice: it decides which taken service is named as the leader, and which
// untaken one is reported when there are several.
constexpr Ticked kTicked[] = {
    {input::kRegistered, "Registered"},
    {input::kCertified, "Certified"},
    {input::kAnyInsurance, "Insured"},
    {input::kCod, "COD"},
    {input::kReturnReceipt, "Return Receipt"},
    {input::kSignConf, "Signature Confirmation"},
    {input::kAdultSignature, "Adult Signature"},
    {input::kReturnReceiptMerchandise, "Return Receipt for Merchandise"},
    {input::kRestrictedDelivery, "Restricted Delivery"},
    {input::kFragile, "Special Handling - Fragile"},
    {input::kTracking, "USPS Tracking"},
};

// What each combination carries of the ticked services.
struct Carried {
    int32_t services;
    int32_t inputs;
};
constexpr int32_t kRd = input::kRestrictedDelivery;
constexpr int32_t kAdult = input::kAdultSignature;
// The matches are joined with OR, so the order of rows is free. A new combination needs a row
// here, or the boxes it covers would be reported as untaken.
constexpr Carried kCarried[] = {
    {svc::kTracking, input::kTracking},
    {svc::kSignConfPlain, input::kSignConf},
    {svc::kSignConfRestricted, input::kSignConf | kRd},
    {svc::kReturnReceipt, input::kReturnReceipt},
    {svc::kReturnReceiptMerchandise, input::kReturnReceiptMerchandise},
    {svc::kAdultSignature, kAdult},
    {svc::kAdultSignatureRd, kAdult | kRd},
    {svc::kFragile, input::kFragile},
    {svc::kCertified, input::kCertified},
    {svc::kCertifiedRd, input::kCertified | kRd},
    {svc::kCertifiedAdult, input::kCertified | kAdult},
    {svc::kCertifiedAdultRd, input::kCertified | kAdult | kRd},
    {svc::kRegistered | svc::kRegisteredValue, input::kRegistered},
    {svc::kRegisteredRd | svc::kRegisteredValueRd, input::kRegistered | kRd},
    {svc::kRegisteredCod, input::kRegistered | input::kCod},
    {svc::kRegisteredCodRd, input::kRegistered | input::kCod | kRd},
    {svc::kInsured, input::kAnyInsurance},
    {svc::kInsuredRd, input::kAnyInsurance | kRd},
    {svc::kInsuredAdult, input::kAnyInsurance | kAdult},
    {svc::kInsuredAdultRd, input::kAnyInsurance | kAdult | kRd},
    {svc::kCod, input::kCod},
    {svc::kCodRd, input::kCod | kRd},
};

// Services sold only beside a leading one, and the leaders they go with.
struct Companion {
    int32_t inputs;
    std::string_view leaders;
};
// Read only when no leader was found. The masks are compared for equality, so each must be the
// same as that of its kTicked row.
constexpr Companion kCompanions[] = {
    {input::kReturnReceipt, "Certified, Registered, Insured or COD"},
    {kRd, "Certified, Registered, Insured, COD, Signature Confirmation or Adult Signature"},
};

int32_t carried(const TakenServices& t) {
    // Tracking that comes with the leading service has no combination of its own in the mask, so
    // without this a ticked tracking box would be refused.
    int32_t in = t.trackingCovered ? input::kTracking : 0;
    for (const Carried& c : kCarried) {
        if ((t.services & c.services) != 0) {
            in |= c.inputs;
        }
    }
    return in;
}

// True when the two share at least one bit, not only when all of `of` is set.
bool has(int32_t bits, int32_t of) {
    return (bits & of) != 0;
}

std::string dollars(double amount) {
    // left and clip remove the blanks that pad the picture, so that the amount follows the dollar
    // sign directly.
    return "$" + rt::clip(rt::left(rt::format(amount, "N10.2")));
}

// The leading service as the rules took it: insurance names the value band that decided.
std::string leaderWords(const Ticked& leader, const TakenServices& t) {
    if (leader.inputs != input::kAnyInsurance) {
        return std::string(leader.name);
    }
    // A value exactly at the minimum still reads "up to".
    const bool above = t.value > kRestrictedInsuranceMinimum;
    return std::string(leader.name) + (above ? " over " : " up to ") +
           dollars(kRestrictedInsuranceMinimum);
}

}  // namespace

std::string untakenService(const TakenServices& t) {
    const int32_t taken = carried(t);
    const Ticked* leader = nullptr;
    for (const Ticked& s : kTicked) {
        if (!has(t.inputs, s.inputs)) {
            continue;
        }
        if (has(taken, s.inputs)) {
            // Keeps the first taken service; later ones never replace it.
            leader = leader != nullptr ? leader : &s;
            continue;
        }
        const std::string name(s.name);
        if (leader != nullptr) {
            // With Insured and Restricted Delivery ticked, a value of 200.00 and only
            // svc::kInsured taken, Insured becomes the leader and the text is "Insured up to
            // $500.00 does not allow adding the Restricted Delivery service".
            return leaderWords(*leader, t) + " does not allow adding the " + name + " service";
        }
        // Reached when nothing earlier in kTicked was taken. Return Receipt ticked beside a taken
        // USPS Tracking comes here too, since tracking stands last and has not been looked at yet.
        for (const Companion& c : kCompanions) {
            if (c.inputs == s.inputs) {
                return name + " is sold only with " + std::string(c.leaders);
            }
        }
        return "The " + name + " service is not sold for this piece";
    }
    // Also the result when nothing is ticked.
    return {};
}

}  // namespace qm::tariff::extras
