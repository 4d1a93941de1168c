#pragma once
// The OverseasDesk program as its main() runs it (and its smoke test).

#include <string>

#include "kit/program/program.hpp"

namespace qm::webtools::overseas {

// The countries file is the one beside the program unless a test names another.
program::ProgramSpec overseasDeskProgram(std::string countriesFile = {});

}  // namespace qm::webtools::overseas
