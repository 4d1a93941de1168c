#pragma once
// The launcher's runner window: never shown. It ends at once when the shell already runs,
// and brings the running shell to the front; otherwise it starts the banner and the shell, and
// closes when the bridge reports the shell's sign-on (window message 1036 to its handle, from the
// shell's process).

#include <memory>
#include <optional>

#include "common/window_link.hpp"
#include "platform/os/window_inbox.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "shells/launcher/launch.hpp"

namespace qm::shells::launcher {

class RunnerWindow : public win::WindowManager {
  public:
    RunnerWindow(Launch& launch, const win::WindowSettings& settings);
    ~RunnerWindow() override;

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;

    // Whether Init found the shell running and ended the launcher without starting it.
    bool foundShellRunning() const { return foundShellRunning_; }

  private:
    void startBanner();
    void stopBanner();
    void runShell();

    Launch& launch_;
    const win::WindowSettings& settings_;
    std::unique_ptr<common::WindowLink> link_;
    std::optional<os::WindowInbox> inbox_;
    bool foundShellRunning_ = false;
};

}  // namespace qm::shells::launcher
