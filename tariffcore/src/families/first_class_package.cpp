// cFirstClassPackageService: First-Class Package Service (202), commercial parcels under one
// pound priced by their weight in ounces. Up to RATE016 the service had two price categories,
// Commercial Base and Commercial Plus, priced by sort; from RATE017 one commercial price, by
// weight alone and from RATE022 by weight and zone. One order of work serves them all; the
// rows of kRateCases below say which form, limits, roundings and surcharges each rate case has.

#include <cmath>
#include <iterator>
#include <span>
#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff {
namespace {

// How the entered weight becomes the rated weight (a row of the table).
enum class Rounding : uint8_t {
    WholeOunces,       // up to 1 oz: 1; otherwise up to the next whole ounce
    UnderPound,        // as WholeOunces, but above 15 and below 16 oz: 15.999
    FromThreeAndHalf,  // below 3.5 oz as entered (the minimum refuses it); 3.5 stays;
                       // otherwise as UnderPound
};
using enum Rounding;

// The irregular-shape surcharge (item 7) of a price category.
struct IrregularShape {
    bool described = false;  // " (Irregular shape)" after the sort
    bool charged = false;
    int exemptSort = 0;  // a sort that pays no surcharge (0: none)
};

struct PriceCategory {
    int priceType;
    std::string_view text;
    double minimum;
    double maximum;
    Rounding rounding;
    int16_t designator;
    IrregularShape irregular;
};

// The checks between the title and the rated weight, in the order a form makes them.
enum class Check : uint8_t { Piece, Preparation, Sort, IrregularText, ImpbApplies, Entry, Unit };

// The form of the service in a range of rate cases.
struct Form {
    std::span<const PriceCategory> categories;
    bool headedPriceText;  // ": Commercial" after the title, rather than " Comm.Base:"
    bool zoned;            // ", Zone n" in the description, zones 0 to 9 priced
    std::string_view pieceText;
    std::span<const CodeText> sorts;  // with the qualifier appended for each
    std::span<const Check> checks;
};

// clang-format off
constexpr Check kSortedChecks[] = {Check::Piece, Check::Sort, Check::IrregularText,
                                   Check::ImpbApplies, Check::Preparation, Check::Entry,
                                   Check::Unit};
constexpr Check kSinglePieceChecks[] = {Check::Piece, Check::Preparation, Check::Sort,
                                        Check::ImpbApplies, Check::Entry, Check::Unit};

constexpr CodeText kSortedSorts[] = {
    {514, "Mixed ADC/Single-piece"}, {513, "ADC"}, {510, "3-Digit"}, {509, "5-Digit"}};
constexpr CodeText kSinglePieceSort[] = {{506, {}}};

constexpr IrregularShape kAnySort{.described = true, .charged = true};
constexpr IrregularShape kNot5Digit{.described = true, .charged = true, .exemptSort = 509};
constexpr IrregularShape kCharged{.charged = true};
constexpr IrregularShape kNone{};

//                                       price text         min    max     rounding          designator
constexpr PriceCategory kSorted014[] = {{103, "Comm.Base",  0.1,   13,     WholeOunces,      305, kAnySort},
                                        {104, "Comm.Plus",  3.5,   15.999, FromThreeAndHalf, 306, kNone}};
constexpr PriceCategory kSorted015[] = {{103, "Comm.Base",  0.01,  13,     WholeOunces,      305, kNot5Digit},
                                        {104, "Comm.Plus",  3.5,   15.999, FromThreeAndHalf, 306, kNone}};
constexpr PriceCategory kSorted016[] = {{103, "Comm.Base",  0.001, 13,     WholeOunces,      305, kNot5Digit},
                                        {104, "Comm.Plus",  0.001, 15.999, UnderPound,       306, kNone}};
constexpr PriceCategory kSingle[] =    {{102, "Commercial", 0.001, 15.999, UnderPound,       307, kCharged}};
constexpr PriceCategory kZoned[] =     {{102, "Commercial", 0.001, 15.999, UnderPound,       308, kCharged}};

//                     categories  headed zoned  piece text sorts             checks
constexpr Form kForm014{kSorted014, false, false, "Parcel",  kSortedSorts,     kSortedChecks};
constexpr Form kForm015{kSorted015, false, false, "Parcel",  kSortedSorts,     kSortedChecks};
constexpr Form kForm016{kSorted016, false, false, "Parcel",  kSortedSorts,     kSortedChecks};
constexpr Form kFormSingle{kSingle, true,  false, {},        kSinglePieceSort, kSinglePieceChecks};
constexpr Form kFormZoned{kZoned,   true,  true,  {},        kSinglePieceSort, kSinglePieceChecks};

struct FirstClassPackageRules {
    int rateCase;
    const Form* form;
    double irregularSurcharge;  // item 7
    bool peakSeason;            // the 2020 peak-season increase on mailing dates in its window
};

constexpr FirstClassPackageRules kRateCases[] = {
    // rate form          irregular IMpb  peak season
    {14, &kForm014, 0.20, false},
    {15, &kForm015, 0.20, false},
    {16, &kForm016, 0.20, false},
    {17, &kFormSingle, 0.20, false},
    {18, &kFormSingle, 0.20, false},
    {19, &kFormSingle, 0.20, false},
    {20, &kFormSingle, 0.20, false},
    {21, &kFormSingle, 0.20, false},
    {22, &kFormZoned, 0.20, false},
    {23, &kFormZoned, 0.20, false},
    {24, &kFormZoned, 0.20, true},
    {25, &kFormZoned, 0.25, false},
    {26, &kFormZoned, 0.25, false},
    {27, &kFormZoned, 0.25, false},
    {28, &kFormZoned, 0.25, false},
};
// clang-format on

constexpr double kPeakSeasonIncrease = 0.25;
constexpr int kLastZone = 9;

constexpr int16_t kIrregularItem = 7;

// One row per rate case of the list, so the number finds its row.
static_assert(oneRowEach(kRateCases, &FirstClassPackageRules::rateCase),
              "one row for each rate case of the list");

const FirstClassPackageRules& rulesOf(int rateCase) {
    return kRateCases[static_cast<size_t>(rateCase - kRateCases[0].rateCase)];
}

const PriceCategory* categoryOf(const Form& form, const TYPRTQUERYDATA& q) {
    for (const PriceCategory& c : form.categories) {
        if (codeIs(q.H_PRICETYPE.raw(), c.priceType)) {
            return &c;
        }
    }
    return nullptr;
}

// A negative weight stays as it is, so that the range check refuses it.
double roundedOunces(Rounding rounding, double w) {
    if (w < 0.0) {
        return w;
    }
    if (rounding == FromThreeAndHalf && w <= 3.5) {
        return w;
    }
    if (rounding != WholeOunces && w > 15.0) {
        return w < 16.0 ? 15.999 : w;
    }
    return w <= 1.0 ? 1.0 : std::ceil(w);
}

class cFirstClassPackageService final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const FirstClassPackageRules& r = rulesOf(rc.number());
        const Form& form = *r.form;
        setTitle(q, "FC Package Service");

