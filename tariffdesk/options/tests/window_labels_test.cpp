// Every label that TariffDesk's window and option sources name is a control of the main window
// as the program builds it, so that a mistyped one fails here instead of doing nothing.

#include <gtest/gtest.h>

#include "tariffdesk/options/tests/option_window.hpp"
#include "testkit/labels.hpp"

namespace qm::tariffdesk::options::test {
namespace {

class WindowLabels : public OptionWindowTest {};

TEST_F(WindowLabels, EveryLabelOfTheSourcesIsAControlOfTheMainWindow) {
    std::vector<std::string> sources = {"tariffdesk/plugin.cpp", "tariffdesk/plugin.hpp",
                                        "tariffdesk/simple_samples_input.cpp"};
    for (const char* f : {"windows/layout_rows", "windows/main_layout", "windows/tariffdesk_window",
                          "options/dates", "options/extras", "options/layout"}) {
        sources.push_back(std::string("tariffdesk/") + f + ".cpp");
        sources.push_back(std::string("tariffdesk/") + f + ".hpp");
    }
    for (const char* f :
         {"plugin", "option_tables", "framework", "retail_routines", "priority_routines",
          "letter_routines", "parcel_routines", "simple_samples"}) {
        sources.push_back(std::string("tariffdesk/options/") + f + ".cpp");
    }
    sources.push_back("tariffdesk/options/labels.hpp");
    sources.push_back("tariffdesk/options/option_routines.hpp");
    run(day(3, 1, 2022), {[&](Desk& d) {
            // "?PRMP" starts the labels the layout makes from an entry's own label.
            EXPECT_EQ(testkit::labelsNotIn(d.window(), sources, {"?PRMP"}),
                      std::vector<std::string>{});
        }});
}

}  // namespace
}  // namespace qm::tariffdesk::options::test
