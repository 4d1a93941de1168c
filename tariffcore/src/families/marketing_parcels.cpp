// cMarketingMailParcels: Marketing Mail parcels: Parcels (304), for Nonprofit mail only,
// machinable or irregular, and Marketing Parcels (338) of either class. A parcel gets the words
// of its kind, sort and entry, its rates from one of three parcel tables and, where it is not
// barcoded, the nonbarcoded parcel surcharge. The rate cases differ only in that surcharge.

#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/marketing_mail.hpp"

namespace qm::tariff::marketing {
namespace {

// The nonbarcoded parcel surcharge (item 9) of each generation.
struct ParcelVariant {
    int first_rate_case;
    double nonbarcoded;
};
constexpr ParcelVariant kVariants[] = {
    {14, 0.067},  // cMarketingMailParcels015
    {16, 0.064},  // 017
    {18, 0.061},  // 018
    {19, 0.062},  // 020
    {21, 0.058},  // 021
    {22, 0.054},  // 023
    {24, 0.049},  // 024
    {25, 0.041},  // 028
};
static_assert(stepsUpTo(kVariants, 28), "rows written up to the newest rate case of the list");

constexpr int16_t kNonbarcodedItem = 9;

constexpr int16_t kRegularMarketingParcels = 410;
constexpr int16_t kNonprofitMarketingParcels = 411;
constexpr int16_t kNonprofitParcels = 412;

constexpr SortWord kParcelSorts[] = {{sort::kFiveDigit, "5-Digit"},
                                     {sort::kScf, "SCF"},
                                     {sort::kNdc, "NDC"},
                                     {sort::kMixedNdc, "Mixed NDC"}};

enum class Kind : uint8_t { Machinable, Irregular, MarketingParcel };

struct KindWord {
    Kind kind;
    std::string_view text;
};
constexpr KindWord kKinds[] = {
    {Kind::Machinable, "(Machinable"},
    {Kind::Irregular, "(Irregular"},
    {Kind::MarketingParcel, "(Presorted"},
};

// Step 1: the kind of the parcel; a Parcel of a Regular class is refused (-9).
bool kindOf(const cRateCase& rc, TYPRTQUERYDATA& q, Kind& kind) {
    if (codeValue(q.I_MAILPIECE.raw()) != piece::kParcel) {
        kind = Kind::MarketingParcel;
        return true;
    }
    if (!isNonprofit(rc, q)) {
        return refuse(q, result::kPieceNotRated);
    }
    kind = Kind::Irregular;
    if (codeValue(q.I_MAILPREPARATION.raw()) == prep::kMachinable) {
        kind = Kind::Machinable;
        rc.SetWorkIndicator(q, kMachinableBit);
        q.O_MINIMUMWEIGHT = kThreeAndHalfOunces;
    }
    return true;
}

// Step 2: the kind word, closed for a parcel that pays the piece price only.
void appendKindWord(const cRateCase& rc, TYPRTQUERYDATA& q, Kind kind) {
    std::string word;
    for (const KindWord& k : kKinds) {
        if (k.kind == kind) {
            word = k.text;
        }
    }
    word += isPieceRateOnly(rc, q) ? "; <=3.30)" : ")";
    qm::tariff::appendWord(rc, q, word);
}

// Step 4: the sort word; SCF has no price for machinable parcels (-12 after its word).
bool appendSortWord(const cRateCase& rc, TYPRTQUERYDATA& q, Kind kind) {
    const std::span<const SortWord> lists[] = {kParcelSorts};
    const SortWord* sort = findSort(lists, q.I_MAILSORT.raw());
    if (sort == nullptr) {
        return refuse(q, result::kBadSort);
    }
    appendQualifier(rc, q, sort->text);
    return !(sort->code == sort::kScf && kind == Kind::Machinable) || refuse(q, result::kBadSort);
}

int16_t designatorOf(const cRateCase& rc, const TYPRTQUERYDATA& q, Kind kind) {
    if (!isNonprofit(rc, q)) {
        return kRegularMarketingParcels;
    }
    return kind == Kind::MarketingParcel ? kNonprofitMarketingParcels : kNonprofitParcels;
}

}  // namespace

bool rateParcel(const cRateCase& rc, TYPRTQUERYDATA& q) {
    Kind kind{};
    if (!kindOf(rc, q, kind)) {
        return false;
    }
    appendKindWord(rc, q, kind);
    if (rc.IsWeightOutOfRange(q) || !appendSortWord(rc, q, kind) ||
        !appendEntryWord(rc, q, false)) {
        return false;
    }
    q.W_TPSRATETABLEDESIGNATION = designatorOf(rc, q, kind);
    if (!rc.LookupRate(q)) {
        return false;
    }
    // Machinable parcels and parcels without a price found get no surcharge.
    if (!rc.TestStatus(q, status::kNoPiecePrice | status::kNoPoundPrice) &&
        kind != Kind::Machinable && codeValue(q.I_MAILSORT.raw()) != sort::kFiveDigit &&
        rc.TestIndicatorA(q, indicator_a::kNonBarcoded)) {
        addSurchargeItem(rc, q, kNonbarcodedItem, rateCaseRow(kVariants, rc).nonbarcoded);
    }
    q.H_COMPLETIONCODE = result::kSuccess;
    return true;
}

}  // namespace qm::tariff::marketing
