// OverseasDesk: international rates from the web-tools service.

#include "webtools/overseas/program.hpp"

int main(int argc, char** argv) {
    return qm::program::run(argc, argv, qm::webtools::overseas::overseasDeskProgram());
}
