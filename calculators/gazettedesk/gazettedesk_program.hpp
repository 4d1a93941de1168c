#pragma once
// The periodicals calculator's program: one instance (a second start brings the first to the
// front), the rate engine started around its window. The domestic postage calculator starts
// it with the argument "EffDateOption=<n>".

#include "calculators/gazettedesk/gazettedesk_window.hpp"
#include "kit/program/program.hpp"

namespace qm::calculators {

program::ProgramSpec gazetteDeskProgram(GazetteDeskWindow::Calendar calendar = {});

}  // namespace qm::calculators