        const PriceCategory* category = categoryOf(form, q);
        if (category == nullptr) {
            return refuse(q, result::kPriceTypeNotRated);
        }
        if (form.headedPriceText) {
            const std::string zone =
                form.zoned ? ", Zone " + std::to_string(q.I_ZONE) : std::string();
            rc.AppendDescription(q, ":", std::string(category->text) + zone, " ");
        } else {
            appendPriceText(rc, q, category->text);
        }

        for (const Check check : form.checks) {
            if (!passes(rc, q, form, *category, check)) {
                return false;
            }
        }

        q.O_EFFECTIVEWEIGHT = q.I_WEIGHT;
        q.O_MINIMUMWEIGHT = category->minimum;
        q.O_MAXIMUMWEIGHT = category->maximum;
        q.O_EFFECTIVEWEIGHT = roundedOunces(category->rounding, q.O_EFFECTIVEWEIGHT);
        if (rc.IsWeightOutOfRange(q)) {
            return false;
        }
        if (form.zoned && (q.I_ZONE < 0 || q.I_ZONE > kLastZone)) {
            return refuse(q, result::kBadZone);
        }

        q.W_TPSRATETABLEDESIGNATION = category->designator;
        if (!rc.LookupRate(q)) {
            return false;
        }
        if (r.peakSeason) {
            raiseInPeakSeason2020(rc, q, kPeakSeasonIncrease);
        }
        q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;

        const IrregularShape& irregular = category->irregular;
        if (irregular.charged && rc.TestIndicatorA(q, indicator_a::kIrregularSurcharge) &&
            !codeIs(q.I_MAILSORT.raw(), irregular.exemptSort)) {
            addSurchargeItem(rc, q, kIrregularItem, r.irregularSurcharge);
        }
        addImpbItem(rc, q);
        return finishWithPiecePostage(q);
    }

  private:
    static bool passes(const cRateCase& rc, TYPRTQUERYDATA& q, const Form& form,
                       const PriceCategory& category, Check check) {
        switch (check) {
            case Check::Piece:
                if (!codeIs(q.I_MAILPIECE.raw(), piece::kParcel)) {
                    return refuse(q, result::kPieceNotRated);
                }
                if (!form.pieceText.empty()) {
                    appendWord(rc, q, form.pieceText);
                }
                return true;
            case Check::Preparation:
                return codeIsOneOf(q.I_MAILPREPARATION.raw(), {prep::kNone, prep::kPresorted}) ||
                       refuse(q, result::kBadPreparation);
            case Check::Sort: {
                const CodeText* sort = findCode(form.sorts, q.I_MAILSORT.raw());
                if (sort == nullptr) {
                    return refuse(q, result::kBadSort);
                }
                if (!sort->text.empty()) {
                    appendQualifier(rc, q, sort->text);
                }
                return true;
            }
            case Check::IrregularText:
                if (category.irregular.described && rc.TestIndicatorA(q, indicator_a::kIrregularSurcharge)) {
                    appendWord(rc, q, "(Irregular shape)");
                }
                return true;
            case Check::ImpbApplies:
                rc.SetWorkIndicator(q, kImpbPriceWorkBit);
                return true;
            case Check::Entry:
                return codeIs(q.I_MAILENTRY.raw(), entry::kNone) || refuse(q, result::kBadEntry);
            case Check::Unit:
                return requireWeightUnit(q, weight_code::kOunces);
        }
        return true;
    }
};

const cFirstClassPackageService kFirstClassPackageService;

}  // namespace

const RatingFamily& firstClassPackageServiceFamily() {
    return kFirstClassPackageService;
}

}  // namespace qm::tariff
