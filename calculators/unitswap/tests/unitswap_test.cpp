// UnitSwap driven headless: readings in, the five fields out; readings that are no weight;
// the freeze, and its end when the weight goes.

#include <gtest/gtest.h>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/unitswap/unitswap_window.hpp"
#include "platform/window/user.hpp"

namespace qm::calculators {
namespace {

using testing::CalculatorRun;
using testing::ScriptedScale;

// The expected texts of every case are listed in this order, since shown() reads the fields one
// after another and the vectors are compared by position.
constexpr const char* kFields[] = {"?LOC:POUNDSDECIMAL", "?LOC:POUNDSOUNCES", "?LOC:OUNCESDECIMAL",
                                   "?LOC:KILOGRAMS", "?LOC:GRAMS"};

std::vector<std::string> shown(const win::Window& w) {
    std::vector<std::string> out;
    for (const char* f : kFields) {
        out.push_back(w.text(f));
    }
    return out;
}

using Texts = std::vector<std::string>;
// Five equal entries, one for each field; the two trailing blanks are part of the text shown.
const Texts kNothing(5, "N/A  ");

TEST(UnitSwap, ShowsTheReadingInFiveUnits) {
    struct Case {
        double pounds;
        Texts texts;
    };
    // 0.0625 lb is exactly one ounce and lies halfway between 0.062 and 0.063, so it also checks
    // that halves round up. 1.5 lb times 0.45359237 is 0.680388 kg, shown as 0.6804 kg and 680.4
    // gr.
    const Case cases[] = {
        {1.5, {"1.500 lb", "1 lb 8.00 oz", "24.00 oz", "0.6804 kg", "680.4 gr"}},
        {0.0, {"0.000 lb", "0 lb 0.00 oz", "0.00 oz", "0.0000 kg", "0.0 gr"}},
        {0.0625, {"0.063 lb", "0 lb 1.00 oz", "1.00 oz", "0.0283 kg", "28.3 gr"}},
        {70.0, {"70.000 lb", "70 lb 0.00 oz", "1120.00 oz", "31.7515 kg", "31751.5 gr"}},
        {-0.5, kNothing},
    };
    CalculatorRun run;
    auto scale = std::make_shared<ScriptedScale>();
    UnitSwapWindow tool(run.context(), scale);
    run.step([&](win::Window& w) {
        for (const Case& c : cases) {
            scale->weigh(c.pounds);
            tool.refresh();
            EXPECT_EQ(shown(w), c.texts) << c.pounds;
            // Zero still counts as a weight and keeps the freeze enabled; just the -0.5 case
            // expects the grey fields.
            const bool weight = c.pounds >= 0;
            EXPECT_EQ(tool.showsWeight(), weight);
            EXPECT_EQ(w.background("?LOC:GRAMS"), weight ? 0x000000 : 0xC0C0C0);
            EXPECT_EQ(w.fontColour("?LOC:GRAMS"), weight ? 0x00FF00 : 0x808080);
            EXPECT_EQ(w.enabled(unitswap::kFreeze), weight);
        }
        scale->readingCode(6);  // over weight: no weight
        tool.refresh();
        EXPECT_EQ(shown(w), kNothing);
        scale->weigh(1.5);
        // The 1.5 lb set just before must not show while the service is off.
        scale->service(false);  // no scale service
        tool.refresh();
        EXPECT_EQ(shown(w), kNothing);
    });
    EXPECT_EQ(run.run(tool), win::Level::Benign);
    EXPECT_EQ(scale->texts.front(), "20:UnRequirePrecisionScale 1007");
    EXPECT_TRUE(run.ui().problems().empty());
}

TEST(UnitSwap, FreezeKeepsTheTextsUntilTheWeightGoes) {
    CalculatorRun run;
    auto scale = std::make_shared<ScriptedScale>();
    UnitSwapWindow tool(run.context(), scale);
    run.step([&](win::Window& w) {
        scale->weigh(1.5);
        tool.refresh();
        ASSERT_TRUE(win::user::click(w, unitswap::kFreeze));
    });
    run.step([&](win::Window& w) {
        // The frozen 1.500 lb has to stand although 3 lb now lie on the scale.
        scale->weigh(3.0);
        tool.refresh();
        EXPECT_EQ(w.text("?LOC:POUNDSDECIMAL"), "1.500 lb");
        // A negative reading ends the freeze and unticks the box, so the next 3 lb show without a
        // click by the user.
        scale->weigh(-0.1);
        tool.refresh();
        EXPECT_EQ(shown(w), kNothing);
        EXPECT_EQ(w.value(unitswap::kFreeze).toLong(), 0);
        scale->weigh(3.0);
        tool.refresh();
        EXPECT_EQ(w.text("?LOC:POUNDSDECIMAL"), "3.000 lb");
    });
    run.run(tool);
    EXPECT_TRUE(run.ui().problems().empty());
}

}  // namespace
}  // namespace qm::calculators
