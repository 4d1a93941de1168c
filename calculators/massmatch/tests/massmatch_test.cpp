// MassMatch driven headless: pairs of captured weights and what the window says about them in
// each display format; what a reading that is no weight allows; the captured texts.

#include <gtest/gtest.h>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/frame/weight_field.hpp"
#include "calculators/massmatch/massmatch_window.hpp"
#include "platform/window/user.hpp"

namespace qm::calculators {
namespace {

using namespace massmatch;
using testing::CalculatorRun;
using testing::ScriptedScale;

// One pair of captures and what the window must show for it. When both flags are false the weights
// are equal and neither "heavier" line is shown.
struct Case {
    double first;
    double second;
    // 1 shows decimal pounds, 2 pounds and ounces, 3 ounces alone. The radio for 3 is labelled
    // RADIO4, hence the mapping in the click below.
    int format;
    const char* difference;
    bool firstHeavier;
    bool secondHeavier;
};

TEST(MassMatch, ComparesTwoCapturedWeights) {
    // 2.5 - 1.75 leaves 0.75 lb, which is 12 oz. For 1.0 and 3.125 the difference reads 2 lb 2 oz
    // without a sign, because the second "heavier" line tells the direction.
    const Case cases[] = {
        {2.5, 1.75, 1, "0.750 lb", true, false}, {2.5, 1.75, 2, "0 lb 12.00 oz", true, false},
        {2.5, 1.75, 3, "12.00 oz", true, false}, {1.0, 3.125, 2, "2 lb 2.00 oz", false, true},
        {0.5, 0.5, 1, "0.000 lb", false, false},
    };
    for (const Case& c : cases) {
        CalculatorRun run;
        auto scale = std::make_shared<ScriptedScale>();
        MassMatchWindow tool(run.context(), scale);
        run.step([&](win::Window& w) {
            // The click is made for each format, but for format 1 its result does not matter, as
            // the second half of the condition lets it pass.
            ASSERT_TRUE(win::user::click(w, "?OPTIONDISPLAYFORMAT:RADIO" +
                                                std::to_string(c.format == 3 ? 4 : c.format)) ||
                        c.format == 1);
            scale->weigh(c.first);
            // The window takes up the scripted weight on a refresh. Without this call the capture
            // button would still stand as the reading before left it.
            tool.refresh();
            ASSERT_TRUE(win::user::click(w, kCaptureFirst));
        });
        run.step([&](win::Window& w) {
            // One filled place is not enough for a comparison, so the difference still reads as no
            // weight.
            EXPECT_EQ(w.text(kDifference), kNoWeight3);
            scale->weigh(c.second);
            tool.refresh();
            ASSERT_TRUE(win::user::click(w, kCaptureSecond));
        });
        run.step([&](win::Window& w) {
            EXPECT_EQ(w.text(kDifference), c.difference) << c.first << " " << c.second;
            // Colours hold red in the low byte and blue in the high one, so 0x00FFFF is yellow and
            // 0x00FF00 below is green.
            EXPECT_EQ(w.fontColour(kDifference), 0x00FFFF);
            EXPECT_EQ(w.shown(kFirstHeavier), c.firstHeavier);
            EXPECT_EQ(w.shown(kSecondHeavier), c.secondHeavier);
            EXPECT_EQ(w.fontColour(kFirst), 0x00FF00);
            EXPECT_EQ(w.background(kFirst), 0x000000);
        });
        // The steps above are only queued until this call, so the objects they capture by
        // reference have to live up to here.
        run.run(tool);
        EXPECT_TRUE(run.ui().problems().empty());
    }
}

TEST(MassMatch, OnlyAPositiveWeightCanBeCaptured) {
    CalculatorRun run;
    auto scale = std::make_shared<ScriptedScale>();
    MassMatchWindow tool(run.context(), scale);
    run.step([&](win::Window& w) {
        // At the open: both places empty.
        EXPECT_EQ(w.text(kFirst), kNoWeight3);
        EXPECT_EQ(w.background(kFirst), 0xC0C0C0);
        EXPECT_EQ(w.fontColour(kDifferenceMsg), 0x808080);
        // Zero and a negative weight are readings the scale can give, yet neither may be captured.
        for (double pounds : {0.0, -0.25}) {
            scale->weigh(pounds);
            tool.refresh();
            EXPECT_TRUE(w.disabled(kCaptureFirst)) << pounds;
            EXPECT_TRUE(w.disabled(kCaptureSecond)) << pounds;
        }
        scale->readingCode(1);
        tool.refresh();
        EXPECT_TRUE(w.disabled(kCaptureFirst));
        scale->weigh(1.25);
        tool.refresh();
        EXPECT_TRUE(w.enabled(kCaptureFirst));
        // The second place opens only after the first is filled, so a weight that is good enough
        // for the first button leaves this one disabled.
        EXPECT_TRUE(w.disabled(kCaptureSecond));  // nothing in the first place yet
        ASSERT_TRUE(win::user::click(w, kCaptureFirst));
    });
    run.step([&](win::Window& w) {
        // The reading's own text as shown at capture time, whatever the display format.
        EXPECT_EQ(w.text(kFirst), "1.25 lb");
        // The refresh after the first capture is what lets the second button be checked as
        // enabled, with the same 1.25 lb still on the scale.
        tool.refresh();
        EXPECT_TRUE(w.enabled(kCaptureSecond));
        scale->weigh(0.25);
        tool.refresh();
        ASSERT_TRUE(win::user::click(w, kCaptureSecond));
    });
    run.step([&](win::Window& w) {
        // 1.25 - 0.25 gives 1 lb; the 9 lb put on the scale next must not disturb it.
        EXPECT_EQ(w.text(kDifference), "1.000 lb");
        // A refresh alone never reformats; the display format does at once.
        scale->weigh(9.0);
        tool.refresh();
        EXPECT_EQ(w.text(kDifference), "1.000 lb");
        ASSERT_TRUE(win::user::click(w, "?OPTIONDISPLAYFORMAT:RADIO4"));
    });
    run.step([&](win::Window& w) {
        // The same 1 lb reworded as 16 oz, while the captured text below keeps its pounds.
        EXPECT_EQ(w.text(kDifference), "16.00 oz");
        EXPECT_EQ(w.text(kFirst), "1.25 lb");
        EXPECT_DOUBLE_EQ(tool.difference(), 1.0);
    });
    run.run(tool);
    EXPECT_EQ(scale->texts.front(), "20:UnRequirePrecisionScale 1004");
    EXPECT_TRUE(run.ui().problems().empty());
}

}  // namespace
}  // namespace qm::calculators
