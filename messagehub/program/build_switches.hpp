#pragma once
// The three build switches of MessageHub and what each build variant shows. The delivered
// build has all three off; a test build turns them on through the build options
// QM_HUB_TEST_SERVER, QM_HUB_DEBUG_BUILD and QM_HUB_VISIBLE_TEST (see CMakeLists.txt).

#include <string>

namespace qm::hub {

struct BuildSwitches {
    bool useTestServer = false;     // the test server on loopback port 80
    bool enableDebugging = false;   // window shown, debug messages, the test buttons
    bool varloTestVersion = false;  // a visible test build without the test buttons
};

// The switches this program was built with.
BuildSwitches deliveredBuild();

// What a variant changes on the main window.
struct VariantView {
    std::string titleSuffix;
    bool frameShown = false;
    bool resetMessagingShown = false;  // ?BTNRESETMESSAGING
    bool testButtonsShown = false;     // ?GRPTESTBUTTONS
    bool elapsedTimeShown = false;     // ?SELAPSEDTIME
};

VariantView variantView(const BuildSwitches& switches);

// "C7.2 v9.1.11313.1 of 10/27/2014".
std::string hubVersionText();

}  // namespace qm::hub
