// PieceTally driven headless: counts from a memorised sample, the setup's refusals (a zero
// reading, a piece count of 0 at either step), the freeze, the tab that the scale's mode and
// the postal programs choose, and the text naming those programs.

#include <gtest/gtest.h>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/piecetally/piecetally_window.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/user.hpp"

namespace qm::calculators {
namespace {

using namespace piecetally;
using testing::CalculatorRun;
using testing::ScriptedScale;

// A scale that can count: high resolution possible and set.
constexpr int32_t kCounting = 1 | kCanBeHighResolution | kSetToHighResolution | kIsHighResolution;

struct Counter {
    CalculatorRun run;
    std::shared_ptr<ScriptedScale> scale = std::make_shared<ScriptedScale>();
    PieceTallyWindow tool{run.context(), scale};
    rt::HookRecorder hooks;

    Counter() { scale->properties(kCounting); }
    // The two setup steps with `pieces` pieces weighing `sample` pounds.
    void memorise(int pieces, double sample) {
        run.step([this, pieces, sample](win::Window& w) {
            scale->weigh(sample);
            tool.refresh();
            ASSERT_TRUE(win::user::enter(w, kSetupCount, std::to_string(pieces)));
            ASSERT_TRUE(win::user::click(w, kNext));
        });
        run.step([](win::Window& w) { ASSERT_TRUE(win::user::click(w, kMemorize)); });
        run.step([](win::Window& w) { ASSERT_TRUE(win::user::click(w, kFinish)); });
    }
};

TEST(PieceTally, CountsFromAMemorisedSample) {
    struct Case {
        int pieces;
        double sample;
        double reading;
        double count;
    };
    const Case cases[] = {
        {20, 0.5, 1.0, 40},                       // 0.025 lb a piece
        {20, 0.5, 0.5, 20}, {50, 1.0, 0.05, 3},   // 2.5 pieces: an exact half rounds away from zero
        {25, 0.75, 0.0, 0}, {20, 0.5, -0.1, -4},  // below zero: a negative count
    };
    for (const Case& c : cases) {
        Counter s;
        s.memorise(c.pieces, c.sample);
        s.run.step([&](win::Window& w) {
            EXPECT_TRUE(s.tool.counting());
            EXPECT_DOUBLE_EQ(s.tool.unitWeight(), c.sample / c.pieces);
            EXPECT_EQ(w.choice(kInnerSheet), 3);
            EXPECT_EQ(w.choice(kSetupOption), 2);
            EXPECT_TRUE(w.enabled(kCountRadio));
            s.scale->weigh(c.reading);
            s.tool.refresh();
            EXPECT_EQ(w.value(kPieceCount).real(), c.count) << c.pieces << " " << c.reading;
        });
        s.run.run(s.tool);
        EXPECT_TRUE(s.hooks.messages().empty());
        EXPECT_TRUE(s.run.ui().problems().empty());
    }
}

TEST(PieceTally, SetupRefusesAZeroReadingAndAZeroCount) {
    Counter s;
    s.run.step([&](win::Window& w) {
        EXPECT_EQ(s.scale->texts.front(), "20:RequirePrecisionScale 1005");
        EXPECT_EQ(w.choice(frame::kSheet), kNormalTab);
        EXPECT_TRUE(w.disabled(kCountRadio));
        // Zero on the scale and no count: the reading is named first.
        s.scale->weigh(0.0);
        s.tool.refresh();
        ASSERT_TRUE(win::user::click(w, kNext));
    });
    s.run.step([&](win::Window& w) {
        s.scale->weigh(0.4);
        s.tool.refresh();
        ASSERT_TRUE(win::user::enter(w, kSetupCount, "0"));
        ASSERT_TRUE(win::user::click(w, kNext));
    });
    s.run.step([&](win::Window& w) {
        EXPECT_EQ(w.choice(kInnerSheet), 1);
        ASSERT_TRUE(win::user::enter(w, kSetupCount, "8"));
        ASSERT_TRUE(win::user::click(w, kNext));
    });
    s.run.step([&](win::Window& w) {
        EXPECT_EQ(w.choice(kInnerSheet), 2);
        EXPECT_TRUE(w.disabled(kFinish));
        // The count set to 0 after "Next >>": "Memorize" refuses it, no division by zero.
        w.setValue(kSetupCount, 0);
        ASSERT_TRUE(win::user::click(w, kMemorize));
    });
    s.run.step([&](win::Window& w) {
        EXPECT_EQ(w.choice(kInnerSheet), 1);
        EXPECT_EQ(s.tool.unitWeight(), 0.0);
        ASSERT_TRUE(win::user::enter(w, kSetupCount, "8"));
        ASSERT_TRUE(win::user::click(w, kNext));
    });
    s.run.step([&](win::Window& w) {
        s.scale->weigh(0.0);
        s.tool.refresh();
        ASSERT_TRUE(win::user::click(w, kMemorize));
    });
    s.run.step([&](win::Window& w) { EXPECT_EQ(w.choice(kInnerSheet), 1); });
    s.run.run(s.tool);
    const auto boxes = s.hooks.messages();
    ASSERT_EQ(boxes.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"Setup Step 1", "Scale reads zero."},
        {"Setup Step 1", "Item count is zero."},
        {"Setup Step 2", "Item count is zero."},
        {"Setup Step 2", "Scale reads zero."},
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, expected[i].first);
        EXPECT_EQ(boxes[i].text, expected[i].second);
        EXPECT_EQ(boxes[i].icon, rt::Icon::Information);
    }
    EXPECT_TRUE(s.run.ui().problems().empty());
}

