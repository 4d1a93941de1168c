// MassReckoner driven headless: lists of added and subtracted weights and the total they
// show in each display format, its colours, deleting entries, and what a reading that is no
// weight allows.

#include <gtest/gtest.h>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/frame/weight_field.hpp"
#include "calculators/massreckoner/massreckoner_window.hpp"
#include "platform/window/user.hpp"

namespace qm::calculators {
namespace {

using namespace massreckoner;
using testing::CalculatorRun;
using testing::ScriptedScale;

// Stated again here because the window's own colour constants are private to its source file.
constexpr win::Colour kRed = 0x0000FF;
constexpr win::Colour kDarkGreen = 0x008000;

// A weight to put on the scale and the label of the button to press for it.
struct Entry {
    double pounds;
    const char* button;
};

// Enters the weights one per step, then looks.
void enterAll(CalculatorRun& run, MassReckonerWindow& tool, ScriptedScale& scale,
              const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        // The entry is copied into the step, since steps run later, in run.run, when the list
        // passed in may be gone: one caller below passes a temporary.
        run.step([&tool, &scale, e](win::Window& w) {
            scale.weigh(e.pounds);
            // Enables the buttons for the new weight; a click on a disabled button would fail the
            // step.
            tool.refresh();
            ASSERT_TRUE(win::user::click(w, e.button)) << e.pounds;
        });
    }
}

TEST(MassReckoner, TotalsWhatWasAddedAndSubtracted) {
    // One list of entries with its total worded in each of the three formats, and the colour that
    // total takes.
    struct Case {
        std::vector<Entry> entries;
        const char* pounds;
        const char* poundsOunces;
        const char* ounces;
        win::Colour colour;
    };
    // 2.5 - 0.75 - 3.0 is -1.25 lb, that is -1 lb 4 oz or -20 oz. The second case sums to exactly
    // 0, which has no minus sign and takes the green of a positive total.
    const std::vector<Case> cases = {
        {{{2.5, kAdd}, {0.75, kSubtract}, {3.0, kSubtract}},
         "-1.250 lb",
         "-1 lb 4.00 oz",
         "-20.00 oz",
         kRed},
        {{{1.5, kAdd}, {1.5, kSubtract}}, "0.000 lb", "0 lb 0.00 oz", "0.00 oz", kDarkGreen},
        {{{0.5, kAdd}, {0.25, kAdd}}, "0.750 lb", "0 lb 12.00 oz", "12.00 oz", kDarkGreen},
    };
    for (const Case& c : cases) {
        CalculatorRun run;
        auto scale = std::make_shared<ScriptedScale>();
        MassReckonerWindow tool(run.context(), scale);
        enterAll(run, tool, *scale, c.entries);
        run.step([&](win::Window& w) {
            EXPECT_EQ(w.text(kTotal), c.pounds);
            EXPECT_EQ(w.rows(kList), c.entries.size());
            // Each entry selects its own row, so the last one is selected at the end.
            EXPECT_EQ(w.selectedRow(kList), static_cast<int>(c.entries.size()));
            // Column 2 holds the sign. The comparison is between pointers, which works because the
            // cases are filled with the kAdd constant itself.
            EXPECT_EQ(w.cell(kList, 1, 2), std::string(c.entries[0].button == kAdd ? "+" : "-"));
            tool.refresh();  // the colour follows the total from the next refresh on
            EXPECT_EQ(w.fontColour(kTotal), c.colour);
            EXPECT_EQ(w.background(kTotal), 0xFFFFFF);
            // Changing the format rewords the total with no new entry and no refresh by hand.
            ASSERT_TRUE(win::user::click(w, "?OPTIONDISPLAYFORMAT:RADIO2"));
        });
        run.step([&](win::Window& w) {
            EXPECT_EQ(w.text(kTotal), c.poundsOunces);
            ASSERT_TRUE(win::user::click(w, "?OPTIONDISPLAYFORMAT:RADIO4"));
        });
        run.step([&](win::Window& w) { EXPECT_EQ(w.text(kTotal), c.ounces); });
        run.run(tool);
        EXPECT_TRUE(run.ui().problems().empty());
    }
}

// Follows one window from empty through adding, deleting and emptying again, so each step relies
// on the list the step before it left.
TEST(MassReckoner, DeletingAndReadingsThatAreNoWeight) {
    CalculatorRun run;
    auto scale = std::make_shared<ScriptedScale>();
    MassReckonerWindow tool(run.context(), scale);
    run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kTotal), kNoWeight2);
        EXPECT_TRUE(w.disabled(kDeleteItem));
        EXPECT_TRUE(w.disabled(kDeleteAll));
        // Neither zero nor a negative reading can be entered, not even by the subtract button.
        for (double pounds : {0.0, -1.0}) {
            scale->weigh(pounds);
            tool.refresh();
            EXPECT_TRUE(w.disabled(kAdd)) << pounds;
            EXPECT_TRUE(w.disabled(kSubtract)) << pounds;
        }
        // A reading code in place of a weight leaves the add button disabled too.
        scale->readingCode(7);
        tool.refresh();
        EXPECT_TRUE(w.disabled(kAdd));
        scale->weigh(2.0);
        tool.refresh();
        ASSERT_TRUE(win::user::click(w, kAdd));
    });
    // Queued after the first step has added 2.0 lb, this makes the list +2.0 and -0.5.
    enterAll(run, tool, *scale, {{0.5, kSubtract}});
    run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kTotal), "1.500 lb");
        // Row 2, column 1 is the text of the reading itself, with two decimals where the total
        // shows three.
        EXPECT_EQ(w.cell(kList, 2, 1), "0.50 lb");
        // Entering left row 2 selected, so row 1 is chosen here to delete the 2.0 lb and leave
        // only -0.5.
        ASSERT_TRUE(win::user::selectRow(w, kList, 1));
        ASSERT_TRUE(win::user::click(w, kDeleteItem));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kTotal), "-0.500 lb");
        ASSERT_EQ(tool.entries().count(), 1u);
        // A row is selected again before the second deletion, as without a selected row the button
        // removes nothing.
        ASSERT_TRUE(win::user::selectRow(w, kList, 1));
        ASSERT_TRUE(win::user::click(w, kDeleteItem));
    });
    run.step([&](win::Window& w) {
        // The only entry gone: "N/A" in grey again.
        EXPECT_EQ(w.text(kTotal), kNoWeight2);
        EXPECT_EQ(w.fontColour(kTotal), 0x808080);
        EXPECT_EQ(w.background(kTotal), 0xC0C0C0);
        EXPECT_TRUE(w.disabled(kDeleteAll));
        // A press of the keypad's + key adds.
        scale->weigh(4.0);
        tool.refresh();
        // The key works as the button does, so it too needs the refresh above to have enabled
        // adding.
        ASSERT_TRUE(win::user::press(w, win::Key::character('+')));
    });
    run.step([&](win::Window& w) {
        // Only the new 4 lb counts; nothing of the deleted entries is carried over.
        EXPECT_EQ(w.text(kTotal), "4.000 lb");
        ASSERT_TRUE(win::user::click(w, kDeleteAll));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kTotal), kNoWeight2);
        // "Delete Everything" must empty the list itself and not just the total.
        EXPECT_EQ(w.rows(kList), 0u);
    });
    run.run(tool);
    EXPECT_EQ(scale->texts.front(), "20:UnRequirePrecisionScale 1006");
    EXPECT_TRUE(run.ui().problems().empty());
}

}  // namespace
}  // namespace qm::calculators
