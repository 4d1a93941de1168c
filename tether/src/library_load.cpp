// The library's start when it is loaded into a process: its calls into the bridge and the
// XML library bound, the XML library's start-up group given, its module record handed to the
// bridge. Both libraries are loaded before this one (they are its dependencies).

#include "markupstore/markupstore.h"
#include "platform/runtime/library_host.hpp"
#include "switchboard/switchboard.h"
#include "tether/src/library.hpp"

// The slot claim and the identifier envelope's handle come with a later MarkupStore; until
// it offers them, the version file is not read (no slot) and the envelope is found by walking.
extern "C" int32_t MARKUP_LOCK_ALLOCATE(int32_t purpose) __attribute__((weak));
extern "C" int32_t MARKUP_IDENT_GETHANDLE(int32_t tool) __attribute__((weak));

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
    p.markup.loadFromQmzFile = &MARKUP_LOADFROMQMZFILE;
    p.markup.documentRoot = &MARKUP_NAVIG_GETDOCUMENTROOT;
    p.markup.firstChild = &MARKUP_NAVIG_FIRSTCHILDELEMENT;
    p.markup.nextChild = &MARKUP_NAVIG_NEXTCHILDELEMENT;
    p.markup.properties = &MARKUP_NAVIG_ELEMENTPROPERTIES;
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
