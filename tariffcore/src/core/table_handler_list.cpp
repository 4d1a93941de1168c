// Every table handler of the engine and the mail classes it serves: one row per handler.

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/table_dispatch.hpp"
#include "tariffcore/src/core/table_handlers.hpp"

namespace qm::tariff {
namespace {

// A row names the accessor function without calling it, so the array can be a compile-time
// constant and needs no handler object yet. Classes listed in one row share one handler, which
// must then tell them apart itself where their prices differ. To serve a further class, add it to
// a row here; RateTableHandler() needs no change.
constexpr ClassRow<TableHandler> kTableHandlerRows[] = {
    {{mail_class::kFirstClassMail, mail_class::kFirstClassPackage}, firstClassTableHandler},
    {{mail_class::kPriorityExpress}, expressTableHandler},
    {{mail_class::kPriority}, priorityTableHandler},
    {{mail_class::kStandardRegular, mail_class::kStandardNonprofit, mail_class::kMarketingRegular,
      mail_class::kMarketingNonprofit},
     marketingTableHandler},
    {{mail_class::kMedia, mail_class::kLibrary}, mediaLibraryTableHandler},
    {{mail_class::kRetailGround, mail_class::kRetailGroundLor}, retailGroundTableHandler},
    {{mail_class::kParcelSelect, mail_class::kParcelSelectLightweight}, parcelSelectTableHandler},
    {{mail_class::kBoundPrintedMatter}, boundPrintedMatterTableHandler},
    {{mail_class::kParcelReturn}, parcelReturnTableHandler},
};

}  // namespace

// The span refers to the static array above, so it stays valid for the whole run.
std::span<const ClassRow<TableHandler>> tableHandlerRows() {
    return kTableHandlerRows;
}

}  // namespace qm::tariff
