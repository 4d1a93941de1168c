// PointVerify: checks and corrects a US address with the web-tools service.

#include "webtools/pointverify/program.hpp"

int main(int argc, char** argv) {
    return qm::program::run(argc, argv, qm::webtools::pointverify::pointVerifyProgram());
}
