// cParcelSelectDestEntry.Rate: Parcel Select parcels entered at a destination facility (DNDC,
// DSCF or DDU), in whole pounds, priced as machinable or nonmachinable. Nonmachinable DNDC
// parcels handled specially earn back the nonmachinable surcharge.

#include <span>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/dim_weight.hpp"
#include "tariffcore/src/families/family_frame.hpp"
#include "tariffcore/src/families/parcel_select.hpp"

namespace qm::tariff::parcel_select {
namespace {
constexpr int kHighestDndcZone = 5;

constexpr double kMinimumPounds = 0.01;
constexpr double kMaximumPounds = 70.0;
// Machinable parcels weigh at most this, entered weight and rated weight alike.
constexpr double kMachinablePounds = 35.0;

constexpr int16_t kDestinationEntryTable = 507;

// A parcel handled specially (indicator_a::kSpecialHandling) earns the rebate, item 10.
constexpr int16_t kRebateItem = 10;
constexpr double kRebate = -2.42;

constexpr CodeText kMachinableSingle[] = {{506, "Single-piece"}};
constexpr CodeText kMachinableSorts[] = {{506, "Single-piece"}, {509, "5-Digit"}, {517, "SCF"}};
constexpr CodeText kNonmachinableSorts[] = {
    {506, "Single-piece"}, {510, "3-Digit"}, {509, "5-Digit"}};

// Peak-season rises of the rate by entry.
struct PeakRise {
    int entry;
    double rise;
};
constexpr PeakRise kPeak2020[] = {{entry::kDndc, 0.40}, {entry::kDscf, 0.40}, {entry::kDdu, 0.24}};

// What each rate case says, oldest first: a row holds from its first rate case until the next.
struct DestEntryRateCase {
    int first_rate_case;
    bool balloonsPriced;  // a balloon is rated at 20 pounds at least, else refused
    bool dimWeight;
    std::span<const CodeText> machinableSorts;
    std::span<const PeakRise> peakSeason;
};

constexpr DestEntryRateCase kRateCases[] = {
    {14, true, false, kMachinableSingle, {}},         // RATE014 to RATE021: balloons priced
    {22, false, false, kMachinableSingle, {}},        // RATE022: balloons refused
    {23, false, true, kMachinableSingle, {}},         // RATE023: dimensional weight
    {24, false, true, kMachinableSingle, kPeak2020},  // RATE024: peak season
    {25, false, true, kMachinableSingle, {}},         // RATE025, RATE026
    {27, false, true, kMachinableSorts, {}},          // RATE027 on: machinable DSCF by sort
};
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");

void raiseInPeakSeason(const cRateCase& rc, const DestEntryRateCase& rules, TYPRTQUERYDATA& q) {
    for (const PeakRise& p : rules.peakSeason) {
        if (codeIs(q.I_MAILENTRY.raw(), p.entry)) {
            raiseInPeakSeason2020(rc, q, p.rise);
        }
    }
}

// The entry text, and for a DNDC parcel its zone, which must be one the table prices.
bool appendEntry(const cRateCase& rc, TYPRTQUERYDATA& q) {
    if (codeIs(q.I_MAILENTRY.raw(), entry::kDndc)) {
        appendQualifier(rc, q, "DNDC");
        const std::string_view zone = rc.ZoneText(q);
        if (q.H_COMPLETIONCODE != result::kSuccess) {
            return false;
        }
        appendWord(rc, q, zone);
        return (q.I_ZONE >= 0 && q.I_ZONE <= kHighestDndcZone) || refuse(q, result::kBadZone);
    }
    if (codeIs(q.I_MAILENTRY.raw(), entry::kDscf)) {
        appendQualifier(rc, q, "DSCF");
        return true;
    }
    if (codeIs(q.I_MAILENTRY.raw(), entry::kDdu)) {
        appendQualifier(rc, q, "DDU");
        return true;
    }
    return refuse(q, result::kBadEntry);
}

}  // namespace

void rateDestinationEntry(const cRateCase& rc, TYPRTQUERYDATA& q) {
    const DestEntryRateCase& rules = rateCaseRow(kRateCases, rc);
    appendPriceText(rc, q, "Parcel Select Destination Entry");
    if (!codeIs(q.I_MAILPIECE.raw(), piece::kParcel)) {
        refuse(q, result::kBadPiece);
        return;
    }
    if (!requireWeightUnit(q, weight_code::kPounds)) {
        return;
    }
    if (!codeIsOneOf(q.I_MAILPREPARATION.raw(), {prep::kMachinable, prep::kNonmachinable})) {
        refuse(q, result::kBadPreparation);
        return;
    }
    const bool machinable = codeIs(q.I_MAILPREPARATION.raw(), prep::kMachinable) &&
                            !rc.TestIndicatorA(q, indicator_a::kOversize) &&
                            q.I_WEIGHT <= kMachinablePounds;
    appendWord(rc, q, machinable ? "Machinable" : "Nonmachinable");
    if (!machinable) {
        q.I_MAILPREPARATION.set("405");
    }
    const CodeText* sort = findCode(
        machinable ? rules.machinableSorts : std::span<const CodeText>(kNonmachinableSorts),
        q.I_MAILSORT.raw());
    if (sort == nullptr) {
        refuse(q, result::kBadSort);
        return;
    }
    appendQualifier(rc, q, sort->text);
    if (!appendEntry(rc, q) ||
        !appendParcelMark(rc, q, rules.balloonsPriced ? 0 : kBalloonRefused)) {
        return;
    }
    rc.SetWorkIndicator(q, kImpbPriceWorkBit);

    if (!ratePoundWeight(rc, q, kMinimumPounds, machinable ? kMachinablePounds : kMaximumPounds,
                         false)) {
        return;
    }
    if (rules.balloonsPriced) {
        rc.ApplyBalloonRule(q, false);
    }
    // The limits are not applied again to a dimensional weight.
    if (rules.dimWeight && DimWeight(rc, q, kDimWeightBy166)) {
        appendWord(rc, q, kDimWeightText);
    }
    if (!lookupRate(rc, q, kDestinationEntryTable, parcelLookupValue(rc, q, q.O_EFFECTIVEWEIGHT))) {
        return;
    }
    raiseInPeakSeason(rc, rules, q);

    if (!rc.TestStatus(q, status::kNoPiecePrice | status::kNoPoundPrice) && !machinable &&
        codeIs(q.I_MAILENTRY.raw(), entry::kDndc) && !rc.TestIndicatorA(q, indicator_a::kOversize) &&
        rc.TestIndicatorA(q, indicator_a::kSpecialHandling)) {
        addSurchargeItem(rc, q, kRebateItem, kRebate);
    }
}

}  // namespace qm::tariff::parcel_select
