// The normalisation rules: which service combinations the caller's check boxes request. Each
// leading service takes its companions inside its own rule; an input no rule takes is dropped.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/extras/extras_bits.hpp"
#include "tariffcore/src/extras/extras_computation.hpp"
#include "tariffcore/src/extras/extras_fees.hpp"

namespace qm::tariff::extras {
namespace {

using namespace mail_class;

// Who calls a companion rule.
enum class Leader : uint8_t { None, Registered, Certified, Insured, Cod, ExpressReceipt };

// Requests service combinations by rules that start from one leading service. Companion rules
// receive their leader, because the same ticked box means different things under different
// leaders. Requests go straight to the rating, and later rules read them back or withdraw them, so
// the order of calls within a rule matters.
class Normalisation {
  public:
    Normalisation(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q)
        : rc_(rc), rates_(rates), q_(q) {}

    void run() const {
        leadingRule();
        // These two do not depend on the leading service and are requested beside any of them.
        if (rates_.nonstandardAndTrackingPlus) {
            requestOnInput(input::kNonstandardFee, svc::kNonstandardFee);
            requestOnInput(input::kTrackingPlus, svc::kTrackingPlus);
        }
    }

  private:
    bool input(int32_t bits) const { return rc_.IsServiceInput(q_, bits); }
    bool rd() const { return input(input::kRestrictedDelivery); }
    bool adult() const { return input(input::kAdultSignature); }
    bool retail() const { return rc_.IsRetail(q_); }
    // Strictly above: a declared value of exactly 500.00 does not count.
    bool valueAboveT() const { return q_.I_EXSVC_DECLAREDVALUE > kRestrictedInsuranceMinimum; }
    void request(int32_t bit) const { rc_.RequestService(q_, bit); }
    bool requested(int32_t bit) const { return rc_.IsServiceRequested(q_, bit); }
    bool anyAllowed() const { return rc_.AnyRequestedServiceAllowed(q_); }
    // Tells pricing and the free items that tracking needs no item of its own.
    void coverTracking() const { rc_.SetWorkIndicator(q_, work::kTrackingCovered); }
    bool mailClassIs(std::initializer_list<int> codes) const {
        return codeIsOneOf(q_.I_MAILCLASS.raw(), codes);
    }
    void requestOnInput(int32_t in, int32_t bit) const {
        if (input(in)) {
            request(bit);
        }
    }

    // The first ticked input in this order leads. Its first five steps match the order of the
    // incompatibility table in the fee step, so both choose the same leader. Insurance and
    // merchandise receipts run the tracking rule instead of marking tracking as covered, since
    // tracking can be requested beside them.
    void leadingRule() const {
        if (input(input::kRegistered)) {
            ruleRegistered();
            coverTracking();
        } else if (input(input::kCertified)) {
            ruleCertified();
            coverTracking();
        } else if (input(input::kAnyInsurance)) {
            ruleInsured();
            ruleTracking();
        } else if (input(input::kCod)) {
            ruleCod();
            coverTracking();
        } else if (input(input::kReturnReceipt)) {
            ruleReturnReceipt(Leader::None);
            coverTracking();
        } else if (input(input::kSignConf)) {
            ruleSignatureConfirmation(Leader::None);
            coverTracking();
        } else if (adult()) {
            ruleAdultSignature();
            coverTracking();
        } else if (input(input::kReturnReceiptMerchandise)) {
            ruleReturnReceiptMerchandise();
            ruleTracking();
            ruleFragile();
        } else if (input(input::kTracking)) {
            ruleTracking();
        } else {
            ruleFragile();
        }
    }

    void ruleRegistered() const {
        // A value of 0.01 or less asks for the plain form, which is priced without an amount; 0.02
        // asks for the form with value.
        const bool value = q_.I_EXSVC_DECLAREDVALUE > 0.01;
        if (rd()) {
            request(value ? svc::kRegisteredValueRd : svc::kRegisteredRd);
        } else {
            request(value ? svc::kRegisteredValue : svc::kRegistered);
        }
        // Companions are requested only once the leading combination is allowed for the piece.
        if (!anyAllowed()) {
            return;
        }
        if (input(input::kCod)) {
            request(rd() ? svc::kRegisteredCodRd : svc::kRegisteredCod);
        }
        ruleReturnReceipt(Leader::Registered);
        ruleSignatureConfirmation(Leader::Registered);
    }

