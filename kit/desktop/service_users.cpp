/*
 * Finds out from the bridge's sign-on table when a service has lost its users. tick thins out the
 * timer's ticks and calls allGone, which reads the table through liveUser; hadUser_ and gone_
 * carry the outcome from one look to the next.
 */
#include "kit/desktop/service_users.hpp"

#include <memory>
#include <optional>

#include "common/launch_settings.hpp"
#include "switchboard/switchboard.h"

namespace qm::desktop {

namespace {

// Whether a running program other than the service uses it; nothing when the table cannot be
// read.
std::optional<bool> liveUser(int32_t serviceCode, const ServiceUsers::Uses& uses) {
    auto snapshot = std::make_unique<FDBK>();
    snapshot->VERSIONNO = FDBK::kVersion;
    snapshot->GROUPSIZE = FDBK::kSize;
    snapshot->GROUPMAXCOUNT = FDBK::kMaxCount;
    if (BRIDGE_FEEDBACK(snapshot.get()) == 0) {
        return std::nullopt;
    }
    // The table's own count is capped by the array's size, so a larger count cannot lead past the
    // last row.
    for (int32_t n = 0; n < snapshot->ACTUALCOUNT && n < FDBK::kMaxCount; ++n) {
        const FDBKROW& row = snapshot->FEEDBACK[n];
        if (row.APPLICATIONCODE != serviceCode && uses(row.BINARYINDICATORSA) &&
            common::launch::liveWindow(row.MAINWINDOWHANDLE)) {
            return true;
        }
    }
    return false;
}

}  // namespace

ServiceStart startOf(const rt::CommandLine& commandLine) {
    return commandLine.hasValue("BridgeStartup") ? ServiceStart::ForAUser : ServiceStart::ByHand;
}

// The bit says no, so its absence counts: 32 gives true, 32 + 256 = 288 gives false.
bool holdsHiddenServers(int32_t indicatorsA) {
    return (indicatorsA & kHoldsNoHiddenServers) == 0;
}

bool ServiceUsers::tick() {
    // With 10 ticks between checks, ticks 1 to 9 stop here and the tenth looks.
    if (gone_ || ++ticks_ < ticksBetweenChecks_) {
        return false;
    }
    ticks_ = 0;
    gone_ = allGone();
    return gone_;
}

bool ServiceUsers::allGone() {
    const std::optional<bool> used = liveUser(serviceCode_, uses_);
    if (!used) {
        return false;
    }
    hadUser_ = hadUser_ || *used;
    return hadUser_ && !*used;
}

}  // namespace qm::desktop
