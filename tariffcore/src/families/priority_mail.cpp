// cPriorityMail: Priority Mail (204) in every rate case. Pieces are priced five ways: by zone and
// weight from the rate tables (letters, large envelopes, parcels, with dimensional weight for
// parcels), by box and zone (regional boxes), by cubic tier and zone, by entry, tray box and
// zone (PMOD), by piece and zone (Critical Mail), or at a fixed price of the rate case
// (flat-rate envelopes and boxes, Keys and IDs). The rate cases differ only in the row of
// kRateCases: fixed prices, fees, which pieces each price type takes, the balloon rule, the
// dimensional-weight rule and the 2020 peak season.

#include <array>
#include <span>
#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/dim_weight.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"
#include "tariffcore/src/families/priority_mail_prices.hpp"

namespace qm::tariff {
namespace {

using priority::FixedPrice;
using priority::PriceKind;

enum class Pricing : uint8_t {
    ZoneWeight,
    FlatRate,
    KeysAndIds,
    Regional,
    Cubic,
    TrayBox,
    Critical
};

// Price types that take a piece.
constexpr uint8_t kRetail = 1;
constexpr uint8_t kCommBase = 2;
constexpr uint8_t kCommPlus = 4;
constexpr uint8_t kEveryPriceType = kRetail | kCommBase | kCommPlus;

struct PieceRule {
    int code;
    std::string_view text;
    Pricing pricing;
    uint8_t priceTypes;
    std::array<int16_t, 3> designators;  // Retail, Comm.Base, Comm.Plus
    double maximumWeight;                // pounds; ounces for Critical Mail
    bool oldestRateCasesOnly;            // regional box C and Critical Mail
};

constexpr std::array<int16_t, 3> kNoTable{0, 0, 0};
constexpr std::array<int16_t, 3> kWeightTables{201, 202, 203};
constexpr std::array<int16_t, 3> kRegionalTable{0, 204, 205};
constexpr std::array<int16_t, 3> kCubicTable{0, 206, 206};
constexpr std::array<int16_t, 3> kTrayBoxTable{0, 0, 207};
constexpr std::array<int16_t, 3> kCriticalMailTable{0, 0, 208};

using enum Pricing;

constexpr PieceRule kPieces[] = {
    {piece::kLetter, "Letter", ZoneWeight, kEveryPriceType, kWeightTables, 70, false},
    {piece::kLargeEnvelope, "Large envelope", ZoneWeight, kEveryPriceType, kWeightTables, 70,
     false},
    {piece::kParcel, "Parcel", ZoneWeight, kEveryPriceType, kWeightTables, 70, false},
    {piece::kFlatRateEnvelope, "FR envelope", FlatRate, kEveryPriceType, kNoTable, 0, false},
    {piece::kFlatRateLegalEnvelope, "FR legal envelope", FlatRate, kEveryPriceType, kNoTable, 0,
     false},
    {piece::kFlatRatePaddedEnvelope, "FR padded envelope", FlatRate, kEveryPriceType, kNoTable, 0,
     false},
    {piece::kSmallFlatRateBox, "Small FR box", FlatRate, kEveryPriceType, kNoTable, 0, false},
    {piece::kMediumFlatRateBox, "Medium FR box", FlatRate, kEveryPriceType, kNoTable, 0, false},
    {piece::kLargeFlatRateBox, "Large FR box", FlatRate, kEveryPriceType, kNoTable, 0, false},
    {piece::kLargeFlatRateBoxApoFpo, "Large FR box APO/FPO", FlatRate, kEveryPriceType, kNoTable, 0,
     false},
    {piece::kKeysAndIds, "Keys && IDs", KeysAndIds, kRetail, kNoTable, 2, false},
    {piece::kRegionalBoxA, "Regional box A", Regional, kCommBase | kCommPlus, kRegionalTable, 15,
     false},
    {piece::kRegionalBoxB, "Regional box B", Regional, kCommBase | kCommPlus, kRegionalTable, 20,
     false},
    {piece::kRegionalBoxC, "Regional box C", Regional, kCommBase | kCommPlus, kRegionalTable, 25,
     true},
    {piece::kCubicEnvelope, "Cubic Envelope", Cubic, kCommBase | kCommPlus, kCubicTable, 20, false},
    {piece::kCubicParcel, "Cubic Parcel", Cubic, kCommBase | kCommPlus, kCubicTable, 20, false},
    {piece::kPmodFullTrayBox, "PMOD Full Tray Box", TrayBox, kCommPlus, kTrayBoxTable, 70, false},
    {piece::kPmodHalfTrayBox, "PMOD Half Tray Box", TrayBox, kCommPlus, kTrayBoxTable, 70, false},
    {piece::kPmodEmmTrayBox, "PMOD EMM Tray Box", TrayBox, kCommPlus, kTrayBoxTable, 70, false},
    {piece::kPmodFlatTubBox, "PMOD Flat Tub Box", TrayBox, kCommPlus, kTrayBoxTable, 70, false},
    {piece::kCriticalMailLetter, "Critical Mail Letter", Critical, kCommPlus, kCriticalMailTable, 3,
     true},
    {piece::kCriticalMailFlat, "Critical Mail Flat", Critical, kCommPlus, kCriticalMailTable, 13,
     true},
    {piece::kCriticalMailLetterSigned, "Critical Mail Letter w/Signature", Critical, kCommPlus,
     kCriticalMailTable, 3, true},
    {piece::kCriticalMailFlatSigned, "Critical Mail Flat w/Signature", Critical, kCommPlus,
     kCriticalMailTable, 13, true},
};

// Flat-rate envelopes and boxes, Retail / Comm.Base / Comm.Plus, by generation of prices.
constexpr FixedPrice kFlatRate014[] = {
    {306, 5.60, 5.05, 4.95},    {312, 5.75, 5.25, 4.99},    {311, 5.95, 5.70, 5.35},
    {307, 5.80, 5.25, 5.20},    {308, 12.35, 11.30, 10.65}, {309, 17.45, 15.80, 14.80},
    {310, 15.45, 13.80, 12.80},
};
constexpr FixedPrice kFlatRate015[] = {
    {306, 5.75, 5.05, 4.95},    {312, 5.90, 5.25, 4.99},    {311, 6.10, 5.70, 5.35},
    {307, 5.95, 5.25, 5.20},    {308, 12.65, 11.30, 10.65}, {309, 17.90, 15.80, 14.80},
    {310, 15.90, 13.80, 12.80},
};
constexpr FixedPrice kFlatRate017[] = {
    {306, 6.45, 5.75, 5.60},    {312, 6.45, 5.75, 5.60},    {311, 6.80, 6.10, 5.90},
    {307, 6.80, 6.10, 5.90},    {308, 13.45, 11.95, 11.60}, {309, 18.75, 16.35, 15.85},
    {310, 16.75, 14.35, 13.85},
};
constexpr FixedPrice kFlatRate019[] = {
    {306, 6.65, 5.95, 5.75},    {312, 6.95, 6.25, 6.05},    {311, 7.20, 6.50, 6.30},
    {307, 7.15, 6.45, 6.25},    {308, 13.60, 12.40, 12.05}, {309, 18.85, 17.05, 16.55},
    {310, 17.35, 15.55, 15.05},
};
constexpr FixedPrice kFlatRate021[] = {
    {306, 6.70, 6.55, 6.35},    {312, 7.00, 6.85, 6.65},    {311, 7.25, 7.10, 6.90},
    {307, 7.20, 7.05, 6.85},    {308, 13.65, 12.85, 12.45}, {309, 18.90, 17.65, 17.10},
    {310, 17.40, 16.15, 15.60},
};
constexpr FixedPrice kFlatRate022[] = {
    {306, 7.35, 6.95, 6.95},    {312, 7.65, 7.25, 7.25},    {311, 8.00, 7.55, 7.55},
    {307, 7.90, 7.50, 7.50},    {308, 14.35, 12.80, 12.80}, {309, 19.95, 17.60, 17.60},
    {310, 18.45, 16.10, 16.10},
};
constexpr FixedPrice kFlatRate024[] = {
    {306, 7.75, 7.15, 7.15},    {312, 8.05, 7.45, 7.45},    {311, 8.40, 7.75, 7.75},
    {307, 8.30, 7.65, 7.65},    {308, 15.05, 13.20, 13.20}, {309, 21.10, 18.30, 18.30},
    {310, 19.60, 16.80, 16.80},
};
constexpr FixedPrice kFlatRate025[] = {
    {306, 7.95, 7.40, 7.40},    {312, 8.25, 7.70, 7.70},    {311, 8.55, 8.00, 8.00},
    {307, 8.45, 7.90, 7.90},    {308, 15.50, 13.75, 13.75}, {309, 21.90, 19.30, 19.30},
    {310, 20.40, 17.80, 17.80},
};
// The Comm.Plus prices of the medium and large boxes are those of this rate case's price list.
constexpr FixedPrice kFlatRate027[] = {
    {306, 8.95, 7.75, 7.75},    {312, 9.25, 8.05, 8.05},    {311, 9.65, 8.45, 8.45},
    {307, 9.45, 8.25, 8.25},    {308, 16.10, 14.25, 14.24}, {309, 21.50, 19.20, 19.30},
    {310, 20.00, 17.70, 17.70},
};
constexpr FixedPrice kFlatRate028[] = {
    {306, 8.95, 7.75, 7.75},    {312, 9.25, 8.05, 8.05},    {311, 9.65, 8.45, 8.45},
    {307, 9.45, 8.25, 8.25},    {308, 16.10, 14.25, 14.25}, {309, 21.50, 19.20, 19.20},
    {310, 20.00, 17.70, 17.70},
};

struct PriorityRules {
    int first_rate_case;  // serves from this rate case until the next row's
    std::span<const FixedPrice> flatRate;
    double keysUpToOnePound;
    double keysUpToTwoPounds;
    bool cubicAtCommBase;
    bool regionalBoxCAndCriticalMail;
    bool balloonRule;  // parcels: refused in zones 5 to 9, else at least 20 pounds
    DimWeightRule dimWeight;
    double regionalFeeZones1To4;  // item 3
    double regionalFeeOtherZones;
    bool impbOnFlatRate;
    bool peakSeason2020;
    bool trayBoxClearsWeightCode;
};

constexpr DimWeightRule kOldDim = kDimWeightBy194OutsideLowZones;
constexpr DimWeightRule kNewDim = kDimWeightBy166;

// clang-format off
constexpr PriorityRules kRateCases[] = {
    // from, flat rate, keys to 1 lb, to 2 lb, cubic at base, box C and Critical Mail, balloon,
    // dim weight, regional fee zones 1-4, other zones, IMpb on flat rate, peak 2020,
    // tray box clears the weight code
    {14, kFlatRate014, 6.68, 7.68, false, true, true, kOldDim, 0.75, 0.75, false, false, true},
    {15, kFlatRate015, 6.68, 7.68, false, true, true, kOldDim, 0.75, 0.75, false, false, false},
    {16, kFlatRate015, 6.85, 7.90, false, true, true, kOldDim, 0.75, 0.75, false, false, false},
    {17, kFlatRate017, 7.67, 8.57, false, false, true, kOldDim, 0.75, 0.75, false, false, false},
    {19, kFlatRate019, 8.08, 9.48, false, false, true, kOldDim, 2.25, 1.00, true, false, false},
    {21, kFlatRate021, 8.14, 9.59, false, false, true, kOldDim, 2.25, 2.25, true, false, false},
    {22, kFlatRate022, 8.68, 10.28, false, false, false, kOldDim, 2.30, 2.30, true, false, false},
    {23, kFlatRate022, 8.68, 10.28, false, false, false, kNewDim, 2.30, 2.30, true, false, false},
    {24, kFlatRate024, 8.85, 10.75, false, false, false, kNewDim, 2.30, 2.30, true, true, false},
    {25, kFlatRate025, 9.11, 10.96, false, false, false, kNewDim, 2.30, 2.30, true, false, false},
    {26, kFlatRate025, 9.17, 11.02, false, false, false, kNewDim, 2.30, 2.30, true, false, false},
    {27, kFlatRate027, 10.37, 11.62, false, false, false, kNewDim, 2.30, 2.30, true, false, false},
    {28, kFlatRate028, 10.37, 11.62, true, false, false, kNewDim, 2.30, 2.30, true, false, false},
};
// clang-format on
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");

// In the 2020 peak season (RATE024) commercial prices rise by 0.40 and the paid-at-retail
// surcharge of a regional box is 1.90.
constexpr double kPeakSeasonIncrease = 0.40;
constexpr double kPeakSeasonRegionalFee = 1.90;

constexpr std::string_view kTitle = "Priority Mail";
constexpr std::string_view kBalloonText = "(balloon > 84\")";
constexpr double kMinimumPounds = 0.01;
constexpr double kKeysMinimumPounds = 1.00 / 16.00 * 13.00;  // reported, not enforced
constexpr int16_t kUndefinedDesignator = 200;
constexpr int16_t kPaidAtRetailItem = 3;
constexpr uint8_t kWeightCodeAfterTrayBox = 1;

uint8_t maskOf(PriceKind kind) {
    switch (kind) {
        case PriceKind::Retail:
            return kRetail;
        case PriceKind::CommBase:
            return kCommBase;
        case PriceKind::CommPlus:
            break;
    }
    return kCommPlus;
}

// The piece's rule when the rate case takes it at the price type, or nullptr.
const PieceRule* acceptedPiece(const PriorityRules& rules, PriceKind kind,
                               const TYPRTQUERYDATA& q) {
    const int piece = codeOf(q.I_MAILPIECE.raw());  // read once, compared with each row
    for (const PieceRule& p : kPieces) {
        if (piece == 0 || piece != p.code) {
            continue;
        }
        const bool inRateCase = !p.oldestRateCasesOnly || rules.regionalBoxCAndCriticalMail;
        const bool cubicRefused =
            p.pricing == Cubic && kind == PriceKind::CommBase && !rules.cubicAtCommBase;
        return inRateCase && !cubicRefused && (p.priceTypes & maskOf(kind)) != 0 ? &p : nullptr;
    }
    return nullptr;
}

class cPriorityMail final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const PriorityRules& rules = rateCaseRow(kRateCases, rc);
        const priority::PriceType* price = priority::startRating(rc, q, kTitle);
        if (price == nullptr) {
            return false;
        }

