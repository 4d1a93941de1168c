// Every mail-class family of the engine and the classes it rates: one row per family. A
// class without a row is answered as a class no family serves.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/families/families.hpp"

namespace qm::tariff {
namespace {

constexpr ClassRow<RatingFamily> kFamilyRows[] = {
    {{mail_class::kFirstClassMail}, firstClassMailFamily},
    {{mail_class::kFirstClassPackage}, firstClassPackageServiceFamily},
    {{mail_class::kPriorityExpress}, priorityMailExpressFamily},
    {{mail_class::kPriority}, priorityMailFamily},
    {{mail_class::kStandardRegular, mail_class::kStandardNonprofit, mail_class::kMarketingRegular,
      mail_class::kMarketingNonprofit},
     marketingMailFamily},
    {{mail_class::kMedia, mail_class::kLibrary}, mediaLibraryMailFamily},
    {{mail_class::kRetailGround, mail_class::kRetailGroundLor}, retailGroundFamily},
    {{mail_class::kParcelSelect, mail_class::kParcelSelectLightweight}, parcelSelectRouterFamily},
    {{mail_class::kBoundPrintedMatter}, boundPrintedMatterFamily},
    {{mail_class::kParcelReturn}, parcelReturnFamily},
};

}  // namespace

std::span<const ClassRow<RatingFamily>> familyRows() {
    return kFamilyRows;
}

}  // namespace qm::tariff
