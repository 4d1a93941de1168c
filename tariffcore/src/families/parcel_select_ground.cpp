// cParcelSelectGround.Rate: Parcel Select parcels entered at origin or at an origin NDC, in
// whole pounds and by zone, from one of three tables: nonpresorted (Ground), NDC presorted and
// ONDC presorted. From RATE028 on a Cubic Parcel is priced by its cubic tier instead.

#include <span>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/dim_weight.hpp"
#include "tariffcore/src/families/family_frame.hpp"
#include "tariffcore/src/families/parcel_select.hpp"

namespace qm::tariff::parcel_select {
namespace {

constexpr double kMinimumPounds = 0.01;
constexpr double kMaximumPounds = 70.0;

// The pricing kinds and their tables.
enum class Kind : uint8_t { Ground, Presorted, Ondc };

constexpr int16_t designatorOf(Kind kind) {
    switch (kind) {
        case Kind::Presorted:
            return 508;  // PrclSel$NdcPrst
        case Kind::Ondc:
            return 509;  // PrclSel$OndcPrst
        case Kind::Ground:
            break;
    }
    return 510;  // PrclSel$NonPrst
}
constexpr int16_t kCubicTable = 518;  // PrclSel$Grnd$Cubic

constexpr CodeText kSorts[] = {{506, "Single-piece"}, {515, "NDC Sort"}};

// Parcels whose peak-season rise differs from the rate case's: by rated weight and zones.
struct PeakException {
    double pounds;
    int firstZone;
    int lastZone;
    double rise;
};
constexpr PeakException kPeak2020Exceptions[] = {{19.0, 8, 9, 0.0}, {20.0, 8, 9, 0.06}};

// What each rate case says, oldest first: a row holds from its first rate case until the next.
struct GroundRateCase {
    int first_rate_case;
    std::string_view groundText;  // heading of a nonpresorted parcel
    bool balloonsPriced;          // a balloon is rated at 20 pounds at least, else refused
    bool dimWeight;
    bool cubicParcels;
    double peakSeason;  // rise of a Ground rate in the 2020 peak season (oversized: none)
    std::span<const PeakException> peakExceptions;
};

constexpr GroundRateCase kRateCases[] = {
    {14, "Nonpresort", true, false, false, 0.0, {}},
    {17, "Ground", true, false, false, 0.0, {}},
    {22, "Ground", false, false, false, 0.0, {}},
    {23, "Ground", false, true, false, 0.0, {}},
    {24, "Ground", false, true, false, 0.40, kPeak2020Exceptions},
    {25, "Ground", false, true, false, 0.0, {}},
    {28, "Ground", false, true, true, 0.0, {}},
};
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");

double peakRiseOf(const GroundRateCase& rules, const TYPRTQUERYDATA& q) {
    for (const PeakException& e : rules.peakExceptions) {
        if (q.O_EFFECTIVEWEIGHT == e.pounds && q.I_ZONE >= e.firstZone && q.I_ZONE <= e.lastZone) {
            return e.rise;
        }
    }
    return rules.peakSeason;
}

}  // namespace

void rateGround(const cRateCase& rc, TYPRTQUERYDATA& q) {
    const GroundRateCase& rules = rateCaseRow(kRateCases, rc);
    appendWord(rc, q, "Parcel Select");
    const bool cubic = rules.cubicParcels && codeIs(q.I_MAILPIECE.raw(), piece::kCubicParcel);
    if (!cubic && !codeIs(q.I_MAILPIECE.raw(), piece::kParcel)) {
        refuse(q, result::kBadPiece);
        return;
    }
    Kind kind = Kind::Ground;
    if (codeIs(q.I_MAILPREPARATION.raw(), prep::kPresorted)) {
        kind = Kind::Presorted;
        appendPriceText(rc, q, "Presorted");
    } else if (codeIs(q.I_MAILPREPARATION.raw(), prep::kNonPresorted)) {
        appendPriceText(rc, q, rules.groundText);
    } else {
        refuse(q, result::kBadPreparation);
        return;
    }
    if (cubic) {
        rc.AppendDescription(q, "-", "Cubic", "");
        // Cubic prices exist only in the nonpresorted cubic table.
        if (kind == Kind::Presorted) {
            refuse(q, result::kBadPreparation);
            return;
        }
    }
    if (!requireWeightUnit(q, weight_code::kPounds)) {
        return;
    }
    const CodeText* sort = findCode(kSorts, q.I_MAILSORT.raw());
    if (sort == nullptr) {
        refuse(q, result::kBadSort);
        return;
    }
    appendQualifier(rc, q, sort->text);
    if (!appendZoneText(rc, q)) {
        return;
    }
    if (codeIs(q.I_MAILENTRY.raw(), entry::kOndc) && !cubic) {
        kind = Kind::Ondc;
        appendQualifier(rc, q, "ONDC");
    } else if (!codeIs(q.I_MAILENTRY.raw(), entry::kNone)) {
        refuse(q, result::kBadEntry);
        return;
    }
    if (!appendParcelMark(rc, q, rules.balloonsPriced ? 0 : kBalloonRefused)) {
        return;
    }
    rc.SetWorkIndicator(q, kImpbPriceWorkBit);

    // A Cubic Parcel goes through the same limits, although its price does not follow them.
    if (!ratePoundWeight(rc, q, kMinimumPounds, kMaximumPounds, false)) {
        return;
    }
    if (rules.balloonsPriced) {
        rc.ApplyBalloonRule(q, false);
    }
    if (cubic) {
        CubicTier(rc, q, kGroundCubicTiers);
        if (q.H_COMPLETIONCODE < 0) {
            return;
        }
    }
    if (rules.dimWeight && DimWeight(rc, q, kDimWeightBy166)) {
        appendWord(rc, q, kDimWeightText);
    }

    q.W_TPSRATETABLEDESIGNATION = kPackageServicesUndefined;
    const int16_t designator = cubic ? kCubicTable : designatorOf(kind);
    const double key = parcelLookupValue(rc, q, cubic ? q.O_CUBICRANGE : q.O_EFFECTIVEWEIGHT);
    if (lookupRate(rc, q, designator, key) && kind == Kind::Ground &&
        !rc.TestIndicatorA(q, indicator_a::kOversize)) {
        raiseInPeakSeason2020(rc, q, peakRiseOf(rules, q));
    }
}

}  // namespace qm::tariff::parcel_select
