#pragma once
// The program around a weight calculator: the bridge library started before the window and
// stopped after it; no instance guard of its own (the bridge's sign-on refuses a second
// instance and brings the first forward).
//
//   int main(int argc, char** argv) {
//       return qm::program::run(argc, argv, calculatorProgram<UnitSwapWindow>(kUnitSwap));
//   }

#include <memory>

#include "calculators/frame/scale_calculator.hpp"
#include "kit/desktop/scale_bridge.hpp"
#include "kit/program/program.hpp"

namespace qm::calculators {

program::ProgramSpec calculatorProgram(
    const CalculatorIdentity& identity,
    std::function<std::unique_ptr<win::WindowManager>(program::Context&)> mainWindow);

// The program of a tool window constructed from (context, scale bridge).
template <class Tool>
program::ProgramSpec calculatorProgram(
    const CalculatorIdentity& identity,
    std::shared_ptr<common::ScaleBridge> scaleBridge = desktop::switchboardScaleBridge()) {
    return calculatorProgram(identity, [scaleBridge](program::Context& c) {
        return std::make_unique<Tool>(c, scaleBridge);
    });
}

}  // namespace qm::calculators
