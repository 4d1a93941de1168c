/*
 * Runs the extra-services step on one query record: setup, turning inputs into requested services,
 * pricing, optional availability bits, free items, and finally adding the charges to the postage.
 * The steps hand results on through fields and work bits of that record, so their order matters:
 * the free items, for instance, depend on bits that pricing and normalisation leave behind.
 * Availability is table driven, with the fixed offers folded at compile time into per-byte
 * lookups. The dispatcher reaches all this through one shared, stateless object that looks up the
 * extras data of the rate case and forwards the call.
 */
#include "tariffcore/src/extras/extras_computation.hpp"

#include <array>
#include <cstdint>

#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/extras/extras_bits.hpp"
#include "tariffcore/src/extras/extras_fees.hpp"
#include "tariffcore/src/extras/extras_setup.hpp"

namespace qm::tariff::extras {
namespace {

// Availability: an allowed combination offers these check boxes.
struct Offer {
    int32_t allowed;  // any of these combinations
    int32_t inputs;   // offers these inputs
};

constexpr int32_t kRd = input::kRestrictedDelivery;
constexpr int32_t kAdult = input::kAdultSignature;

// Rows overlap on purpose of the lookup: their inputs are ORed, so row order has no effect. Plain
// certified alone matches the first three rows and so offers Certified, restricted delivery and
// adult signature.
constexpr Offer kOffers[] = {
    {svc::kCertified, input::kCertified},
    {svc::kCertifiedRd | svc::kCertified, kRd},
    {svc::kCertifiedAdult | svc::kCertified, kAdult},
    {svc::kCertifiedAdultRd, input::kCertified | kRd | kAdult},
    {svc::kRegistered | svc::kRegisteredValue, input::kRegistered},
    {svc::kRegisteredRd | svc::kRegisteredValueRd, input::kRegistered | kRd},
    {svc::kRegisteredCod, input::kRegistered},
    {svc::kRegisteredCodRd, input::kRegistered | kRd},
    {svc::kInsured, input::kInsured},
    {svc::kInsuredRd, input::kInsured | kRd},
    {svc::kInsuredAdult, input::kInsured | kAdult},
    {svc::kInsuredAdultRd, input::kInsured | kRd | kAdult},
    {svc::kCod, input::kCod},
    {svc::kCodRd, input::kCod | kRd},
    {svc::kSignConfRetail, input::kSignConfRetail},
    {svc::kSignConfElectronic, input::kSignConfElectronic},
    {svc::kSignConfRetailRd, input::kSignConfRetail | kRd},
    {svc::kSignConfElectronicRd, input::kSignConfElectronic | kRd},
    {svc::kReturnReceiptPaper, input::kReturnReceiptPaper},
    {svc::kReturnReceiptElectronic, input::kReturnReceiptElectronic},
    {svc::kTrackingRetail, input::kTrackingRetail},
    {svc::kTrackingElectronic, input::kTrackingElectronic},
    {svc::kAdultSignature, kAdult},
    {svc::kAdultSignatureRd, kAdult | kRd},
    {svc::kFragile, input::kFragile},
};
// Stays out of kOffers because that table is folded at compile time, while this offer depends on
// whether the fee table of the rate case has a merchandise fee.
constexpr Offer kMerchandiseOffer{svc::kReturnReceiptMerchandise, input::kReturnReceiptMerchandise};
constexpr Offer kNewerOffers[] = {
    {svc::kNonstandardFee, input::kNonstandardFee},
    {svc::kTrackingPlus, input::kTrackingPlus},
};

// Returns 0 when no bit is shared, which changes nothing when ORed into the result.
int32_t offered(const Offer& offer, int32_t allowed) {
    return (allowed & offer.allowed) != 0 ? offer.inputs : 0;
}

// The offers by each bit of the combinations: the inputs of every offer that names the bit. An
// offer holds when any of its bits is allowed, so the inputs of the allowed bits together are
// those of the offers that hold.
constexpr std::array<int32_t, 32> kInputsByBit = [] {
    std::array<int32_t, 32> byBit{};
    for (const Offer& offer : kOffers) {
        for (size_t bit = 0; bit < byBit.size(); ++bit) {
            if ((static_cast<uint32_t>(offer.allowed) >> bit & 1u) != 0) {
                byBit[bit] |= offer.inputs;
            }
        }
    }
    return byBit;
}();

// The same joined per byte of the combinations, so that all of them are read in four steps
// (a piece allows some twenty bits): kInputsByByte[i][v] holds the inputs of the bits v sets
// in byte i.
constexpr std::array<std::array<int32_t, 256>, 4> kInputsByByte = [] {
    std::array<std::array<int32_t, 256>, 4> byByte{};
    for (size_t i = 0; i < byByte.size(); ++i) {
        for (size_t v = 0; v < 256; ++v) {
            for (size_t bit = 0; bit < 8; ++bit) {
                if ((v >> bit & 1u) != 0) {
                    // With i = 1 and v = 5, bits 0 and 2 of byte 1 are set, so the entry joins
                    // kInputsByBit[8] and kInputsByBit[10].
                    byByte[i][v] |= kInputsByBit[i * 8 + bit];
                }
            }
        }
    }
    return byByte;
}();

// The items of included insurance and tracking that the fees did not already cover.
void addIncludedItems(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q) {
    // An insured value within the included amount sets no kInsurancePriced mark, so its free item
    // is still listed here.
    if (!rc.TestWorkIndicator(q, work::kInsurancePriced)) {
        int16_t included = 0;
        if (rc.IsPriorityMailExpress(q) || rc.IsCommercialPlus(q)) {
            included = item::kInsurance100Included;
        } else if (rc.IsCommercialBase(q)) {
            included = rates.commercialBaseIncludes100 ? item::kInsurance100Included
                                                       : item::kInsurance50Included;
        } else if (rc.IsRetail(q)) {
            included = item::kInsurance50Included;
        }
        // The price category picks the item, but only these three mail classes get it.
        if (rc.IsPriorityMailExpress(q) || rc.IsPriorityMail(q) || rc.IsCriticalMail(q)) {
            rc.AddExtra(q, included, 0.00);
        }
    }
    const bool marketingMail = rc.IsStdmRegular(q) || rc.IsStdmNonprofit(q);
    if (!marketingMail && !rc.TestWorkIndicator(q, work::kTrackingCovered)) {
        rc.AddExtra(q, item::kTrackingElectronic, 0.00);
    }
}

class ExtraServices final : public ExtraServicesStep {
  public:
    // A rate case without extras data leaves the record untouched. Any nonzero availability asks
    // for the availability bits.
    void ComputeExtras(const cRateCase& rc, TYPRTQUERYDATA& q,
                       uint8_t availability) const override {
        if (const ExtrasRateCase* rates = extrasRateCaseOf(rc)) {
            extras::ComputeExtras(rc, *rates, q, availability != 0);
        }
    }
};

}  // namespace

void ExtrasAvailability(const ExtrasRateCase& rates, TYPRTQUERYDATA& q) {
    const int32_t allowed = q.W_EXSVC_ALLOWEDSERVICES;
    int32_t avail = 0;
    const auto bits = static_cast<uint32_t>(allowed);
    for (size_t i = 0; i < kInputsByByte.size(); ++i) {
        // Allowed bits 0x104 read entry 4 of byte 0 and entry 1 of byte 1; the entries for zero
        // bytes add nothing.
        avail |= kInputsByByte[i][bits >> (8 * i) & 0xFFu];
    }
    if (rates.fees.merchandise) {
        avail |= offered(kMerchandiseOffer, allowed);
    }
    if (rates.nonstandardAndTrackingPlus) {
        for (const Offer& offer : kNewerOffers) {
            avail |= offered(offer, allowed);
        }
    }
    const int32_t in = q.I_EXSVC_INPUTINDICATORS;
    const bool valueEntry = (avail & (input::kRegistered | input::kInsured)) != 0;
    // The registered COD rows offer the Registered box and not the COD box, so avail alone would
    // miss them; hence the direct test of the allowed bits.
    const bool codEntry = (allowed & svc::kRegisteredCodAll) != 0 || (avail & input::kCod) != 0;
    // An amount field opens only when a matching service is both on offer and already ticked.
    if (valueEntry && (in & (input::kInsured | input::kRegistered)) != 0) {
        avail |= input::kDeclaredValue;
    }
    if (codEntry && (in & (input::kCod | input::kRegistered)) != 0) {
        avail |= input::kCodAmount;
    }
    q.O_EXSVC_AVAILINPUTSERVICES = avail;
}

bool ComputeExtras(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q,
                   bool withAvailability) {
    if (!ExtraServicesSetup(rc, rates, q)) {
        return false;
    }
    NormaliseExtras(rc, rates, q);
    // Gives no result back, so the steps below also run after a refusal.
    PriceExtras(rc, rates, q);
    if (withAvailability) {
        ExtrasAvailability(rates, q);
    }
    // Must follow pricing, whose marks tell which insurance and tracking items are already dealt
    // with.
    if (GetExtrasFlag() != 1) {
        addIncludedItems(rc, rates, q);
    }
    // Both totals are added to, not set, so running the step twice on one record would count the
    // charges twice.
    q.O_SURCHARGEPOSTAGE += q.O_EXSVC_CHARGES;
    q.O_POSTAGE += q.O_EXSVC_CHARGES;
    return true;
}

}  // namespace qm::tariff::extras

namespace qm::tariff {

const ExtraServicesStep& extraServicesRules() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const extras::ExtraServices rules;
    return rules;
}

}  // namespace qm::tariff
