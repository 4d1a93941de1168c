#pragma once
// The zone calculator's program: the bridge and the zone library started around its window.

#include "calculators/sectordesk/sectordesk_window.hpp"
#include "kit/program/program.hpp"

namespace qm::calculators {

program::ProgramSpec sectorDeskProgram(ZoneCalls& zones);

}  // namespace qm::calculators
