/*
 * Lays out UnitSwap's page and writes the frame's current weight into its five text fields. One
 * table drives both jobs: the layout takes its labels and captions, and the conversion takes its
 * formats. The conversion runs when the window opens and at each refresh, and leaves the fields
 * either all without a weight, all newly written or all frozen.
 */
#include "calculators/unitswap/unitswap_window.hpp"

#include "calculators/frame/weight_field.hpp"
#include "calculators/frame/weight_text.hpp"
#include "common/program_codes.hpp"

namespace qm::calculators {

const CalculatorIdentity kUnitSwap{"UnitSwap", common::program_code::kUnitSwap, "UnitSwap202.Ini", " UnitSwap C10-2018"};

namespace {

using win::ControlKind;

struct UnitField {
    const char* label;
    const char* caption;
    WeightFormat format;
};
constexpr UnitField kFields[] = {
    {"?LOC:POUNDSDECIMAL", "Pounds Decimal:", WeightFormat::Pounds},
    {"?LOC:POUNDSOUNCES", "Pounds / Ounces:", WeightFormat::PoundsOunces},
    {"?LOC:OUNCESDECIMAL", "Ounces Decimal:", WeightFormat::Ounces},
    {"?LOC:KILOGRAMS", "Kilograms:", WeightFormat::Kilograms},
    {"?LOC:GRAMS", "Grams:", WeightFormat::Grams},
};

}  // namespace

UnitSwapWindow::UnitSwapWindow(program::Context& context,
                               std::shared_ptr<common::ScaleBridge> scaleBridge)
    : ScaleCalculatorWindow(kUnitSwap, context, std::move(scaleBridge)) {}

ToolLayout UnitSwapWindow::layout() const {
    ToolLayout tool{.frontTabs = normalTab("Units")};
    int row = 0;
    for (const UnitField& f : kFields) {
        tool.frontTabs.push_back({.kind = ControlKind::Prompt,
                                  .text = f.caption,
                                  .parent = "?TAB1:NORMAL",
                                  .cell = {row, 0}});
        // Prompt and field share a row, so the count moves on only here. The five units take rows
        // 0 to 4 and the freeze box lands in row 5.
        tool.frontTabs.push_back({.kind = ControlKind::String,
                                  .label = f.label,
                                  .parent = "?TAB1:NORMAL",
                                  .cell = {row++, 1},
                                  .font = {.points = 12, .weight = win::kWeightBold}});
    }
    tool.frontTabs.push_back({.kind = ControlKind::Check,
                              .label = unitswap::kFreeze,
                              .text = " Freeze display",
                              .parent = "?TAB1:NORMAL",
                              .cell = {row, 1}});
    const auto unused = unusedTabs();
    tool.frontTabs.insert(tool.frontTabs.end(), unused.begin(), unused.end());
    return tool;
}

void UnitSwapWindow::initialSettings() {
    window().setValue(unitswap::kFreeze, 0);
    valid_ = false;
    window().setChoice(frame::kRequire, frame::kClassifierMode);
}

bool UnitSwapWindow::refreshSteps() {
    convert();
    return false;
}

void UnitSwapWindow::convert() {
    win::Window& w = window();
    // A weight of 0 is shown as a weight; a negative one is treated like no reading.
    if (w.disabled(frame::kConfigure) || !weightValid() || weight() < 0) {
        valid_ = false;
        w.disable(unitswap::kFreeze);
        // Unticked so that the next weight is painted at once and not held back by an old freeze.
        w.setValue(unitswap::kFreeze, 0);
        for (const UnitField& f : kFields) {
            paintField(w, f.label, kNothingShown, kNoWeight2);
        }
        return;
    }
    valid_ = true;
    w.enable(unitswap::kFreeze);
    // Tested after the box is enabled, so the user can still untick it; the frozen texts stay
    // untouched while valid_ follows the scale.
    if (w.value(unitswap::kFreeze).toLong() != 0) {
        return;
    }
    for (const UnitField& f : kFields) {
        paintField(w, f.label, kWeightShown, weightText(weight(), f.format));
    }
}

}  // namespace qm::calculators
