#pragma once
// PieceTally: counts like pieces on the scale from the memorised weight of one piece. A
// two-step setup (a known number of pieces on the scale, then "Memorize"), then every refresh
// divides the weight by the unit weight. Counting needs the scale in high-resolution mode; the
// window says why it cannot count when the scale has no such mode or postal programs hold it
// in classifier mode.

#include <string>

#include "calculators/frame/scale_calculator.hpp"
#include "common/scale_reading.h"

namespace qm::calculators {

extern const CalculatorIdentity kPieceTally;

namespace piecetally {
inline constexpr const char* kSetupOption = "?OPT:NORM:SETUP";
inline constexpr const char* kSetupRadio = "?OPT:NORM:SETUP:RADIO1";
inline constexpr const char* kCountRadio = "?OPT:NORM:SETUP:RADIO2";
inline constexpr const char* kInnerSheet = "?SHEET2";
inline constexpr const char* kSetupCount = "?LOC:SETUPCOUNT";
inline constexpr const char* kNext = "?BTNSETUP1:NEXT";
inline constexpr const char* kMemorize = "?BTNSETUP2:MEMORIZE";
inline constexpr const char* kBack = "?BTNSETUP2:BACK";
inline constexpr const char* kFinish = "?BTNSETUP2:FINISH";
inline constexpr const char* kPieceCount = "?LOC:PIECECOUNT";
inline constexpr const char* kFreeze = "?LOC:FREEZECOUNT";
inline constexpr const char* kPostalApps = "?STRPOSTALAPP2";

// Tabs of ?SHEET1.
inline constexpr int kNormalTab = 1;
inline constexpr int kWrongScaleTab = 2;
inline constexpr int kForcedTab = 3;
inline constexpr int kStatusTab = 4;
inline constexpr int kBlankTab = 5;

// The scale's property bits as this window reads them.
inline constexpr int32_t kCanBeHighResolution = scale::property::kHighResolutionCapable;
inline constexpr int32_t kSetToClassifier = scale::property::kPostalMode;
inline constexpr int32_t kSetToHighResolution = scale::property::kHighResolutionMode;
inline constexpr int32_t kIsHighResolution = scale::property::kPrecisionNoPostalClient;
inline constexpr int32_t kForcedToClassifier = scale::property::kPostalClients;

// "Running Applications are: TariffDesk, App#1005." from "1000 1005"; blank for no program.
std::string applicationsText(const std::string& programCodes);
}  // namespace piecetally

class PieceTallyWindow final : public ScaleCalculatorWindow {
  public:
    PieceTallyWindow(program::Context& context, std::shared_ptr<common::ScaleBridge> scaleBridge);

    bool counting() const { return counting_; }
    double unitWeight() const { return unitWeight_; }

  protected:
    ToolLayout layout() const override;
    void initialSettings() override;
    void afterScaleChoice() override { startSetup(); }
    bool refreshSteps() override;
    void toolAccepted(win::ControlId id) override;

  private:
    void startSetup();
    void next();
    void memorize();
    void back();
    void finish();
    void remember(const char* control);
    void modeTexts();
    void chooseTab();
    void count();
    // The tab of a page of ?SHEET1, by its number.
    win::ControlId pageTab(int page) const;

    bool counting_ = false;
    double unitWeight_ = 0;
    bool noHighResolution_ = true;
    bool forced_ = false;
    int programTab_ = piecetally::kBlankTab;  // the page of ?SHEET1 the window chose last
    std::string remembered_ = piecetally::kSetupCount;
    std::string applications_;
};

}  // namespace qm::calculators