    void ruleCertified() const {
        if (rd() && adult()) {
            // Retail ratings get no adult signature combination: with both boxes ticked they keep
            // the restricted delivery, with adult alone the plain certified service.
            request(retail() ? svc::kCertifiedRd : svc::kCertifiedAdultRd);
        } else if (adult()) {
            request(retail() ? svc::kCertified : svc::kCertifiedAdult);
        } else {
            request(rd() ? svc::kCertifiedRd : svc::kCertified);
        }
        if (anyAllowed()) {
            ruleReturnReceipt(Leader::Certified);
        }
    }

    void ruleInsured() const {
        // Insurance is not requested at all for these classes, nor for standard nonprofit pieces
        // that are no parcels.
        if (mailClassIs({kStandardRegular, kMarketingRegular, kMarketingNonprofit}) ||
            (mailClassIs({kStandardNonprofit}) && !rc_.IsParcelPiece(q_))) {
            return;
        }
        const bool above = valueAboveT();
        // Restricted delivery needs a value above 500.00. With both boxes ticked and no retail
        // price, 600.00 requests kInsuredAdultRd and 500.00 only kInsuredAdult; at retail the same
        // values give kInsuredRd and kInsured.
        if (rd() && adult()) {
            if (above) {
                request(retail() ? svc::kInsuredRd : svc::kInsuredAdultRd);
            } else {
                request(retail() ? svc::kInsured : svc::kInsuredAdult);
            }
        } else if (adult()) {
            request(retail() ? svc::kInsured : svc::kInsuredAdult);
        } else {
            request(rd() && above ? svc::kInsuredRd : svc::kInsured);
        }
        if (input(input::kBulkInsurance)) {
            rc_.SetWorkIndicator(q_, work::kBulkInsurance);
        }
        // Must come before the test below, because it may exchange the combination that is tested.
        downgradeInsuredAdult();
        if (!anyAllowed()) {
            return;
        }
        // The threshold also splits the companions: above it a paper return receipt, up to it a
        // merchandise receipt and signature confirmation.
        if (above) {
            if (input(input::kReturnReceiptPaper)) {
                ruleReturnReceipt(Leader::Insured);
            }
        } else {
            ruleReturnReceiptMerchandise();
            ruleSignatureConfirmation(Leader::Insured);
        }
        ruleFragile();
    }

    // Classes that take no adult signature with insurance keep the insurance alone.
    void downgradeInsuredAdult() const {
        if (!requested(svc::kInsuredWithAdult) ||
            !mailClassIs({kRetailGround, kRetailGroundLor, kBoundPrintedMatter, kLibrary, kMedia,
                          kStandardRegular, kStandardNonprofit, kMarketingRegular,
                          kMarketingNonprofit})) {
            return;
        }
        // Drops the adult part only: the restricted form becomes kInsuredRd, the other kInsured.
        if (requested(svc::kInsuredAdultRd)) {
            rc_.WithdrawService(q_, svc::kInsuredAdultRd);
            request(svc::kInsuredRd);
        } else {
            rc_.WithdrawService(q_, svc::kInsuredAdult);
            request(svc::kInsured);
        }
    }

    void ruleCod() const {
        request(rd() ? svc::kCodRd : svc::kCod);
        if (!anyAllowed()) {
            return;
        }
        ruleReturnReceipt(Leader::Cod);
        // With COD, only parcel pieces can add signature confirmation.
        if (rc_.IsParcelPiece(q_)) {
            ruleSignatureConfirmation(Leader::Cod);
        }
        ruleFragile();
    }

