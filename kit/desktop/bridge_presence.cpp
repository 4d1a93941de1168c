/*
 * Fills a GBS group and passes it to BRIDGE_SIGNON, keeps the result, and signs off when the
 * object is destroyed. A failed sign-on is told in a message box, with a reason built from the
 * bridge's last system error when there is one.
 */
#include "kit/desktop/bridge_presence.hpp"

#include "common/gen_lib.hpp"
#include "platform/os/error.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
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
    // Set before the call, so the destructor signs off even after a refused or failed sign-on; an
    // object that never tried makes no sign-off call.
    tried_ = true;
    result_ = BRIDGE_SIGNON(&g, options.bringForward ? 1 : 0);
    if (result_ != 0 && result_ != 1 && options.reportFailure) {
        reportSignOnFailure(result_);
    }
    return result_;
}

std::string signOnFailureReason() {
    const int32_t system = BRIDGE_LASTWINAPIERROR();
    if (system == static_cast<int32_t>(os::err::kDiskFull)) {
        return "no room for the bridge's shared memory in /dev/shm (it is full; every user of "
               "this computer shares it)";
    }
    if (system == 0) {
        return {};
    }
    char text[1024];
    BRIDGE_LASTWINAPIERRORMSG(text);
    return "the system answered \"" + rt::clip(std::string_view(text, sizeof text - 1)) + "\"";
}

void reportSignOnFailure(int32_t result) {
    const std::string reason = signOnFailureReason();
    // With result 5 and no reason the text ends "(error 5)."; otherwise a colon and a new line
    // lead to the reason. The closing full stop is added here, so reasons carry none.
    rt::message(
        "The program cannot start: it could not sign on to the bridge between the "
        "Quillmark programs (error " +
            std::to_string(result) + ")" + (reason.empty() ? "." : ":\r\n" + reason + "."),
        "Program Cannot Start", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
}

BridgePresence::~BridgePresence() {
    if (tried_) {
        BRIDGE_SIGNOFF();
    }
}

}  // namespace qm::desktop
