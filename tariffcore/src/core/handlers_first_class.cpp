// Table handler of First-Class Mail and First-Class Package Service (mail classes 201, 202),
// including the residual letters the First-Class family prices from the residual single-piece
// table (designator 401). Every lookup leaves a trace of the designator and the weight in
// H_DEBUGMSG, also one that is then refused.

#include <charconv>
#include <cmath>
#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/table_handlers.hpp"
#include "tariffcore/src/core/table_reading.hpp"

namespace qm::tariff {
namespace {

using P = CodeParam;

constexpr ColumnRule kRetailLetterRules[] = {
    // Both bits set: the metered price.
    {.bits_mask = indicator_a::kMetered, .bits_want = indicator_a::kMetered, .column = "POSTAGE:METERED"},
    {.bits_mask = indicator_a::kStamped, .bits_want = indicator_a::kStamped, .column = "POSTAGE:STAMPED"},
};
constexpr ColumnRule kRetailFlatParcelRules[] = {
    {.piece = {piece::kLargeEnvelope}, .column = "POSTAGE:FLAT"},
    {.piece = {piece::kParcel}, .column = "POSTAGE:PARCEL"},
    {.piece = {piece::kKeysAndIds}, .column = "POSTAGE:KEYID"},
};
constexpr ColumnRule kCommercialFlatRules[] = {
    {.sort = {sort::kPresorted}, .column = "POSTAGE:PRESORTED"},
    {.sort = {sort::kMixedAdc}, .column = "POSTAGE:MIXEDADC"},
    {.sort = {sort::kAdc}, .column = "POSTAGE:ADC"},
    {.sort = {sort::kThreeDigit}, .column = "POSTAGE:3DIG"},
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE:5DIG"},
};
constexpr ColumnRule kPackageSortRules[] = {
    {.sort = {sort::kAdc}, .column = "POSTAGE:ADC"},
    {.sort = {sort::kThreeDigit}, .column = "POSTAGE:3DIG"},
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE:5DIG"},
};
// Commercial base parcels price single-piece sorting at the mixed price; commercial plus
// parcels have no single-piece price.
constexpr ColumnRule kCommercialBaseMixedRule[] = {
    {.sort = {sort::kSinglePiece, sort::kMixedAdc}, .column = "POSTAGE:MIXED"}};
constexpr ColumnRule kCommercialPlusMixedRule[] = {
    {.sort = {sort::kMixedAdc}, .column = "POSTAGE:MIXED"}};
constexpr ColumnRule kSinglePieceRule[] = {{.column = "POSTAGE:SINGLEPC"}};
constexpr ColumnRule kResidualRule[] = {{.column = "POSTAGE"}};

// Commercial letters before RATE026. Presorted letters take their price by machinability; a
// nonmachinable one is also split into the presorted price and the nonmachinable surcharge,
// except on the card row, which has no nonmachinable price. The 3-Digit column exists only up
// to RATE018.
constexpr ColumnRule kCommercialLetterRules[] = {
    {.preparation = {prep::kMachinable}, .sort = {sort::kPresorted}, .column = "POSTAGE:PRESORTED"},
    {.preparation = {prep::kNonmachinable},
     .sort = {sort::kPresorted},
     .not_card = true,
     .column = "POSTAGE:NONMACH",
     .split_base = "POSTAGE:PRESORTED"},
    {.sort = {sort::kMixedAadc}, .column = "POSTAGE:MIXEDAADC"},
    {.sort = {sort::kAadc}, .column = "POSTAGE:AADC"},
    {.sort = {sort::kThreeDigit}, .last_rate_case = 18, .column = "POSTAGE:3DIG"},
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE:5DIG"},
};
// Commercial letters from RATE026: automation, machinable and nonmachinable columns.
constexpr ColumnRule kCommercialLetter026Rules[] = {
    {.preparation = {prep::kAutomation}, .sort = {sort::kMixedAadc}, .column = "POSTAGE:MIXEDAADC"},
    {.preparation = {prep::kAutomation}, .sort = {sort::kAadc}, .column = "POSTAGE:AADC"},
    {.preparation = {prep::kAutomation}, .sort = {sort::kFiveDigit}, .column = "POSTAGE:5DIG"},
    {.preparation = {prep::kMachinable},
     .sort = {sort::kPresorted, sort::kAadc},
     .column = "POSTAGE:NM_AADC"},
    {.preparation = {prep::kMachinable},
     .sort = {sort::kMixedAadc},
     .column = "POSTAGE:NM_MIXEDAADC"},
    {.preparation = {prep::kNonmachinable},
     .sort = {sort::kMixedAdc},
     .column = "POSTAGE:NN_MIXEDADC"},
    {.preparation = {prep::kNonmachinable},
     .sort = {sort::kThreeDigit},
     .column = "POSTAGE:NN_3DIG"},
    {.preparation = {prep::kNonmachinable},
     .sort = {sort::kFiveDigit},
     .column = "POSTAGE:NN_5DIG"},
};

constexpr ColumnMap kRetailLetter{.rules = {kRetailLetterRules}, .order = {P::Indicators}};
constexpr ColumnMap kRetailFlatParcel{.rules = {kRetailFlatParcelRules}, .order = {P::Piece}};
constexpr ColumnMap kCommercialFlats{.rules = {kCommercialFlatRules}};
constexpr ColumnMap kCommercialBaseParcels{.rules = {kCommercialBaseMixedRule, kPackageSortRules}};
constexpr ColumnMap kCommercialPlusParcels{.rules = {kCommercialPlusMixedRule, kPackageSortRules}};
constexpr ColumnMap kSinglePiece{.rules = {kSinglePieceRule}};
constexpr ColumnMap kResidual{.rules = {kResidualRule}};
constexpr ColumnMap kCommercialLetters{.rules = {kCommercialLetterRules},
                                       .order = {P::Sort, P::Preparation}};
constexpr ColumnMap kCommercialLetters026{.rules = {kCommercialLetter026Rules},
                                          .order = {P::Preparation, P::Sort}};

// Every First-Class table is keyed by the effective weight the family rounded (998: a card).
constexpr KeySpec kWeight{"WEIGHT", KeySource::EffectiveWeight};

constexpr TableGeneration kFirstClassTables[] = {
    {301, 14, "FCM$RetlLetter", " [FCM:Retl:Letter]", {kWeight}, &kRetailLetter},
    {302, 14, "FCM$RetlFlatParcel", " [FCM:Retl:FlatParcel]", {kWeight}, &kRetailFlatParcel},
    {303, 14, "FCM$CommLtr", " [FCM:Comm:Ltr]", {kWeight}, &kCommercialLetters},
    {303, 19, "FCM$019$CommLtr", " [FCM:Comm:Ltr_019]", {kWeight}, &kCommercialLetters},
    {303, 26, "FCM$026$CommLtr", " [FCM:Comm:Ltr_026]", {kWeight}, &kCommercialLetters026},
    {304, 14, "FCM$CommFlats", " [FCM:Comm:Flat]", {kWeight}, &kCommercialFlats},
    {305, 14, "FCPS$CommBaseParcel", " [FCPS:CommBase:Parcel]", {kWeight}, &kCommercialBaseParcels},
    {306, 14, "FCPS$CommPlusParcel", " [FCPS:CommPlus:Parcel]", {kWeight}, &kCommercialPlusParcels},
    {307, 14, "FCPS$017$Commercial", " [FCPS:Commercial]", {kWeight}, &kSinglePiece},
    {308, 14, "FCPS$022$Commercial", " [FCPS:022:Commercial]", {kWeight}, &kZoneMapShort},
    {309, 14, "FCPS$022$Retail", " [FCPS:022:Retail]", {kWeight}, &kZoneMapShort},
    {401, 14, "Residual$SinglePc", " [Residuals From Stdm]", {kWeight}, &kResidual},
};

class FirstClassTableHandler : public TableGenerationHandler {
  public:
    FirstClassTableHandler() : TableGenerationHandler(kFirstClassTables) {}

