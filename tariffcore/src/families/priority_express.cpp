// cPriorityMailExpress: Priority Mail Express (203) in every rate case. Letters, large envelopes
// and parcels are priced from the Express tables by weight and zone (parcels by dimensional
// weight from RATE023 on); the flat-rate envelopes have fixed prices of the rate case. Sunday
// delivery, 10:30 delivery and the IMpb non-compliance fee are surcharge items. The rate cases
// differ only in the row of kRateCases.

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

constexpr CodeText kWeightPieces[] = {{piece::kLetter, "Letter"},
                                      {piece::kLargeEnvelope, "Large envelope"},
                                      {piece::kParcel, "Parcel"}};
// The flat-rate shapes a rate case prices are those of its price table.
constexpr CodeText kFlatRateTexts[] = {
    {306, "FR envelope"}, {312, "FR legal envelope"}, {311, "FR padded envelope"}, {308, "FR box"}};

// Flat-rate prices, Retail / Comm.Base / Comm.Plus, by generation of prices.
constexpr FixedPrice kFlatRate014[] = {
    {306, 19.99, 18.11, 14.85},
    {312, 19.99, 18.11, 14.85},
    {311, 19.99, 18.11, 14.85},
    {308, 44.95, 44.95, 44.95},
};
constexpr FixedPrice kFlatRate017[] = {
    {306, 22.95, 20.66, 20.66}, {312, 22.95, 20.66, 20.66}, {311, 22.95, 20.66, 20.66}};
constexpr FixedPrice kFlatRate019[] = {
    {306, 23.75, 21.18, 21.18}, {312, 23.95, 21.28, 21.28}, {311, 24.45, 21.64, 21.64}};
constexpr FixedPrice kFlatRate021[] = {
    {306, 24.70, 21.98, 21.98}, {312, 24.90, 22.09, 22.09}, {311, 25.40, 22.46, 22.46}};
constexpr FixedPrice kFlatRate022[] = {
    {306, 25.50, 22.68, 22.68}, {312, 25.70, 22.80, 22.80}, {311, 26.20, 23.18, 23.18}};
constexpr FixedPrice kFlatRate024[] = {
    {306, 26.35, 22.75, 22.75}, {312, 26.50, 22.95, 22.95}, {311, 26.95, 23.25, 23.25}};
constexpr FixedPrice kFlatRate027[] = {
    {306, 26.95, 23.50, 23.50}, {312, 27.10, 23.75, 23.75}, {311, 27.50, 23.95, 23.95}};

struct ExpressRules {
    int first_rate_case;  // serves from this rate case until the next row's
    std::span<const FixedPrice> flatRate;
    double minimumPounds;
    // A commercial price type marks the price for the IMpb fee as soon as it is known; before
    // RATE019 only the table step does, so flat-rate envelopes never carry the fee there.
    bool impbMarkAtPriceType;
    bool dimWeight;
    double tenThirtyFee;  // item 2
    bool peakSeason2020;
};

constexpr ExpressRules kRateCases[] = {
    // from, flat rate, minimum, IMpb mark at price type, dim weight, 10:30 fee, peak
    {14, kFlatRate014, 0.01, false, false, 5.00, false},
    {17, kFlatRate017, 0.01, false, false, 5.00, false},
    {19, kFlatRate019, 0.001, true, false, 5.00, false},
    {21, kFlatRate021, 0.001, true, false, 5.00, false},
    {22, kFlatRate022, 0.001, true, false, 5.00, false},
    {23, kFlatRate022, 0.001, true, true, 5.00, false},
    {24, kFlatRate024, 0.001, true, true, 5.00, true},
    {25, kFlatRate024, 0.001, true, true, 5.00, false},
    {26, kFlatRate024, 0.001, true, true, 0.00, false},
    {27, kFlatRate027, 0.001, true, true, 0.00, false},
};
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");

constexpr std::string_view kTitle = "PM Express";
constexpr double kMaximumPounds = 70.0;
constexpr double kPeakSeasonIncrease = 1.50;  // commercial prices in the 2020 peak season
constexpr double kSundayFee = 12.50;
constexpr int16_t kSundayItem = 1;
constexpr int16_t kTenThirtyItem = 2;
constexpr int16_t kUndefinedDesignator = 100;
// The tables of Retail, Comm.Base and Comm.Plus.
constexpr int16_t kDesignators[] = {101, 102, 103};

class cPriorityMailExpress final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const ExpressRules& rules = rateCaseRow(kRateCases, rc);
        const priority::PriceType* price = priority::startRating(rc, q, kTitle);
        if (price == nullptr) {
            return false;
        }
        const bool commercial = priority::commercial(price->kind);
        if (commercial && rules.impbMarkAtPriceType) {
            rc.SetWorkIndicator(q, kImpbPriceWorkBit);
        }

        const CodeText* weighted = findCode(kWeightPieces, q.I_MAILPIECE.raw());
        const FixedPrice* flat =
            weighted == nullptr ? priority::fixedPriceOf(rules.flatRate, q) : nullptr;
        if (weighted == nullptr && flat == nullptr) {
            return refuse(q, result::kPieceNotRated);
        }
        appendWord(rc, q, weighted != nullptr ? weighted->text : flatRateText(*flat));

        if (flat != nullptr) {
            if (!priority::requireNonNegativeWeight(q)) {
                return false;
            }
            q.O_PERPIECERATE = flat->at(price->kind);
        } else if (!priceByWeight(rc, rules, price->kind, q)) {
            return false;
        }

        if (rules.peakSeason2020 && commercial) {
            raiseInPeakSeason2020(rc, q, kPeakSeasonIncrease);
        }
        if (rc.TestIndicatorA(q, indicator_a::kSundayDelivery)) {
            addSurchargeItem(rc, q, kSundayItem, kSundayFee);
        }
        if (rc.TestIndicatorA(q, indicator_a::kDelivery1030)) {
            addSurchargeItem(rc, q, kTenThirtyItem, rules.tenThirtyFee);
        }
        addImpbItem(rc, q);
        return finishPerPiece(q);
    }

  private:
    static std::string_view flatRateText(const FixedPrice& flat) {
        for (const CodeText& t : kFlatRateTexts) {
            if (t.code == flat.piece) {
                return t.text;
            }
        }
        return {};
    }

    static bool priceByWeight(const cRateCase& rc, const ExpressRules& rules, PriceKind kind,
                              TYPRTQUERYDATA& q) {
        if (!appendZoneText(rc, q)) {
            return false;
        }

        if (!requireWeightUnit(q, weight_code::kPounds) ||
            !ratePoundWeight(rc, q, rules.minimumPounds, kMaximumPounds, true)) {
            return false;
        }
        if (rules.dimWeight && DimWeight(rc, q, kDimWeightBy166)) {
            appendWord(rc, q, kDimWeightText);
        }

        q.W_TPSRATETABLEDESIGNATION = kUndefinedDesignator;
        if (priority::commercial(kind)) {
            rc.SetWorkIndicator(q, kImpbPriceWorkBit);
        }
        return lookupRate(rc, q, kDesignators[static_cast<size_t>(kind)], q.O_EFFECTIVEWEIGHT);
    }
};

const cPriorityMailExpress kPriorityMailExpress;

}  // namespace

const RatingFamily& priorityMailExpressFamily() {
    return kPriorityMailExpress;
}

}  // namespace qm::tariff
