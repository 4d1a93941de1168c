#pragma once
// A launcher's run in a test: the settings and runtime folders in a temporary folder, the
// install INI with the private folder (when the test wants one), a program folder of its
// own, and recording stand-ins for what the launcher starts and shows.

#include <filesystem>
#include <string>

#include "common/install_ini.hpp"
#include "platform/window/placement.hpp"
#include "shells/launcher/launch.hpp"
#include "shells/links/testing/recording.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells::launcher::testing {

class LauncherFixture {
  public:
    explicit LauncherFixture(bool privateFolder = true, const LauncherSpec& spec = kAlmanacStarter)
        : links(launcherIdentity(spec, env.path("program")), SupportSites{"maker.test", "help.test"},
                starter, viewer, [] { return GCI{}; }),
          launch{.spec = spec,
                 .services = {.starter = starter,
                              .links = links,
                              .programFolder = env.path("program")}},
          settings(env.settings() + "/CoreData707.ini") {
        std::filesystem::create_directories(env.path("program"));
        if (privateFolder) {
            std::filesystem::create_directories(env.path("private"));
        }
        common::writeInstallIni(
            env.settings() + "/QMKInstall.Ini",
            {.programFolder = env.path("program"), .privateFolder = env.path("private")});
    }

    std::string shellProgram() const {
        return env.path("program") + "/" + std::string(launch.spec.productName);
    }

    testkit::TempEnv env;
    shells::testing::RecordingStarter starter;
    shells::testing::RecordingViewer viewer;
    ShellLinks links;
    Launch launch;
    win::WindowSettings settings;
};

}  // namespace qm::shells::launcher::testing
