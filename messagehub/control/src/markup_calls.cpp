/*
 * Fills the table of XML calls with the library's own exports, which StatisticsDocument then
 * reaches only through these pointers.
 */
#include "messagehub/control/src/markup_calls.hpp"

#include "markupstore/markupstore.h"

namespace qm::hub {

MarkupCalls markupLibraryCalls() {
    // The names must keep the order in which MarkupCalls declares them, and a member left out here
    // would stay null.
    return {.lockAllocate = &MARKUP_LOCK_ALLOCATE,
            .disposeTool = &MARKUP_DISPOSETOOL,
            .lockRelease = &MARKUP_LOCK_RELEASE,
            .loadFromIniFile = &MARKUP_LOADFROMINIFILE,
            .identAddDataElements = &MARKUP_IDENT_ADDDATAELEMENTS,
            .documentRoot = &MARKUP_NAVIG_GETDOCUMENTROOT,
            .firstChild = &MARKUP_NAVIG_FIRSTCHILDELEMENT,
            .nextChild = &MARKUP_NAVIG_NEXTCHILDELEMENT,
            .deleteElement = &MARKUP_EDIT_DELETEELEMENT,
            .directMove = &MARKUP_EDIT_DIRECTMOVE,
            .getQmzForm = &MARKUP_GETQMZFORMGSTRING};
}

}  // namespace qm::hub
