// cMarketingMail: Marketing Mail letters, flats and parcels (mail classes 205 to 208; Standard
// Mail before RATE019). The entry checks the price type and the weight, marks Nonprofit mail
// and pieces that pay the piece price only, hands the piece to its shape and sums the postage
// from the rates the shape looked up.

#include "tariffcore/src/families/marketing_mail.hpp"

#include <algorithm>
#include <optional>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/number_helpers.hpp"
#include "tariffcore/src/families/families.hpp"

namespace qm::tariff::marketing {
namespace {

// clang-format off
constexpr FamilyVariant kFamilyVariants[] = {
    // first  title             minimum  piece-rate limit by shape
    {14,      "Standard Mail",  0.01,    false},  // cMarketingMail015
    {16,      "Standard Mail",  0.001,   false},  // cMarketingMail018
    {19,      "Marketing Mail", 0.001,   true},   // cMarketingMail028
};
// clang-format on
static_assert(stepsUpTo(kFamilyVariants, 28),
              "rows written up to the newest rate case of the list");

struct ClassWord {
    int mail_class;
    std::string_view text;
    bool nonprofit;
};
constexpr ClassWord kClasses[] = {
    {mail_class::kStandardRegular, "Regular", false},
    {mail_class::kMarketingRegular, "Regular", false},
    {mail_class::kStandardNonprofit, "Nonprofit", true},
    {mail_class::kMarketingNonprofit, "Nonprofit", true},
};

struct Shape {
    int code;
    std::string_view text;
    bool (*rate)(const cRateCase&, TYPRTQUERYDATA&);
};
constexpr Shape kShapes[] = {
    {piece::kLetter, "Letter", rateLetter},
    {piece::kCustomMarketMail, "CMM", rateLetter},
    {piece::kLargeEnvelope, "Large Envelope", rateFlat},
    {piece::kParcel, "Parcel", rateParcel},
    {piece::kMarketingParcel, "Marketing Parcel", rateParcel},
};

constexpr SortWord kSharedSorts[] = {
    {sort::kMixedAdc, "Mixed ADC"},
    {sort::kAdc, "ADC"},
    {sort::kThreeDigit, "3-Digit"},
    {sort::kFiveDigit, "5-Digit"},
    {sort::kCarrierRouteBasic, "CarRt Basic", true},
    {sort::kCarrierRouteHighDensity, "CarRt Hi-Density", true},
    {sort::kCarrierRouteHighDensityPlus, "CarRt Hi-Density Plus", true},
    {sort::kCarrierRouteEddm, "CarRt EDDM", true},
    {sort::kCarrierRouteSaturation, "CarRt Saturation", true},
};

constexpr CodeText kEntries[] = {
    {entry::kNone, {}}, {entry::kDndc, "DNDC"}, {entry::kDscf, "DSCF"}, {entry::kDdu, "DDU"}};
constexpr CodeText kDfssEntry[] = {{entry::kDfss, "DFSS"}};

template <class Row, size_t N>
const Row* rowOf(const Row (&rows)[N], std::string_view code, int Row::*field) {
    for (const Row& row : rows) {
        if (codeIs(code, row.*field)) {
            return &row;
        }
    }
    return nullptr;
}

// The step the rating weight is rounded up to, in ounces.
constexpr double kWeightStep = 0.001;

// The rating weight: the weight rounded up at three decimals (-20 when it is too large to
// round, -3 when it is no weight; a negative one fails the range check). A weight of 0 is
// rated at the first step, and so is any positive fraction of it, also one too small to show
// at six decimals.
bool setRatingWeight(TYPRTQUERYDATA& q) {
    const std::optional<double> rated = RoundUpReal(3, q.I_WEIGHT);
    if (!rated) {
        return refuse(q, q.I_WEIGHT > 0.0 ? result::kAboveMaximumWeight : result::kBadWeight);
    }
    q.O_EFFECTIVEWEIGHT = q.I_WEIGHT >= 0.0 ? std::max(*rated, kWeightStep) : *rated;
    return true;
}

void sumPostage(const cRateCase& rc, TYPRTQUERYDATA& q) {
    q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;
    if (!isPieceRateOnly(rc, q)) {
        const double pound = q.O_PERPOUNDRATE * q.O_EFFECTIVEWEIGHT / 16.0;
        q.O_PERPOUNDPOSTAGE = RoundUpDecimal(3, pound).value_or(pound);
    }
    q.O_POSTAGE = q.O_PERPIECEPOSTAGE + q.O_PERPOUNDPOSTAGE + q.O_SURCHARGEPOSTAGE;
    q.H_COMPLETIONCODE = result::kSuccess;
}

class cMarketingMail final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const FamilyVariant& v = familyVariant(rc);
        if (!codeIs(q.H_PRICETYPE.raw(), price_type::kCommercial)) {
            return refuse(q, result::kPriceTypeNotRated);
        }
        setTitle(q, v.title);
        const ClassWord* cls = rowOf(kClasses, q.I_MAILCLASS.raw(), &ClassWord::mail_class);
        if (cls == nullptr) {
            return refuse(q, result::kBadMailClass);  // the registration sends none
        }
        appendPriceText(rc, q, cls->text);
        if (cls->nonprofit) {
            rc.SetWorkIndicator(q, kNonprofitBit);
        }
        if (!requireWeightUnit(q, weight_code::kOunces) || !setRatingWeight(q)) {
            return false;
        }
        q.O_MINIMUMWEIGHT = v.minimum_weight;
        q.O_MAXIMUMWEIGHT = kMaxWeight;
        if (rc.IsWeightOutOfRange(q)) {
            return false;
        }
        if (pieceRateMaxWeight(rc, q) >= q.O_EFFECTIVEWEIGHT) {
            rc.SetWorkIndicator(q, kPieceRateOnlyBit);
        }
        const Shape* shape = rowOf(kShapes, q.I_MAILPIECE.raw(), &Shape::code);
        if (shape == nullptr) {
            return refuse(q, result::kPieceNotRated);
        }
        qm::tariff::appendWord(rc, q, shape->text);
        shape->rate(rc, q);
        if (q.H_COMPLETIONCODE < 0) {
            return false;
        }
        sumPostage(rc, q);
        return true;
    }
};