        const PieceRule* piece = acceptedPiece(rules, price->kind, q);
        if (piece == nullptr) {
            return refuse(q, result::kPieceNotRated);
        }
        appendWord(rc, q, piece->text);

        bool priced = false;
        switch (piece->pricing) {
            case FlatRate:
                priced = priceFlatRate(rules, price->kind, q);
                break;
            case KeysAndIds:
                priced = priceKeysAndIds(rules, q);
                break;
            default:
                priced = priceByZone(rc, rules, *piece, price->kind, q);
                break;
        }
        if (!priced) {
            return false;
        }

        if (rules.peakSeason2020 && priority::commercial(price->kind)) {
            raiseInPeakSeason2020(rc, q, kPeakSeasonIncrease);
        }
        if (piece->pricing == FlatRate && priority::commercial(price->kind) &&
            rules.impbOnFlatRate) {
            rc.SetWorkIndicator(q, kImpbPriceWorkBit);
        }
        if (piece->pricing == Regional && rc.TestIndicatorA(q, indicator_a::kPaidAtRetail)) {
            addSurchargeItem(rc, q, kPaidAtRetailItem, paidAtRetailFee(rules, q));
        }
        addImpbItem(rc, q);
        return finishPerPiece(q);
    }

  private:
    static bool priceFlatRate(const PriorityRules& rules, PriceKind kind, TYPRTQUERYDATA& q) {
        if (!priority::requireNonNegativeWeight(q)) {
            return false;
        }
        q.O_PERPIECERATE = priority::fixedPriceOf(rules.flatRate, q)->at(kind);
        return true;
    }