TEST(PieceTally, FreezeKeepsTheCount) {
    Counter s;
    s.memorise(20, 0.5);
    s.run.step([&](win::Window& w) {
        s.scale->weigh(1.0);
        s.tool.refresh();
        ASSERT_TRUE(win::user::click(w, kFreeze));
    });
    s.run.step([&](win::Window& w) {
        s.scale->weigh(2.0);
        s.tool.refresh();
        EXPECT_EQ(w.value(kPieceCount).real(), 40);
        ASSERT_TRUE(win::user::click(w, kFreeze));
    });
    s.run.step([&](win::Window& w) {
        s.tool.refresh();
        EXPECT_EQ(w.value(kPieceCount).real(), 80);
        // Back to the setup: the count stops.
        ASSERT_TRUE(win::user::click(w, kSetupRadio));
    });
    s.run.step([&](win::Window& w) {
        EXPECT_FALSE(s.tool.counting());
        EXPECT_EQ(w.choice(kInnerSheet), 1);
        EXPECT_TRUE(w.disabled(kCountRadio));
    });
    s.run.run(s.tool);
    EXPECT_TRUE(s.run.ui().problems().empty());
}

TEST(PieceTally, TheScaleChoosesTheTab) {
    struct Case {
        int32_t properties;
        bool service;
        int tab;
        const char* status1;
        const char* status2;
        const char* status3;
        bool connected;  // a scale is set up in the scale service
    };
    const Case cases[] = {
        {kCounting, true, kNormalTab, "STEELYARD: Set to High Resolution mode",
         "PROPERTIES: Scale can be set to High Resolution mode",
         "SETTING: Scale is set to High Resolution mode", true},
        {1 | kSetToClassifier, true, kWrongScaleTab,
         "STEELYARD: Defaulted to Postal Classifier mode",
         "PROPERTIES: Scale has NO high resolution mode",
         "SETTING: Scale is set to Postal Classifier mode", true},
        {kCanBeHighResolution | kSetToClassifier | kForcedToClassifier, true, kForcedTab,
         "STEELYARD: Forced to Postal Classifier mode by postal app(s)",
         "PROPERTIES: Scale can be set to High Resolution mode",
         "SETTING: Scale is set to Postal Classifier mode", true},
        {kCanBeHighResolution, true, kNormalTab, "STEELYARD: Defaulted to Postal Classifier mode",
         "PROPERTIES: Scale can be set to High Resolution mode",
         "PROPERTIES: Scale is set to neither mode", true},
        {kCounting, false, kBlankTab, nullptr, nullptr, nullptr, true},
        // The scale service runs with no scale: the start-up page, not "cannot be used".
        {0, true, kBlankTab, nullptr, nullptr, nullptr, false},
    };
    Counter s;
    s.run.step([&](win::Window& w) {
        for (const Case& c : cases) {
            s.scale->readingCode(1);
            if (!c.connected) {
                s.scale->noScale();
            }
            s.scale->properties(c.properties);
            s.scale->service(c.service);
            s.tool.refresh();
            EXPECT_EQ(w.choice(frame::kSheet), c.tab) << c.properties;
            if (c.status1 != nullptr) {
                EXPECT_EQ(w.text(frame::kStatus1), c.status1);
                EXPECT_EQ(w.text(frame::kStatus2), c.status2);
                EXPECT_EQ(w.text(frame::kStatus3), c.status3);
            }
        }
        // The cause gone, tab 1 returns with the remembered control selected.
        s.scale->readingCode(1);
        s.scale->service(true);
        s.scale->properties(kCounting);
        s.tool.refresh();
        EXPECT_EQ(w.choice(frame::kSheet), kNormalTab);
        EXPECT_EQ(w.focus(), w.id(kSetupCount));
    });
    s.run.run(s.tool);
    EXPECT_TRUE(s.run.ui().problems().empty());
}

