/*
 * Carries one query through the rating steps; what one step hands to the next sits in the query
 * record, so the order of calls decides the result. ratePoundWeight settles the rated weight,
 * lookupRate passes the table and row to the rate case, and addSurchargeItem sums fees beside the
 * per-piece rate. The two finish functions only add up what is there, so a fee or a peak-season
 * raise made after them does not reach O_POSTAGE.
 */
#include "tariffcore/src/families/family_frame.hpp"

#include <string>

#include "platform/runtime/dates.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/number_helpers.hpp"

namespace qm::tariff {

// A field that reads as code 0 matches no row. The result points into the caller's table, which
// must outlive it.
const CodeText* findCode(std::span<const CodeText> codes, std::string_view field) {
    const int given = codeOf(field);
    for (const CodeText& c : codes) {
        if (given != 0 && c.code == given) {
            return &c;
        }
    }
    return nullptr;
}

bool refuse(TYPRTQUERYDATA& q, int32_t code) {
    q.H_COMPLETIONCODE = code;
    return false;
}

void setTitle(TYPRTQUERYDATA& q, std::string_view title) {
    q.O_DESCRIPTION.set(title);
}

void appendPriceText(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view priceText) {
    rc.AppendDescription(q, " ", priceText, ":");
}

void appendWord(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view word) {
    rc.AppendDescription(q, " ", word, "");
}

void appendQualifier(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view qualifier) {
    rc.AppendDescription(q, ",", qualifier, "");
}

bool requireWeightUnit(TYPRTQUERYDATA& q, uint8_t unit) {
    return q.I_WEIGHTCODE == unit || refuse(q, result::kBadWeight);
}

bool ratePoundWeight(const cRateCase& rc, TYPRTQUERYDATA& q, double minimum, double maximum,
                     bool halfPound) {
    q.O_MINIMUMWEIGHT = minimum;
    q.O_MAXIMUMWEIGHT = maximum;
    const std::optional<double> rated = RoundUpDecimal(4, q.I_WEIGHT);
    if (!rated) {
        // A NaN weight also fails the comparison with 0.0, so it is refused like a negative one.
        return refuse(q, q.I_WEIGHT > 0.0 ? result::kAboveMaximumWeight : result::kBadWeight);
    }
    q.O_EFFECTIVEWEIGHT = *rated;
    // Checked before the step up to the rate's weight: against a maximum of 70, 70.00004 counts as
    // 70 but 70.0001 stays above it.
    if (rc.IsWeightOutOfRange(q)) {
        return false;
    }
    rc.RoundUpPounds(q, halfPound);
    return true;
}

bool appendZoneText(const cRateCase& rc, TYPRTQUERYDATA& q) {
    const std::string_view zone = rc.ZoneText(q);
    // The returned text does not show a refusal; any code but success still standing after the
    // call ends the step.
    if (q.H_COMPLETIONCODE != result::kSuccess) {
        return false;
    }
    appendQualifier(rc, q, zone);
    return true;
}

bool appendParcelMark(const cRateCase& rc, TYPRTQUERYDATA& q, int32_t balloonRefusal,
                      const ParcelMarkTexts& texts) {
    // Oversize is tested first, as in parcelLookupValue, so a piece with both marks gets the text
    // that fits its row 999.
    if (rc.TestIndicatorA(q, indicator_a::kOversize)) {
        appendWord(rc, q, texts.oversized);
    } else if (rc.TestIndicatorA(q, indicator_a::kBalloon)) {
        if (balloonRefusal != 0) {
            return refuse(q, balloonRefusal);
        }
        appendWord(rc, q, texts.balloon);
    }
    return true;
}

double parcelLookupValue(const cRateCase& rc, const TYPRTQUERYDATA& q, double key) {
    return rc.TestIndicatorA(q, indicator_a::kOversize) ? kOversizedRow : key;
}

bool lookupRate(const cRateCase& rc, TYPRTQUERYDATA& q, int16_t designator, double lookupValue) {
    q.W_TPSRATETABLEDESIGNATION = designator;
    q.W_TABLELOOKUPVALUE = lookupValue;
    return rc.LookupRate(q);
}

void addSurchargeItem(const cRateCase& rc, TYPRTQUERYDATA& q, int16_t item, double fee) {
    // A fee may be negative, such as the -0.003 full-service discount, and then lowers the
    // postage.
    q.O_SURCHARGEPOSTAGE += fee;
    rc.AddExtra(q, item, fee);
}

namespace {

// The IMpb non-compliance fee (item 4), the same for every family that charges it; a row holds
// from its rate case until the next row's.
struct ImpbFee {
    int first_rate_case;
    double fee;
};
// Rate case 24 still takes 0.20, as the row of 25 does not hold yet.
constexpr ImpbFee kImpbFees[] = {{14, 0.20}, {25, 0.25}};
static_assert(stepsUpTo(kImpbFees, 28), "rows written up to the newest rate case of the list");

}  // namespace

void addImpbItem(const cRateCase& rc, TYPRTQUERYDATA& q) {
    if (rc.TestWorkIndicator(q, kImpbPriceWorkBit) &&
        rc.TestIndicatorA(q, indicator_a::kImpbNonCompliant)) {
        addSurchargeItem(rc, q, kImpbItem, rateCaseRow(kImpbFees, rc).fee);
    }
}

bool inPeakSeason2020(const TYPRTQUERYDATA& q) {
    static const int32_t first = qm::rt::date(10, 18, 2020);
    static const int32_t last = qm::rt::date(12, 26, 2020);
    return q.H_EFFECTIVEDATE >= first && q.H_EFFECTIVEDATE <= last;
}

void raiseInPeakSeason2020(const cRateCase& rc, TYPRTQUERYDATA& q, double amount) {
    // Call it between the lookup and finishPerPiece, which copies the rate. Without the status
    // test, the raise alone would become the price.
    if (inPeakSeason2020(q) && !rc.TestStatus(q, status::kNoPiecePrice)) {
        q.O_PERPIECERATE += amount;
    }
}

bool finishPerPiece(TYPRTQUERYDATA& q) {
    // Overwrites a split price: 1.00 split into 0.80 and a 0.20 item would end as 1.20, so such
    // families call finishWithPiecePostage directly.
    q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;
    return finishWithPiecePostage(q);
}

bool finishWithPiecePostage(TYPRTQUERYDATA& q) {
    q.O_POSTAGE = q.O_PERPIECEPOSTAGE + q.O_SURCHARGEPOSTAGE;
    // Replaces whatever code stands, so a failed step must have returned before this.
    q.H_COMPLETIONCODE = result::kSuccess;
    return true;
}

}  // namespace qm::tariff
