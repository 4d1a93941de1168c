// cFirstClassMail: First-Class Mail (201). Cards, letters, large envelopes and residual letters
// at retail and commercial prices; parcels and keys and identification devices at retail only.
// The order of work is the same in every rate case; what changes from one rate case to the next
// is the row of kRateCases below.

#include <iterator>
#include <string>

#include "platform/runtime/dates.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff {
namespace {

// How a retail parcel is described and which table prices it.
enum class RetailParcel : uint8_t {
    WithFlats,      // " Parcel", priced from the retail flat and parcel table (302)
    PackageRetail,  // the description becomes "First-Class Package Service-Retail"; table 302
    Zoned,          // " Parcel, Zone n", priced by zone from the retail parcel table (309)
};
using enum RetailParcel;

struct FirstClassMailRules {
    int rateCase;
    double retailCard;          // price of a retail card
    double nonmachinable;       // item 6 of an eligible piece prepared nonmachinable
    double minimumOunces;       // of every piece but a card
    double presortedLetterMax;  // letters and residual letters at sort 507
    bool meteredOrStamped;      // a retail letter must be one or the other, else -24
    RetailParcel retailParcel;
    bool splitsNonmachinable;    // a split nonmachinable letter price may be shown as item 6
    bool presortedAt35Row;       // presorted letters above 3.3 oz rated 3.5, commercial ones
                                 // rated 3.3 priced from the 3.5 row
    bool lightPieceFixedPrices;  // retail parcels and keys up to 3 oz at fixed prices
};

// clang-format off
constexpr FirstClassMailRules kRateCases[] = {
    // rate  card  nonmach minimum presort -24    retail parcel  split  3.5 row fixed
    {14,     0.34, 0.21,   0.1,    3.3,    false, WithFlats,     false, true,   false},
    {15,     0.34, 0.21,   0.01,   3.3,    false, WithFlats,     true,  true,   false},
    {16,     0.35, 0.22,   0.001,  3.3,    false, PackageRetail, true,  true,   false},
    {17,     0.35, 0.22,   0.001,  3.3,    false, WithFlats,     true,  true,   false},
    {18,     0.34, 0.21,   0.001,  3.3,    false, WithFlats,     true,  true,   true},
    {19,     0.34, 0.21,   0.001,  3.5,    false, WithFlats,     true,  true,   false},
    {20,     0.34, 0.21,   0.001,  3.5,    false, WithFlats,     true,  true,   false},
    {21,     0.35, 0.21,   0.001,  3.5,    true,  WithFlats,     true,  false,  false},
    {22,     0.35, 0.15,   0.001,  3.5,    true,  Zoned,         true,  false,  false},
    {23,     0.35, 0.15,   0.001,  3.5,    true,  Zoned,         true,  false,  false},
    {24,     0.35, 0.15,   0.001,  3.5,    true,  Zoned,         true,  false,  false},
    {25,     0.36, 0.20,   0.001,  3.5,    true,  Zoned,         true,  false,  false},
    {26,     0.40, 0.30,   0.001,  3.5,    true,  Zoned,         true,  false,  false},
    {27,     0.40, 0.30,   0.001,  3.5,    true,  Zoned,         true,  false,  false},
    {28,     0.44, 0.39,   0.001,  3.5,    true,  Zoned,         true,  false,  false},
};
// clang-format on

// The same in every rate case.
constexpr double kFullServiceDiscount = -0.003;  // item 5
constexpr double kMaximumOunces = 13.0;
constexpr double kLetterMaximum = 3.5;
constexpr double kCardRow = 998.0;  // the row of the commercial letter table with card prices
constexpr double kPresortedStep = 3.3;

// Retail parcels and keys of the rate case with fixed prices, from 28 August 2016.
constexpr double kLightPieceOunces = 3.0;
constexpr double kLightParcelPrice = 2.62;
constexpr double kLightKeysPrice = 3.44;
int32_t lightPieceFixedPricesFrom() {
    static const int32_t from = qm::rt::date(8, 28, 2016);
    return from;
}

constexpr int32_t kSplitWorkBit = 0x10000;     // W_BINARYWORKINDICATORS

constexpr int16_t kFullServiceItem = 5;
constexpr int16_t kNonmachinableItem = 6;
constexpr int32_t kNotMeteredOrStamped = -24;

constexpr CodeText kPriceTypes[] = {{101, "Retail"}, {102, "Commercial"}};
constexpr CodeText kCommercialSorts[] = {
    {507, "Presorted"}, {512, "Mixed AADC"}, {511, "AADC"},    {514, "Mixed ADC"},
    {513, "ADC"},       {510, "3-Digit"},    {509, "5-Digit"}, {521, "Single Pc"},
};

enum class Shape : uint8_t { Card, Letter, LargeEnvelope, Residual, Parcel, KeysAndIds, Other };

struct PieceKind {
    int code;
    Shape shape;
    bool retailOnly;
};

constexpr PieceKind kPieces[] = {
    {piece::kCard, Shape::Card, false},
    {piece::kLetter, Shape::Letter, false},
    {piece::kLargeEnvelope, Shape::LargeEnvelope, false},
    {piece::kResidualLetter, Shape::Residual, false},
    {piece::kParcel, Shape::Parcel, true},
    {piece::kKeysAndIds, Shape::KeysAndIds, true},
};

// What one query is: its price type and piece, and the flags the later steps test.
struct Piece {
    bool retail = false;
    Shape shape = Shape::Other;
    bool letterShaped = false;       // rounded and limited as a letter
    bool surchargeEligible = false;  // retail letters and residual letters
    bool presorted = false;          // sort 507
    int preparation = 0;
};

// One row per rate case of the list, so the number finds its row.
static_assert(oneRowEach(kRateCases, &FirstClassMailRules::rateCase),
              "one row for each rate case of the list");

const FirstClassMailRules& rulesOf(int rateCase) {
    return kRateCases[static_cast<size_t>(rateCase - kRateCases[0].rateCase)];
}

Piece pieceOf(const TYPRTQUERYDATA& q, bool retail) {
    Piece p;
    p.retail = retail;
    const int piece = codeOf(q.I_MAILPIECE.raw());  // read once, compared with each row
    for (const PieceKind& k : kPieces) {
        if (piece != 0 && piece == k.code && (retail || !k.retailOnly)) {
            p.shape = k.shape;
        }
    }
    p.letterShaped = p.shape == Shape::Letter || p.shape == Shape::Residual;
    p.surchargeEligible = (p.shape == Shape::Letter && retail) || p.shape == Shape::Residual;
    p.presorted = codeIs(q.I_MAILSORT.raw(), sort::kPresorted);
    p.preparation = codeOf(q.I_MAILPREPARATION.raw());
    return p;
}

class cFirstClassMail final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const FirstClassMailRules& r = rulesOf(rc.number());
        setTitle(q, "First-Class Mail");