    bool Handle(TYPRTQUERYDATA& q) const override {
        qm::rt::TextBuffer<decltype(q.H_DEBUGMSG)::size> text;
        text.append("FC Handler: ");
        appendTableDesignatorName(text, q.W_TPSRATETABLEDESIGNATION);
        text.append(" EffWt = ");
        appendShortest(text, q.O_EFFECTIVEWEIGHT);
        q.H_DEBUGMSG.set(text.view());
        return TableGenerationHandler::Handle(q);
    }

  private:
    // The weight in its shortest exact decimal form. Most weights are whole ounces (or the card
    // row, 998), whose shortest form below 10,000 is their digits: those skip the general
    // conversion, which costs as much as the whole lookup.
    template <size_t N>
    static void appendShortest(qm::rt::TextBuffer<N>& text, double weight) {
        if (weight >= 1.0 && weight < 10000.0 && weight == std::trunc(weight)) {
            text.appendNumber(static_cast<long>(weight));
            return;
        }
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, weight);
        text.append({digits, static_cast<size_t>(end.ptr - digits)});
    }
};

}  // namespace

const TableHandler& firstClassTableHandler() {
    // Made at the first rating that needs it, never destroyed (ratings may run at exit).
    static const auto* const handler = new FirstClassTableHandler;
    return *handler;
}

}  // namespace qm::tariff
