// cParcelSelect.ComputeRate: the router of Parcel Select. It accepts only the Commercial price
// type, hands the parcel to Lightweight, Destination Entry or Ground, and finishes the postage
// of a parcel that sub-family priced.

#include "tariffcore/src/families/parcel_select.hpp"

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/families/families.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff {
namespace {

using SubFamily = void (*)(const cRateCase&, TYPRTQUERYDATA&);

// Parcel Select parcels by entry, in the order the router tests them.
struct EntryRoute {
    int entry;
    SubFamily rate;
};

constexpr EntryRoute kRoutes[] = {
    {entry::kDndc, parcel_select::rateDestinationEntry},
    {entry::kDscf, parcel_select::rateDestinationEntry},
    {entry::kDdu, parcel_select::rateDestinationEntry},
    {entry::kNone, parcel_select::rateGround},
    {entry::kOndc, parcel_select::rateGround},
};

class cParcelSelect final : public RatingFamily {
  public:
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        if (!codeIs(q.H_PRICETYPE.raw(), price_type::kCommercial)) {
            return refuse(q, result::kBadPriceType);
        }
        const SubFamily rate = subFamilyOf(q);
        if (rate == nullptr) {
            return false;
        }
        rate(rc, q);
        if (q.H_COMPLETIONCODE < 0) {
            return false;
        }

        q.O_PERPIECEPOSTAGE = q.O_PERPIECERATE;
        // The surcharge goes only with a price that exists.
        if (!rc.TestStatus(q, status::kNoPiecePrice | status::kNoPoundPrice)) {
            addImpbItem(rc, q);
        }
        q.O_POSTAGE = q.O_PERPIECEPOSTAGE + q.O_SURCHARGEPOSTAGE;
        q.H_COMPLETIONCODE = result::kSuccess;
        return true;
    }

  private:
    // The sub-family of the parcel, or nullptr with the completion code set.
    static SubFamily subFamilyOf(TYPRTQUERYDATA& q) {
        if (codeIs(q.I_MAILCLASS.raw(), mail_class::kParcelSelectLightweight)) {
            return parcel_select::rateLightweight;
        }
        if (!codeIs(q.I_MAILCLASS.raw(), mail_class::kParcelSelect)) {
            refuse(q, result::kBadMailClass);
            return nullptr;
        }
        for (const EntryRoute& r : kRoutes) {
            if (codeIs(q.I_MAILENTRY.raw(), r.entry)) {
                return r.rate;
            }
        }
        refuse(q, result::kBadEntry);
        return nullptr;
    }
};

const cParcelSelect kParcelSelectRouter;

}  // namespace

const RatingFamily& parcelSelectRouterFamily() {
    return kParcelSelectRouter;
}

}  // namespace qm::tariff
