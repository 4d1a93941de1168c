/*
 * Fills a program spec from an identity and a window factory, pairing the Switchboard library's
 * start call with its stop call.
 */
#include "calculators/frame/calculator_program.hpp"

#include "switchboard/switchboard.h"

namespace qm::calculators {

program::ProgramSpec calculatorProgram(
    const CalculatorIdentity& identity,
    std::function<std::unique_ptr<win::WindowManager>(program::Context&)> mainWindow) {
    return {.name = identity.name,
            .libraries = {{"Switchboard", SWITCHBOARD_INIT, SWITCHBOARD_KILL}},
            .mainWindow = std::move(mainWindow)};
}

}  // namespace qm::calculators
