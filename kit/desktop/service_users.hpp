#pragma once
// Whether a hidden service still has programs to serve. A program that signs off tells its
// service when it was the last user, but one that is killed tells no one: the service then
// looks at the bridge's table itself, on its own timer, and ends once none of the programs
// that used it runs (their processes gone). A service the bridge started for a program has had
// that user from its start: killed before the service first looked, it still counts.
//
//   ServiceUsers users(20, [](int32_t bits) { return (bits & kUsesScaleService) != 0; },
//                      startOf(context.commandLine()), 10);
//   on every tick of the service's timer: if (users.tick()) { /* close down */ }

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/runtime/command_line.hpp"

namespace qm::desktop {

// Sign-on bits that tell whom a service serves: the programs that use the scale service, and
// those that hold no hidden servers (the others keep MessageHub and the scale service going).
inline constexpr int32_t kUsesScaleService = 32;
inline constexpr int32_t kHoldsNoHiddenServers = 256;

// How the service was started: by hand, or by the bridge for the program that signed on
// (BridgeStartup= on its command line).
enum class ServiceStart { ByHand, ForAUser };
ServiceStart startOf(const rt::CommandLine& commandLine);

class ServiceUsers {
  public:
    // Whether a program signed on with these indicator bits uses the service.
    using Uses = std::function<bool(int32_t indicatorsA)>;

    // The table is looked at on every ticksBetweenChecks-th tick.
    ServiceUsers(int32_t serviceCode, Uses uses, ServiceStart start, int ticksBetweenChecks = 1)
        : serviceCode_(serviceCode),
          uses_(std::move(uses)),
          ticksBetweenChecks_(ticksBetweenChecks),
          hadUser_(start == ServiceStart::ForAUser) {}

    // True once the service has had a user (from its start when started for one) and now none
    // of its users runs. A service that no program has used yet (one started by hand) waits for
    // its first; a table that cannot be read now counts as in use.
    bool allGone();

    // One tick of the service's timer: true at the tick that finds its users all gone, and at
    // no other; gone() stays true from then on.
    bool tick();
    bool gone() const { return gone_; }

  private:
    int32_t serviceCode_;
    Uses uses_;
    int ticksBetweenChecks_;
    int ticks_ = 0;
    bool hadUser_ = false;
    bool gone_ = false;
};

// MessageHub's users: every program that holds the hidden servers.
bool holdsHiddenServers(int32_t indicatorsA);

}  // namespace qm::desktop
