// cBoundPrintedMatter: Bound Printed Matter (215), flats and parcels in pounds. The entry checks
// the price type, the shape and the weight, and hands the piece by its preparation to one of
// two sub-families: cBpmNonpresort prices single pieces from zoned tables by weight step;
// cBpmPresorted prices presorted and carrier-route pieces per piece plus per pound, from the
// row of their destination entry (and, for origin and DNDC entry, their zone).

#include <cmath>
#include <optional>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/number_helpers.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff {
namespace {

constexpr CodeText kPieces[] = {{piece::kParcel, "Parcel"}, {piece::kFlat, "Flat"}};

constexpr double kMaximumPounds = 15.0;
// A presorted flat entered at the DDU weighs more than a pound.
constexpr double kPresortedDduFlatMinimum = 1.0001;
constexpr double kLeastRatedPounds = 1.0;

// The Full-Service Intelligent Mail discount, item 5 of the extras list.
constexpr int16_t kFullServiceItem = 5;
constexpr double kFullServiceDiscount = -0.001;

// What each rate case says, oldest first: a row holds from its first rate case until the next.
struct BpmRateCase {
    int first_rate_case;
    double minimumPounds;
    bool raiseToOnePound;  // a rated weight below 1 pound is rated as 1 before either Rate
    bool poundsAsEntered;  // the per-pound part takes the entered weight, not the rated one
    bool fssCarrierRoute;  // preparation 411 (FSS Carrier Route) is presorted
    bool dfssEntry;        // flats may be entered at a DFSS (612)
};

constexpr BpmRateCase kRateCases[] = {
    {14, 0.1, false, true, true, true},
    {15, 0.001, true, false, true, true},
    {16, 0.001, true, false, false, true},
    {19, 0.001, true, false, false, false},
};
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");

// Preparation texts of presorted pieces: the first row that matches the preparation (and the
// sort, where one is named) in the rate case. A row marked flats-only refuses a parcel (-10)
// before its text is appended. Preparation 410 appends nothing outside the rows that name it.
struct PresortPreparation {
    int preparation;
    int sort;  // 0: any
    std::string_view text;
    bool flatsOnly;
    int first_rate_case;
    int last_rate_case;
};

constexpr PresortPreparation kPresortPreparations[] = {
    {407, 0, "Presorted", false, 14, 99},
    {409, 0, "CarRt", false, 14, 99},
    {410, 0, "FSS Presort", true, 14, 15},
    {411, 0, "FSS CarRt", true, 14, 15},
    {410, 530, "FSS Scheme", false, 16, 18},
    {410, 535, "FSS Facility Container", false, 16, 18},
    {410, 536, "FSS Scheme Container", false, 16, 18},
    {410, 0, {}, false, 16, 99},
};

// Entries of presorted pieces and the destination code of their row. A zoned entry codes its
// zones 0 to 2 as lowZonesCode and zone n from 3 up as zoneBase + n, up to highestZone.
struct PresortEntry {
    int entry;
    std::string_view text;
    int highestZone;  // -1: not zoned
    int32_t lowZonesCode;
    int32_t zoneBase;
    int32_t destination;  // of an entry that is not zoned
    bool flatsOnly;
    int last_rate_case;
};

constexpr PresortEntry kPresortEntries[] = {
    {entry::kNone, {}, 9, 327, 300, 0, false, 99},
    {entry::kDndc, "DNDC", 5, 328, 309, 0, false, 99},
    {entry::kDscf, "DSCF", -1, 0, 0, 315, false, 99},
    {entry::kDdu, "DDU", -1, 0, 0, 317, false, 99},
    {entry::kDfss, "DFSS", -1, 0, 0, 316, true, 18},
};

bool pieceIs(const TYPRTQUERYDATA& q, int piece) {
    return codeIs(q.I_MAILPIECE.raw(), piece);
}

bool isPresortedDduFlat(const TYPRTQUERYDATA& q) {
    return pieceIs(q, piece::kFlat) && codeIs(q.I_MAILPREPARATION.raw(), prep::kPresorted) &&
           codeIs(q.I_MAILENTRY.raw(), entry::kDdu);
}

// Full-Service pricing applies only to a piece whose prices both exist.
void addFullServiceDiscount(const cRateCase& rc, TYPRTQUERYDATA& q) {
    if (!rc.TestStatus(q, status::kNoPiecePrice | status::kNoPoundPrice) &&
        rc.TestIndicatorA(q, indicator_a::kFullService)) {
        addSurchargeItem(rc, q, kFullServiceItem, kFullServiceDiscount);
    }
}

// cBpmNonpresort.RoundWeightSteps: half pounds up to 5 pounds, whole pounds above.
void roundWeightSteps(TYPRTQUERYDATA& q) {
    const double w = q.O_EFFECTIVEWEIGHT;
    if (w <= 1.0) {
        q.O_EFFECTIVEWEIGHT = 1.0;
    } else if (w <= 5.0) {
        q.O_EFFECTIVEWEIGHT = std::ceil(w * 2.0) / 2.0;
    } else {
        q.O_EFFECTIVEWEIGHT = std::ceil(w);
    }
}

// cBpmNonpresort.Rate: the same rules in every rate case.
void rateNonpresorted(const cRateCase& rc, TYPRTQUERYDATA& q) {
    appendQualifier(rc, q, "Nonpresort");
    if (!codeIs(q.I_MAILENTRY.raw(), entry::kNone)) {
        refuse(q, result::kBadEntry);
        return;
    }
    if (!appendZoneText(rc, q)) {
        return;
    }
    roundWeightSteps(q);
    q.W_TPSRATETABLEDESIGNATION = kPackageServicesUndefined;
    const int16_t designator = pieceIs(q, piece::kFlat) ? 513 : 514;
    if (!lookupRate(rc, q, designator, q.O_EFFECTIVEWEIGHT)) {
        return;
    }
    addFullServiceDiscount(rc, q);
    q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;
}

const PresortPreparation* presortPreparationOf(const TYPRTQUERYDATA& q, int rateCase) {
    for (const PresortPreparation& p : kPresortPreparations) {
        if (rateCase >= p.first_rate_case && rateCase <= p.last_rate_case &&
            codeIs(q.I_MAILPREPARATION.raw(), p.preparation) &&
            (p.sort == 0 || codeIs(q.I_MAILSORT.raw(), p.sort))) {
            return &p;
        }
    }
    return nullptr;
}

const PresortEntry* presortEntryOf(const TYPRTQUERYDATA& q, int rateCase) {
    for (const PresortEntry& e : kPresortEntries) {
        if (rateCase <= e.last_rate_case && codeIs(q.I_MAILENTRY.raw(), e.entry)) {
            return &e;
        }
    }
    return nullptr;
}

// cBpmPresorted.Rate.
void ratePresorted(const cRateCase& rc, const BpmRateCase& rules, TYPRTQUERYDATA& q) {
    const bool parcel = pieceIs(q, piece::kParcel);
    const bool presortedDduFlat = isPresortedDduFlat(q);

    const PresortPreparation* preparation = presortPreparationOf(q, rc.number());
    if (preparation == nullptr || (parcel && preparation->flatsOnly)) {
        refuse(q, result::kBadPreparation);
        return;
    }
    if (!preparation->text.empty()) {
        appendQualifier(rc, q, preparation->text);
    }

    const PresortEntry* entry = presortEntryOf(q, rc.number());
    if (entry == nullptr || (parcel && entry->flatsOnly)) {
        refuse(q, result::kBadEntry);
        return;
    }
    int32_t destination = entry->destination;
    if (entry->highestZone >= 0) {
        const std::string_view zone = rc.ZoneText(q);
        if (q.H_COMPLETIONCODE != result::kSuccess) {
            return;
        }
        if (q.I_ZONE < 0 || q.I_ZONE > entry->highestZone) {
            refuse(q, result::kBadZone);
            return;
        }
        appendQualifier(rc, q, zone);
        destination = q.I_ZONE <= 2 ? entry->lowZonesCode : entry->zoneBase + q.I_ZONE;
    }
    if (!entry->text.empty()) {
        appendQualifier(rc, q, entry->text);
    }

    if (!lookupRate(rc, q, parcel ? 516 : 515, destination)) {
        return;
    }
    if (!parcel && !presortedDduFlat) {
        addFullServiceDiscount(rc, q);
    }
    const double pounds = rules.poundsAsEntered ? q.I_WEIGHT : q.O_EFFECTIVEWEIGHT;
    const std::optional<double> perPound = RoundUpDecimal(3, pounds * q.O_PERPOUNDRATE);
    if (!perPound) {
        refuse(q, result::kAboveMaximumWeight);
        return;
    }
    q.O_PERPOUNDPOSTAGE = *perPound;
    q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;
}

bool isPresortedPreparation(const TYPRTQUERYDATA& q, const BpmRateCase& rules) {
    return codeIsOneOf(q.I_MAILPREPARATION.raw(),
                       {prep::kPresorted, prep::kCarrierRoute, prep::kFssPresort}) ||
           (rules.fssCarrierRoute && codeIs(q.I_MAILPREPARATION.raw(), prep::kFssCarrierRoute));
}

class cBoundPrintedMatter final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const BpmRateCase& rules = rateCaseRow(kRateCases, rc);
        if (!codeIs(q.H_PRICETYPE.raw(), price_type::kCommercial)) {
            return refuse(q, result::kBadPriceType);
        }
        setTitle(q, "Bound Printed Matter:");
        const CodeText* piece = findCode(kPieces, q.I_MAILPIECE.raw());
        if (piece == nullptr) {
            return refuse(q, result::kBadPiece);
        }
        appendWord(rc, q, piece->text);
        if (!requireWeightUnit(q, weight_code::kPounds) || !rateEnteredWeight(rc, rules, q)) {
            return false;
        }