    void ruleReturnReceipt(Leader leader) const {
        if (!input(input::kReturnReceipt)) {
            return;
        }
        const bool paper = input(input::kReturnReceiptPaper);
        // Under Certified a ticked signature confirmation does not block the electronic receipt,
        // and under Registered a ticked adult signature does not. Priority Mail Express blocks it
        // in every case.
        const bool electronicRefused = rc_.IsPriorityMailExpress(q_) ||
                                       (input(input::kSignConf) && leader != Leader::Certified) ||
                                       (adult() && !retail() && leader != Leader::Registered);
        if (leader != Leader::None) {
            // Paper wins over electronic and is not subject to the refusal above.
            if (paper) {
                request(svc::kReturnReceiptPaper);
            } else if (!electronicRefused) {
                request(svc::kReturnReceiptElectronic);
            }
            return;
        }
        // Leading alone, a return receipt is only sold with Priority Mail Express.
        if (rc_.IsPriorityMailExpress(q_) && paper) {
            request(svc::kReturnReceiptPaper);
            // Passing ExpressReceipt rather than None keeps the fragile rule out of this call; it
            // runs once at the end of this method.
            ruleSignatureConfirmation(Leader::ExpressReceipt);
            ruleAdultSignature();
        }
        ruleFragile();
    }

    void ruleSignatureConfirmation(Leader leader) const {
        if (!input(input::kSignConf)) {
            return;
        }
        // First-class pieces other than parcels get no signature confirmation.
        if (mailClassIs({kFirstClassMail, kFirstClassPackage}) && !rc_.IsParcelPiece(q_)) {
            return;
        }
        bool restricted = rd();
        if (leader == Leader::Insured) {
            if (valueAboveT()) {
                return;
            }
            if (restricted && requested(svc::kInsuredAdultRd)) {
                restricted = false;
            }
            // Restricted delivery is moved from the confirmation to the insurance. Insured for
            // 500.00 with adult signature and restricted delivery arrives as kInsuredAdult; it
            // becomes kInsuredAdultRd, and the confirmation is requested in its plain form.
            if (restricted && requested(svc::kInsuredAdult)) {
                rc_.WithdrawService(q_, svc::kInsuredAdult);
                request(svc::kInsuredAdultRd);
                restricted = false;
            }
        }
        // Electronic wins when both forms are ticked. A first-class parcel with only the retail
        // form ticked gets none.
        if (input(input::kSignConfElectronic)) {
            request(restricted ? svc::kSignConfElectronicRd : svc::kSignConfElectronic);
        } else if (!rc_.IsFirstClassParcel(q_)) {
            request(restricted ? svc::kSignConfRetailRd : svc::kSignConfRetail);
        }
        if (leader == Leader::None) {
            ruleFragile();
        }
    }

    void ruleAdultSignature() const {
        // Retail ratings request nothing here, so a ticked adult signature has no effect on them.
        if (adult() && !retail()) {
            request(rd() ? svc::kAdultSignatureRd : svc::kAdultSignature);
        }
    }

    void ruleReturnReceiptMerchandise() const {
        if (!input(input::kReturnReceiptMerchandise)) {
            return;
        }
        // The two nonprofit classes take a merchandise receipt only when the piece is a nonprofit
        // parcel.
        if (!mailClassIs({kStandardNonprofit, kMarketingNonprofit}) ||
            rc_.IsStdmNonprofitParcel(q_)) {
            request(svc::kReturnReceiptMerchandise);
        }
    }

    // Marketing Mail pieces have tracking only as the electronic form, and only the classes
    // and pieces that carry it; the others count as covered, so that no free item is listed.
    void ruleTracking() const {
        if (!input(input::kTracking)) {
            return;
        }
        const bool electronic = input(input::kTrackingElectronic);
        const bool marketingTracked =
            rates_.marketingTracking && mailClassIs({kMarketingRegular, kMarketingNonprofit});
        if (rc_.IsStdmNonprofitParcel(q_) || marketingTracked) {
            // A retail tick alone requests nothing for these pieces.
            if (electronic) {
                request(svc::kTrackingElectronic);
            }
        } else if (mailClassIs({kStandardRegular, kStandardNonprofit, kMarketingRegular,
                                kMarketingNonprofit})) {
            coverTracking();
        } else {
            // Retail wins here when both forms are ticked.
            request(input(input::kTrackingRetail) ? svc::kTrackingRetail
                                                  : svc::kTrackingElectronic);
        }
    }

    void ruleFragile() const { requestOnInput(input::kFragile, svc::kFragile); }

    const cRateCase& rc_;
    const ExtrasRateCase& rates_;
    TYPRTQUERYDATA& q_;
};

}  // namespace

// Needs the allowed combinations to be on the record already, because the rules test them before
// adding companions.
void NormaliseExtras(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q) {
    Normalisation(rc, rates, q).run();
}

}  // namespace qm::tariff::extras
