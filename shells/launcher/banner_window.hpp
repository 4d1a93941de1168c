#pragma once
// The launcher's banner: hidden for the first 2.1 seconds after it opens, then "Please wait
// while ALMANAC starts up" with a progress bar and the seconds passed; once the start-up
// time-out has passed in whole seconds, the start-up problem window with the support pages.
// Its time is the runtime's clock, measured with cInterval.

#include <string>

#include "common/interval.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "shells/launcher/launch.hpp"

namespace qm::shells::launcher {

class BannerWindow : public win::WindowManager {
  public:
    BannerWindow(Launch& launch, const win::WindowSettings& settings);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;

    int32_t timeout() const { return timeout_; }

  private:
    void tick();
    void showProblem();

    Launch& launch_;
    const win::WindowSettings& settings_;
    common::cInterval interval_;
    int32_t progress_ = 1;
    int32_t timeout_ = kDefaultTimeout;
};

// The product's stored start-up time-out, or the default (stored back) when none is.
int32_t startupTimeout(int32_t programCode);

}  // namespace qm::shells::launcher
