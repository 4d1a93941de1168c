// TariffDesk, the domestic postage calculator.

#include "tariffdesk/program_spec.hpp"

int main(int argc, char** argv) {
    return qm::program::run(argc, argv, qm::tariffdesk::programSpec());
}
