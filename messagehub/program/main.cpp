#include "messagehub/program/messagehub_program.hpp"

int main(int argc, char** argv) {
    return qm::program::run(argc, argv, qm::hub::messageHubProgram());
}