// The status tab, with the scale's mode and the mode to ask for, is the user's to bring to
// the front: beside it only the tab of the page the window has chosen can be clicked, and the
// refresh leaves the status tab in front until that page changes.
TEST(PieceTally, TheUserBringsTheStatusTabToTheFrontAndItStays) {
    Counter s;
    s.run.step([&](win::Window& w) {
        s.tool.refresh();
        ASSERT_EQ(w.choice(frame::kSheet), kNormalTab);
        const std::vector<win::ControlId> tabs = w.members(frame::kSheet);
        ASSERT_EQ(tabs.size(), 5u);
        const auto reachableTabs = [&] {
            std::vector<int> out;
            for (size_t i = 0; i < tabs.size(); ++i) {
                if (!w.hidden(tabs[i])) {
                    out.push_back(static_cast<int>(i) + 1);
                }
            }
            return out;
        };
        EXPECT_EQ(reachableTabs(), (std::vector<int>{kNormalTab, kStatusTab}));
        EXPECT_FALSE(win::user::chooseTab(w, frame::kSheet, kWrongScaleTab));

        ASSERT_TRUE(win::user::chooseTab(w, frame::kSheet, kStatusTab));
        s.tool.refresh();
        s.tool.refresh();
        EXPECT_EQ(w.choice(frame::kSheet), kStatusTab);
        EXPECT_TRUE(w.onFront(frame::kRequire));
        EXPECT_EQ(w.text(frame::kStatus1), "STEELYARD: Set to High Resolution mode");

        // A scale without high resolution: the window's new page comes to the front, and its
        // tab stands beside the status tab in place of the old one.
        s.scale->properties(1 | kSetToClassifier);
        s.tool.refresh();
        EXPECT_EQ(w.choice(frame::kSheet), kWrongScaleTab);
        EXPECT_EQ(reachableTabs(), (std::vector<int>{kWrongScaleTab, kStatusTab}));
        ASSERT_TRUE(win::user::chooseTab(w, frame::kSheet, kStatusTab));
        s.tool.refresh();
        EXPECT_EQ(w.choice(frame::kSheet), kStatusTab);
        ASSERT_TRUE(win::user::chooseTab(w, frame::kSheet, kWrongScaleTab));
        s.tool.refresh();
        EXPECT_EQ(w.choice(frame::kSheet), kWrongScaleTab);
    });
    s.run.run(s.tool);
    EXPECT_TRUE(s.run.ui().problems().empty());
}

TEST(PieceTally, NamesThePostalProgramsThatHoldTheScale) {
    struct Case {
        const char* codes;
        const char* text;
    };
    const Case cases[] = {
        {"1000 1005", "Running Applications are: TariffDesk, App#1005."},
        {"1001", "Running Application is: OverseasDesk."},
        {"4  1000 1001", "Running Applications are: Crateway, TariffDesk, OverseasDesk."},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applicationsText(c.codes), c.text) << c.codes;
    }
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += "1000 ";
    }
    EXPECT_EQ(applicationsText(many).size(), 200u);
}

}  // namespace
}  // namespace qm::calculators
