#pragma once
// The WeighStation program as run() starts it: the station's state (settings file in the
// private data folder, serial port names from its [SerialPorts] section, the ports probed)
// and the main window over it.

#include "kit/program/program.hpp"
#include "weighstation/program/main_window.hpp"

namespace qm::station {

// The settings file: the private data folder (else the settings folder) + "Steelyard.Ini".
std::string stationSettingsFile(const program::Context& context);

// Without a hook of its own, the Connect buttons open the configuration dialog.
program::ProgramSpec weighStationProgram(ConfigureHook configure = {});

}  // namespace qm::station
