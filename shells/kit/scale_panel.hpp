#pragma once
// The shell's scale panel: the live reading of the first scale that the scale service
// publishes in the bridge's scale area, its model, title and status, the ZERO and Configure
// buttons and the choice between the primary and the other scale (which still shows the
// first one). The window refreshes it on its 330 ms timer once it has opened.
//
//   ScalePanel panel(window(), scaleBridge, [this] { focusBack(); });
//   panel.client().Init(ownIni, 5, edition);
//   window().add(ScalePanel::rows());
//   panel.start();          // window Init
//   panel.refresh();        // each tick
//
// GUI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/scale_client.hpp"
#include "platform/window/window.hpp"

namespace qm::shells {

namespace panel {
inline constexpr const char* kGroup = "?GRPSCALEREAD";
inline constexpr const char* kReading = "?LOC:WEIGHTREADING";
inline constexpr const char* kZero = "?BTNZEROSCALE";
inline constexpr const char* kModel = "?STRMODELMSG";
inline constexpr const char* kConfigure = "?BTNCONFIGURESCALE";
inline constexpr const char* kSelect = "?OPTSELECTSCALE";
inline constexpr const char* kPrimary = "?OPTSELECTSCALE:RADIO1";
inline constexpr const char* kOther = "?OPTSELECTSCALE:RADIO2";
inline constexpr const char* kTitle = "?STRTITLEMSG";
inline constexpr const char* kStatus = "?SCALESTATUSMSG";
inline constexpr const char* kOpenScaleService = "?BTNOPENSTEELYARD";
inline constexpr const char* kZeroing = "- - - - - - - -";
}  // namespace panel

class ScalePanel {
  public:
    // serviceSeen: told once, when a refresh first finds the scale service running (after the
    // selection has gone back to the first scale and the choice has been refreshed).
    // startService: starts the scale service when it does not run (true when it started).
    ScalePanel(win::Window& window, std::shared_ptr<common::ScaleBridge> bridge,
               std::function<void()> serviceSeen = {}, std::function<bool()> startService = {});

    // The panel's controls, in the group ?GRPSCALEREAD.
    static std::vector<win::ControlDef> rows();

    common::cScaleClient& client() { return client_; }
    const std::string& readingText() const { return reading_; }

    // The initial state (window Init), then the scale choice applied.
    void start();
    void refresh();
    void refreshChoice();
    void applyChoice();
    void zero();
    // Shows the scale service's window, telling it the customization code; a scale service that
    // does not run (it ended, or was ended) is started, and shown once it publishes.
    void openScaleService();
    // ZERO, Configure and the scale choice; false for any other control.
    bool accepted(win::ControlId control);

  private:
    win::Window& window_;
    common::cScaleClient client_;
    std::function<void()> serviceSeen_;
    std::function<bool()> startService_;
    std::string reading_;
};

}  // namespace qm::shells
