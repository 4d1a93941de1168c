// cMarketingMailFlats: Marketing Mail flats (305, Large Envelope). A flat gets the words of its
// preparation, sort and entry, its rates from the carrier-route or the regular flat table of
// its class, and the items of flats: the Full-Service discount, the detached label surcharges
// and the direct container discount. The order of work is the same in every rate case;
// kVariants holds what changes.

#include <algorithm>
#include <array>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/marketing_mail.hpp"

namespace qm::tariff::marketing {
namespace {

// Ties an amount to one sort. The fee is signed: the rows of kDirectContainer028 are negative, so
// the item they produce lowers the postage.
struct SortFee {
    int sort;
    double fee;
};

// One step of kVariants. A row holds from its first_rate_case until the next row begins, so rate
// case 17 is rated by the row of 16 and rate case 20 by the row of 19. A value that changes in
// between needs a row of its own.
struct FlatVariant {
    int first_rate_case;
    std::string_view automation_piece_rate;     // the preparation word of a piece-price flat
    std::string_view nonautomation_piece_rate;  // ... and of a nonautomation one
    // An empty span in either place adds no sorts. A sort that stands neither here nor among the
    // shared sorts is refused in rateFlat.
    std::array<std::span<const SortWord>, 2> more_sorts;  // accepted beside the shared sorts
    bool dfss_entry;                                      // entry 612 accepted
    // Acts as a gate: for a sort outside this list the indicators behind items 8, 11 and 12 have
    // no effect. Item 5 does not depend on it.
    std::span<const int> labelled_sorts;        // the sorts that go on to items 8, 11 and 12
    double full_service;                        // item 5
    double detached_address;                    // item 8
    double detached_marketing;                  // item 11; 0: none
    std::span<const SortFee> direct_container;  // item 12; none: no item
};

// The trailing true marks a carrier-route sort. It picks the rate table in designatorOf and admits
// a nonautomation flat to the Full-Service item.
constexpr SortWord kBasicBundles[] = {
    {sort::kCarrierRouteBasicBundles, "CarRt Basic Bundles/Pallets", true}};
constexpr SortWord kHiDensityBundles[] = {
    {sort::kCarrierRouteHighDensityBasicBundles, "CarRt Hi-Density Bundles/Pallets", true}};
// Without the carrier-route mark, both sorts are priced from the regular flat tables.
constexpr SortWord kFssSorts016[] = {{sort::kFiveDigitFssPallet, "5-Digit FSS Pallet"},
                                     {sort::kFiveDigitFssOther, "5-Digit FSS Other"}};
// The first two rows are rated as regular flats, the six marked true as carrier route, so the mark
// matters more than the FSS in the text.
constexpr SortWord kFssSorts014[] = {
    {sort::kFiveDigitFssFacility, "5-Digit FSS Facility"},
    {sort::kFiveDigitFssScheme, "5-Digit FSS Scheme"},
    {sort::kCarrierRouteBasicFssFacility, "CarRt Basic FSS Facility", true},
    {sort::kCarrierRouteBasicFssScheme, "CarRt Basic FSS Scheme", true},
    {sort::kCarrierRouteHighDensityFssFacility, "CarRt Hi-Density FSS Facility", true},
    {sort::kCarrierRouteHighDensityFssScheme, "CarRt Hi-Density FSS Scheme", true},
    {sort::kCarrierRouteHighDensityPlusFssFacility, "CarRt Hi-Density Plus FSS Facility", true},
    {sort::kCarrierRouteHighDensityPlusFssScheme, "CarRt Hi-Density Plus FSS Scheme", true},
};

constexpr int kLabelled028[] = {sort::kCarrierRouteSaturation, sort::kCarrierRouteHighDensity,
                                sort::kCarrierRouteBasic,      sort::kCarrierRouteHighDensityPlus,
                                sort::kCarrierRouteFiveDigit,  sort::kCarrierRouteEddm};
// Adds the Hi-Density bundle sort, which the row of 26 is also the first to accept.
constexpr int kLabelled026[] = {
    sort::kCarrierRouteSaturation,   sort::kCarrierRouteHighDensity,
    sort::kCarrierRouteBasic,        sort::kCarrierRouteHighDensityPlus,
    sort::kCarrierRouteFiveDigit,    sort::kCarrierRouteEddm,
    sort::kCarrierRouteBasicBundles, sort::kCarrierRouteHighDensityBasicBundles};
constexpr int kLabelled018[] = {sort::kCarrierRouteSaturation,  sort::kCarrierRouteHighDensity,
                                sort::kCarrierRouteBasic,       sort::kCarrierRouteHighDensityPlus,
                                sort::kCarrierRouteFiveDigit,   sort::kCarrierRouteEddm,
                                sort::kCarrierRouteBasicBundles};
// Up to rate case 17 only Saturation flats reach the label items.
constexpr int kSaturationOnly[] = {sort::kCarrierRouteSaturation};

// Each sort may stand here once only: addLabelItems does not stop at the first match, so a
// repeated sort would get item 12 twice.
constexpr SortFee kDirectContainer028[] = {
    {sort::kCarrierRouteSaturation, -0.007},  {sort::kCarrierRouteEddm, -0.007},
    {sort::kCarrierRouteHighDensity, -0.012}, {sort::kCarrierRouteHighDensityPlus, -0.01},
    {sort::kCarrierRouteBasic, -0.022},
};

// Description text only. The weight up to which a flat pays the piece price alone comes from
// pieceRateMaxWeight, so editing these words moves no limit.
constexpr std::string_view kAutom33 = "(Autom; <=3.30)";
constexpr std::string_view kNonautom33 = "(Nonautom; <=3.30)";
constexpr std::string_view kAutom40 = "(Autom; <=4.0)";
constexpr std::string_view kNonautom40 = "(Nonautom; <=4.0)";

// clang-format off
constexpr FlatVariant kVariants[] = {
    {14, kAutom33, kNonautom33, {kFssSorts014, {}},                    true,  kSaturationOnly,
     -0.001, 0.034, 0.0,  {}},                                                       // 015
    {16, kAutom33, kNonautom33, {kBasicBundles, kFssSorts016},          true,  kSaturationOnly,
     -0.001, 0.034, 0.0,  {}},                                                       // 017
    {18, kAutom33, kNonautom33, {kBasicBundles, kFssSorts016},          true,  kLabelled018,
     -0.001, 0.034, 0.0,  {}},                                                       // 018
    {19, kAutom40, kNonautom40, {kBasicBundles, {}},                    false, kLabelled018,
     -0.001, 0.035, 0.0,  {}},                                                       // 020
    {21, kAutom40, kNonautom40, {kBasicBundles, {}},                    false, kLabelled018,
     -0.001, 0.036, 0.0,  {}},                                                       // 021
    {22, kAutom40, kNonautom40, {kBasicBundles, {}},                    false, kLabelled018,
     -0.003, 0.04,  0.0,  {}},                                                       // 023
    {24, kAutom40, kNonautom40, {kBasicBundles, {}},                    false, kLabelled018,
     -0.003, 0.045, 0.05, {}},                                                       // 024
    {25, kAutom40, kNonautom40, {kBasicBundles, {}},                    false, kLabelled018,
     -0.003, 0.055, 0.06, {}},                                                       // 025
    {26, kAutom40, kNonautom40, {kBasicBundles, kHiDensityBundles},     false, kLabelled026,
     -0.003, 0.065, 0.07, {}},                                                       // 027
    {28, kAutom40, kNonautom40, {},                                     false, kLabelled028,
     -0.003, 0.065, 0.08, kDirectContainer028},                                      // 028
};
// clang-format on
static_assert(stepsUpTo(kVariants, 28), "rows written up to the newest rate case of the list");

constexpr int kAutomation = prep::kAutomation;
constexpr int kNonautomation = prep::kNonautomation;
// The four designators cross Nonprofit or regular with carrier route or not; designatorOf chooses
// among them.
constexpr int16_t kRegularCarrierRoute = 406;
constexpr int16_t kNonprofitCarrierRoute = 407;
constexpr int16_t kRegularFlats = 408;
constexpr int16_t kNonprofitFlats = 409;

// The items that the detached-label and direct-container indicators ask for.
constexpr int16_t kDetachedAddressItem = 8;
constexpr int16_t kDetachedMarketingItem = 11;
constexpr int16_t kDirectContainerItem = 12;

// Step 1: the preparation word; false (-10) for a preparation other than 402 and 403.
bool appendPreparationWord(const cRateCase& rc, TYPRTQUERYDATA& q, const FlatVariant& v) {
    // sumPostage asks the same question later and then leaves out the pound postage, so the weight
    // in the word goes with a piece-only price.
    const bool pieceRate = isPieceRateOnly(rc, q);
    if (codeIs(q.I_MAILPREPARATION.raw(), kAutomation)) {
        qm::tariff::appendWord(rc, q, pieceRate ? v.automation_piece_rate : "(Autom)");
        return true;
    }
    if (codeIs(q.I_MAILPREPARATION.raw(), kNonautomation)) {
        qm::tariff::appendWord(rc, q, pieceRate ? v.nonautomation_piece_rate : "(Nonautom)");
        return true;
    }
    return refuse(q, result::kBadPreparation);
}

// Preparation plays no part in the choice, unlike for letters: a Nonprofit carrier-route flat gets
// 407 whether it is automation or not.
int16_t designatorOf(const cRateCase& rc, const TYPRTQUERYDATA& q, bool carrierRoute) {
    if (isNonprofit(rc, q)) {
        return carrierRoute ? kNonprofitCarrierRoute : kNonprofitFlats;
    }
    return carrierRoute ? kRegularCarrierRoute : kRegularFlats;
}

// Steps 11 and 12: the detached label surcharges and the direct container discount of
// carrier-route flats.
void addLabelItems(const cRateCase& rc, TYPRTQUERYDATA& q, const FlatVariant& v, int sort) {
    // The two label items exclude each other and the address label wins. With both indicators in
    // rate case 28 the flat pays 0.065 for item 8 and nothing for item 11.
    if (rc.TestIndicatorA(q, indicator_a::kDetachedLabel)) {
        addSurchargeItem(rc, q, kDetachedAddressItem, v.detached_address);
    } else if (v.detached_marketing != 0.0 && rc.TestIndicatorA(q, indicator_a::kDetachedMarketingLabel)) {
        addSurchargeItem(rc, q, kDetachedMarketingItem, v.detached_marketing);
    }
    // Tested apart from the labels, so one flat can have both: in rate case 28 a Hi-Density flat
    // with a detached address label gets 0.065 and also -0.012.
    if (!rc.TestIndicatorA(q, indicator_a::kDirectContainer)) {
        return;
    }
    // Before rate case 28 the list is empty and the indicator adds nothing; the same holds for a
    // sort without a row.
    for (const SortFee& f : v.direct_container) {
        if (f.sort == sort) {
            addSurchargeItem(rc, q, kDirectContainerItem, f.fee);
        }
    }
}

// Runs after the rate lookup, whose status it reads, and before sumPostage, which adds the
// surcharge total to the postage.
void addItems(const cRateCase& rc, TYPRTQUERYDATA& q, const FlatVariant& v, bool carrierRoute) {
    if (rc.TestStatus(q, status::kNoPiecePrice | status::kNoPoundPrice)) {
        return;  // no price was found: no items either
    }
    const bool automation = codeIs(q.I_MAILPREPARATION.raw(), kAutomation);
    // Carrier-route flats qualify with either preparation, other sorts only with automation: a
    // nonautomation 5-Digit flat gets no item 5 even when the indicator is set.
    if ((carrierRoute || automation) && rc.TestIndicatorA(q, indicator_a::kFullService)) {
        addSurchargeItem(rc, q, kFullServiceItem, v.full_service);
    }
    const int sort = codeOf(q.I_MAILSORT.raw());
    if (std::find(v.labelled_sorts.begin(), v.labelled_sorts.end(), sort) !=
        v.labelled_sorts.end()) {
        addLabelItems(rc, q, v, sort);
    }
}

}  // namespace

// The caller ignores the returned bool and looks at H_COMPLETIONCODE, so every failing exit must
// leave a negative code there. The words are appended in the order of the checks: preparation,
// sort, entry.
bool rateFlat(const cRateCase& rc, TYPRTQUERYDATA& q) {
    const FlatVariant& v = rateCaseRow(kVariants, rc);
    // The limits tested are those ComputeRate has put in q; flats do not narrow them by sort as
    // letters do. A bad preparation is reported before a bad weight.
    if (!appendPreparationWord(rc, q, v) || rc.IsWeightOutOfRange(q)) {
        return false;
    }
    // findSort returns the first match, so a shared sort would win over a row with the same code
    // in more_sorts.
    const std::span<const SortWord> sortLists[] = {sharedSorts(), v.more_sorts[0], v.more_sorts[1]};
    const SortWord* sort = findSort(sortLists, q.I_MAILSORT.raw());
    if (sort == nullptr) {
        return refuse(q, result::kBadSort);
    }
    appendQualifier(rc, q, sort->text);
    if (!appendEntryWord(rc, q, v.dfss_entry)) {
        return false;
    }
    // Must be set before LookupRate, which takes its table from q. A regular 3-Digit flat goes to
    // 408, a regular CarRt Basic flat to 406.
    q.W_TPSRATETABLEDESIGNATION = designatorOf(rc, q, sort->carrier_route);
    if (!rc.LookupRate(q)) {
        return false;
    }
    addItems(rc, q, v, sort->carrier_route);
    // Only the rates and items are ready here; ComputeRate goes on to sum the postage unless the
    // code is negative.
    q.H_COMPLETIONCODE = result::kSuccess;
    return true;
}

}  // namespace qm::tariff::marketing
