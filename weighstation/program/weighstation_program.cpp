/*
 * Describes the WeighStation program to its runner and, when a main window is asked for, builds
 * the station together with the window that shows it. The settings file path comes from the
 * context and feeds the station, the serial port names and the dialogs' places alike. A
 * calibration wizard is installed for the lifetime of that window and the previous one is put back
 * afterwards.
 */
#include "weighstation/program/weighstation_program.hpp"

#include "kit/desktop/private_settings.hpp"
#include "platform/serial/port_names.hpp"
#include "switchboard/switchboard.h"
#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/program/calibration_window.hpp"
#include "weighstation/program/configure_window.hpp"
#include "weighstation/program/station.hpp"

namespace qm::station {

namespace {

struct StationHolder {
    explicit StationHolder(const std::string& file) : station(file), places(file) {
        // The names must be in use before the probe, which looks ports up by number.
        serial::usePortNames(serial::PortNames::fromIni(file));
        station.ProbeComPorts();
        previousWizard = scale::setCalibrationWizard(
            [this](scale::cScaleDriver& d) { CalibrateR465(d, places); });
    }
    // The installed lambda holds this, so it has to be replaced before the object goes.
    ~StationHolder() { scale::setCalibrationWizard(std::move(previousWizard)); }
    StationHolder(const StationHolder&) = delete;
    StationHolder& operator=(const StationHolder&) = delete;

    Station station;
    // The dialogs keep their places in the scale settings file, as the main window does.
    win::WindowSettings places;
    scale::CalibrationWizard previousWizard;
};

// StationHolder is the first base, so the station is built before MainWindow receives it and
// destroyed after it.
class StationWindow final : private StationHolder, public MainWindow {
  public:
    StationWindow(program::Context& c, ConfigureHook configure)
        : StationHolder(stationSettingsFile(c)),
          MainWindow(c, station, configure ? std::move(configure) : configureHook()) {}

  private:
    // The hook uses station state through this and must not outlive the window.
    ConfigureHook configureHook() {
        return [this](Station& s, BYTE slot) { ConfigureScale(s, places, slot); };
    }
};

}  // namespace

std::string stationSettingsFile(const program::Context& context) {
    return desktop::privateSettingsFile(context.settingsFolder(), kSettingsFileName);
}

program::ProgramSpec weighStationProgram(ConfigureHook configure) {
    return {.name = "WeighStation",
            .version = kVersionText,
            .libraries = {{"Switchboard", SWITCHBOARD_INIT, SWITCHBOARD_KILL}},
            .mainWindow = [configure](program::Context& c) -> std::unique_ptr<win::WindowManager> {
                // Each call copies the captured hook, so the specification can build more than one
                // window.
                return std::make_unique<StationWindow>(c, configure);
            },
            .backgroundNote =
                "WeighStation runs in the background as the suite's scale service, with its "
                "window hidden: \"Open Steelyard\" in Concierge, Almanac or a weight calculator "
                "shows the window. It ends when the last program of the suite that uses it "
                "closes."};
}

}  // namespace qm::station