        const CodeText* price = findCode(kPriceTypes, q.H_PRICETYPE.raw());
        if (price == nullptr) {
            return refuse(q, result::kPriceTypeNotRated);
        }
        appendPriceText(rc, q, price->text);
        const Piece p = pieceOf(q, price->code == price_type::kRetail);

        if (!describePiece(rc, q, r, p) || !checkCodes(rc, q, p)) {
            return false;
        }

        q.O_MINIMUMWEIGHT = r.minimumOunces;
        q.O_MAXIMUMWEIGHT = kMaximumOunces;
        if (p.shape == Shape::Card) {
            // Cards are priced per piece whatever they weigh.
            q.I_WEIGHTCODE = 1;
            q.O_MINIMUMWEIGHT = 0.0;
            q.O_MAXIMUMWEIGHT = 0.0;
            if (p.retail) {
                q.O_PERPIECERATE = r.retailCard;
                q.O_PERPIECEPOSTAGE = r.retailCard;
                return finishWithPiecePostage(q);
            }
        } else if (!rateWeight(rc, q, r, p)) {
            return false;
        }

        q.W_TPSRATETABLEDESIGNATION = designatorOf(q, r, p);
        if (!rc.LookupRate(q)) {
            return false;
        }
        applyFixedPrice(q, r, p);

