// Every label that a weight calculator's sources and its frame's name is a control of the
// window the calculator builds, so that a mistyped one fails here instead of doing nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/massmatch/massmatch_window.hpp"
#include "calculators/massreckoner/massreckoner_window.hpp"
#include "calculators/piecetally/piecetally_window.hpp"
#include "calculators/unitswap/unitswap_window.hpp"
#include "testkit/labels.hpp"

namespace qm::calculators {
namespace {

using testing::CalculatorRun;
using testing::ScriptedScale;

template <class Tool>
std::function<void(const std::vector<std::string>&)> sweepOf() {
    return [](const std::vector<std::string>& sources) {
        CalculatorRun run;
        Tool tool(run.context(), std::make_shared<ScriptedScale>());
        run.step([&](win::Window& w) {
            EXPECT_EQ(testkit::labelsNotIn(w, sources), std::vector<std::string>{});
        });
        EXPECT_EQ(run.run(tool), win::Level::Benign);
    };
}

TEST(WeightCalculatorLabels, EveryLabelOfTheSourcesIsAControlOfTheWindow) {
    const std::vector<std::string> frame = {"calculators/frame/scale_calculator.cpp",
                                            "calculators/frame/scale_calculator.hpp"};
    struct Tool {
        const char* name;
        std::function<void(const std::vector<std::string>&)> sweep;
        bool displayFormat;  // shows the weight's display-format choice of the frame
    };
    const Tool tools[] = {
        {"massmatch", sweepOf<MassMatchWindow>(), true},
        {"massreckoner", sweepOf<MassReckonerWindow>(), true},
        {"piecetally", sweepOf<PieceTallyWindow>(), false},
        {"unitswap", sweepOf<UnitSwapWindow>(), false},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.name);
        const std::string own = std::string("calculators/") + t.name + "/" + t.name + "_window";
        std::vector<std::string> sources = frame;
        sources.push_back(own + ".cpp");
        sources.push_back(own + ".hpp");
        if (t.displayFormat) {
            sources.push_back("calculators/frame/weight_field.cpp");
        }
        t.sweep(sources);
    }
}

}  // namespace
}  // namespace qm::calculators
