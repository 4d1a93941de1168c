/*
 * Works out one extra amount in dollars for a mail piece from its class, shape, zone, weight and
 * indicator bits. peakPiece gathers these facts from the option state and the rate query;
 * peakSurcharge finds the piece's mail class in kRules and calls the function of that row. The
 * class functions share the zone and weight-band helpers and give 0 where no amount applies. The
 * code keeps no state of its own, so equal input gives equal amounts.
 */
#include "tariffdesk/peak_surcharge.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/runtime/text.hpp"
#include "tariffcore/mail_codes.hpp"

namespace qm::tariffdesk {

namespace {

namespace mc = tariff::mail_class;

namespace bit = tariff::indicator_a;

// Compares texts, not numbers: the clipped entry must be exactly the code's decimal digits, so an
// empty entry matches no code.
bool is(std::string_view text, int code) {
    return rt::clipView(text) == std::to_string(code);
}

bool isAny(std::string_view text, std::initializer_list<int> codes) {
    return std::any_of(codes.begin(), codes.end(), [text](int c) { return is(text, c); });
}

// The zone entry read as an unsigned number.
bool zoneIn(int32_t zone, uint32_t low, uint32_t high) {
    // The cast keeps negative zones out even of the ranges that start at 0: -1 becomes 4294967295.
    const auto z = static_cast<uint32_t>(zone);
    return z >= low && z <= high;
}

// The weight bands: the amount of the near zones and of the far zones.
struct Band {
    int32_t low, high;
    double nearZones, farZones;
};
constexpr Band kBands[] = {{0, 10, 0.25, 0.75}, {11, 20, 1.50, 3.00}, {21, 70, 2.50, 5.00}};

double band(const PeakPiece& p, bool farZones) {
    // Drops the fraction so that no weight falls between two bands: 10.9 counts as 10 and stays in
    // the first, and 70.9 still gets the last. From 71 pounds on no band matches and the amount is
    // 0.
    const double whole = std::trunc(p.weightPounds);
    for (const Band& b : kBands) {
        if (whole >= b.low && whole <= b.high) {
            return farZones ? b.farZones : b.nearZones;
        }
    }
    return 0;
}

double priority(const PeakPiece& p) {
    if (isAny(p.piece,
              {tariff::piece::kFlatRateEnvelope, tariff::piece::kSmallFlatRateBox,
               tariff::piece::kMediumFlatRateBox, tariff::piece::kLargeFlatRateBox,
               tariff::piece::kLargeFlatRateBoxApoFpo, tariff::piece::kFlatRatePaddedEnvelope,
               tariff::piece::kFlatRateLegalEnvelope})) {
        return 0.75;
    }
    if (isAny(p.piece, {tariff::piece::kRegionalBoxA, tariff::piece::kRegionalBoxB,
                        tariff::piece::kRegionalBoxC, tariff::piece::kCubicEnvelope,
                        tariff::piece::kCubicParcel, tariff::piece::kPmodFullTrayBox,
                        tariff::piece::kPmodHalfTrayBox, tariff::piece::kPmodEmmTrayBox,
                        tariff::piece::kPmodFlatTubBox, tariff::piece::kPmodFullGaylord,
                        tariff::piece::kPmodHalfGaylord})) {
        // Zone 0 counts as near for these pieces; the weight-priced ones below start at zone 1 and
        // get 0 for it.
        return zoneIn(p.zone, 0, 4) ? 0.25 : zoneIn(p.zone, 5, 9) ? 0.75 : 0;
    }
    return zoneIn(p.zone, 1, 4) ? band(p, false) : zoneIn(p.zone, 5, 9) ? band(p, true) : 0;
}

// Retail Ground; the balloon amount applies only where the rule says so.
double ground(const PeakPiece& p, bool balloonCounts) {
    const bool oversize = (p.indicatorsA & bit::kOversize) != 0;
    const bool balloon = balloonCounts && (p.indicatorsA & bit::kBalloon) != 0;
    if (zoneIn(p.zone, 0, 4)) {
        return oversize || balloon ? 2.50 : band(p, false);
    }
    if (zoneIn(p.zone, 5, 9)) {
        // Oversize is tested first, so a piece that is both oversize and balloon gets 5.00 here,
        // not 2.50.
        return oversize ? 5.00 : balloon ? 2.50 : band(p, true);
    }
    return 0;
}

double notDdu(const PeakPiece& p) {
    return is(p.entry, tariff::entry::kDdu) ? 0 : 1.00;
}

struct ClassRule {
    int mailClass;
    double (*amount)(const PeakPiece&);
};

// The first row with the piece's class decides alone: a 0 from its function ends the search. The
// lambdas capture nothing, which lets them convert to plain function pointers.
constexpr ClassRule kRules[] = {
    {mc::kFirstClassPackage,
     [](const PeakPiece& p) {
         return isAny(p.priceType,
                      {tariff::price_type::kRetail, tariff::price_type::kCommercial,
                       tariff::price_type::kCommercialBase, tariff::price_type::kCommercialPlus})
                    ? 0.30
                    : 0;
     }},
    {mc::kPriorityExpress, priority},
    {mc::kPriority, priority},
    {mc::kRetailGround,
     [](const PeakPiece& p) {
         return is(p.priceType, tariff::price_type::kRetail) ? ground(p, true) : 0;
     }},
    {mc::kRetailGroundLor, [](const PeakPiece& p) { return ground(p, false); }},
    {mc::kParcelSelect,
     [](const PeakPiece& p) {
         return is(p.preparation, tariff::prep::kNonPresorted) ? ground(p, false)
                : isAny(p.preparation, {tariff::prep::kMachinable, tariff::prep::kNonmachinable})
                    ? notDdu(p)
                    : 0;
     }},
    {mc::kParcelSelectLightweight, notDdu},
};

}  // namespace

double peakSurcharge(const PeakPiece& piece) {
    for (const ClassRule& r : kRules) {
        if (is(piece.mailClass, r.mailClass)) {
            return r.amount(piece);
        }
    }
    return 0;
}

PeakPiece peakPiece(const OptionState& state, int32_t zone, const RateQuery& query) {
    const TYPRTQUERYDATA& q = query.group();
    // A weight code other than ounces is taken as pounds. 176 ounces become 11 pounds and reach
    // the second band.
    const double weight =
        q.I_WEIGHTCODE == weight_code::kOunces ? q.O_EFFECTIVEWEIGHT / 16 : q.O_EFFECTIVEWEIGHT;
    // The five code texts are views that own nothing, so the characters behind them must outlive
    // the piece.
    return {.mailClass = state.mailClass.raw(),
            .piece = state.mailPiece.raw(),
            .preparation = state.mailPrep.raw(),
            .entry = state.mailEntry.raw(),
            .priceType = state.priceType.raw(),
            .zone = zone,
            .weightPounds = weight,
            .indicatorsA = q.I_BINARYINDICATORSA};
}

}  // namespace qm::tariffdesk