        q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;
        addItems(rc, q, r, p);
        return finishWithPiecePostage(q);
    }

  private:
    static bool describePiece(const cRateCase& rc, TYPRTQUERYDATA& q, const FirstClassMailRules& r,
                              const Piece& p) {
        switch (p.shape) {
            case Shape::Card:
                appendWord(rc, q, "Card");
                return true;
            case Shape::Letter:
                appendWord(rc, q, "Letter");
                if (p.retail) {
                    if (rc.TestIndicatorA(q, indicator_a::kMetered)) {
                        appendWord(rc, q, "(Metered)");
                    } else if (rc.TestIndicatorA(q, indicator_a::kStamped)) {
                        appendWord(rc, q, "(Stamped)");
                    } else if (r.meteredOrStamped) {
                        return refuse(q, kNotMeteredOrStamped);
                    }
                }
                if (p.preparation == prep::kNonmachinable) {
                    appendQualifier(rc, q, "Non-machinable");
                }
                return true;
            case Shape::LargeEnvelope:
                appendWord(rc, q, "Large envelope");
                return true;
            case Shape::Residual:
                appendWord(rc, q, "Residual Ltr. (Blended/Mixed)");
                return true;
            case Shape::Parcel:
                switch (r.retailParcel) {
                    case WithFlats:
                        appendWord(rc, q, "Parcel");
                        break;
                    case PackageRetail:
                        setTitle(q, "First-Class Package Service-Retail");
                        break;
                    case Zoned:
                        appendWord(rc, q, "Parcel, Zone " + std::to_string(q.I_ZONE));
                        break;
                }
                return true;
            case Shape::KeysAndIds:
                appendWord(rc, q, "Keys && IDs");
                return true;
            case Shape::Other:
                // A commercial piece of another shape goes on without a text; no table serves it.
                return !p.retail || refuse(q, result::kPieceNotRated);
        }
        return true;
    }

    static bool checkCodes(const cRateCase& rc, TYPRTQUERYDATA& q, const Piece& p) {
        if (p.retail) {
            if (!codeIs(q.I_MAILSORT.raw(), sort::kSinglePiece)) {
                return refuse(q, result::kBadSort);
            }
            const bool machinability =
                p.preparation == prep::kMachinable || p.preparation == prep::kNonmachinable;
            if (p.preparation != 401 && !(machinability && p.surchargeEligible)) {
                return refuse(q, result::kBadPreparation);
            }
        } else {
            const CodeText* sort = findCode(kCommercialSorts, q.I_MAILSORT.raw());
            if (sort == nullptr) {
                return refuse(q, result::kBadSort);
            }
            appendQualifier(rc, q, sort->text);
            const bool listed = codeIsOneOf(
                q.I_MAILPREPARATION.raw(),
                {prep::kAutomation, prep::kNonautomation, prep::kMachinable, prep::kPresorted});
            const bool nonmachinable =
                p.preparation == prep::kNonmachinable && p.shape != Shape::Card;
            if (!listed && !nonmachinable) {
                return refuse(q, result::kBadPreparation);
            }
        }
        return codeIs(q.I_MAILENTRY.raw(), entry::kNone) || refuse(q, result::kBadEntry);
    }

    // Letters step at 3.5 ounces above 3 (at 3.3 for presorted letters of the older rate
    // cases), everything else at whole ounces; the range is checked on the rounded weight.
    static bool rateWeight(const cRateCase& rc, TYPRTQUERYDATA& q, const FirstClassMailRules& r,
                           const Piece& p) {
        if (p.letterShaped) {
            q.O_MAXIMUMWEIGHT = p.presorted ? r.presortedLetterMax : kLetterMaximum;
        }
        if (!requireWeightUnit(q, weight_code::kOunces)) {
            return false;
        }
        q.O_EFFECTIVEWEIGHT = q.I_WEIGHT;
        rc.RoundUpOunces(q, p.letterShaped);
        if (r.presortedAt35Row && p.letterShaped && p.presorted &&
            q.O_EFFECTIVEWEIGHT > kPresortedStep && q.O_EFFECTIVEWEIGHT < kLetterMaximum) {
            // Above the 3.3 step a presorted letter takes the 3.5 step, as other letters do.
            q.O_EFFECTIVEWEIGHT = kLetterMaximum;
        }
        return !rc.IsWeightOutOfRange(q);
    }

    static int16_t designatorOf(TYPRTQUERYDATA& q, const FirstClassMailRules& r, const Piece& p) {
        if (p.retail) {
            switch (p.shape) {
                case Shape::Letter:
                case Shape::Residual:
                    return 301;
                case Shape::Parcel:
                    return r.retailParcel == Zoned ? 309 : 302;
                case Shape::LargeEnvelope:
                case Shape::KeysAndIds:
                    return 302;
                default:
                    return 300;
            }
        }
        switch (p.shape) {
            case Shape::Card:
                q.O_EFFECTIVEWEIGHT = kCardRow;
                return 303;
            case Shape::Letter:
                if (r.presortedAt35Row && p.presorted && q.O_EFFECTIVEWEIGHT == kPresortedStep) {
                    // The commercial letter table prices presorted letters above 3 oz in its
                    // 3.5 row.
                    q.O_EFFECTIVEWEIGHT = kLetterMaximum;
                }
                return 303;
            case Shape::LargeEnvelope:
                return 304;
            case Shape::Residual:
                return 401;
            default:
                return 300;  // no table: the lookup refuses it
        }
    }

    static void applyFixedPrice(TYPRTQUERYDATA& q, const FirstClassMailRules& r, const Piece& p) {
        if (!r.lightPieceFixedPrices || !p.retail || q.I_WEIGHT > kLightPieceOunces ||
            q.H_EFFECTIVEDATE < lightPieceFixedPricesFrom()) {
            return;
        }
        if (p.shape == Shape::Parcel) {
            q.O_PERPIECERATE = kLightParcelPrice;
        } else if (p.shape == Shape::KeysAndIds) {
            q.O_PERPIECERATE = kLightKeysPrice;
        }
    }

    static void addItems(const cRateCase& rc, TYPRTQUERYDATA& q, const FirstClassMailRules& r,
                         const Piece& p) {
        if (r.splitsNonmachinable && rc.TestIndicatorB(q, indicator_b::kShowSplit) &&
            rc.TestWorkIndicator(q, kSplitWorkBit)) {
            // The presorted price per piece, and the rest of the nonmachinable price as item 6.
            q.O_PERPIECEPOSTAGE = q.W_MK_ALTERNATEPOSTAGE;
            addSurchargeItem(rc, q, kNonmachinableItem, q.W_MK_ALTERNATESURCHARGE);
        }
        if (p.surchargeEligible && p.preparation == prep::kNonmachinable) {
            addSurchargeItem(rc, q, kNonmachinableItem, r.nonmachinable);
        }
        if (p.preparation == prep::kAutomation && rc.TestIndicatorA(q, indicator_a::kFullService)) {
            addSurchargeItem(rc, q, kFullServiceItem, kFullServiceDiscount);
        }
    }
};

const cFirstClassMail kFirstClassMail;

}  // namespace

const RatingFamily& firstClassMailFamily() {
    return kFirstClassMail;
}

}  // namespace qm::tariff
