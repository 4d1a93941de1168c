// The frame against the real bridge: a reading that another process publishes in the scale
// area reaches the scale panel at the next refresh; the scale service's going away disables
// its buttons; a list of postal programs sent as a text by another process arrives through
// the bridge's wake-up; the scale commands go to program 20. The other process is this test
// program started again on one of its disabled tests, told what to do by its environment.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "calculators/frame/scale_calculator.hpp"
#include "calculators/frame/testing/scripted_scale.hpp"
#include "kit/desktop/scale_bridge.hpp"
#include "platform/window/user.hpp"
#include "switchboard/switchboard.h"
#include "testkit/process.hpp"

namespace qm::calculators {
namespace {

using testing::CalculatorRun;
using testing::ScriptedScale;

constexpr int32_t kToolCode = 1005;

// The smallest tool: one tab, and a count of its refreshes.
class ProbeTool final : public ScaleCalculatorWindow {
  public:
    ProbeTool(program::Context& c, std::shared_ptr<common::ScaleBridge> b)
        : ScaleCalculatorWindow({"Probe", kToolCode, "Probe202.Ini", " Probe C10-2018"}, c,
                                std::move(b)) {}
    int refreshes = 0;

  protected:
    ToolLayout layout() const override {
        return {.frontTabs = {{.kind = win::ControlKind::Tab,
                               .label = "?TAB1:NORMAL",
                               .text = "Probe",
                               .parent = frame::kSheet}}};
    }
    bool refreshSteps() override {
        ++refreshes;
        return false;
    }
};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string() : v;
}

// What the other process does: start a second probe, which must end without a window; or,
// signed on as the scale service, publish a scale area or send a text to the probe.
TEST(FrameOtherProcess, DISABLED_Acts) {
    if (!env("QM_SECOND_PROBE").empty()) {
        CalculatorRun run(false);
        ProbeTool second(run.context(), std::make_shared<ScriptedScale>());
        EXPECT_EQ(run.run(second), win::Level::Cancel);
        EXPECT_EQ(second.signOnResult(), 1);
        EXPECT_TRUE(run.ui().opened().empty());
        return;
    }
    win::Window window;
    const common::WindowLink link(window);
    desktop::BridgePresence bridge;
    ASSERT_EQ(bridge.signOn(common::cScaleClient::kScaleService, link.handle(), 0), 0);
    if (const std::string weight = env("QM_PUBLISH_WEIGHT"); !weight.empty()) {
        const SCA a = testing::publishedScaleArea(weight, link.handle());
        BRIDGE_SERVER_UPLOADNEWSCALEINFO(&a);
        testing::stayWhilePublished();
    }
    if (const std::string text = env("QM_SEND_TEXT"); !text.empty()) {
        ASSERT_EQ(BRIDGE_SENDTEXTTOAPPLICATION(kToolCode, text.c_str()), 1);
    }
}

int otherProcess(const std::string& variable, const std::string& value) {
    return testkit::runProgram(
        {std::filesystem::read_symlink("/proc/self/exe").string(),
         "--gtest_also_run_disabled_tests", "--gtest_filter=FrameOtherProcess.DISABLED_Acts"},
        {variable + "=" + value});
}

// Waits until the bridge's wake-up has reached the window.
bool awaitEvent(win::Window& w) {
    for (int i = 0; i < 200 && !w.hasEvents(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return w.hasEvents();
}

TEST(ScaleCalculatorFrame, ShowsWhatAnotherProcessPublishes) {
    CalculatorRun run;
    ProbeTool tool(run.context(), desktop::switchboardScaleBridge());
    run.step([&](win::Window& w) {
        // Nothing published yet: the scale service's buttons are off, no weight.
        EXPECT_TRUE(w.disabled(frame::kConfigure));
        EXPECT_TRUE(w.disabled(frame::kOpenSteelyard));
        EXPECT_FALSE(tool.weightValid());
        // No scale, no title: its line does not stand empty in the panel.
        EXPECT_TRUE(w.hidden(frame::kScaleTitle));
        testing::PublisherProcess service("FrameOtherProcess.DISABLED_Acts",
                                          {"QM_PUBLISH_WEIGHT=2.35"});
        ASSERT_TRUE(service.published());
        tool.refresh();
        EXPECT_TRUE(w.enabled(frame::kConfigure));
        EXPECT_TRUE(w.enabled(frame::kOpenSteelyard));
        EXPECT_TRUE(tool.weightValid());
        EXPECT_DOUBLE_EQ(tool.weight(), 2.35);
        EXPECT_EQ(w.text(frame::kReading), "2.35 lb");
        EXPECT_EQ(w.text(frame::kModel), "Model KN R358");
        EXPECT_EQ(w.fontColour(frame::kModel), 0xFF0000);
        EXPECT_EQ(w.text(frame::kScaleTitle), "Front desk");
        EXPECT_FALSE(w.hidden(frame::kScaleTitle));
        EXPECT_TRUE(w.enabled(frame::kZero));
        EXPECT_TRUE(w.enabled(frame::kPrimaryRadio));
        EXPECT_TRUE(w.disabled(frame::kOtherRadio));
        ASSERT_TRUE(win::HeadlessUi::fireTimer(w));
    });
    run.step([&](win::Window& w) {
        EXPECT_GT(tool.refreshes, 0);
        ASSERT_EQ(otherProcess("QM_PUBLISH_WEIGHT", "none"), 0);
        tool.refresh();
        EXPECT_TRUE(w.disabled(frame::kConfigure));
        EXPECT_TRUE(w.disabled(frame::kOpenSteelyard));
    });
    EXPECT_EQ(run.run(tool), win::Level::Benign);
    EXPECT_TRUE(run.ui().problems().empty());
}

// What the panel shows belongs to the scale service that is there: when it ends, in order or
// killed, model, title and reading go to not connected, and come back when one publishes again.
TEST(ScaleCalculatorFrame, ShowsNothingOfAScaleServiceThatEnded) {
    CalculatorRun run;
    ProbeTool tool(run.context(), desktop::switchboardScaleBridge());
    std::optional<testing::PublisherProcess> service;
    const auto expectShown = [&](win::Window& w) {
        tool.refresh();
        EXPECT_EQ(w.text(frame::kReading), "2.35 lb");
        EXPECT_EQ(w.text(frame::kModel), "Model KN R358");
        EXPECT_EQ(w.text(frame::kScaleTitle), "Front desk");
        EXPECT_FALSE(w.hidden(frame::kScaleTitle));
    };
    const auto expectGone = [&](win::Window& w) {
        tool.refresh();
        EXPECT_EQ(w.text(frame::kReading), "N/A");
        EXPECT_EQ(w.text(frame::kScaleStatus), "Scale is not connected");
        EXPECT_EQ(w.text(frame::kModel), "");
        EXPECT_TRUE(w.hidden(frame::kScaleTitle));
        EXPECT_TRUE(w.disabled(frame::kConfigure));
        EXPECT_FALSE(tool.weightValid());
    };
    const auto publish = [&] {
        service.emplace("FrameOtherProcess.DISABLED_Acts",
                        std::vector<std::string>{"QM_PUBLISH_WEIGHT=2.35"});
        return service->published();
    };
    run.step([&](win::Window& w) {
        ASSERT_TRUE(publish());
        expectShown(w);
        service.reset();  // kill -9: nothing cleared
        expectGone(w);
        ASSERT_TRUE(publish());
        expectShown(w);
        // An orderly end: the service takes its readings back before it goes.
        ASSERT_EQ(otherProcess("QM_PUBLISH_WEIGHT", "none"), 0);
        service.reset();
        expectGone(w);
        ASSERT_TRUE(publish());
        expectShown(w);
    });
    EXPECT_EQ(run.run(tool), win::Level::Benign);
    EXPECT_TRUE(run.ui().problems().empty());
}

TEST(ScaleCalculatorFrame, TakesTheListOfPostalProgramsFromTheBridge) {
    CalculatorRun run;
    ProbeTool tool(run.context(), std::make_shared<ScriptedScale>());
    struct Case {
        const char* text;
        const char* list;
    };
    const Case cases[] = {
        {"RegisteredPostalAppList 1000 1005", "1000 1005"},
        {"ZeroScale 1", "1000 1005"},  // any other text is ignored
        {"registeredpostalapplist   4  1001", "4 1001"},
        {"RegisteredPostalAppList", ""},
    };
    for (const Case& c : cases) {
        run.step([c](win::Window& w) {
            ASSERT_EQ(otherProcess("QM_SEND_TEXT", c.text), 0);
            EXPECT_TRUE(awaitEvent(w)) << c.text;
        });
        run.step(
            [&tool, c](win::Window&) { EXPECT_EQ(tool.runningApplications(), c.list) << c.text; });
    }
    EXPECT_EQ(run.run(tool), win::Level::Benign);
    EXPECT_EQ(tool.signOnResult(), 0);
    EXPECT_TRUE(run.ui().problems().empty());
}

TEST(ScaleCalculatorFrame, ASecondInstanceEndsWithoutAWindow) {
    CalculatorRun run;
    ProbeTool tool(run.context(), std::make_shared<ScriptedScale>());
    run.step([&](win::Window&) { EXPECT_EQ(otherProcess("QM_SECOND_PROBE", "1"), 0); });
    EXPECT_EQ(run.run(tool), win::Level::Benign);
    EXPECT_EQ(tool.signOnResult(), 0);
    EXPECT_TRUE(run.ui().problems().empty());
}

TEST(ScaleCalculatorFrame, SendsTheScaleCommandsToTheScaleService) {
    CalculatorRun run;
    auto scale = std::make_shared<ScriptedScale>();
    scale->weigh(1.25);
    ProbeTool tool(run.context(), scale);
    run.step([&](win::Window& w) {
        // Opening asked for the classifier mode (choice 1 by default).
        ASSERT_FALSE(scale->texts.empty());
        EXPECT_EQ(scale->texts.back(), "20:UnRequirePrecisionScale 1005");
        EXPECT_EQ(w.text(frame::kReading), "1.25 lb");
        scale->texts.clear();
        ASSERT_TRUE(win::user::click(w, frame::kZero));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(frame::kReading), frame::kZeroing);
        EXPECT_EQ(scale->texts, std::vector<std::string>{"20:ZeroScale 1"});
        tool.refresh();  // the next reading replaces the dashes
        EXPECT_EQ(w.text(frame::kReading), "1.25 lb");
        scale->texts.clear();
        ASSERT_TRUE(win::user::click(w, frame::kRequirePrecision));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(scale->texts, std::vector<std::string>{"20:RequirePrecisionScale 1005"});
        scale->texts.clear();
        ASSERT_TRUE(win::user::click(w, frame::kOpenSteelyard));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(scale->texts,
                  (std::vector<std::string>{"20:SetCustomization 0", "20:SetTopmost"}));
        EXPECT_EQ(scale->sentSignals, std::vector<std::string>{"20:204"});
        // A scale that cannot be zeroed.
        scale->properties(0);
        tool.refresh();
        EXPECT_TRUE(w.disabled(frame::kZero));
        ASSERT_TRUE(win::user::click(w, frame::kExit));
    });
    EXPECT_EQ(run.run(tool), win::Level::Benign);
    EXPECT_TRUE(run.ui().problems().empty());
    EXPECT_EQ(run.ui().unscriptedCloses(), 0);
}

// The sign-on starts the scale service; on a slow machine the user's File > Open Steelyard
// comes before it has signed on. Its window is shown, with the calculator's scale mode, once
// it publishes, and only then.
TEST(ScaleCalculatorFrame, OpenSteelyardBeforeTheServiceHasStartedShowsItOnceItRuns) {
    using Sent = std::vector<std::string>;
    CalculatorRun run;
    auto scale = std::make_shared<ScriptedScale>();
    scale->service(false);
    ProbeTool tool(run.context(), scale);
    run.step([&](win::Window& w) {
        EXPECT_TRUE(w.disabled(frame::kOpenSteelyard));
        scale->texts.clear();
        ASSERT_TRUE(win::user::click(w, frame::kFileOpenSteelyard));
    });
    run.step([&](win::Window&) {
        EXPECT_EQ(scale->sentSignals, Sent{"20:204"}) << "tried, and nobody took it";
        scale->texts.clear();
        scale->sentSignals.clear();
        tool.refresh();
        EXPECT_EQ(scale->sentSignals, Sent{});
        scale->service(true);
        tool.refresh();
        EXPECT_EQ(scale->sentSignals, Sent{"20:204"});
        EXPECT_EQ(scale->texts, (Sent{"20:SetCustomization 0", "20:SetTopmost",
                                      "20:UnRequirePrecisionScale 1005"}));
        tool.refresh();
        EXPECT_EQ(scale->sentSignals, Sent{"20:204"}) << "shown once";
    });
    run.step([&](win::Window& w) { ASSERT_TRUE(win::user::click(w, frame::kExit)); });
    EXPECT_EQ(run.run(tool), win::Level::Benign);
    EXPECT_TRUE(run.ui().problems().empty());
}

TEST(ScaleCalculatorFrame, ReadingsThatAreNoWeight) {
    CalculatorRun run;
    auto scale = std::make_shared<ScriptedScale>();
    ProbeTool tool(run.context(), scale);
    struct Case {
        uint8_t code;
        const char* shown;
    };
    const Case cases[] = {{1, "No Response"}, {5, "Under Wt"}, {6, "Over Wt"}, {8, "Power OFF"}};
    run.step([&](win::Window& w) {
        for (const Case& c : cases) {
            scale->readingCode(c.code);
            tool.refresh();
            EXPECT_FALSE(tool.weightValid()) << int(c.code);
            EXPECT_EQ(tool.weight(), 0.0);
            EXPECT_EQ(w.text(frame::kReading), c.shown);
        }
        scale->noScale();
        tool.refresh();
        EXPECT_EQ(w.text(frame::kReading), "N/A");
        EXPECT_EQ(w.text(frame::kScaleStatus), "Scale is not connected");
        scale->service(false);
        tool.refresh();
        EXPECT_TRUE(w.disabled(frame::kConfigure));
        EXPECT_FALSE(tool.weightValid());
    });
    run.run(tool);
    EXPECT_TRUE(run.ui().problems().empty());
}

// A scale that is still settling: every read of its slot finds one pound more.
class SettlingScale final : public common::ScaleBridge {
  public:
    bool download() override { return true; }
    bool reading(common::BYTE, SCALEREADING& out) override {
        ++reads_;
        clearScaleReading(out);
        out.SCALENO = 1;
        out.ISCONNECTEDSCALE = 1;
        out.READINGCODE = scale::reading::kWeight;
        out.WEIGHTFORMATCODE = 1;  // decimal pounds
        out.POUNDSPARTREADING = std::to_string(reads_);
        out.CONVERTEDDECIMALPOUNDS = reads_;
        return true;
    }
    common::BYTE firstScale() override { return 1; }
    bool sendText(common::LONG, std::string_view) override { return true; }
    bool signal(common::LONG, common::LONG) override { return true; }

  private:
    int reads_ = 0;
};

// The weight a tool rates with is the one its panel shows, even when the scale moves between
// two reads.
TEST(ScaleCalculatorFrame, ShowsTheReadingWhoseWeightItUses) {
    CalculatorRun run;
    ProbeTool tool(run.context(), std::make_shared<SettlingScale>());
    run.step([&](win::Window& w) {
        for (int i = 0; i < 3; ++i) {
            tool.refresh();
            ASSERT_TRUE(tool.weightValid());
            EXPECT_EQ(w.text(frame::kReading),
                      std::to_string(static_cast<int>(tool.weight())) + " lb");
        }
    });
    run.run(tool);
    EXPECT_TRUE(run.ui().problems().empty());
}

}  // namespace
}  // namespace qm::calculators
