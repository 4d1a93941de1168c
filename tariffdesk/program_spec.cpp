#include "tariffdesk/program_spec.hpp"

#include <future>
#include <memory>
#include <system_error>

#include "common/caller_id.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "switchboard/switchboard.h"
#include "tariffcore/tariffcore.h"
#include "tariffdesk/windows/tariffdesk_window.hpp"

namespace qm::tariffdesk {

namespace {

// The bridge's signal that shows a program's window.
constexpr int32_t kShowWindow = 201;

// The bridge is read by the programs signed on to it: this one signs on the first time it
// hands something over (known by its file name, with no window of its own for the bridge).
bool onTheBridge() {
    static desktop::BridgePresence presence;
    if (presence.result() != 0) {
        presence.signOn(0, 0, 0, {.bringForward = false});
    }
    return presence.result() == 0;
}

bool handToRunning(const std::string& program, const std::string& text) {
    if (!onTheBridge()) {
        return false;
    }
    int32_t window = 0;
    if (BRIDGE_ISCOMPONENTPROGRAMRUNNING(program.c_str(), &window) == 0 || window == 0) {
        return false;
    }
    return BRIDGE_SENDTEXTTOCOMPONENTPROGRAM(program.c_str(), text.c_str()) != 0 &&
           BRIDGE_SIGNALTOCOMPONENTPROGRAM(program.c_str(), kShowWindow) != 0;
}

// The option routines' table is some 440 rows of plain data, which take milliseconds to make:
// they are made on a thread of their own while the toolkit and the rate engine start, and taken
// when the main window is made. A window made again gets a table of its own.
class PluginAhead {
  public:
    PluginAhead() {
        try {
            made_ = std::async(std::launch::async, optionPlugin);
        } catch (const std::system_error&) {
            // no thread to be had: made when it is taken
        }
    }

    OptionPlugin take() { return made_.valid() ? made_.get() : optionPlugin(); }

  private:
    std::future<OptionPlugin> made_;
};

}  // namespace

program::ProgramSpec programSpec(std::function<void(TariffDeskWindow&)> made) {
    return {.name = "TariffDesk",
            .iniName = "TariffCore.ini",
            .instanceGuard = "__$$$-NewTariffDeskWindow-$$$__",
            .libraries = {{"TariffCore", TARIFFCORE_INIT, TARIFFCORE_KILL}},
            .mainWindow = [made, plugin = std::make_shared<PluginAhead>()](
                              program::Context& c) -> std::unique_ptr<win::WindowManager> {
                auto w = std::make_unique<TariffDeskWindow>(
                    DeskSetup{.error = &c.error(),
                              .settings = &c.settings(),
                              .callerCode = common::CalledByCode(),
                              .handToRunning = handToRunning},
                    plugin->take());
                if (made) {
                    made(*w);
                }
                return w;
            }};
}

}  // namespace qm::tariffdesk
