/*
 * Turns the requested and allowed services of one rating into fees, items and refusal codes on the
 * query record. A short-lived pricing object first rejects forbidden pairs of inputs, then finds
 * the leading service by a fixed precedence; the method of that service prices the companions it
 * can carry. Work bits on the record keep shared companions, such as restricted delivery, from
 * being charged twice, and tell later steps what is covered. Checks that fail set a completion
 * code and return false, which the callers pass up to end pricing. Ticked services that found no
 * place are looked for last.
 */
#include "tariffcore/src/extras/extras_fees.hpp"

#include <array>
#include <string>
#include <string_view>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/extras/extras_bits.hpp"
#include "tariffcore/src/extras/extras_untaken.hpp"
#include "tariffcore/src/extras/money.hpp"

namespace qm::tariff::extras {
namespace {

// The amounts a service accepts: at least 0.01, at most its maximum, else its refusal.
struct AmountLimit {
    double maximum;
    int32_t missing;
    int32_t tooHigh;
};
constexpr double kMinimumAmount = 0.01;
constexpr AmountLimit kInsuredValue{5'000.00, code::kNoDeclaredValue, code::kInsuredValueTooHigh};
constexpr AmountLimit kRegisteredValue{15'000'000.00, code::kNoDeclaredValue,
                                       code::kRegisteredValueTooHigh};
constexpr AmountLimit kCodAmount{1'000.00, code::kNoCodAmount, code::kCodAmountTooHigh};
constexpr double kRegisteredCovered = 25'000.00;
// Negative, because it goes through addFee like a fee and so lowers the charges.
constexpr double kBulkInsuranceDiscount = -0.80;
// Inclusive tops, matched by index with fees_.insured, so both must keep the same order and
// length. Values over the last top pay the last band plus steps per hundred.
constexpr double kInsuranceBandTops[] = {50.00, 100.00, 200.00, 300.00, 400.00, 500.00, 600.00};
constexpr double kRegisteredBandTops[] = {100.00, 500.00, 1'000.00};

// Nonstandard fees: groups L1 (length over 22"), L2 (over 30"), L4 (volume over 2 cu. ft.);
// columns: no entry given, None/Origin, DNDC/DSCF, DDU/DHub. Item 51 + 4 * group + column.
constexpr double kNonstandardFees[3][4] = {
    {4.00, 4.00, 3.00, 2.00},
    {15.00, 15.00, 11.25, 7.50},
    {15.00, 15.00, 15.00, 15.00},
};
// Three groups of four columns; in batch mode each has one bit, 0 to 11, clear of the Tracking
// Plus bits, which begin at 0x2000.
constexpr int kNonstandardItems = 12;
// Without the batch flag the declared value names the groups and the COD amount the column.
struct GroupChoice {
    double value;
    std::array<bool, 3> groups;
};
// The digits of the value name the groups: 14 is L1 with L4. A value without a row, such as 12,
// lists nothing.
constexpr GroupChoice kGroupChoices[] = {
    {1, {true, false, false}}, {2, {false, true, false}}, {4, {false, false, true}},
    {14, {true, false, true}}, {24, {false, true, true}}, {124, {true, true, true}},
};
// The index is the column, so an amount of 4 means column 3 and an amount of 3 means no column.
// These small whole numbers are exact as doubles, so comparing with == is reliable.
constexpr double kColumnChoices[] = {0, 1, 2, 4};

// USPS Tracking Plus, items 63 to 72, with their batch bit and (declared value, COD amount).
struct TrackingPlus {
    double fee;
    int32_t batchBit;
    double value;
    double amount;
};
// The row index gives the item number, so rows must not be reordered: value 3 with amount 5 is row
// 7, item 70, at 4.75.
constexpr TrackingPlus kTrackingPlus[] = {
    {0.99, 0x2000, 2, 0},   {1.20, 0x4000, 2, 1},    {1.50, 0x8000, 2, 3},  {2.00, 0x10000, 2, 5},
    {3.00, 0x20000, 2, 7},  {4.20, 0x40000, 2, 10},  {3.75, 0x80000, 3, 3}, {4.75, 0x100000, 3, 5},
    {5.75, 0x200000, 3, 7}, {6.75, 0x400000, 3, 10},
};

// The first incompatible input of a leading service, and the words of the refusal.
struct Incompatible {
    // Zero marks an unused slot.
    int32_t input;
    std::string_view name;
};
struct LeaderRule {
    int32_t leader;
    std::string_view leaderWord;
    std::array<Incompatible, 2> others;
};
// Order is precedence: the first ticked leader alone decides, and later rows are not read.
// Registered with COD passes, because the Registered row does not name COD, and the COD row is
// never reached.
constexpr LeaderRule kLeaders[] = {
    {input::kRegistered,
     "Register",
     {{{input::kCertified, "Certified"}, {input::kAnyInsurance, "Insured"}}}},
    {input::kCertified, "Certified", {{{input::kAnyInsurance, "Insured"}, {input::kCod, "COD"}}}},
    {input::kAnyInsurance, "Insured", {{{input::kCod, "COD"}, {0, {}}}}},
    {input::kCod, {}, {}},
    {input::kReturnReceipt, {}, {}},
};

// Tells restricted delivery which service carries it, since the fee depends on that. With all
// flags false the mail class alone decides; certifiedAdult counts only together with
// adultRestricted.
struct RestrictedFlags {
    bool certified = false;
    bool registered = false;
    bool cod = false;
    bool certifiedAdult = false;
    bool adultRestricted = false;
};

// One pricing pass over a rating; lives for the call only.
class FeePricing {
  public:
    // Keeps references only, so the arguments must outlive the object. The member fees_ is
    // initialised before rates_, and therefore reads the parameter.
    FeePricing(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q)
        : rc_(rc), fees_(rates.fees), rates_(rates), q_(q) {}

    void run() {
        if (refusedIncompatible()) {
            return;
        }
        // Zero means that nothing requested is allowed. Pricing is then skipped, but the check for
        // untaken services below still runs.
        const int32_t m = rc_.GetAllowedRequestedServices(q_);
        // Remembered so that a refusal during pricing shows as a changed code.
        const int32_t before = q_.H_COMPLETIONCODE;
        if (m != 0) {
            price(m);
        }
        // A ticked service the rules left out is refused like an incompatible pair, unless
        // the rating or an amount failed first.
        if (before > 0 && q_.H_COMPLETIONCODE == before) {
            refuseUntaken(m);
        }
    }

  private:
    void price(int32_t m) const {
        // The left operand does the pricing as a side effect and must stay first; its false also
        // stops the list-only items.
        if (priceLeadingGroup(m) && rates_.nonstandardAndTrackingPlus) {
            if (has(m, svc::kNonstandardFee)) {
                priceNonstandardFees();
            }
            if (has(m, svc::kTrackingPlus)) {
                priceTrackingPlus();
            }
        }
    }

    void refuseUntaken(int32_t m) const {
        // Called after pricing so that kTrackingCovered has its final state. An empty answer means
        // there is nothing to refuse.
        const std::string why = untakenService({.inputs = q_.I_EXSVC_INPUTINDICATORS,
                                                .services = m,
                                                .trackingCovered = marked(work::kTrackingCovered),
                                                .value = declaredValue()});
        if (!why.empty()) {
            refuseIncompatible(why);
        }
    }

    static bool has(int32_t m, int32_t bits) { return (m & bits) != 0; }
    bool input(int32_t bits) const { return rc_.IsServiceInput(q_, bits); }
    bool marked(int32_t bit) const { return rc_.TestWorkIndicator(q_, bit); }
    void mark(int32_t bit) const { rc_.SetWorkIndicator(q_, bit); }
    double declaredValue() const { return q_.I_EXSVC_DECLAREDVALUE; }
    double codAmount() const { return q_.I_EXSVC_CODAMOUNT; }

    // Returns false so that a check can set the code and end pricing in one return statement.
    bool fail(int32_t code) const {
        q_.H_COMPLETIONCODE = code;
        return false;
    }
    // An amount that is no number counts as missing.
    bool accepted(double amount, const AmountLimit& limit) const {
        // Written as a negated >= because every comparison with NaN is false; testing amount <
        // kMinimumAmount would let NaN pass. Zero and negative amounts are missing too.
        if (!(amount >= kMinimumAmount)) {
            return fail(limit.missing);
        }
        // The maximum itself is accepted: insured 5,000.00 passes, 5,000.01 sets
        // kInsuredValueTooHigh.
        return amount <= limit.maximum || fail(limit.tooHigh);
    }
    // Changes the total and the item list together. Use listItem for items that must not enter
    // O_EXSVC_CHARGES.
    void addFee(int16_t code, double fee) const {
        q_.O_EXSVC_CHARGES += fee;
        rc_.AddExtra(q_, code, fee);
    }
    void listItem(int16_t code, double fee) const { rc_.AddExtra(q_, code, fee); }

    // Returns true for "refused", the opposite sense of fail, so that refusedIncompatible can
    // return it directly.
    bool refuseIncompatible(std::string_view text) const {
        q_.O_ERR50MESSAGE = text;
        q_.H_COMPLETIONCODE = code::kIncompatible;
        return true;
    }

    bool refusedIncompatible() const {
        // Tested before the table, which sees both kinds as the single input kAnyInsurance and
        // could not tell this clash.
        if (input(input::kInsured) && input(input::kBulkInsurance)) {
            return refuseIncompatible("Specify Insured or Bulk-Insured, but not both");
        }
        for (const LeaderRule& rule : kLeaders) {
            if (!input(rule.leader)) {
                continue;
            }
            for (const Incompatible& other : rule.others) {
                if (other.input != 0 && input(other.input)) {
                    return refuseIncompatible(std::string(rule.leaderWord) +
                                              " does not allow adding the incompatible " +
                                              std::string(other.name) + " service");
                }
            }
            // The first ticked leader has settled the question, so the search ends even though no
            // pair clashed.
            return false;
        }
        return false;
    }

    // Step 3: the first group that m touches; false when pricing must end here.
    bool priceLeadingGroup(int32_t m) const {
        if (has(m, svc::kRegisteredLead)) {
            return priceRegistered(m);
        }
        if (has(m, svc::kCertifiedAll)) {
            priceCertifiedGroup(m);
            return true;
        }
        if (has(m, svc::kInsuredAll)) {
            return priceInsuredGroup(m);
        }
        if (has(m, svc::kCodAll)) {
            return priceCodGroup(m);
        }
        if (has(m, svc::kReturnReceipt)) {
            priceReturnReceipt(m, true);
        } else if (has(m, svc::kSignConf)) {
            priceSignatureConfirmation(m);
            priceSpecialHandling(m);
        } else if (has(m, svc::kAdult)) {
            priceAdultSignatureCompanion(m);
        } else if (has(m, svc::kReturnReceiptMerchandise)) {
            priceReturnReceiptMerchandise(m);
            priceSpecialHandling(m);
            priceTracking(m);
        } else if (has(m, svc::kTracking)) {
            priceTracking(m);
        } else {
            // Reached as well when m holds nothing but list-only services; then no fee arises
            // here.
            priceSpecialHandling(m);
        }
        return true;
    }

    bool priceRegistered(int32_t m) const {
        // Set before the amount is checked, so registered mail gets no free included-insurance
        // item, even when the amount is refused.
        mark(work::kInsurancePriced);
        bool restricted = false;
        // The plain form needs no declared value; the other form checks it and may end pricing
        // before any fee is added.
        if (has(m, svc::kRegisteredPlain)) {
            addFee(item::kRegistered, fees_.registered);
            restricted = has(m, svc::kRegisteredRd);
        } else {
            if (!priceRegisteredValue()) {
                return false;
            }
            restricted = has(m, svc::kRegisteredValueRd);
        }
        if (restricted) {
            priceRestrictedDelivery({.registered = true});
        }
        // The restricted delivery fee is already added at this point and stays if the COD amount
        // is refused.
        if (has(m, svc::kRegisteredCodAll) && !priceCod(true)) {
            return false;
        }
        if (has(m, svc::kSignConf)) {
            priceSignatureConfirmation(m);
        }
        if (has(m, svc::kReturnReceipt)) {
            priceReturnReceipt(m, false);
        }
        return true;
    }

    // Charges the value up to 25,000 as the registered fee and the rest as a separate handling
    // item. For 30,000 the covered part is 25,000, above all band tops, so the fee is
    // registeredValue[2] plus steps per thousand over 1,000; the 5,000 beyond 25,000 is charged at
    // the same rate as handling.
    bool priceRegisteredValue() const {
        const double v = declaredValue();
        if (!accepted(v, kRegisteredValue)) {
            return false;
        }
        const double covered = v > kRegisteredCovered ? kRegisteredCovered : v;
        // The default for values over the last top; the loop replaces it only when a band fits.
        double fee = fees_.registeredValue[2];
        for (size_t band = 0; band < std::size(kRegisteredBandTops); ++band) {
            if (atMost(covered, kRegisteredBandTops[band])) {
                fee = fees_.registeredValue[band];
                break;
            }
        }
        const double perThousand = fees_.registeredPerThousand;
        fee = plusSteps(fee, startedUnits(covered, 1'000.00, 1'000.00), perThousand);
        addFee(item::kRegisteredValue, fee);
        const int64_t excess = startedUnits(v, kRegisteredCovered, 1'000.00);
        if (excess > 0) {
            addFee(item::kRegisteredHandling, plusSteps(0.0, excess, perThousand));
        }
        return true;
    }

    // Adds the certified fee once whatever the combination, then at most one of restricted
    // delivery and adult signature. The widest combination is tested first because m may hold
    // several bits.
    void priceCertifiedGroup(int32_t m) const {
        addFee(item::kCertified, fees_.certified);
        if (has(m, svc::kCertifiedAdultRd)) {
            priceRestrictedDelivery({.certifiedAdult = true, .adultRestricted = true});
        } else if (has(m, svc::kCertifiedRd)) {
            priceRestrictedDelivery({.certified = true});
        } else if (has(m, svc::kCertifiedAdult)) {
            priceAdultSignature(true);
        }
        if (has(m, svc::kReturnReceipt)) {
            priceReturnReceipt(m, false);
        }
    }

    // Parcel Select Lightweight and Nonprofit Marketing Mail parcels are insured in bulk only,
    // every other class only singly. A request of the other kind is refused with its own
    // code, so that the caller never sees a success that left the insurance out.
    bool insuranceKindFits() const {
        const bool bulkOnly = rc_.IsParcelSelectLightweight(q_) || rc_.IsStdmNonprofitParcel(q_);
        // Fits when both are true or both are false: bulk insurance on a bulk-only piece, or
        // single insurance on any other.
        if (rc_.IsBulkInsurance(q_) == bulkOnly) {
            return true;
        }
        q_.H_ERRORDIAGNOSTIC =
            bulkOnly ? "Insurance: Parcel Select Lightweight and Nonprofit parcels take bulk "
                       "insurance only"
                     : "Insurance: Bulk insurance is only for Parcel Select Lightweight and "
                       "Nonprofit parcels";
        return fail(code::kWrongInsuranceKind);
    }

    bool priceInsuredGroup(int32_t m) const {
        // Both checks come before any fee. The kind is tested first, so a wrong kind is reported
        // even if the amount is bad as well.
        if (!insuranceKindFits() || !priceInsured()) {
            return false;
        }
        if (has(m, svc::kInsuredAdultRd)) {
            priceRestrictedDelivery({.adultRestricted = true});
        } else if (has(m, svc::kInsuredRd)) {
            priceRestrictedDelivery({});
        } else if (has(m, svc::kInsuredAdult)) {
            priceAdultSignature(false);
        }
        if (has(m, svc::kReturnReceipt)) {
            priceReturnReceipt(m, false);
        }
        // These four methods test their own bits in m and do nothing when they are absent, so no
        // test is needed here.
        priceSignatureConfirmation(m);
        priceReturnReceiptMerchandise(m);
        priceSpecialHandling(m);
        priceTracking(m);
        return true;
    }

    // The value covered without a fee. Priority Mail has 50.00, or 100.00 with Commercial Plus or
    // where the rate case says so; Priority Mail Express has 100.00 in every case.
    double includedInsurance() const {
        if (rc_.IsPriorityMailExpress(q_) ||
            (rc_.IsPriorityMail(q_) && (rc_.IsCommercialPlus(q_) || rates_.priorityIncludes100))) {
            return 100.00;
        }
        return rc_.IsPriorityMail(q_) ? 50.00 : 0.0;
    }

    bool priceInsured() const {
        const double v = declaredValue();
        if (!accepted(v, kInsuredValue)) {
            return false;
        }
        // A value of 40.00 on Priority Mail lies within the included 50.00: the request succeeds,
        // no fee is added, and kInsurancePriced stays unset so that the free item can be listed
        // later.
        if (!atMost(v, includedInsurance())) {
            priceInsuranceFee(v);
        }
        return true;
    }

    void priceInsuranceFee(double v) const {
        // Starts at the last band and searches only the ones before it, so a value over 600 keeps
        // the last. A value of 250 stops at the 300 top; 850 takes the 600 band and pays per
        // hundred for the part above 600.
        size_t band = std::size(kInsuranceBandTops) - 1;
        for (size_t b = 0; b < band; ++b) {
            if (atMost(v, kInsuranceBandTops[b])) {
                band = b;
                break;
            }
        }
        const double fee =
            plusSteps(fees_.insured[band], startedUnits(v, kInsuranceBandTops[band], 100.00),
                      fees_.insuredPerHundred);
        addFee(item::kInsurance, fee);
        if (rc_.IsBulkInsurance(q_)) {
            addFee(item::kBulkInsuranceDiscount, kBulkInsuranceDiscount);
        }
        // Keeps the free included-insurance item off a rating that paid for insurance.
        mark(work::kInsurancePriced);
    }

    bool priceCodGroup(int32_t m) const {
        if (!priceCod(false)) {
            return false;
        }
        if (has(m, svc::kCodRd)) {
            priceRestrictedDelivery({.cod = true});
        }
        if (has(m, svc::kReturnReceipt)) {
            priceReturnReceipt(m, false);
        }
        priceSignatureConfirmation(m);
        priceSpecialHandling(m);
        return true;
    }

    // The COD amount is checked in both cases, but with Registered the fee is flat and does not
    // depend on it.
    bool priceCod(bool registered) const {
        const double a = codAmount();
        if (!accepted(a, kCodAmount)) {
            return false;
        }
        if (registered) {
            addFee(item::kRegisteredCod, fees_.registeredCod);
        } else {
            addFee(item::kCod, codFee(a));
        }
        return true;
    }

    // An amount of 50.00 costs cod50 and 75.00 costs cod100; above 100.00, codPerHundred is added
    // in steps to cod100.
    double codFee(double a) const {
        if (atMost(a, 50.00)) {
            return fees_.cod50;
        }
        return plusSteps(fees_.cod100, startedUnits(a, 100.00, 100.00), fees_.codPerHundred);
    }

    // Charged at most once for a rating, as several services can ask for it: insurance and a
    // restricted signature confirmation, for example. The first call fixes the fee, so leaders
    // call before companions.
    void priceRestrictedDelivery(RestrictedFlags f) const {
        if (marked(work::kRestrictedPriced)) {
            return;
        }
        if (f.adultRestricted) {
            addFee(item::kAdultSignatureRd, f.certifiedAdult ? fees_.adultRestrictedWithCertified
                                                             : fees_.adultRestrictedFull);
            // The combined item includes the adult signature, so this mark stops a separate one
            // from being added.
            mark(work::kAdultSignaturePriced);
        } else {
            addFee(item::kRestrictedDelivery, restrictedFee(f));
        }
        mark(work::kRestrictedPriced);
    }

    double restrictedFee(RestrictedFlags f) const {
        using namespace mail_class;
        const double k = codeValue(q_.I_MAILCLASS.raw());
        // Relies on the mail class codes from kLibrary to kBoundPrintedMatter being one numeric
        // range; a code added between them would get the lower fee too. COD and Registered take
        // the lower fee whatever the class.
        if ((k >= kLibrary && k <= kBoundPrintedMatter) || f.cod || f.registered) {
            return fees_.restrictedLower;
        }
        if (k == kPriorityExpress || k == kPriority) {
            // For these two classes Certified alone raises the fee; every class left over pays the
            // higher one.
            return f.certified ? fees_.restrictedHigher : fees_.restrictedLower;
        }
        return fees_.restrictedHigher;
    }

    void priceAdultSignature(bool certified) const {
        if (marked(work::kAdultSignaturePriced)) {
            return;
        }
        addFee(item::kAdultSignature, certified ? fees_.adultWithCertified : fees_.adultFull);
        mark(work::kAdultSignaturePriced);
    }

    // Adult Signature as the companion of Return Receipt or as the leading service.
    void priceAdultSignatureCompanion(int32_t m) const {
        // The restricted form is tested first, since its item already contains the signature.
        if (has(m, svc::kAdultSignatureRd)) {
            priceRestrictedDelivery({.adultRestricted = true});
        } else if (has(m, svc::kAdultSignature)) {
            priceAdultSignature(false);
        }
    }

    // Without a signature confirmation bit it does nothing, so leaders may call it freely. If m
    // holds both a plain and a restricted form, the plain one wins and no restricted delivery is
    // added.
    void priceSignatureConfirmation(int32_t m) const {
        const bool plain = has(m, svc::kSignConfPlain);
        if (!plain && !has(m, svc::kSignConfRestricted)) {
            return;
        }
        if (!marked(work::kSignConfPriced)) {
            if (has(m, svc::kSignConfRetail | svc::kSignConfRetailRd)) {
                addFee(item::kSignConfRetail, fees_.signConfRetail);
            } else {
                addFee(item::kSignConfElectronic, fees_.signConfElectronic);
            }
            mark(work::kSignConfPriced);
        }
        if (!plain) {
            priceRestrictedDelivery({});
        }
    }

    // `leads`: Return Receipt is the leading service and prices its own companions.
    void priceReturnReceipt(int32_t m, bool leads) const {
        // Paper wins when both forms are in m, so one receipt at most is charged.
        if (has(m, svc::kReturnReceiptPaper)) {
            addFee(item::kReturnReceiptPaper, fees_.returnReceiptPaper);
        } else if (has(m, svc::kReturnReceiptElectronic)) {
            addFee(item::kReturnReceiptElectronic, fees_.returnReceiptElectronic);
        }
        // Under another leader, that leader prices the remaining companions; going on here would
        // charge the fragile fee twice.
        if (!leads) {
            return;
        }
        priceAdultSignatureCompanion(m);
        if (has(m, svc::kSignConfRestricted)) {
            priceSignatureConfirmation(m);
        }
        priceSpecialHandling(m);
    }

    void priceTracking(int32_t m) const {
        if (!has(m, svc::kTracking) || marked(work::kTrackingCovered)) {
            return;
        }
        if (has(m, svc::kTrackingRetail)) {
            addFee(item::kTrackingRetail, 0.00);
        } else {
            // Electronic tracking costs something only for marketing parcels, and for other
            // Marketing Mail where the rate case tracks it; it is listed at 0.00 otherwise.
            const bool marketingParcel = rc_.IsStdmNonprofitParcel(q_) ||
                                         (rates_.marketingTracking && rc_.IsStdmMarketing(q_));
            addFee(item::kTrackingElectronic, marketingParcel ? fees_.trackingMarketing : 0.00);
        }
        // Stops the free electronic item from being listed a second time after pricing.
        mark(work::kTrackingCovered);
    }

    // No work bit guards this fee, so each pricing path must reach it no more than once.
    void priceSpecialHandling(int32_t m) const {
        if (has(m, svc::kFragile)) {
            addFee(item::kFragile, fees_.fragile);
        }
    }

    void priceReturnReceiptMerchandise(int32_t m) const {
        // An empty fee means that the rate case does not sell the service; the test must come
        // before the dereference.
        if (fees_.merchandise && has(m, svc::kReturnReceiptMerchandise)) {
            addFee(item::kReturnReceiptMerchandise, *fees_.merchandise);
        }
    }

    // In batch mode the choices come from a bit mask. Otherwise declared value and COD amount
    // serve as selection codes, not as money.
    bool batch() const { return q_.I_EXSVC_DMQPCALC != 0; }

    void priceNonstandardFees() const {
        if (batch()) {
            for (int i = 0; i < kNonstandardItems; ++i) {
                // Bit 6 gives group 1 and column 2, which is L2 with DNDC/DSCF: item 57 at 11.25.
                if (has(q_.I_EXSVC_NSTDFEE_TRCKPLS, int32_t{1} << i)) {
                    listItem(static_cast<int16_t>(item::kFirstNonstandard + i),
                             kNonstandardFees[i / 4][i % 4]);
                }
            }
            return;
        }
        // Stays -1 when the amount names no column, and then nothing is listed.
        int column = -1;
        for (int c = 0; c < 4; ++c) {
            if (codAmount() == kColumnChoices[c]) {
                column = c;
            }
        }
        for (const GroupChoice& choice : kGroupChoices) {
            if (column < 0 || declaredValue() != choice.value) {
                continue;
            }
            // Value 24 with amount 2 selects L2 and L4 in column 2: item 57 at 11.25 and item 61
            // at 15.00.
            for (int g = 0; g < 3; ++g) {
                if (choice.groups[static_cast<size_t>(g)]) {
                    listItem(static_cast<int16_t>(item::kFirstNonstandard + 4 * g + column),
                             kNonstandardFees[g][column]);
                }
            }
        }
    }

    void priceTrackingPlus() const {
        for (size_t i = 0; i < std::size(kTrackingPlus); ++i) {
            const TrackingPlus& row = kTrackingPlus[i];
            const bool chosen = batch() ? has(q_.I_EXSVC_NSTDFEE_TRCKPLS, row.batchBit)
                                        : declaredValue() == row.value && codAmount() == row.amount;
            if (chosen) {
                listItem(static_cast<int16_t>(item::kFirstTrackingPlus + static_cast<int>(i)),
                         row.fee);
                // The pairs of value and amount are unique, so one match ends the search; a batch
                // mask may choose several rows.
                if (!batch()) {
                    return;
                }
            }
        }
    }

    const cRateCase& rc_;
    const FeeTable& fees_;
    const ExtrasRateCase& rates_;
    // A reference member, so the const methods can still write to the rating.
    TYPRTQUERYDATA& q_;
};

}  // namespace

void PriceExtras(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q) {
    FeePricing(rc, rates, q).run();
}

}  // namespace qm::tariff::extras
