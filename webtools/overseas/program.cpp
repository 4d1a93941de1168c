/*
 * Describes the program to the program kit: its name, its instance guard and how its main window
 * is made.
 */
#include "webtools/overseas/program.hpp"

#include <memory>

#include "platform/profile/profile.hpp"
#include "webtools/overseas/windows/main_frame.hpp"

namespace qm::webtools::overseas {

program::ProgramSpec overseasDeskProgram(std::optional<CountryFiles> countries) {
    return {.name = "OverseasDesk",
            .instanceGuard = "__OverseasDesk_$_Private_Mutex",
            .mainWindow = [countries](program::Context& c) {
                // Runs after the function has returned, which is why countries is captured by
                // copy.
                return std::make_unique<MainFrame>(
                    countries ? *countries : countryFiles(),
                    profile::joinPath(c.settingsFolder(), "OverseasDeskPos.INI"));
            }};
}

}  // namespace qm::webtools::overseas
