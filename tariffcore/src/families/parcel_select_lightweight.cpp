// cParcelSelectLightweight.Rate: Parcel Select Lightweight parcels under a pound, by whole
// ounces, sort level and entry. Up to RATE016 machinable and irregular parcels had tables of
// their own (machinable ones from 3.5 ounces); from RATE017 on one commercial table serves all.

#include <cmath>
#include <span>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/family_frame.hpp"
#include "tariffcore/src/families/parcel_select.hpp"

namespace qm::tariff::parcel_select {
namespace {

// How a preparation code weighs and prices a Lightweight parcel.
struct LightweightPreparation {
    int preparation;
    std::string_view text;  // appended after the entry; none for 401
    double minimumOunces;
    bool fromThreeAndAHalf;  // RoundParcelOunces: lighter parcels keep their weight and fail
    int16_t designator;
};

constexpr LightweightPreparation kPreparations014[] = {
    {404, "(Machinable Parcel)", 3.5, true, 511},
    {406, "(Irregular Parcel)", 0.1, false, 512},
};
constexpr LightweightPreparation kPreparations015[] = {
    {404, "(Machinable Parcel)", 3.5, true, 511},
    {406, "(Irregular Parcel)", 0.01, false, 512},
};
constexpr LightweightPreparation kPreparations016[] = {
    {404, "(Machinable Parcel)", 3.5, true, 511},
    {406, "(Irregular Parcel)", 0.001, false, 512},
};
constexpr LightweightPreparation kPreparations017[] = {
    {401, {}, 0.001, false, 517},
};

constexpr CodeText kSortsNamedTogether[] = {
    {516, "Mixed NDC/Single-piece"},
    {506, "Mixed NDC/Single-piece"},
    {515, "NDC"},
    {517, "SCF"},
    {509, "5-Digit"},
};
constexpr CodeText kSorts[] = {
    {516, "Mixed NDC"}, {506, "Mixed NDC"}, {515, "NDC"}, {517, "SCF"}, {509, "5-Digit"},
};

// What each rate case says, oldest first: a row holds from its first rate case until the next.
struct LightweightRateCase {
    int first_rate_case;
    std::span<const CodeText> sorts;
    std::span<const LightweightPreparation> preparations;
    double peakSeason;  // rise of the rate in the 2020 peak season
};

constexpr LightweightRateCase kRateCases[] = {
    {14, kSortsNamedTogether, kPreparations014, 0.0},
    {15, kSortsNamedTogether, kPreparations015, 0.0},
    {16, kSortsNamedTogether, kPreparations016, 0.0},
    {17, kSorts, kPreparations017, 0.0},
    {24, kSorts, kPreparations017, 0.24},
    {25, kSorts, kPreparations017, 0.0},
};
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");

constexpr CodeText kEntries[] = {
    {entry::kNone, {}}, {entry::kDndc, "DNDC"}, {entry::kDscf, "DSCF"}, {entry::kDdu, "DDU"}};

constexpr double kMaximumOunces = 15.999;  // the weight of the table's last row
constexpr double kLastWholeOunce = 15.0;
constexpr double kOunceLimit = 16.0;

// RoundOunces (and, for machinable parcels of the old tables, RoundParcelOunces): whole ounces
// up to 15, the last row for anything under a pound. A pound or more, and a negative weight,
// stay as they are for the range check to refuse.
void roundOunces(TYPRTQUERYDATA& q, bool fromThreeAndAHalf) {
    const double w = q.O_EFFECTIVEWEIGHT;
    if (!(w >= 0.0) || (fromThreeAndAHalf && w < 3.5)) {
        return;
    }
    if (w <= 1.0) {
        q.O_EFFECTIVEWEIGHT = 1.0;
    } else if (w <= kLastWholeOunce) {
        q.O_EFFECTIVEWEIGHT = std::ceil(w);
    } else if (w < kOunceLimit) {
        q.O_EFFECTIVEWEIGHT = kMaximumOunces;
    }
}

const LightweightPreparation* preparationOf(const LightweightRateCase& rules,
                                            const TYPRTQUERYDATA& q) {
    for (const LightweightPreparation& p : rules.preparations) {
        if (codeIs(q.I_MAILPREPARATION.raw(), p.preparation)) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace

void rateLightweight(const cRateCase& rc, TYPRTQUERYDATA& q) {
    const LightweightRateCase& rules = rateCaseRow(kRateCases, rc);
    appendPriceText(rc, q, "Parcel Select Lightweight");
    if (!codeIs(q.I_MAILPIECE.raw(), piece::kParcel)) {
        refuse(q, result::kBadPiece);
        return;
    }
    if (!requireWeightUnit(q, weight_code::kOunces)) {
        return;
    }
    const CodeText* sort = findCode(rules.sorts, q.I_MAILSORT.raw());
    if (sort == nullptr) {
        refuse(q, result::kBadSort);
        return;
    }
    appendWord(rc, q, sort->text);
    const CodeText* entry = findCode(kEntries, q.I_MAILENTRY.raw());
    if (entry == nullptr) {
        refuse(q, result::kBadEntry);
        return;
    }
    if (!entry->text.empty()) {
        appendQualifier(rc, q, entry->text);
    }
    const LightweightPreparation* preparation = preparationOf(rules, q);
    if (preparation == nullptr) {
        refuse(q, result::kBadPreparation);
        return;
    }
    if (!preparation->text.empty()) {
        appendWord(rc, q, preparation->text);
    }
    rc.SetWorkIndicator(q, kImpbPriceWorkBit);

    q.O_EFFECTIVEWEIGHT = q.I_WEIGHT;
    q.O_MAXIMUMWEIGHT = kMaximumOunces;
    q.O_MINIMUMWEIGHT = preparation->minimumOunces;
    roundOunces(q, preparation->fromThreeAndAHalf);
    if (rc.IsWeightOutOfRange(q)) {
        return;
    }
    if (lookupRate(rc, q, preparation->designator, q.O_EFFECTIVEWEIGHT)) {
        raiseInPeakSeason2020(rc, q, rules.peakSeason);
    }
}

}  // namespace qm::tariff::parcel_select
