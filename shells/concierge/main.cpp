/*
 * Builds the program from Concierge's constants and runs it, returning the exit code.
 */
#include "shells/kit/shell_program.hpp"

int main(int argc, char** argv) {
    return qm::program::run(argc, argv, qm::shells::shellProgram(qm::shells::concierge()));
}
