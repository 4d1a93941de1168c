// The library's start when it is loaded into a process: its calls into the bridge and the
// XML library bound, the XML library's start-up group given, its module record handed to the
// bridge. Both libraries are loaded before this one (they are its dependencies).

#include "markupstore/markupstore.h"
#include "platform/runtime/library_host.hpp"
#include "switchboard/switchboard.h"
#include "tether/src/library.hpp"

namespace {

qm::tether::Peers linkedPeers() {
    qm::tether::Peers p;
    p.switchboardInit = &SWITCHBOARD_INIT;
    p.switchboardKill = &SWITCHBOARD_KILL;
    p.markupstoreInit = &MARKUPSTORE_INIT;
    p.markupstoreKill = &MARKUPSTORE_KILL;
    p.markupInitialize = &MARKUP_INITIALIZE;
    p.setModuleInfo = &BRIDGE_SETEXTERNALMODULEINFO;
    p.markup.lockAllocate = &MARKUP_LOCK_ALLOCATE;
    p.markup.loadFromQmzFile = &MARKUP_LOADFROMQMZFILEUPTO;
    p.markup.firstMatch = &MARKUP_SRCH_FIRSTMATCH;
    p.markup.firstChild = &MARKUP_NAVIG_FIRSTCHILDELEMENT;
    p.markup.nextChild = &MARKUP_NAVIG_NEXTCHILDELEMENT;
    p.markup.identHandle = &MARKUP_IDENT_GETHANDLE;
    p.markup.disposeTool = &MARKUP_DISPOSETOOL;
    return p;
}

void startTether() {
    auto& library = qm::tether::TetherLibrary::instance();
    library.setPeers(linkedPeers());
    library.load();
}

void stopTether() {}

}  // namespace

QM_LIBRARY_LOAD(startTether, stopTether)
