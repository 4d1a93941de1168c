/*
 * Runs the MassReckoner window as a program and returns the run's result as the exit code.
 */
#include "calculators/frame/calculator_program.hpp"
#include "calculators/massreckoner/massreckoner_window.hpp"

int main(int argc, char** argv) {
    using namespace qm::calculators;
    return qm::program::run(argc, argv, calculatorProgram<MassReckonerWindow>(kMassReckoner));
}
