#pragma once
// The seams through which the dispatcher of a rate case reaches the code that rates a mail
// class and the code that prices extra services. Every family has one row, with the mail
// classes it rates, in families/family_list.cpp:
//
//   {{mail_class::kMedia, mail_class::kLibrary}, mediaLibraryMailFamily},
//
// and the extra-services rules are extraServicesRules() of extras/. A mail class without a
// family is answered by the dispatcher as a class no family serves.

#include <cstdint>
#include <span>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/class_table.hpp"
#include "tariffcore/src/core/rate_case.hpp"

namespace qm::tariff {

// One mail-class family: rates a query whose six codes passed their validators, under the rate
// case `rc` (whose rules say what differs between rate cases). It leaves its result in
// H_COMPLETIONCODE (1 or a negative code) and returns true on success; the dispatcher reads only
// the completion code.
class RatingFamily {
  public:
    virtual ~RatingFamily() = default;
    virtual bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const = 0;
};

// The rows of families/family_list.cpp.
std::span<const ClassRow<RatingFamily>> familyRows();

// The family registered for a mail class code, or nullptr.
const RatingFamily* familyFor(int mailClass);
// Puts `family` (or none) in place for a mail class and returns the one it replaces.
const RatingFamily* replaceFamily(int mailClass, const RatingFamily* family);

// The extra-services rules of every rate case that has them: price the requested services of
// the query after its family (cExtraServices0nn.ComputeExtras). They may change
// H_COMPLETIONCODE (-50 to -56), add their fees to the extras list and the postage, and fill
// O_EXSVC_AVAILINPUTSERVICES when `availability` is not 0.
class ExtraServicesStep {
  public:
    virtual ~ExtraServicesStep() = default;
    virtual void ComputeExtras(const cRateCase& rc, TYPRTQUERYDATA& q,
                               uint8_t availability) const = 0;
};

// The engine's extra-services rules (tariffcore/src/extras/).
const ExtraServicesStep& extraServicesRules();

// The extra-services rules in place (extraServicesRules() unless replaced), or nullptr.
const ExtraServicesStep* extraServicesStep();
// Puts `step` (or none) in place and returns the one it replaces.
const ExtraServicesStep* replaceExtraServicesStep(const ExtraServicesStep* step);

}  // namespace qm::tariff
