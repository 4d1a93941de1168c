#pragma once
// A shell as a program: its start before the libraries (start_up.hpp), the bridge and the
// identity library started in that order and stopped in the same order followed by the
// bridge's sign-off, and its main window on libTether.so's identity calls, with the support
// pages and the user's guide in windows of the program.
//
//   int main(int argc, char** argv) {
//       return qm::shells::runShell(argc, argv, qm::shells::concierge());
//   }

#include <memory>

#include "kit/program/program.hpp"
#include "shells/kit/shell_window.hpp"

namespace qm::shells {

// The identity calls of libTether.so.
std::shared_ptr<ShellIdentity> tetherIdentity();

// services.identity, when empty, is tetherIdentity(); services.viewer, when empty, shows the
// pages with the page module of the program folder (support/page_module.hpp).
program::ProgramSpec shellProgram(const ShellConstants& shell, ShellServices services = {});

// The shell's main(): the program above, after --help and --version.
int runShell(int argc, char** argv, const ShellConstants& shell);

}  // namespace qm::shells