const cMarketingMail kMarketingMail;

}  // namespace

const FamilyVariant& familyVariant(const cRateCase& rc) {
    return rateCaseRow(kFamilyVariants, rc);
}

double pieceRateMaxWeight(const cRateCase& rc, const TYPRTQUERYDATA& q) {
    if (!familyVariant(rc).piece_rate_by_shape) {
        return kThreePointThreeOunces;
    }
    const double mailClass = codeValue(q.I_MAILCLASS.raw());
    const double piece = codeValue(q.I_MAILPIECE.raw());
    const double preparation = codeValue(q.I_MAILPREPARATION.raw());
    const auto is = [](double value, int code) { return value == double(code); };
    if (is(preparation, prep::kMachinable) || is(preparation, prep::kNonmachinable)) {
        return is(mailClass, mail_class::kStandardNonprofit) && is(piece, piece::kParcel)
                   ? kThreePointThreeOunces
                   : kFourOunces;
    }
    return (is(mailClass, mail_class::kStandardRegular) ||
            is(mailClass, mail_class::kStandardNonprofit)) &&
                   is(piece, piece::kLargeEnvelope)
               ? kFourOunces
               : kThreePointThreeOunces;
}

std::span<const SortWord> sharedSorts() {
    return kSharedSorts;
}

const SortWord* findSort(std::span<const std::span<const SortWord>> lists, std::string_view sort) {
    const int given = codeOf(sort);  // read once, compared with each row
    for (const std::span<const SortWord> list : lists) {
        for (const SortWord& s : list) {
            if (given != 0 && given == s.code) {
                return &s;
            }
        }
    }
    return nullptr;
}

void appendQualifierIfAny(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view word) {
    if (!word.empty()) {
        appendQualifier(rc, q, word);
    }
}

bool appendEntryWord(const cRateCase& rc, TYPRTQUERYDATA& q, bool dfss) {
    const CodeText* entry = findCode(kEntries, q.I_MAILENTRY.raw());
    if (entry == nullptr && dfss) {
        entry = findCode(kDfssEntry, q.I_MAILENTRY.raw());
    }
    if (entry == nullptr) {
        return refuse(q, result::kBadEntry);
    }
    appendQualifierIfAny(rc, q, entry->text);
    return true;
}

}  // namespace qm::tariff::marketing

namespace qm::tariff {

const RatingFamily& marketingMailFamily() {
    return marketing::kMarketingMail;
}

}  // namespace qm::tariff
