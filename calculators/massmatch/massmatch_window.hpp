/*
 * The window holds two captured readings and the difference worked out from them. Clicks arrive in
 * toolAccepted, where a button's reading can go into its Capture, and refreshSteps follows the
 * scale between clicks. Opening ends in showComparison, so the comparison fields are set before
 * the user has captured anything.
 */
#pragma once
// MassMatch: two weights captured from the scale one after the other, which is heavier and by
// how much.

#include "calculators/frame/scale_calculator.hpp"

namespace qm::calculators {

extern const CalculatorIdentity kMassMatch;

namespace massmatch {
inline constexpr const char* kFirst = "?LOC:FIRSTREADING";
inline constexpr const char* kSecond = "?LOC:SECONDREADING";
inline constexpr const char* kFirstHeavier = "?STRWT1HEAVIER";
inline constexpr const char* kSecondHeavier = "?STRWT2HEAVIER";
inline constexpr const char* kDifferenceMsg = "?STRDIFFMSG";
inline constexpr const char* kDifference = "?LOC:DIFFERENCE";
inline constexpr const char* kCaptureFirst = "?BTNFIRSTREADING";
inline constexpr const char* kCaptureSecond = "?BTNSECONDREADING";
}  // namespace massmatch

class MassMatchWindow final : public ScaleCalculatorWindow {
  public:
    MassMatchWindow(program::Context& context, std::shared_ptr<common::ScaleBridge> scaleBridge);

    double difference() const { return difference_; }

  protected:
    ToolLayout layout() const override;
    void initialSettings() override;
    void openStepsBefore() override;
    void openStepsAfter() override { showComparison(); }
    bool refreshSteps() override;
    void toolAccepted(win::ControlId id) override;

  private:
    struct Capture {
        bool captured = false;
        // The reading as worded when captured; it stays as it is when the display format changes.
        std::string text;
        double pounds = 0;
    };

    // Both tests are needed: a valid reading of 0 or -0.25 lb is refused just like an invalid one.
    bool canCapture() const { return weightValid() && weight() > 0; }
    void capture(Capture& place);
    void showPlace(const char* label, const Capture& place);
    void showComparison();

    Capture first_;
    Capture second_;
    double difference_ = 0;
};

}  // namespace qm::calculators
