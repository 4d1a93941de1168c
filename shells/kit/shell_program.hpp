#pragma once
// A shell as a program: its start before the libraries (start_up.hpp), the bridge and the
// identity library started in that order and stopped in the same order followed by the
// bridge's sign-off, and its main window on libTether.so's identity calls.
//
//   int main(int argc, char** argv) {
//       return qm::program::run(argc, argv, qm::shells::shellProgram(qm::shells::concierge()));
//   }

#include <memory>

#include "common/program/program.hpp"
#include "shells/kit/shell_window.hpp"

namespace qm::shells {

// The identity calls of libTether.so.
std::shared_ptr<ShellIdentity> tetherIdentity();

// services.identity, when empty, is tetherIdentity().
program::ProgramSpec shellProgram(const ShellConstants& shell, ShellServices services = {});

}  // namespace qm::shells
