/*
 * Rates one periodicals line in place: the query group carries the codes in and the prices,
 * constants and completion code out. periodicalsOf gives the object of a rate case, and its Rate
 * fills the fields common to all lines, then branches on the mail class. Each branch checks the
 * codes in a fixed order, and the first bad one sets the completion code and ends the line. Lines
 * that pass go to the table handler, which shares the W_ work fields of the group with this code,
 * so those must be set before each lookup that uses them.
 */
#include "tariffcore/src/periodicals/periodicals.hpp"

#include <array>
#include <string>
#include <utility>

#include "platform/runtime/text.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/handlers_periodicals.hpp"
#include "tariffcore/src/core/key_text.hpp"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"

namespace qm::tariff {
namespace {

// The tables the handler reads for an outside-county line.
inline constexpr int16_t kPerPoundTable = 601;
inline constexpr int16_t kPerPieceTable = 602;

// These fixed lists hold in every rate case; lists that differ between rate cases come from
// rules_.
constexpr int kOutsideCountyPieces[] = {piece::kLetter, piece::kFlat, piece::kParcel};
constexpr int kOutsideCountyPreparations[] = {prep::kNone, prep::kMachinable};
constexpr int kInCountyPieces[] = {piece::kLetter, piece::kFlat, piece::kParcel};
constexpr int kInCountyPreparations[] = {prep::kAutomation, prep::kNonautomation};
constexpr int kInCountySorts[] = {sort::kCarrierRouteSaturation,
                                  sort::kCarrierRouteHighDensity,
                                  sort::kCarrierRouteBasic,
                                  sort::kBasic,
                                  sort::kFiveDigit,
                                  sort::kThreeDigit};
// Lists of a single code let bundles and containers use the same Check as the longer lists.
constexpr int kBundleUnits[] = {piece::kPeriodicalsBundle};
constexpr int kBundleEntries[] = {entry::kNone};
constexpr int kContainerPreparations[] = {prep::kNone};

// Origin entry is priced by zone: zones 1 and 2 share the row 327, zones 3 to 9 have the rows
// 303 to 309.
constexpr std::array<int, 10> kZoneRows = {0, 327, 327, 303, 304, 305, 306, 307, 308, 309};

// One check of a line: the field must hold one of the codes, else the line is refused.
struct Check {
    // A view, not a copy: the text it refers to must stay alive until passes has run.
    std::string_view field;
    PeriodicalsCodes codes;
    int32_t refusal;
};

// Runs the checks in their order; the first that fails sets its code.
template <size_t N>
bool passes(TYPPERIODQUERYDATA& q, const std::array<Check, N>& checks) {
    for (const Check& c : checks) {
        if (!codeIsOneOf(c.field, c.codes)) {
            q.H_COMPLETIONCODE = c.refusal;
            return false;
        }
    }
    // Success leaves H_COMPLETIONCODE as it was; only refusals write it here.
    return true;
}

// The result is always false, so a caller can set the code and leave in one return statement.
bool refuse(TYPPERIODQUERYDATA& q, int32_t code) {
    q.H_COMPLETIONCODE = code;
    return false;
}

// The per-pound row of an outside-county line, or the refusal of its entry or zone.
struct PoundRow {
    // Valid only while refusal is 0; callers test refusal first.
    int row = 0;
    int32_t refusal = 0;
};

// An entry from the rate case's list is its own row number. The code for no entry means origin,
// which is priced by zone, and any other code is refused. The zone therefore matters only at
// origin: a bad zone beside a listed entry is not noticed.
PoundRow perPoundRow(const TYPPERIODQUERYDATA& q, PeriodicalsCodes entries) {
    if (codeIsOneOf(q.I_MAILENTRY.raw(), entries)) {
        return {.row = codeOf(q.I_MAILENTRY.raw())};
    }
    if (!codeIs(q.I_MAILENTRY.raw(), entry::kNone)) {
        return {.refusal = result::kBadEntry};
    }
    // This range check also guards the index into kZoneRows, whose element 0 is only a filler.
    if (q.I_ZONE < 1 || q.I_ZONE > 9) {
        return {.refusal = result::kBadZone};
    }
    // Zone 2 gives row 327, zone 4 gives row 304.
    return {.row = kZoneRows[size_t(q.I_ZONE)]};
}

// Runs before any code is checked, so a refused line carries the constants of its rate case as
// well.
void storeConstants(TYPPERIODQUERYDATA& q, const PeriodicalsConstants& c) {
    q.O_RIDEALONG_PERPIECE = c.rideAlongPerPiece;
    q.O_RIDEALONG_PERFIRMBUNDLE = c.rideAlongPerFirmBundle;
    q.O_NONADVERTADJUSTMENTFACTOR = c.nonAdvertAdjustmentFactor;
    q.O_DDUDISCOUNT_IC_PPIECE = c.dduDiscountInCountyPerPiece;
    q.O_FSIMCOMPLIANCEDISCOUNT = c.fsimComplianceDiscount;
    q.O_DALDMLFEE = c.dalDmlFee;
    q.O_PREFERREDDISCOUNT = c.preferredDiscount;
}

// Builds one object per rate case, counting up from the first: index 0 is
// kFirstPeriodicalsRateCase, index 1 the next. The result of periodicalsRateCaseOf is dereferenced
// untested, so the numbers must run without a gap.
template <size_t... I>
std::array<cPeriodicals, sizeof...(I)> makeClasses(std::index_sequence<I...>) {
    return {cPeriodicals(*periodicalsRateCaseOf(kFirstPeriodicalsRateCase + int(I)))...};
}

}  // namespace

// The indicators come first and the weight last, as in 102+217+303+404+509+601/0+0+4+3$1.25 for a
// weight of 1.25.
void storePeriodicalsKeyText(TYPPERIODQUERYDATA& q) {
    KeyText key;
    appendKeyTextOfIndicators(q, key);
    appendKeyTextWeight(key, q.I_WEIGHT);
    q.O_QUERYSTRINGFORM.set(key.view());
}

bool cPeriodicals::Rate(TYPPERIODQUERYDATA& q) const {
    // The key text, rate case and constants are stored ahead of the checks, so the caller gets
    // them for refused lines too.
    storePeriodicalsKeyText(q);
    // Dereferenced untested: each periodicals rate case must also be in the general registry.
    const RateCaseRules& rc = *rateCaseRulesOf(number());
    q.O_RATECASEUSED.set(rc.id);
    q.O_RATECASEEFFECTIVEDATE = effectiveDateOf(rc);
    storeConstants(q, rules_->constants);

    if (!codeIs(q.H_PRICETYPE.raw(), price_type::kCommercial)) {
        return refuse(q, result::kBadPriceType);
    }
    // A first, wide test against all the pieces of the rate case; the branch for the mail class
    // then narrows it. A piece unknown here is reported even when the mail class is bad too.
    if (!codeIsOneOf(q.I_MAILPIECE.raw(), rules_->pieces)) {
        return refuse(q, result::kBadPiece);
    }
    switch (codeOf(q.I_MAILCLASS.raw())) {
        case mail_class::kPeriodicalsInCounty:
            return RateInCounty(q);
        case mail_class::kPeriodicalsPiecePound:
            return RatePiecePound(q);
        case mail_class::kPeriodicalsBundles:
            return RateBundles(q);
        case mail_class::kPeriodicalsContainers:
            return RateContainers(q);
        default:
            return refuse(q, result::kBadMailClass);
    }
}

// Needs two lookups, the per-pound table and then the per-piece table, and succeeds only if both
// do.
bool cPeriodicals::RatePiecePound(TYPPERIODQUERYDATA& q) const {
    if (!passes(q, std::array{
                       Check{q.I_MAILPIECE.raw(), kOutsideCountyPieces, result::kBadPiece},
                       Check{q.I_MAILPREPARATION.raw(), kOutsideCountyPreparations,
                             result::kBadPreparation},
                   })) {
        return false;
    }
    // Cleared before the row is known, so a line refused for its entry or zone does not keep the
    // row of an earlier call.
    q.W_TABLELOOKUPVALUE = 0.0;
    q.W_TPSRATETABLEDESIGNATION = kPerPoundTable;
    const PoundRow pound = perPoundRow(q, rules_->outsideCountyEntries);
    if (pound.refusal != 0) {
        return refuse(q, pound.refusal);
    }
    q.W_TABLELOOKUPVALUE = pound.row;
    // A failed pound lookup ends the line before the piece price is looked up.
    if (!LookupRate(q)) {
        return false;
    }
    // Only the table changes; the pound row stays in W_TABLELOOKUPVALUE.
    q.W_TPSRATETABLEDESIGNATION = kPerPieceTable;
    return LookupRate(q);
}

bool cPeriodicals::RateInCounty(TYPPERIODQUERYDATA& q) const {
    if (!passes(
            q, std::array{
                   Check{q.I_MAILPIECE.raw(), kInCountyPieces, result::kBadPiece},
                   Check{q.I_MAILPREPARATION.raw(), kInCountyPreparations, result::kBadPreparation},
                   Check{q.I_MAILSORT.raw(), kInCountySorts, result::kBadSort},
               })) {
        return false;
    }
    // The in-county pound price depends only on whether the entry is the DDU, so it comes from the
    // rules; the lookup below supplies the piece price.
    if (codeIs(q.I_MAILENTRY.raw(), entry::kDdu)) {
        q.O_PERPOUNDRATE = rules_->inCountyPoundDdu;
    } else if (codeIs(q.I_MAILENTRY.raw(), entry::kOtherThanDdu)) {
        q.O_PERPOUNDRATE = rules_->inCountyPoundOther;
    } else {
        return refuse(q, result::kBadEntry);
    }
    return LookupRate(q);
}

// Bundles test the levels before the entry.
bool cPeriodicals::RateBundles(TYPPERIODQUERYDATA& q) const {
    // Dereferenced untested, so the rules of each rate case that can reach this branch must have
    // bundle codes.
    const BundleCodes& b = *rules_->bundles;
    return passes(q,
                  std::array{
                      Check{q.I_MAILPIECE.raw(), kBundleUnits, result::kBadPiece},
                      Check{q.I_MAILPREPARATION.raw(), b.containerLevels, result::kBadPreparation},
                      Check{q.I_MAILSORT.raw(), b.bundleLevels, result::kBadSort},
                      Check{q.I_MAILENTRY.raw(), kBundleEntries, result::kBadEntry},
                  }) &&
           LookupRate(q);
}

// Containers test the entry before the level, whose list depends on the unit.
bool cPeriodicals::RateContainers(TYPPERIODQUERYDATA& q) const {
    const ContainerCodes& c = *rules_->containers;
    // Computed before the unit is checked. A bad unit picks the tray and sack levels, but the unit
    // check stands first in the list and refuses the line before the levels are used.
    const bool pallet = codeIs(q.I_MAILPIECE.raw(), piece::kPeriodicalsPallet);
    return passes(q,
                  std::array{
                      Check{q.I_MAILPIECE.raw(), c.units, result::kBadPiece},
                      Check{q.I_MAILPREPARATION.raw(), kContainerPreparations,
                            result::kBadPreparation},
                      Check{q.I_MAILENTRY.raw(), c.entries, result::kBadEntry},
                      Check{q.I_MAILSORT.raw(), pallet ? c.palletLevels : c.traySackLevels,
                            result::kBadSort},
                  }) &&
           LookupRate(q);
}

// The one way from all four mail classes to the table handler, whose success or failure becomes
// the result of Rate.
bool cPeriodicals::LookupRate(TYPPERIODQUERYDATA& q) const {
    return PeriodicalsTableHandler(q);
}

// The objects are built once, on the first call, and live until the program ends, so callers may
// keep the pointer but must not delete it. A number without periodicals rates gives null, which
// the caller has to test.
const cPeriodicals* periodicalsOf(int number) {
    static const auto classes =
        makeClasses(std::make_index_sequence<size_t(kPeriodicalsRateCaseCount)>());
    for (const cPeriodicals& c : classes) {
        if (c.number() == number) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace qm::tariff
