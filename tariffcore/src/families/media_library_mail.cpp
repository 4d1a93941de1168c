// cMediaLibraryMail: Media Mail (209) and Library Mail (210), the same rules in every rate case;
// only the prices, which the tables hold under each rate case, change.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff {
namespace {

// Rates a piece by checking its class, price type, piece and sort in that order, building the
// description along the way, then rating its weight in pounds and looking up the price under the
// class's designator. The first check to fail ends the rating, and description words appended
// before it stay in the query. The tables are constant, so all working state lives in the query.
struct MediaLibraryClass {
    int mailClass;
    std::string_view title;
    int16_t designator;
};

constexpr MediaLibraryClass kClasses[] = {
    {209, "Media Mail", 503},
    {210, "Library Mail", 504},
};

constexpr CodeText kPriceTypes[] = {{101, "Retail"}, {102, "Commercial"}};
constexpr CodeText kPieces[] = {{piece::kFlat, "Flat"}, {piece::kParcel, "Parcel"}};
// The sorts each price type allows, with the qualifier appended for them (none at retail).
constexpr CodeText kRetailSorts[] = {{506, {}}};
constexpr CodeText kCommercialSorts[] = {{508, " Basic Presort"}, {509, " 5-Digit Presort"}};

constexpr double kMinimumPounds = 0.01;
constexpr double kMaximumPounds = 70.0;

class cMediaLibraryMail final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const MediaLibraryClass* cls = classOf(q);
        if (cls == nullptr) {
            return refuse(q, result::kBadMailClass);
        }
        setTitle(q, cls->title);

        const CodeText* price = findCode(kPriceTypes, q.H_PRICETYPE.raw());
        if (price == nullptr) {
            return refuse(q, result::kPriceTypeNotRated);
        }
        appendPriceText(rc, q, price->text);

        const CodeText* piece = findCode(kPieces, q.I_MAILPIECE.raw());
        if (piece == nullptr) {
            return refuse(q, result::kPieceNotRated);
        }
        appendWord(rc, q, piece->text);

        // The price type was found in kPriceTypes, so anything but 101 is 102 here. Each type has
        // its own sorts: 508 is accepted at 102 but refused with kBadSort at 101.
        const bool retail = price->code == 101;
        const CodeText* sort = retail ? findCode(kRetailSorts, q.I_MAILSORT.raw())
                                      : findCode(kCommercialSorts, q.I_MAILSORT.raw());
        if (sort == nullptr) {
            return refuse(q, result::kBadSort);
        }
        if (!retail) {
            appendQualifier(rc, q, sort->text);
        }

        // The order matters: O_EFFECTIVEWEIGHT is read only once ratePoundWeight has succeeded,
        // and a step that fails skips the rest.
        if (!requireWeightUnit(q, weight_code::kPounds) ||
            !ratePoundWeight(rc, q, kMinimumPounds, kMaximumPounds, false) ||
            !lookupRate(rc, q, cls->designator, q.O_EFFECTIVEWEIGHT)) {
            return false;
        }
        return finishPerPiece(q);
    }

  private:
    // The pointer refers to a row of the static kClasses, so it stays valid after the return;
    // nullptr means neither class matched.
    static const MediaLibraryClass* classOf(const TYPRTQUERYDATA& q) {
        for (const MediaLibraryClass& c : kClasses) {
            if (codeIs(q.I_MAILCLASS.raw(), c.mailClass)) {
                return &c;
            }
        }
        return nullptr;
    }
};

// One instance serves every call, since the class has no data members and ComputeRate is const.
const cMediaLibraryMail kMediaLibraryMail;

}  // namespace

const RatingFamily& mediaLibraryMailFamily() {
    return kMediaLibraryMail;
}

}  // namespace qm::tariff