    // Keys and IDs are priced by the weight as given, in two steps up to 2 pounds.
    static bool priceKeysAndIds(const PriorityRules& rules, TYPRTQUERYDATA& q) {
        if (!requireWeightUnit(q, weight_code::kPounds) || !priority::requireNonNegativeWeight(q)) {
            return false;
        }
        q.O_MINIMUMWEIGHT = kKeysMinimumPounds;
        q.O_MAXIMUMWEIGHT = 2.0;
        if (q.I_WEIGHT <= 1.0) {
            q.O_PERPIECERATE = rules.keysUpToOnePound;
        } else if (q.I_WEIGHT <= 2.0) {
            q.O_PERPIECERATE = rules.keysUpToTwoPounds;
        } else {
            return refuse(q, result::kAboveMaximumWeight);
        }
        return true;
    }

    static bool priceByZone(const cRateCase& rc, const PriorityRules& rules, const PieceRule& piece,
                            PriceKind kind, TYPRTQUERYDATA& q) {
        if (!appendZoneText(rc, q)) {
            return false;
        }

        const uint8_t unit =
            piece.pricing == Critical ? weight_code::kOunces : weight_code::kPounds;
        const bool halfPound = piece.pricing == ZoneWeight && kind == PriceKind::CommPlus;
        if (!requireWeightUnit(q, unit) ||
            !ratePoundWeight(rc, q, kMinimumPounds, piece.maximumWeight, halfPound) ||
            !adjustWeight(rc, rules, piece, q)) {
            return false;
        }

        q.W_TPSRATETABLEDESIGNATION = kUndefinedDesignator;
        if (piece.pricing != TrayBox && priority::commercial(kind)) {
            rc.SetWorkIndicator(q, kImpbPriceWorkBit);
        }
        const int16_t designator = piece.designators[static_cast<size_t>(kind)];
        const double key = piece.pricing == Cubic ? q.O_CUBICRANGE : q.O_EFFECTIVEWEIGHT;
        if (!lookupRate(rc, q, designator, key)) {
            return false;
        }

        if (piece.pricing == TrayBox) {
            // A tray box is priced by the box alone: no weight is reported for it.
            q.O_MINIMUMWEIGHT = 0.0;
            q.O_MAXIMUMWEIGHT = 0.0;
            q.O_EFFECTIVEWEIGHT = 0.0;
            if (rules.trayBoxClearsWeightCode) {
                q.I_WEIGHTCODE = kWeightCodeAfterTrayBox;
            }
        }
        return true;
    }

