/*
 * Describes the program to its runner: the names it goes by, and a factory that creates the main
 * menu on its PointVerify.Ini when called.
 */
#include "webtools/pointverify/program.hpp"

#include <memory>

#include "platform/profile/profile.hpp"
#include "webtools/pointverify/windows/main_menu.hpp"

namespace qm::webtools::pointverify {

program::ProgramSpec pointVerifyProgram() {
    return {.name = "PointVerify",
            .instanceGuard = "__PointVerify_$_Private_Mutex",
            .mainWindow = [](program::Context& c) {
                return std::make_unique<MainMenu>(
                    profile::joinPath(c.settingsFolder(), "PointVerify.Ini"));
            }};
}

}  // namespace qm::webtools::pointverify
