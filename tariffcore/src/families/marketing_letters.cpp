// cMarketingMailLetters: Marketing Mail letters (301) and Customized MarketMail pieces (339).
// A letter gets the weight limit of its sort and preparation, the words of its sort and entry,
// and its rates from one of four letter tables; a CMM piece has one fixed price per piece. The
// order of work is the same in every rate case; kVariants holds what changes.

#include <algorithm>
#include <array>
#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/marketing_mail.hpp"

namespace qm::tariff::marketing {
namespace {

// A weight limit: for the sorts listed (none: any sort) and the preparation (0: any), the
// maximum weight and the work bit the letter gets. kPieceRateLimit stands for the family's
// piece-rate maximum weight.
inline constexpr double kPieceRateLimit = -1.0;
struct LimitRow {
    std::span<const int> sorts;
    int preparation;
    double maximum;
    int32_t bit = 0;
};

constexpr int kCarrierRoute[] = {sort::kCarrierRouteSaturation, sort::kCarrierRouteHighDensity,
                                 sort::kCarrierRouteBasic, sort::kCarrierRouteHighDensityPlus,
                                 sort::kCarrierRouteEddm};
constexpr int kPlusOne[] = {sort::kPlusOne};
constexpr int kCarrierRouteLong[] = {sort::kCarrierRouteSaturation, sort::kCarrierRouteHighDensity,
                                     sort::kCarrierRouteHighDensityPlus};
constexpr int kCarrierRouteShort[] = {sort::kCarrierRouteBasic, sort::kCarrierRouteEddm};

constexpr LimitRow kCarrierRouteLimits[] = {
    {kCarrierRoute, prep::kAutomation, kThreeAndHalfOunces},
    {kCarrierRoute, 0, kMaxWeight},
};
constexpr LimitRow kPlusOneLimits[] = {{kPlusOne, 0, kFourOunces}};
// Before RATE019 (from RATE015) the carrier-route limit follows the sort alone.
constexpr LimitRow kSplitCarrierRouteLimits[] = {
    {kCarrierRouteLong, 0, kMaxWeight},
    {kCarrierRouteShort, 0, kThreeAndHalfOunces},
};
constexpr LimitRow kOtherSortLimits[] = {
    {{}, prep::kAutomation, kThreeAndHalfOunces, kAutomationLetterBit},
    {{}, prep::kMachinable, kPieceRateLimit, kMachinableBit},
    {{}, prep::kNonmachinable, kMaxWeight},
    {{}, 0, kPieceRateLimit},
};
// RATE014 reports these limits without checking the letter against them.
constexpr LimitRow kLimits014[] = {
    {kCarrierRoute, 0, kThreeAndHalfOunces},
    {{}, prep::kAutomation, kThreeAndHalfOunces, kAutomationLetterBit},
    {{}, prep::kMachinable, kThreePointThreeOunces, kMachinableBit},
    {{}, 0, kThreeAndHalfOunces},
};

enum class Limits : uint8_t {
    Unchecked014,       // kLimits014, not checked
    SplitCarrierRoute,  // the carrier-route limit by sort
    ByPreparation,      // the carrier-route limit by preparation
};

struct LetterVariant {
    int first_rate_case;
    double cmm_nonprofit;
    double cmm_regular;
    double full_service;  // item 5
    bool plus_one;        // sort 540 is a carrier-route sort
    Limits limits;
    bool preparation_word;  // "(Autom; <=3.30)" and the like after the shape word
};

using enum Limits;
// clang-format off
constexpr LetterVariant kVariants[] = {
    // first  CMM NProf / Reg  item 5  540    limits             prep word
    {14,      0.333, 0.459,   -0.001, false, Unchecked014,      true},   // 014
    {15,      0.333, 0.459,   -0.001, false, SplitCarrierRoute, true},   // 015
    {16,      0.339, 0.459,   -0.001, false, SplitCarrierRoute, false},  // 017 (016, 017)
    {18,      0.325, 0.44,    -0.001, false, SplitCarrierRoute, false},  // 018
    {19,      0.328, 0.443,   -0.001, false, ByPreparation,     false},  // 020 (019, 020)
    {21,      0.334, 0.451,   -0.001, false, ByPreparation,     false},  // 021
    {22,      0.342, 0.462,   -0.003, false, ByPreparation,     false},  // 023 (022, 023)
    {24,      0.355, 0.48,    -0.003, false, ByPreparation,     false},  // 024
    {25,      0.365, 0.495,   -0.003, false, ByPreparation,     false},  // 025
    {26,      0.395, 0.535,   -0.003, false, ByPreparation,     false},  // 026
    {27,      0.395, 0.535,   -0.003, true,  ByPreparation,     false},  // 027
    {28,      0.396, 0.536,   -0.003, true,  ByPreparation,     false},  // 028
};
// clang-format on
static_assert(stepsUpTo(kVariants, 28), "rows written up to the newest rate case of the list");

constexpr SortWord kLetterSorts[] = {{sort::kMixedAadc, "Mixed AADC"}, {sort::kAadc, "AADC"}};
constexpr SortWord kPlusOneSort[] = {{sort::kPlusOne, "Plus One", true}};

// The preparations of letters and, outside carrier route, the sorts each of them allows.
struct PreparationSorts {
    int preparation;
    std::array<int, 4> sorts;
};
constexpr PreparationSorts kPreparations[] = {
    {prep::kAutomation, {sort::kFiveDigit, sort::kThreeDigit, sort::kAadc, sort::kMixedAadc}},
    {prep::kMachinable, {sort::kAadc, sort::kMixedAadc}},
    {prep::kNonmachinable, {sort::kFiveDigit, sort::kThreeDigit, sort::kAdc, sort::kMixedAdc}},
};

constexpr int kAutomation = prep::kAutomation;
constexpr int16_t kRegularAutomation = 402;
constexpr int16_t kRegularNonAutomation = 403;
constexpr int16_t kNonprofitAutomation = 404;
constexpr int16_t kNonprofitNonAutomation = 405;
constexpr int kCmm = piece::kCustomMarketMail;

bool contains(std::span<const int> codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool limitHolds(const LimitRow& row, int sort, double preparation) {
    return (row.sorts.empty() || contains(row.sorts, sort)) &&
           (row.preparation == 0 || double(row.preparation) == preparation);
}

// Step 1: O_MAXIMUMWEIGHT and the work bit of the letter's sort and preparation.
void setWeightLimit(const cRateCase& rc, TYPRTQUERYDATA& q, const LetterVariant& v) {
    std::span<const LimitRow> parts[3] = {};
    switch (v.limits) {
        case Unchecked014:
            parts[0] = kLimits014;
            break;
        case SplitCarrierRoute:
            parts[0] = kSplitCarrierRouteLimits;
            parts[1] = kOtherSortLimits;
            break;
        case ByPreparation:
            parts[0] = kCarrierRouteLimits;
            if (v.plus_one) {
                parts[1] = kPlusOneLimits;
            }
            parts[2] = kOtherSortLimits;
            break;
    }
    const int sort = codeOf(q.I_MAILSORT.raw());
    const double preparation = codeValue(q.I_MAILPREPARATION.raw());
    for (const std::span<const LimitRow> part : parts) {
        for (const LimitRow& row : part) {
            if (limitHolds(row, sort, preparation)) {
                q.O_MAXIMUMWEIGHT =
                    row.maximum == kPieceRateLimit ? pieceRateMaxWeight(rc, q) : row.maximum;
                if (row.bit != 0) {
                    rc.SetWorkIndicator(q, row.bit);
                }
                return;
            }
        }
    }
}

// "(Autom", "(NonAutom", "(Mach" or "(Nonmach", closed by "; <=3.30)" for a letter of 3.3
// ounces or less as the caller weighed it.
void appendPreparationWord(const cRateCase& rc, TYPRTQUERYDATA& q, const SortWord* sort) {
    std::string word = codeValue(q.I_MAILPREPARATION.raw()) == kAutomation ? "(Autom"
                       : sort != nullptr && sort->carrier_route            ? "(NonAutom"
                       : isMachinable(rc, q)                               ? "(Mach"
                                                                           : "(Nonmach";
    word += q.I_WEIGHT <= kThreePointThreeOunces ? "; <=3.30)" : ")";
    qm::tariff::appendWord(rc, q, word);
}

// Steps 3 to 5: the preparation, the sort it allows, and the sort word.
bool appendSortWord(const cRateCase& rc, TYPRTQUERYDATA& q, const SortWord* sort) {
    const PreparationSorts* prep = nullptr;
    const int preparation = codeOf(q.I_MAILPREPARATION.raw());  // read once, compared with each row
    for (const PreparationSorts& p : kPreparations) {
        if (preparation != 0 && preparation == p.preparation) {
            prep = &p;
        }
    }
    if (prep == nullptr) {
        return refuse(q, result::kBadPreparation);
    }
    if (sort == nullptr || (!sort->carrier_route && !contains(prep->sorts, sort->code))) {
        return refuse(q, result::kBadSort);
    }
    appendQualifier(rc, q, sort->text);
    return true;
}

int16_t designatorOf(const cRateCase& rc, const TYPRTQUERYDATA& q) {
    const bool automation = codeValue(q.I_MAILPREPARATION.raw()) == kAutomation;
    if (isNonprofit(rc, q)) {
        return automation ? kNonprofitAutomation : kNonprofitNonAutomation;
    }
    return automation ? kRegularAutomation : kRegularNonAutomation;
}

void addFullServiceDiscount(const cRateCase& rc, TYPRTQUERYDATA& q, const LetterVariant& v) {
    const bool automation = q.W_TPSRATETABLEDESIGNATION == kRegularAutomation ||
                            q.W_TPSRATETABLEDESIGNATION == kNonprofitAutomation;
    if (!rc.TestStatus(q, status::kNoPiecePrice | status::kNoPoundPrice) && automation &&
        rc.TestIndicatorA(q, indicator_a::kFullService)) {
        addSurchargeItem(rc, q, kFullServiceItem, v.full_service);
    }
}

bool rateCmm(const cRateCase& rc, TYPRTQUERYDATA& q, const LetterVariant& v) {
    q.O_MINIMUMWEIGHT = familyVariant(rc).minimum_weight;
    q.O_MAXIMUMWEIGHT = pieceRateMaxWeight(rc, q);
    if (rc.IsWeightOutOfRange(q)) {
        return false;
    }
    const double price = isNonprofit(rc, q) ? v.cmm_nonprofit : v.cmm_regular;
    q.O_PERPIECERATE = price;
    q.O_PERPIECEPOSTAGE = price;
    q.O_POSTAGE = price;
    q.H_COMPLETIONCODE = result::kSuccess;
    return true;
}

}  // namespace

bool rateLetter(const cRateCase& rc, TYPRTQUERYDATA& q) {
    const LetterVariant& v = rateCaseRow(kVariants, rc);
    if (codeValue(q.I_MAILPIECE.raw()) == kCmm) {
        return rateCmm(rc, q, v);
    }
    const std::span<const SortWord> sortLists[] = {
        kLetterSorts, sharedSorts(),
        v.plus_one ? std::span<const SortWord>(kPlusOneSort) : std::span<const SortWord>()};
    const SortWord* sort = findSort(sortLists, q.I_MAILSORT.raw());

    setWeightLimit(rc, q, v);
    if (v.limits != Unchecked014 && rc.IsWeightOutOfRange(q)) {
        return false;
    }
    if (v.preparation_word) {
        appendPreparationWord(rc, q, sort);
    }
    if (!appendSortWord(rc, q, sort) || !appendEntryWord(rc, q, false)) {
        return false;
    }
    q.W_TPSRATETABLEDESIGNATION = designatorOf(rc, q);
    if (!rc.LookupRate(q)) {
        return false;
    }
    addFullServiceDiscount(rc, q, v);
    q.H_COMPLETIONCODE = result::kSuccess;
    return true;
}

}  // namespace qm::tariff::marketing
