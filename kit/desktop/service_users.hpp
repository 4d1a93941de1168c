#pragma once
// Whether a hidden service still has programs to serve. A program that signs off tells its
// service when it was the last user, but one that is killed tells no one: the service then
// looks at the bridge's table itself and ends once none of the programs that used it runs.
//
//   ServiceUsers users(20, [](int32_t bits) { return (bits & kUsesScaleService) != 0; });
//   if (users.allGone()) { /* close down */ }

#include <cstdint>
#include <functional>
#include <utility>

namespace qm::desktop {

// The sign-on bit of the programs that use the scale service.
inline constexpr int32_t kUsesScaleService = 32;

class ServiceUsers {
  public:
    // Whether a program signed on with these indicator bits uses the service.
    using Uses = std::function<bool(int32_t indicatorsA)>;

    ServiceUsers(int32_t serviceCode, Uses uses)
        : serviceCode_(serviceCode), uses_(std::move(uses)) {}

    // True once the service has had a running user and now none of its users runs. A service
    // that no program has used yet (one started by hand) waits for its first; a table that
    // cannot be read now counts as in use.
    bool allGone();

  private:
    int32_t serviceCode_;
    Uses uses_;
    bool hadUser_ = false;
};

}  // namespace qm::desktop
