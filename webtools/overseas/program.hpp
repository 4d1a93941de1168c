#pragma once
// The OverseasDesk program as its main() runs it (and its smoke test).

#include <optional>
#include <string>

#include "kit/program/program.hpp"
#include "webtools/overseas/countries.hpp"

namespace qm::webtools::overseas {

// The countries files are the program's (countryFiles()) unless a test names others.
program::ProgramSpec overseasDeskProgram(std::optional<CountryFiles> countries = {});

}  // namespace qm::webtools::overseas
