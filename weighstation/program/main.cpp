/*
 * Passes the command line and WeighStation's program description to the shared runner.
 */
#include "weighstation/program/weighstation_program.hpp"

int main(int argc, char** argv) {
    return qm::program::run(argc, argv, qm::station::weighStationProgram());
}
