/*
 * Hands the command line to the shared runner and returns its result.
 */
#include "calculators/gazettedesk/gazettedesk_program.hpp"

int main(int argc, char** argv) {
    return qm::program::run(argc, argv, qm::calculators::gazetteDeskProgram());
}
