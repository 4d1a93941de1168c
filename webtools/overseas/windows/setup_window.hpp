#pragma once
// The web-tools settings window ("Calculator Communications Setup"): OK writes the six
// settings (the password sealed), Cancel leaves them.

#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"

namespace qm::webtools::overseas {

class SetupWindow final : public win::WindowManager {
  public:
    explicit SetupWindow(const win::WindowSettings& places) : places_(places) {}

    win::Level Init() override;
    win::Level TakeAccepted() override;
    win::Level Kill() override;

  private:
    void save();

    const win::WindowSettings& places_;
};

}  // namespace qm::webtools::overseas