        if (codeIs(q.I_MAILPREPARATION.raw(), prep::kNonPresorted)) {
            rateNonpresorted(rc, q);
        } else if (isPresortedPreparation(q, rules)) {
            ratePresorted(rc, rules, q);
        } else {
            return refuse(q, result::kBadPreparation);
        }
        if (q.H_COMPLETIONCODE < 0) {
            return false;
        }
        q.O_POSTAGE = q.O_PERPIECEPOSTAGE + q.O_PERPOUNDPOSTAGE + q.O_SURCHARGEPOSTAGE;
        q.H_COMPLETIONCODE = result::kSuccess;
        return true;
    }

  private:
    // The entered weight rounded up at four decimals, its limits, and the least rated weight.
    static bool rateEnteredWeight(const cRateCase& rc, const BpmRateCase& rules,
                                  TYPRTQUERYDATA& q) {
        q.O_MINIMUMWEIGHT = isPresortedDduFlat(q) ? kPresortedDduFlatMinimum : rules.minimumPounds;
        q.O_MAXIMUMWEIGHT = kMaximumPounds;
        const std::optional<double> rated = RoundUpReal(4, q.I_WEIGHT);
        if (!rated) {
            return refuse(q, q.I_WEIGHT > 0.0 ? result::kAboveMaximumWeight : result::kBadWeight);
        }
        q.O_EFFECTIVEWEIGHT = *rated;
        if (rc.IsWeightOutOfRange(q)) {
            return false;
        }
        if (rules.raiseToOnePound && q.O_EFFECTIVEWEIGHT < kLeastRatedPounds) {
            q.O_EFFECTIVEWEIGHT = kLeastRatedPounds;
        }
        return true;
    }
};

const cBoundPrintedMatter kBoundPrintedMatter;

}  // namespace

const RatingFamily& boundPrintedMatterFamily() {
    return kBoundPrintedMatter;
}

}  // namespace qm::tariff
