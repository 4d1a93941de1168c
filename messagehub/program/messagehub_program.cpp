#include "messagehub/program/messagehub_program.hpp"

#include "common/gen_lib.hpp"
#include "markupstore/markupstore.h"
#include "messagehub/control/messagehub_control.h"
#include "messagehub/program/build_switches.hpp"
#include "messagehub/program/hub.hpp"
#include "messagehub/program/windows/main_window.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "switchboard/switchboard.h"

namespace qm::hub {

namespace {

template <size_t N>
std::string exported(void (*call)(char*)) {
    char out[N];
    call(out);
    return rt::clip(std::string_view(out, N));
}

HubPlaces places(const program::Context& c) {
    const common::cGenLib lib;
    const std::string regIni = exported<255>(&HUB_REGINIPATH);
    const std::string shelf = rt::clip(lib.QmDir(0));
    // No shelf folder known: no version control file, rather than one at the root.
    return {.settingsIni = c.iniPath(),
            .dataFolder = exported<512>(&HUB_BASEDATAFOLDER),
            .versionFile = shelf.empty() ? "" : shelf + "/VersionControl.Qmz",
            .testCopyFolder = regIni.empty() ? "" : lib.ExtractDirFromPathname(regIni, 0)};
}

struct HubHolder {
    HubHolder(const program::Context& c, BuildSwitches switches) : hub(switches, places(c)) {
        for (const std::string& failed : hub.logFailures) {
            debugMessage(switches, failed, "LogFile Setup");
        }
    }
    Hub hub;
};

class HubWindow final : private HubHolder, public MainWindow {
  public:
    HubWindow(program::Context& c, BuildSwitches switches)
        : HubHolder(c, switches), MainWindow(c, hub) {}
    Hub& state() { return hub; }
};

}  // namespace

program::ProgramSpec messageHubProgram(BuildSwitches switches, HubWatch watch) {
    return {.name = "MessageHub",
            .version = hubVersionText(),
            .libraries = {{"Switchboard", SWITCHBOARD_INIT, SWITCHBOARD_KILL},
                          {"MessageHubControl", MESSAGEHUBCONTROL_INIT, MESSAGEHUBCONTROL_KILL},
                          {"MarkupStore", MARKUPSTORE_INIT, MARKUPSTORE_KILL}},
            .mainWindow = [switches,
                           watch](program::Context& c) -> std::unique_ptr<win::WindowManager> {
                auto w = std::make_unique<HubWindow>(c, switches);
                if (watch) {
                    watch(w->state(), *w);
                }
                return w;
            },
            .backgroundNote =
                "MessageHub runs in the background as the suite's communications program, with "
                "its window hidden (the suite's programs ask it to show the window). It ends "
                "when the last program of the suite that uses it closes."};
}

}  // namespace qm::hub
