#pragma once
// The PointVerify program as its main() runs it (and its smoke test).

#include "kit/program/program.hpp"

namespace qm::webtools::pointverify {

program::ProgramSpec pointVerifyProgram();

}  // namespace qm::webtools::pointverify
