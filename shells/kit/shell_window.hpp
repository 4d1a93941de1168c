#pragma once
// A shell's one window, "Main:CalculatorWindow": signed on to the bridge, the identity
// library started with the program's identity, shown only once the customer information is
// there; its menus and tool buttons act as the shell's layout table says (a button counts its
// press in the usage statistics first), its scale panel follows the scale service on the 330 ms
// timer, and the bridge's wake-up takes one signal each time. The support pages, the postal
// reference library and the user's guide open through the shell's links.
//
//   ShellWindow w(concierge(), start, context, services);
//   w.Run();
//
// GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/window_link.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "kit/desktop/scale_bridge.hpp"
#include "kit/program/program.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "shells/kit/scale_panel.hpp"
#include "shells/kit/shell_identity.hpp"
#include "shells/kit/shell_layout.hpp"
#include "shells/kit/start_up.hpp"
#include "shells/kit/tool_launcher.hpp"
#include "shells/kit/usage_statistics.hpp"
#include "shells/links/page_viewer.hpp"
#include "shells/links/process_starter.hpp"
#include "shells/links/shell_links.hpp"
#include "switchboard/switchboard.h"
#include "tether/tether.h"

namespace qm::shells {

// The bridge's sign-on bits of a shell: one copy per program code, 16, uses the scale
// readings (the bridge starts the scale service) and wants no new-reading signal.
inline constexpr int32_t kShellSignOnBits = 1 | 16 | 32 | 64;

// What the window reaches outside itself; tests put their own in.
struct ShellServices {
    std::shared_ptr<ShellIdentity> identity{};
    std::shared_ptr<ProcessStarter> starter = systemStarter();
    std::shared_ptr<common::ScaleBridge> scaleBridge = desktop::switchboardScaleBridge();
    // Where the support pages and the user's guide are shown; required.
    std::shared_ptr<PageViewer> viewer{};
    std::string programFolder{};  // empty: the folder of the running program
    // Starts the scale service (program 20) when the user asks for it and it does not run.
    std::function<bool()> startScaleService = [] { return BRIDGE_RUNAPPLICATION(20, "") != 0; };
};

class ShellWindow final : public win::WindowManager {
  public:
    ShellWindow(const ShellConstants& shell, ShellStart start, program::Context& context,
                ShellServices services);
    ~ShellWindow() override;

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeWindowEvent() override;
    win::Level TakeAccepted() override;
    win::Level TakeNewSelection() override;

    int32_t signOnResult() const { return bridge_.result(); }
    bool panelReady() const { return panelReady_; }
    const UsageStatistics& statistics() const { return statistics_; }
    const ToolLauncher& launcher() const { return launcher_; }
    const PIG& programInformation() const { return pig_; }
    // The window as other programs (and the window port) know it.
    int32_t windowHandle() const { return link_.handle(); }

  private:
    void build();
    void showEdition();
    void fillIdentity();
    void opened();
    void highlightTab();
    void act(const Entry& entry);
    void support(const Action& action);
    void takeSignal();
    void focusBack();
    const Entry* entryFor(win::ControlId control) const;

    const ShellConstants& shell_;
    ShellStart start_;
    program::Context& context_;
    ShellServices services_;
    UsageStatistics statistics_;
    ToolLauncher launcher_;
    std::optional<ShellLinks> links_;  // from window Init on, with the program information
    ScalePanel panel_;
    common::WindowLink link_;
    desktop::BridgePresence bridge_;
    PIG pig_{};
    ASG asg_{};
    rt::QueueHandle pigHandle_ = 0;  // names pig_ in the start-up group while the window lives
    bool customerPresent_ = false;   // the customer information is there, or was just entered
    bool panelReady_ = false;
    win::ControlId highlighted_ = win::kNoControl;
};

}  // namespace qm::shells
