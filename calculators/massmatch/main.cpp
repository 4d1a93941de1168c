/*
 * Runs the MassMatch window through the shared program runner, whose result becomes the exit code.
 */
#include "calculators/frame/calculator_program.hpp"
#include "calculators/massmatch/massmatch_window.hpp"

int main(int argc, char** argv) {
    using namespace qm::calculators;
    return qm::program::run(argc, argv, calculatorProgram<MassMatchWindow>(kMassMatch));
}
