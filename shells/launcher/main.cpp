#include "shells/launcher/launcher_program.hpp"

// Built once per shell: QM_LAUNCHER names the constants of the one this program starts.
int main(int argc, char** argv) {
    return qm::shells::launcher::runLauncher(argc, argv, qm::shells::launcher::QM_LAUNCHER);
}
