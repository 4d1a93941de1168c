#include "kit/desktop/bridge_presence.hpp"

#include "common/gen_lib.hpp"
#include "switchboard/switchboard.h"

namespace qm::desktop {

int32_t BridgePresence::signOn(int32_t programCode, os::WindowHandle window, int32_t indicatorsA,
                               SignOnOptions options) {
    GBS g{};
    g.VERSIONNO = GBS::kVersion;
    g.GROUPSIZE = GBS::kSize;
    g.MYCOMPLETEEXEPATH = common::cGenLib().AppCompletePathName();
    g.MYAPPLICATIONCODE = programCode;
    g.MYMAINWINDOWHANDLE = window;
    g.MYDESIGNATEDEVENT = options.wakeUpEvent;
    g.MYBINARYINDICATORSA = indicatorsA;
    g.MYBINARYINDICATORSB = 0;
    tried_ = true;
    result_ = BRIDGE_SIGNON(&g, options.bringForward ? 1 : 0);
    return result_;
}

BridgePresence::~BridgePresence() {
    if (tried_) {
        BRIDGE_SIGNOFF();
    }
}

}  // namespace qm::desktop
