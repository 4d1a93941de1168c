#pragma once
// The install settings a shell meets in a test's own folders: the shelf that takes the
// customer file (env.path("shelf")) and the tools' data folder (env.path("data")), made with
// the settings folder.

#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells::testing {

inline void writeInstallSettings(const testkit::TempEnv& env) {
    const std::string shelf = env.path("shelf");
    std::filesystem::create_directories(shelf);
    std::filesystem::create_directories(env.path("data"));
    std::filesystem::create_directories(env.settings());
    testkit::writeFile(env.settings() + "/QMKInstall.Ini",
                       "[Quillmark]\nCabinet=" + shelf + "\nPrivateDir=" + shelf +
                           "\nTools707Data=" + env.path("data") + "\n");
}

}  // namespace qm::shells::testing
