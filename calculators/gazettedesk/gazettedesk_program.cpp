/*
 * Describes the GazetteDesk program: its instance guard, the library it needs with its start and
 * stop functions, and how its main window is made.
 */
#include "calculators/gazettedesk/gazettedesk_program.hpp"

#include "tariffcore/tariffcore.h"

namespace qm::calculators {

program::ProgramSpec gazetteDeskProgram(GazetteDeskWindow::Calendar calendar) {
    return {.name = "GazetteDesk",
            .instanceGuard = gazettedesk::kInstanceGuard,
            .libraries = {{"TariffCore", TARIFFCORE_INIT, TARIFFCORE_KILL}},
            .mainWindow = [calendar](program::Context& c) {
                // calendar is captured by value because this factory outlives the call that builds
                // the spec.
                return std::make_unique<GazetteDeskWindow>(c, calendar);
            }};
}

}  // namespace qm::calculators
