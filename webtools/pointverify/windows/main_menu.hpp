#pragma once
// PointVerify's application frame: opens an address check window at start-up and another at
// every use of Check > Addresses, each beside the others.

#include <string>

#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"

namespace qm::webtools::pointverify {

inline constexpr win::EventCode kOpenCheck = 1024;

class MainMenu final : public win::WindowManager {
  public:
    explicit MainMenu(std::string positionsFile) : places_(std::move(positionsFile)) {}

    win::Level Init() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;
    win::Level Kill() override;

  private:
    void openCheck();

    win::WindowSettings places_;
};

inline constexpr const char* kPointVerifyFrameTitle =
    "  Quillmark PointVerify -- 2018(C10) v10.0.11897.6";

}  // namespace qm::webtools::pointverify
