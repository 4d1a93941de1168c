/*
 * Assembles a launcher and runs it. runLauncher first deals with a call that only asks about the
 * program, then builds the starter, viewer and links as locals and passes them to a Launcher. Its
 * program() describes the run, and the runner window is made when the kit calls the mainWindow
 * function.
 */
#include "shells/launcher/launcher_program.hpp"

#include "common/gen_lib.hpp"
#include "common/prod_locator.hpp"
#include "shells/launcher/runner_window.hpp"
#include "shells/links/support_pages.hpp"
#include "shells/support/page_module.hpp"
#include "tether/customer_settings/customer_settings.hpp"
#include "tether/tether.h"

namespace qm::shells::launcher {

Launcher::Launcher(const LauncherSpec& spec, LaunchServices services)
    : launch_{.spec = spec, .services = std::move(services)} {}

program::ProgramSpec Launcher::program() {
    return {
        .name = std::string(launch_.spec.name),
        .iniName = "CoreData707.ini",
        .instanceGuard = std::string(launch_.spec.mutexName),
        // The first launcher's runner window is hidden for good: a second start ends quietly.
        .bringFirstToFront = false,
        .libraries = {{"Tether", TETHER_INIT, TETHER_KILL}},
        .mainWindow =
            [this](program::Context& context) {
                const auto code = static_cast<uint8_t>(launch_.spec.programCode);
                // Set before the window exists, because its startBanner reads it. SuppressBanner
                // is asked only when the write test passed. With the banner off, the runner still
                // starts the shell and then closes itself.
                launch_.bannerOff =
                    !launchFileWritable() || common::cProdLocator().SuppressBanner(code) != 0;
                return std::make_unique<RunnerWindow>(launch_, context.settings());
            },
    };
}

int runLauncher(int argc, char** argv, const LauncherSpec& spec) {
    if (program::answeredAbout(argc, argv, versionText(spec.version, spec.buildNumber))) {
        return program::kExitOk;  // before the settings and links below are read
    }
    const std::string folder = common::cGenLib().AppExecDir(0);
    // The links use this starter and the viewer, and the launcher keeps references to starter and
    // links, so they are declared before it and destroyed after it.
    const std::shared_ptr<ProcessStarter> starter = systemStarter();
    support::ModulePageViewer viewer;
    ShellLinks links(launcherIdentity(spec, folder), SitesSource([] { return readSupportSites(); }),
                     *starter, viewer, [] {
                         return custsettings::readCustomerDetails(
                             custsettings::ShelfFolders::fromInstallSettings());
                     });
    Launcher launcher(spec, {.starter = *starter, .links = links, .programFolder = folder});
    return program::run(argc, argv, launcher.program());
}

}  // namespace qm::shells::launcher