    // The cubic tier of a cubic piece; for any other piece the balloon rule of the rate case
    // or else the dimensional weight.
    static bool adjustWeight(const cRateCase& rc, const PriorityRules& rules,
                             const PieceRule& piece, TYPRTQUERYDATA& q) {
        if (piece.pricing == Cubic) {
            CubicTier(rc, q, kPriorityCubicTiers);
            return q.H_COMPLETIONCODE >= 0;
        }
        if (rules.balloonRule && rc.ApplyBalloonRule(q, true)) {
            if (q.H_COMPLETIONCODE != result::kSuccess) {
                return false;
            }
            appendWord(rc, q, kBalloonText);
            return true;
        }
        if (DimWeight(rc, q, rules.dimWeight)) {
            appendWord(rc, q, kDimWeightText);
        }
        return true;
    }

    static double paidAtRetailFee(const PriorityRules& rules, const TYPRTQUERYDATA& q) {
        if (rules.peakSeason2020 && inPeakSeason2020(q)) {
            return kPeakSeasonRegionalFee;
        }
        return q.I_ZONE >= 1 && q.I_ZONE <= 4 ? rules.regionalFeeZones1To4
                                              : rules.regionalFeeOtherZones;
    }
};

const cPriorityMail kPriorityMail;

}  // namespace

const RatingFamily& priorityMailFamily() {
    return kPriorityMail;
}

}  // namespace qm::tariff
