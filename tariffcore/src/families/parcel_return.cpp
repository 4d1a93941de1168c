// cParcelReturn: Parcel Return Service (216), parcels in whole pounds, priced by machinability
// and by the return facility that receives them. The family decides machinability and writes
// it back into the query's preparation, from which the table layer picks the price column.
// Up to RATE015 a Full Network price by zone existed beside the destination entry prices.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff {
namespace {

// What each rate case says, oldest first: a row holds from its first rate case until the next.
struct ParcelReturnRateCase {
    int first_rate_case;
    bool rndcEntry;     // entry 607 (RNDC), priced by zone 0 to 5
    bool fullNetwork;   // preparation 401 prices the parcel by zone from the Full Network table
    double peakSeason;  // rise of the rate in the 2020 peak season
};

constexpr ParcelReturnRateCase kRateCases[] = {
    {14, true, true, 0.0},     // RATE014, RATE015: RNDC entry and Full Network
    {16, true, false, 0.0},    // RATE016: RNDC entry
    {17, false, false, 0.0},   // RATE017 to RATE023
    {24, false, false, 0.24},  // RATE024: peak season
    {25, false, false, 0.0},   // RATE025 on
};
static_assert(stepsUpTo(kRateCases, 28), "rows written up to the newest rate case of the list");
constexpr int kHighestRndcZone = 5;

constexpr CodeText kPieces[] = {{piece::kParcel, "Parcel"}};

constexpr double kMinimumPounds = 0.01;
constexpr double kMaximumPounds = 70.0;
// Machinable parcels weigh at most this, entered weight and rated weight alike.
constexpr double kMachinablePounds = 35.0;

constexpr int16_t kDestinationEntryTable = 505;
constexpr int16_t kFullNetworkTable = 506;

class cParcelReturn final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        const ParcelReturnRateCase& rules = rateCaseRow(kRateCases, rc);
        setTitle(q, "Parcel Return");

        const bool fullNetwork =
            rules.fullNetwork && codeIs(q.I_MAILPREPARATION.raw(), prep::kNone);
        if (!fullNetwork &&
            !codeIsOneOf(q.I_MAILPREPARATION.raw(), {prep::kMachinable, prep::kNonmachinable})) {
            return refuse(q, result::kBadPreparation);
        }
        appendPriceText(rc, q, fullNetwork ? "Full Network" : "Destination Entry");
        if (findCode(kPieces, q.I_MAILPIECE.raw()) == nullptr) {
            return refuse(q, result::kBadPiece);
        }
        if (!requireWeightUnit(q, weight_code::kPounds)) {
            return false;
        }

        const bool machinable = !fullNetwork && isMachinable(rc, q);
        if (!fullNetwork) {
            appendWord(rc, q, machinable ? "Machinable" : "Nonmachinable");
            if (!machinable) {
                q.I_MAILPREPARATION.set("405");
            }
        }
        if (!codeIs(q.I_MAILSORT.raw(), sort::kSinglePiece)) {
            return refuse(q, result::kBadSort);
        }
        rc.AppendDescription(q, " ", "Single-piece", ",");

        const std::string_view zone = rc.ZoneText(q);
        if (q.H_COMPLETIONCODE != result::kSuccess) {
            return false;
        }
        bool atRdu = false;
        if (fullNetwork) {
            appendWord(rc, q, zone);
        } else if (codeIs(q.I_MAILENTRY.raw(), entry::kRscf)) {
            appendWord(rc, q, "RSCF");
        } else if (codeIs(q.I_MAILENTRY.raw(), entry::kRdu)) {
            appendWord(rc, q, "RDU");
            atRdu = true;
        } else if (rules.rndcEntry && codeIs(q.I_MAILENTRY.raw(), entry::kRndc)) {
            appendWord(rc, q, "RNDC");
            appendWord(rc, q, zone);
            if (q.I_ZONE < 0 || q.I_ZONE > kHighestRndcZone) {
                return refuse(q, result::kBadZone);
            }
        } else {
            return refuse(q, result::kBadEntry);
        }
        // A balloon is not received at a delivery unit.
        if (!appendParcelMark(rc, q, atRdu ? result::kBadEntry : 0, kDoubleClosedParcelMarks)) {
            return false;
        }

        if (!ratePoundWeight(rc, q, kMinimumPounds, machinable ? kMachinablePounds : kMaximumPounds,
                             false)) {
            return false;
        }
        if (!atRdu) {
            rc.ApplyBalloonRule(q, false);
        }
        q.W_TPSRATETABLEDESIGNATION = kPackageServicesUndefined;
        if (!lookupRate(rc, q, fullNetwork ? kFullNetworkTable : kDestinationEntryTable,
                        parcelLookupValue(rc, q, q.O_EFFECTIVEWEIGHT))) {
            return false;
        }
        raiseInPeakSeason2020(rc, q, rules.peakSeason);
        // The family adds no surcharge of its own.
        q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;
        q.O_POSTAGE = q.O_PERPIECEPOSTAGE;
        q.H_COMPLETIONCODE = result::kSuccess;
        return true;
    }

  private:
    // Machinable: prepared as such, not oversized, and entered at no more than 35 pounds.
    static bool isMachinable(const cRateCase& rc, const TYPRTQUERYDATA& q) {
        return codeIs(q.I_MAILPREPARATION.raw(), prep::kMachinable) &&
               !rc.TestIndicatorA(q, indicator_a::kOversize) && q.I_WEIGHT <= kMachinablePounds;
    }
};

const cParcelReturn kParcelReturn;

}  // namespace

const RatingFamily& parcelReturnFamily() {
    return kParcelReturn;
}

}  // namespace qm::tariff
