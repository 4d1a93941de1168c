/*
 * Decides which combinations of extra services a piece may have and writes them to the mask of the
 * query. The rows of kRows are tried from the top, and the first whose class test holds supplies
 * the combinations of the newest rate case. allowedBy then fits them to the rate case at hand,
 * using its ExtrasRateCase record, the piece, the price type and the effective date. A class that
 * no row knows ends in a stop and false, with the mask cleared.
 */
#include "tariffcore/src/extras/extras_setup.hpp"

#include "platform/runtime/hooks.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/number_helpers.hpp"
#include "tariffcore/src/extras/extras_bits.hpp"

namespace qm::tariff::extras {
namespace {

using ClassTest = bool (*)(const cRateCase&, const TYPRTQUERYDATA&);

// ByDate lets the fee join for any piece of the class once the start date is reached.
// ByDateRetailParcel also asks for the retail price type and the parcel piece.
enum class Nonstandard : uint8_t { No, ByDate, ByDateRetailParcel };

// The rows are written by position, and the last three members are all bool, so their order has to
// match the columns of kRows.
struct SetupRow {
    ClassTest is;
    int32_t allowed;             // the combinations of the newest rate case
    Nonstandard nonstandard;     // when SVC:NONSTDFEE joins them
    bool fragileOffered;         // Special Handling - Fragile, where the rate case offers it
    bool merchandiseEverywhere;  // Return Receipt for Merchandise while the rate case has it
    bool onlyMarketingParcel;    // only piece 338, and only where Marketing Mail has tracking
};

constexpr int32_t kSignConfAll = svc::kSignConf;
constexpr int32_t kReceipts = svc::kReturnReceipt;
constexpr int32_t kInsuredAll = svc::kInsuredAll;
constexpr int32_t kInsuredNoAdult = svc::kInsuredPlain;
// Uses the insurance set without adult signature, unlike the First-Class and Parcel Select sets.
// COD is left to the rows, and Bound Printed Matter takes Tracking Plus out again.
constexpr int32_t kPackageServices =
    svc::kTracking | kSignConfAll | kReceipts | kInsuredNoAdult | svc::kTrackingPlus;
constexpr int32_t kFirstClass = svc::kTracking | svc::kSignConfElectronic |
                                svc::kSignConfElectronicRd | kReceipts | svc::kAdult |
                                svc::kCertifiedAll | svc::kRegisteredAll | kInsuredAll |
                                svc::kCodAll | svc::kTrackingPlus;
// COD stays out because the Lightweight row uses this set as it stands; the Parcel Select row adds
// svc::kCodAll itself.
constexpr int32_t kParcelSelect =
    svc::kTracking | kSignConfAll | kReceipts | svc::kAdult | kInsuredAll | svc::kTrackingPlus;

// A class test of the base class as a row's test.
template <bool (cRateCase::*Is)(const TYPRTQUERYDATA&) const>
bool is(const cRateCase& rc, const TYPRTQUERYDATA& q) {
    // The member function is a template argument, so each use makes a plain function whose address
    // fits ClassTest without any captured state.
    return (rc.*Is)(q);
}
// Its row allows nothing and sets no flag, yet it is needed: without it such mail would match no
// row and end in the stop instead of true with an empty mask.
bool isParcelReturn(const cRateCase&, const TYPRTQUERYDATA& q) {
    return codeValue(q.I_MAILCLASS.raw()) == mail_class::kParcelReturn;
}

using enum Nonstandard;

// The first row whose class test holds chooses the combinations. Columns: the class test, the
// combinations of RATE028, when the nonstandard fee joins them, Fragile, the merchandise
// receipt beyond Priority Mail, only the Marketing Mail parcel.
constexpr SetupRow kRows[] = {
    {is<&cRateCase::IsPriorityMailExpress>,
     svc::kTracking | svc::kReturnReceiptPaper | svc::kAdult | kInsuredAll | svc::kCodAll |
         svc::kTrackingPlus,
     ByDate, true, false, false},
    {is<&cRateCase::IsPriorityMail>,
     svc::kTracking | kSignConfAll | kReceipts | svc::kReturnReceiptMerchandise | svc::kAdult |
         svc::kCertifiedAll | svc::kRegisteredAll | kInsuredAll | svc::kCodAll | svc::kTrackingPlus,
     ByDate, true, false, false},
    {is<&cRateCase::IsCriticalMail>,
     svc::kTracking | svc::kSignConfPlain | svc::kAdult | kInsuredAll, No, false, false, false},
    {is<&cRateCase::IsFirstClassMail>, kFirstClass, ByDate, true, false, false},
    {is<&cRateCase::IsFirstClassPackageService>, kFirstClass, ByDate, true, false, false},
    {is<&cRateCase::IsRetailGround>, kPackageServices | svc::kCodAll, ByDateRetailParcel, true,
     true, false},
    {is<&cRateCase::IsBoundPrintedMatter>, (kPackageServices & ~svc::kTrackingPlus) | svc::kCodAll,
     No, true, true, false},
    {is<&cRateCase::IsLibraryMail>, kPackageServices | svc::kCodAll, No, true, true, false},
    {is<&cRateCase::IsMediaMail>, kPackageServices | svc::kCodAll, No, true, true, false},
    {is<&cRateCase::IsParcelSelect>, kParcelSelect | svc::kCodAll, ByDate, true, true, false},
    {is<&cRateCase::IsParcelSelectLightweight>, kParcelSelect, ByDate, false, false, false},
    {is<&cRateCase::IsStdmRegular>, svc::kTrackingElectronic | svc::kTrackingPlus, No, false, false,
     true},
    {is<&cRateCase::IsStdmNonprofit>, svc::kTracking | kReceipts | kInsuredAll | svc::kTrackingPlus,
     No, false, true, false},
    {isParcelReturn, 0, No, false, false, false},
};

constexpr std::string_view kNonstandardFrom = "04-03-2022";

bool nonstandardAllowed(Nonstandard rule, const TYPRTQUERYDATA& q) {
    // Being static, the date is converted once, on the first call, and then kept. A piece dated on
    // that very day passes, as only earlier dates are refused.
    static const int32_t kNonstandardFromDate = DateFromText(kNonstandardFrom);
    if (rule == No || q.H_EFFECTIVEDATE < kNonstandardFromDate) {
        return false;
    }
    return rule == ByDate || (codeValue(q.H_PRICETYPE.raw()) == price_type::kRetail &&
                              codeValue(q.I_MAILPIECE.raw()) == piece::kParcel);
}

// Works back from RATE028: services withdrawn since then are added where the older rate case still
// has them, and newer ones are taken away where it does not have them yet.
int32_t allowedBy(const SetupRow& row, const ExtrasRateCase& rates, const TYPRTQUERYDATA& q) {
    if (row.onlyMarketingParcel &&
        (!rates.marketingTracking || codeValue(q.I_MAILPIECE.raw()) != piece::kMarketingParcel)) {
        // An empty result is not a failure, since the class is known and the setup still returns
        // true. In RATE018 this holds for every piece of such a row, in RATE019 for all but the
        // Marketing Mail parcel.
        return 0;
    }
    int32_t allowed = row.allowed;
    if (row.fragileOffered && rates.fragileOffered) {
        allowed |= svc::kFragile;
    }
    // Tests whether the optional holds a fee, not its amount, so a listed fee of 0.00 would still
    // offer the service.
    if (row.merchandiseEverywhere && rates.fees.merchandise) {
        allowed |= svc::kReturnReceiptMerchandise;
    }
    // Leaving here also skips the nonstandard fee. Before RATE027 it therefore never joins,
    // whatever the effective date.
    if (!rates.nonstandardAndTrackingPlus) {
        return allowed & ~svc::kTrackingPlus;
    }
    return nonstandardAllowed(row.nonstandard, q) ? allowed | svc::kNonstandardFee : allowed;
}

}  // namespace

bool ExtraServicesSetup(const cRateCase& rc, const ExtrasRateCase& rates, TYPRTQUERYDATA& q) {
    // Cleared before the search so that a class no row knows does not keep the combinations of an
    // earlier rating.
    q.W_EXSVC_ALLOWEDSERVICES = 0;
    for (const SetupRow& row : kRows) {
        if (row.is(rc, q)) {
            rc.AllowService(q, allowedBy(row, rates, q));
            return true;
        }
    }
    qm::rt::stop("ExtraServicesSetup -- Unidentifiable Mail");
    return false;
}

}  // namespace qm::tariff::extras
