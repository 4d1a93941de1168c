#pragma once
// The program TariffDesk as the start-up kit runs it: its name, its INI (shared with the rate
// engine), its single-instance tag, the engine it starts and its main window. main() runs it;
// the smoke test runs the same program in its own process.

#include <functional>

#include "kit/program/program.hpp"

namespace qm::tariffdesk {

class TariffDeskWindow;

// `made`, when given, is told the main window once it is made.
program::ProgramSpec programSpec(std::function<void(TariffDeskWindow&)> made = {});

}  // namespace qm::tariffdesk
