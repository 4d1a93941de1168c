#pragma once
// The frame of the four weight calculators: the window "Main:CalculatorWindow" with its scale
// panel, the sign-on to the bridge, the refresh of the reading from the scale area every 330
// ms, the scale service's commands and the bridge's wake-ups. A tool derives from it, names
// itself, adds its own controls (the tabs of ?SHEET1) and fills the hooks; everything else is
// here once.
//
//   class UnitSwap final : public ScaleCalculatorWindow {
//       ToolLayout layout() const override { return {.frontTabs = {...}}; }
//       bool refreshSteps() override { convert(); return false; }
//   };
//
// GUI thread only. The window signs on in Init and off when it goes; a second instance of the
// same calculator brings the first forward and opens no window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/scale_client.hpp"
#include "common/window_link.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "kit/program/program.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"

namespace qm::calculators {

// Controls of every calculator window.
namespace frame {
inline constexpr const char* kFileMenu = "?FILEMENU";
inline constexpr const char* kFileOpenSteelyard = "?FILEOPENSTEELYARD";
inline constexpr const char* kExit = "?EXIT";
inline constexpr const char* kOpenSteelyard = "?BTNOPENSTEELYARD";
inline constexpr const char* kScalePanel = "?GRPSCALEREAD";
inline constexpr const char* kReading = "?LOC:WEIGHTREADING";
inline constexpr const char* kZero = "?BTNZEROSCALE";
inline constexpr const char* kModel = "?STRMODELMSG";
inline constexpr const char* kConfigure = "?BTNCONFIGURESCALE";
inline constexpr const char* kSelectScale = "?OPTSELECTSCALE";
inline constexpr const char* kPrimaryRadio = "?OPTSELECTSCALE:RADIO1";
inline constexpr const char* kOtherRadio = "?OPTSELECTSCALE:RADIO2";
inline constexpr const char* kScaleTitle = "?STRTITLEMSG";
inline constexpr const char* kScaleStatus = "?SCALESTATUSMSG";
inline constexpr const char* kRequire = "?OPTIONREQUIRE";
inline constexpr const char* kRequireClassifier = "?OPTIONREQUIRE:CLASSIFIER";
inline constexpr const char* kRequirePrecision = "?OPTIONREQUIRE:PRECISION";
inline constexpr const char* kSheet = "?SHEET1";
inline constexpr const char* kStatusTab = "?TAB4:STATUSINFORMATION";
inline constexpr const char* kStatus1 = "?STRSTATUSMSG1";
inline constexpr const char* kStatus2 = "?STRSTATUSMSG2";
inline constexpr const char* kStatus3 = "?STRSTATUSMSG3";
inline constexpr const char* kStatus1A = "?STRSTATUSMSG1A";
inline constexpr const char* kClose = "?CLOSE";
inline constexpr const char* kProcedure = "Main:CalculatorWindow";

// Choices of ?OPTIONREQUIRE.
inline constexpr int kClassifierMode = 1;
inline constexpr int kPrecisionMode = 2;
// What ZERO shows until the next reading.
inline constexpr const char* kZeroing = "- - - - - - - -";
// Sign-on bits of a calculator: one instance by code, needs the scale service, no signal 401.
inline constexpr int32_t kSignOnBits = 2 | 32 | 64;
}  // namespace frame

struct CalculatorIdentity {
    std::string name;     // the program ("PieceTally")
    int32_t code = 0;     // its program code (1005)
    std::string iniFile;  // its private settings file ("PieceTally202.Ini")
    std::string title;    // the window's caption
};

// The tool's part of the window's table.
struct ToolLayout {
    std::vector<win::ControlDef> frontTabs{};  // the tabs before the status tab, with controls
    std::vector<win::ControlDef> backTabs{};   // tabs after it
    std::vector<win::ControlDef> statusTabExtras{};  // more controls on the status tab
    std::string statusCaption = "Status";
    // The user may bring the status tab to the front: the sheet shows a strip with two tabs,
    // the page the tool has chosen and the status tab (the tool hides the tabs of the pages
    // it has not chosen). Without it only the page in front shows.
    bool statusToChoose = false;
    // Where ?OPTIONREQUIRE and ?BTNOPENSTEELYARD lie: a tab's label, or empty for the window.
    std::string requireParent{};
    std::string openSteelyardParent{};
};

class ScaleCalculatorWindow : public win::WindowManager {
  public:
    ScaleCalculatorWindow(CalculatorIdentity identity, program::Context& context,
                          std::shared_ptr<common::ScaleBridge> scaleBridge);
    ~ScaleCalculatorWindow() override;

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeWindowEvent() override;
    win::Level TakeAccepted() override;

    // What the last refresh found.
    bool weightValid() const { return weightValid_; }
    double weight() const { return weight_; }
    // The program codes the scale service last listed as holding it, joined by blanks.
    const std::string& runningApplications() const { return runningApplications_; }
    const std::string& settingsFile() const { return settingsFile_; }
    int32_t signOnResult() const { return bridge_.result(); }

    // One refresh, as the timer runs it.
    void refresh();

  protected:
    virtual ToolLayout layout() const = 0;
    // Initialisation step 5: the tool's defaults (?OPTIONREQUIRE among them).
    virtual void initialSettings() {}
    // After the frame's scale choice at start.
    virtual void afterScaleChoice() {}
    // The open-window steps before and after the frame's.
    virtual void openStepsBefore() {}
    virtual void openStepsAfter() {}
    // Refresh step 7; true when the tool ended the refresh.
    virtual bool refreshSteps() { return false; }
    // An accepted control of the tool.
    virtual void toolAccepted(win::ControlId) {}

    common::cScaleClient& scale() { return scale_; }
    const common::GSP& properties() const { return properties_; }
    // The reading as the scale panel shows it, padded as the window's STRING(30) holds it.
    const std::string& readingText() const { return readingText_; }
    bool is(win::ControlId id, const char* label) const { return id == window().id(label); }

  private:
    void build();
    void startScaleChoice();
    void scaleChoiceUpdate();
    void applyScaleChoice();
    void applyRequire();
    void takeSignal();
    void opened();
    void showScaleTexts();

    CalculatorIdentity identity_;
    program::Context& context_;
    std::string settingsFile_;
    win::WindowSettings settings_;
    common::cScaleClient scale_;
    common::WindowLink link_;
    desktop::BridgePresence bridge_;
    bool opened_ = false;
    bool weightValid_ = false;
    double weight_ = 0;
    std::string readingText_;
    std::string runningApplications_;
    common::GSP properties_{};
};

}  // namespace qm::calculators
