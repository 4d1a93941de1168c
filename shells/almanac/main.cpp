/*
 * Runs the shell program on Almanac's constants and returns its exit code.
 */
#include "shells/kit/shell_program.hpp"

int main(int argc, char** argv) {
    return qm::shells::runShell(argc, argv, qm::shells::almanac());
}
