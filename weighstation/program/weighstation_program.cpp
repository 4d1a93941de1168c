#include "weighstation/program/weighstation_program.hpp"

#include "common/desktop/private_settings.hpp"
#include "platform/serial/port_names.hpp"
#include "switchboard/switchboard.h"

namespace qm::station {

namespace {

struct StationHolder {
    explicit StationHolder(const std::string& file) : station(file) {
        serial::usePortNames(serial::PortNames::fromIni(file));
        station.ProbeComPorts();
    }
    Station station;
};

class StationWindow final : private StationHolder, public MainWindow {
  public:
    StationWindow(program::Context& c, ConfigureHook configure)
        : StationHolder(stationSettingsFile(c)), MainWindow(c, station, std::move(configure)) {}

  private:
    TerminationWatch terminate_;
};

}  // namespace

std::string stationSettingsFile(const program::Context& context) {
    return desktop::privateSettingsFile(context.settingsFolder(), kSettingsFileName);
}

program::ProgramSpec weighStationProgram(ConfigureHook configure) {
    return {.name = "WeighStation",
            .libraries = {{"Switchboard", SWITCHBOARD_INIT, SWITCHBOARD_KILL}},
            .mainWindow = [configure](program::Context& c) -> std::unique_ptr<win::WindowManager> {
                return std::make_unique<StationWindow>(c, configure);
            }};
}

}  // namespace qm::station
