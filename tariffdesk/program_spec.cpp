#include "tariffdesk/program_spec.hpp"

#include <memory>

#include "common/caller_id.hpp"
#include "tariffcore/tariffcore.h"
#include "tariffdesk/windows/tariffdesk_window.hpp"

namespace qm::tariffdesk {

program::ProgramSpec programSpec(std::function<void(TariffDeskWindow&)> made) {
    return {.name = "TariffDesk",
            .iniName = "TariffCore.ini",
            .instanceGuard = "__$$$-NewTariffDeskWindow-$$$__",
            .libraries = {{"TariffCore", TARIFFCORE_INIT, TARIFFCORE_KILL}},
            .mainWindow = [made](program::Context& c) -> std::unique_ptr<win::WindowManager> {
                auto w = std::make_unique<TariffDeskWindow>(
                    DeskSetup{.error = &c.error(),
                              .settings = &c.settings(),
                              .callerCode = common::CalledByCode()},
                    optionPlugin());
                if (made) {
                    made(*w);
                }
                return w;
            }};
}

}  // namespace qm::tariffdesk
