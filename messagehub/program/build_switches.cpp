#include "messagehub/program/build_switches.hpp"

namespace qm::hub {

namespace {

constexpr const char* kVersionNumber = "9.1.11313.1";
constexpr const char* kBuildDate = "10/27/2014";

}  // namespace

BuildSwitches deliveredBuild() {
    return {.useTestServer = QM_HUB_TEST_SERVER != 0,
            .enableDebugging = QM_HUB_DEBUG_BUILD != 0,
            .varloTestVersion = QM_HUB_VISIBLE_TEST != 0};
}

VariantView variantView(const BuildSwitches& s) {
    // The visible test build wins over the debug build, as its title says.
    if (s.varloTestVersion) {
        return {.titleSuffix = "  [VARLO TEST VERSION -- Visible -- 1-Minute Interval]",
                .frameShown = true,
                .resetMessagingShown = true,
                .elapsedTimeShown = true};
    }
    if (s.enableDebugging) {
        return {.titleSuffix = "  [TEST VERSION]",
                .frameShown = true,
                .resetMessagingShown = true,
                .testButtonsShown = true,
                .elapsedTimeShown = true};
    }
    return {};
}

std::string hubVersionText() {
    return std::string("C7.2 v") + kVersionNumber + " of " + kBuildDate;
}

}  // namespace qm::hub
