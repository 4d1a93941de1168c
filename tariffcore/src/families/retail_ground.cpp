// cRetailGround: single-piece retail parcels of Retail Ground (211) and Retail Ground for a
// Limited Overland Route (212), by whole pounds and zone. Up to RATE016 the class carried the
// name Standard Post in its descriptions; nothing else changed between rate cases.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff {
namespace {

struct RetailGroundClass {
    int mailClass;
    int16_t designator;
};

constexpr RetailGroundClass kClasses[] = {
    {211, 501},  // StdPost$Retail
    {212, 502},  // StdPost$LOR
};

// What each rate case says, oldest first: a row holds from its first rate case until the next.
struct RetailGroundRateCase {
    int first_rate_case;
    std::string_view title;     // mail class 211
    std::string_view lorTitle;  // mail class 212
};

constexpr RetailGroundRateCase kRateCases[] = {
    {14, "Standard Post:", "Standard Post LOR:"},
    {17, "Retail Ground:", "Retail Ground LOR:"},
};
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");

constexpr CodeText kPieces[] = {{piece::kParcel, "Parcel"}};
constexpr CodeText kSorts[] = {{506, "Single-piece"}};

constexpr double kMinimumPounds = 0.01;
constexpr double kMaximumPounds = 70.0;

class cRetailGround final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const RetailGroundClass* cls = classOf(q);
        if (cls == nullptr) {
            return refuse(q, result::kBadMailClass);
        }
        const RetailGroundRateCase& rules = rateCaseRow(kRateCases, rc);
        setTitle(q, cls->mailClass == 211 ? rules.title : rules.lorTitle);

        if (!codeIs(q.H_PRICETYPE.raw(), price_type::kRetail)) {
            return refuse(q, result::kBadPriceType);
        }
        const CodeText* piece = findCode(kPieces, q.I_MAILPIECE.raw());
        if (piece == nullptr) {
            return refuse(q, result::kBadPiece);
        }
        appendWord(rc, q, piece->text);
        // A family that rates in pounds takes no weight in any other unit.
        if (!requireWeightUnit(q, weight_code::kPounds)) {
            return false;
        }
        if (!codeIs(q.I_MAILPREPARATION.raw(), prep::kNone)) {
            return refuse(q, result::kBadPreparation);
        }
        const CodeText* sort = findCode(kSorts, q.I_MAILSORT.raw());
        if (sort == nullptr) {
            return refuse(q, result::kBadSort);
        }
        appendQualifier(rc, q, sort->text);
        if (!appendZoneText(rc, q)) {
            return false;
        }
        if (!codeIs(q.I_MAILENTRY.raw(), entry::kNone)) {
            return refuse(q, result::kBadEntry);
        }
        appendParcelMark(rc, q, 0, kDoubleClosedParcelMarks);

        if (!ratePoundWeight(rc, q, kMinimumPounds, kMaximumPounds, false)) {
            return false;
        }
        rc.ApplyBalloonRule(q, false);
        if (!lookupRate(rc, q, cls->designator, parcelLookupValue(rc, q, q.O_EFFECTIVEWEIGHT))) {
            return false;
        }
        return finishPerPiece(q);
    }

  private:
    static const RetailGroundClass* classOf(const TYPRTQUERYDATA& q) {
        for (const RetailGroundClass& c : kClasses) {
            if (codeIs(q.I_MAILCLASS.raw(), c.mailClass)) {
                return &c;
            }
        }
        return nullptr;
    }
};

const cRetailGround kRetailGround;

}  // namespace

const RatingFamily& retailGroundFamily() {
    return kRetailGround;
}

}  // namespace qm::tariff
