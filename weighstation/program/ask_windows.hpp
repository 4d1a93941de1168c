#pragma once
// The two questions of the configuration dialog: the exact model of a scale whose driver
// cannot tell it ("Specify Scale Model"), and the maximum load of a scale whose driver cannot
// tell it (" Specify Load Capacity").

#include <string>

#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "weighstation/program/configure.hpp"

namespace qm::station {

inline constexpr const char* kModelCaption = "Specify Scale Model";
inline constexpr const char* kMaxWeightCaption = " Specify Load Capacity";

struct SpecifiedModel {
    std::string text;  // blank when cancelled
    ULONG code = 0;    // 0 when cancelled or typed
};

class SpecifyModelWindow final : public win::WindowManager {
  public:
    SpecifyModelWindow(ULONG modelCode, const win::WindowSettings& places);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;

    SpecifiedModel result() const { return accepted_ ? chosen_ : SpecifiedModel{}; }

  private:
    void choose(int row);

    ModelQuestion question_;
    rt::Queue<ModelQuestion::Entry> entries_;
    const win::WindowSettings& places_;
    SpecifiedModel chosen_;
    bool accepted_ = false;
};

class MaxWeightWindow final : public win::WindowManager {
  public:
    MaxWeightWindow(double lowest, double highest, double current,
                    const win::WindowSettings& places);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;

    double result() const { return accepted_; }

  private:
    double lowest_, highest_, current_;
    const win::WindowSettings& places_;
    double accepted_ = 0;
};

// Run the questions until they are answered or cancelled.
SpecifiedModel SpecifyCorrectModel(ULONG modelCode, const win::WindowSettings& places);
double SpecifyMaxWeight(double lowest, double highest, double current,
                        const win::WindowSettings& places);

}  // namespace qm::station
