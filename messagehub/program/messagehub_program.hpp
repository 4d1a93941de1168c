#pragma once
// The MessageHub program as run() starts it: the libraries it links (bridge, control library,
// XML library), the hub's state over the settings file MessageHub.ini and the control
// library's folders, and the main window over it.

#include "kit/program/program.hpp"
#include "messagehub/program/build_switches.hpp"

namespace qm::hub {

class Hub;
class MainWindow;

// Told of the hub and its window once both are made (tests look at them through it).
using HubWatch = std::function<void(Hub&, MainWindow&)>;

program::ProgramSpec messageHubProgram(BuildSwitches switches = deliveredBuild(),
                                       HubWatch watch = {});

}  // namespace qm::hub
