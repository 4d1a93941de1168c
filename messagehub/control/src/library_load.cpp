// The library's start when it is loaded: its calls into the bridge and the XML library bound
// (both are its dependencies, loaded before it).

#include <sched.h>

#include "markupstore/markupstore.h"
#include "messagehub/control/src/control.hpp"
#include "platform/runtime/library_host.hpp"
#include "switchboard/switchboard.h"

namespace {

void startControl() {
    qm::hub::Peers p;
    p.bridgeInit = [](void* e, void* s) { SWITCHBOARD_INIT(e, s); };
    p.xmlInit = [](void* e, void* s) { MARKUPSTORE_INIT(e, s); };
    p.bridgeKill = [] { SWITCHBOARD_KILL(); };
    p.xmlKill = [] { MARKUPSTORE_KILL(); };
    p.signal = [](int32_t code, int32_t signal) {
        return BRIDGE_SIGNALTOAPPLICATION(code, signal) != 0;
    };
    p.sendText = [](int32_t code, const std::string& text) {
        return BRIDGE_SENDTEXTTOAPPLICATION(code, text.c_str()) != 0;
    };
    p.yield = [] { sched_yield(); };
    p.markup = qm::hub::markupLibraryCalls();
    qm::hub::HubControl::instance().setPeers(std::move(p));
}

void stopControl() {}

}  // namespace

QM_LIBRARY_LOAD(startControl, stopControl)
