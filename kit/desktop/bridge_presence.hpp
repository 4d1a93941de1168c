#pragma once
// A program's presence on the inter-program bridge: the sign-on from its main window (the
// full path of the running program, the window's handle, wake-up event 1024 unless the
// program names its own) and the sign-off when the object goes, whatever the sign-on gave.
//
//   BridgePresence bridge;
//   if (bridge.signOn(1005, link.handle(), kNeedsScaleService) != 0) { /* another instance */ }

#include <cstdint>
#include <string>

#include "platform/os/window_port.hpp"

namespace qm::desktop {

inline constexpr int32_t kBridgeWakeUp = 1024;

struct SignOnOptions {
    int32_t wakeUpEvent = kBridgeWakeUp;
    bool bringForward = true;   // a refused second instance brings the first one's window up
    bool reportFailure = true;  // a sign-on that fails is told (reportSignOnFailure)
};

// Why the last sign-on failed, in the user's words (what the system refused: a full
// /dev/shm, ...); empty when the bridge gives no reason.
std::string signOnFailureReason();
// Tells the user in a message box that the program cannot start because its sign-on failed
// with this result (neither 0 nor 1), and why.
void reportSignOnFailure(int32_t result);

class BridgePresence {
  public:
    BridgePresence() = default;
    ~BridgePresence();
    BridgePresence(const BridgePresence&) = delete;
    BridgePresence& operator=(const BridgePresence&) = delete;

    // BRIDGE_SIGNON's result: 0 signed on, 1 another instance runs (it was brought forward);
    // any other is told to the user unless the options say otherwise.
    int32_t signOn(int32_t programCode, os::WindowHandle window, int32_t indicatorsA,
                   SignOnOptions options = {});
    int32_t result() const { return result_; }

  private:
    bool tried_ = false;
    int32_t result_ = -1;
};

}  // namespace qm::desktop
