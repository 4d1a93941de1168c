#pragma once
// UnitSwap: the weight on the scale at once in five units, with a freeze of the display.

#include "calculators/frame/scale_calculator.hpp"

namespace qm::calculators {

extern const CalculatorIdentity kUnitSwap;

namespace unitswap {
inline constexpr const char* kFreeze = "?LOC:FREEZEREADING";
}

class UnitSwapWindow final : public ScaleCalculatorWindow {
  public:
    UnitSwapWindow(program::Context& context, std::shared_ptr<common::ScaleBridge> scaleBridge);

    bool showsWeight() const { return valid_; }

  protected:
    ToolLayout layout() const override;
    void initialSettings() override;
    void openStepsAfter() override { convert(); }
    bool refreshSteps() override;

  private:
    void convert();

    bool valid_ = false;
};

}  // namespace qm::calculators
