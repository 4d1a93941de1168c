#pragma once
// MassReckoner: a list of weights taken from the scale, each added or subtracted, and their
// running total.

#include "calculators/frame/scale_calculator.hpp"
#include "platform/runtime/queue.hpp"

namespace qm::calculators {

extern const CalculatorIdentity kMassReckoner;

namespace massreckoner {
inline constexpr const char* kList = "?TTLLIST";
inline constexpr const char* kAdd = "?BTNADD";
inline constexpr const char* kSubtract = "?BTNSUBTRACT";
inline constexpr const char* kDeleteItem = "?BTNDELETEITEM";
inline constexpr const char* kDeleteAll = "?BTNDELETEALL";
inline constexpr const char* kTotalMsg = "?STRTOTALMSG";
inline constexpr const char* kTotal = "?LOC:TOTAL";

// One entry of the list.
struct TTQ {
    std::string DISPLAYWEIGHT;  // the reading's text at the time of entry
    std::string SIGN;           // "+" or "-"
    double WEIGHTINPOUNDS = 0;
};
}  // namespace massreckoner

class MassReckonerWindow final : public ScaleCalculatorWindow {
  public:
    MassReckonerWindow(program::Context& context, std::shared_ptr<common::ScaleBridge> scaleBridge);

    double total() const { return total_; }
    const rt::Queue<massreckoner::TTQ>& entries() const { return entries_; }

  protected:
    ToolLayout layout() const override;
    void initialSettings() override;
    void openStepsAfter() override;
    bool refreshSteps() override;
    void toolAccepted(win::ControlId id) override;

  private:
    bool canTake() const { return weightValid() && weight() > 0; }
    void buttonStep();
    void enter(const char* sign);
    void recompute();

    rt::Queue<massreckoner::TTQ> entries_;
    double total_ = 0;
};

}  // namespace qm::calculators
