// The R465 calibration: the answers read out of received bytes, the dialogue with the
// simulator's R465 (success, a silent scale, split answers, answers that came before their
// request, a scale that never gets ready) and the wizard's pages.
#include "weighstation/program/calibration.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "testkit/temp_folder.hpp"
#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"
#include "weighstation/program/calibration_window.hpp"

namespace sim = qm::scalesim;
namespace st = qm::station;
namespace win = qm::win;
using qm::scale::testing::Bench;
using Page = st::CalibrationPage;

namespace {

// Builds one answer as the scale sends it: a line feed, the text, a carriage return and the end
// byte 3. "CAL" becomes six bytes.
std::string frame(const std::string& text) {
    return "\n" + text + "\r\x03";
}

// The R465 on COM1 of a bench, opened, and what it was sent from then on.
struct R465 {
    // Declared before the driver, so the simulated scale is there when the constructor opens the
    // driver and is destroyed after it.
    Bench bench{sim::Protocol::R465};
    qm::scale::cKestrelonR465Driver driver;
    size_t openedAt = 0;

    R465() {
        EXPECT_EQ(qm::scale::testing::openOnCom1(driver), 0);
        // Whatever opening the driver sent lies before this offset, so sent() shows the
        // calibration's own commands only.
        openedAt = bench.sim.received().size();
    }
    // Each string is queued as one reply, so two frames joined in a single string arrive as the
    // answer to one command.
    void script(std::initializer_list<std::string> answers) {
        for (const auto& a : answers) {
            bench.sim.script(a);
        }
    }
    std::string sent() const { return bench.sim.received().substr(openedAt); }
};

}  // namespace

TEST(CalibrationAnswers, FramesAreReadOutOfTheBytes) {
    // The cases also fix that answers are put in upper case, that text is cut to 20 characters,
    // and that a frame without text yields one empty answer rather than none. In the parity case
    // the literal is split after \x8A because the C and A of "CAL" are hex digits and would be
    // taken into the escape.
    const struct {
        std::string bytes;
        std::vector<std::string> answers;
    } cases[] = {
        {frame("CAL"), {"CAL"}},
        {frame("clsfr.05") + frame("LOAD 0"), {"CLSFR.05", "LOAD 0"}},
        {"junk" + frame("CAL") + "tail", {"CAL"}},
        // Parity bits on the delimiters still delimit.
        {"\x8A"
         "CAL\r\x83",
         {"CAL"}},
        // A frame without its end in this block gives nothing, nor does its rest alone.
        {"\nCAL", {}},
        {"AL\r\x03", {}},
        {frame("CAL") + "\nLOA", {"CAL"}},
        {frame("A VERY LONG ANSWER OF THE SCALE"), {"A VERY LONG ANSWER O"}},
        {"\n\x03", {""}},
    };
    for (const auto& c : cases) {
        // The bytes are added to the message because the loop would otherwise not tell which case
        // failed.
        EXPECT_EQ(st::scanAnswers(c.bytes), c.answers) << c.bytes;
    }
}

// Follows one command per answer: "R" brings CAL, "a" brings CLSFR.03, two "r" step it to
// CLSFR.05, and the next "a" brings LOAD 0, which opens the page asking for a clear scale. The two
// user steps send one "a" each, answered by LOAD 5 and CAL.
TEST(CalibrationDialogue, ASteppingScaleIsCalibrated) {
    R465 scale;
    scale.script({frame("CAL"), frame("CLSFR.03"), frame("CLSFR.04"), frame("CLSFR.05"),
                  frame("LOAD 0"), frame("LOAD 5"), frame("CAL")});
    st::CalibrationDialogue d(scale.driver);
    EXPECT_EQ(d.start(), Page::ScaleClear);
    EXPECT_EQ(scale.sent(), "R\ra\rr\rr\ra\r");
    EXPECT_EQ(d.scaleIsClear(), Page::PlaceWeight);
    EXPECT_EQ(d.weightPlaced(), Page::Success);
    // The closing "x" needs no answer: wait until the scale has it.
    for (int i = 0; i < 200 && !scale.sent().ends_with("x\r"); ++i) {
        // At most 200 waits of 10 ms, about two seconds; if the "x" never comes, the comparison
        // below fails instead of the test hanging.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(scale.sent(), "R\ra\rr\rr\ra\ra\ra\rx\r");
    EXPECT_EQ(d.responses(), (std::vector<std::string>{"CAL", "CLSFR.03", "CLSFR.04", "CLSFR.05",
                                                       "LOAD 0", "LOAD 5", "CAL"}));
}

TEST(CalibrationDialogue, ASilentScaleEndsOnTheErrorPage) {
    R465 scale;
    scale.bench.sim.set({.condition = sim::Condition::Silent});
    st::CalibrationDialogue d(scale.driver);
    EXPECT_EQ(d.start(), Page::Failed);
    // A single "R" shows that the start is not repeated when nothing comes back.
    EXPECT_EQ(scale.sent(), "R\r");
    EXPECT_TRUE(d.responses().empty());
}

TEST(CalibrationDialogue, AnAnswerSplitOverTwoReadsCountsInNeither) {
    R465 scale;
    // The pause puts the halves of the frame into separate reads. Neither half is a whole frame,
    // so the dialogue ends as it does with a silent scale.
    scale.bench.sim.set({.splitReplies = true, .splitPauseMs = qm::scale::testing::kSplitPauseMs});
    scale.script({frame("CAL")});
    st::CalibrationDialogue d(scale.driver);
    EXPECT_EQ(d.start(), Page::Failed);
    EXPECT_EQ(scale.sent(), "R\r");
    EXPECT_TRUE(d.responses().empty());
}

TEST(CalibrationDialogue, AnswersFromBeforeARequestDoNotAnswerIt) {
    {
        // "LOAD 5" came with "LOAD 0", before the scale was declared clear.
        R465 scale;
        // CLSFR.05 comes at once, so no "r" is needed and the start uses three replies. The empty
        // fourth leaves the next "a" without an answer, and the early LOAD 5 must not stand in for
        // it.
        scale.script(
            {frame("CAL"), frame("CLSFR.05"), frame("LOAD 0") + frame("LOAD 5"), std::string()});
        st::CalibrationDialogue d(scale.driver);
        ASSERT_EQ(d.start(), Page::ScaleClear);
        EXPECT_EQ(d.scaleIsClear(), Page::Failed);
    }
    {
        // The "CAL" of the start is no answer to the placed weight.
        R465 scale;
        // Here LOAD 5 arrives in its turn, and only the last "a" is left unanswered.
        scale.script(
            {frame("CAL"), frame("CLSFR.05"), frame("LOAD 0"), frame("LOAD 5"), std::string()});
        st::CalibrationDialogue d(scale.driver);
        // ASSERT stops the test here, since the later steps mean nothing unless the dialogue has
        // reached this page.
        ASSERT_EQ(d.start(), Page::ScaleClear);
        ASSERT_EQ(d.scaleIsClear(), Page::PlaceWeight);
        EXPECT_EQ(d.weightPlaced(), Page::Failed);
        EXPECT_EQ(scale.sent(), "R\ra\ra\ra\ra\r");  // no "x"
    }
}

TEST(CalibrationDialogue, AScaleThatNeverGetsReadyEndsOnTheErrorPage) {
    R465 scale;
    // Shortened serial timings keep the repeated requests from making the test slow.
    const qm::scale::ScopedSerialTimings quick(
        {.normal = {5, 0, 40, 0, 0}, .readBytes = 2010, .silenceMs = 20});
    scale.script({frame("CAL"), frame("CLSFR.03")});
    // Twenty more CLSFR.03 answers are twice what the dialogue asks for, so it is the limit of ten
    // requests that ends it and not a lack of answers.
    for (int i = 0; i < 20; ++i) {
        scale.script({frame("CLSFR.03")});
    }
    st::CalibrationDialogue d(scale.driver);
    EXPECT_EQ(d.start(), Page::Failed);
    const std::string sent = scale.sent();
    // Only the lower-case command is counted; the opening "R" and the carriage returns are other
    // characters.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'r'), 10);
}

// Seven steps drive the wizard and note the page each one sees. Page 1 appears three times,
// because the close box and the tab click leave it in place, and page 5 twice, because the close
// box is refused there too. Page 2 has no button and is passed without a step.
TEST(CalibrationWizard, PagesMoveForwardAndOnlyDoneCloses) {
    R465 scale;
    scale.script({frame("CAL"), frame("CLSFR.05"), frame("LOAD 0"), frame("LOAD 5"), frame("CAL")});
    qm::testkit::TempEnv env;
    const win::WindowSettings places(env.path("Steelyard.Ini"));
    win::HeadlessUi ui;
    std::vector<int> pages;
    // Every page with a button opens with it in hand.
    auto look = [&](win::Window& w) {
        pages.push_back(w.choice("?SHEET1"));
        // Indexed by page number less one, with null for the page without a button. The table ends
        // at page 5, so look() must not be used on the error page, which is page 6.
        const char* buttons[] = {"?BTNSTARTCALIBRATION", nullptr, "?BTNSCALEISCLEAR",
                                 "?BTNWEIGHTPLACED", "?CLOSE"};
        if (const char* b = buttons[w.choice("?SHEET1") - 1]) {
            EXPECT_EQ(w.focus(), w.id(b)) << b;
        }
    };
    const std::string c = st::kCalibrationCaption;
    ui.then(c, [&](win::Window& w) {
        look(w);
        win::user::closeBox(w);  // refused
    });
    ui.then(c, [&](win::Window& w) {
        look(w);
        win::user::chooseTab(w, "?SHEET1", 5);  // the tabs do not turn the pages
    });
    ui.then(c, [&](win::Window& w) {
        look(w);
        EXPECT_TRUE(win::user::click(w, "?BTNSTARTCALIBRATION"));
    });
    ui.then(c, [&](win::Window& w) {
        look(w);
        EXPECT_TRUE(win::user::click(w, "?BTNSCALEISCLEAR"));
    });
    ui.then(c, [&](win::Window& w) {
        look(w);
        EXPECT_TRUE(win::user::click(w, "?BTNWEIGHTPLACED"));
    });
    ui.then(c, [&](win::Window& w) {
        look(w);
        win::user::closeBox(w);
    });
    ui.then(c, [&](win::Window& w) {
        look(w);
        EXPECT_TRUE(win::user::click(w, "?CLOSE"));
    });
    // The call returns only after the last step has pressed "Done", so the checks below see the
    // complete run.
    EXPECT_EQ(st::CalibrateR465(scale.driver, places), 0);
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 3, 4, 5, 5}));
    // No step may be left over: a wizard that closed early would otherwise pass with its later
    // steps never run.
    EXPECT_EQ(ui.stepsLeft(), 0u);
    EXPECT_EQ(ui.unscriptedCloses(), 0);
}

// A page that tells the user to press a button names it as the button reads.
TEST(CalibrationWizard, EveryPageNamesItsButtonAsItReads) {
    R465 scale;
    qm::testkit::TempEnv env;
    const win::WindowSettings places(env.path("Steelyard.Ini"));
    win::HeadlessUi ui;
    int quoted = 0;
    ui.then(st::kCalibrationCaption, [&](win::Window& w) {
        for (win::ControlId tab : w.members("?SHEET1")) {
            std::string button;
            // Names are collected first and compared after the loop, because a text may come
            // before its button among the tab's children.
            std::vector<std::string> named;
            for (win::ControlId c : w.children(tab)) {
                const std::string text = w.text(c);
                if (w.kind(c) == win::ControlKind::Button) {
                    button = text;
                } else if (const size_t at = text.find("press the \""); at != std::string::npos) {
                    // 11 is the length of the search text, its opening quote included, so the name
                    // starts right after that quote and runs to the next one.
                    const size_t from = at + 11;
                    named.push_back(text.substr(from, text.find('"', from) - from));
                }
            }
            for (const std::string& n : named) {
                EXPECT_EQ(n, button);
                ++quoted;
            }
        }
        // The close box is refused, so the next step still finds the first page and can start the
        // calibration.
        win::user::closeBox(w);
    });
    ui.then(st::kCalibrationCaption,
            [](win::Window& w) { win::user::click(w, "?BTNSTARTCALIBRATION"); });
    ui.then(st::kCalibrationCaption, [](win::Window& w) { win::user::click(w, "?BTNTERMINATE"); });
    // With a silent scale the start leads to the error page, where the last step can end the
    // wizard.
    scale.bench.sim.set({.condition = sim::Condition::Silent});
    st::CalibrateR465(scale.driver, places);
    // Guards the comparison above, which would pass unnoticed if no text matched the search.
    EXPECT_EQ(quoted, 3);
}

TEST(CalibrationWizard, TheErrorPageTerminates) {
    R465 scale;
    scale.bench.sim.set({.condition = sim::Condition::Silent});
    qm::testkit::TempEnv env;
    const win::WindowSettings places(env.path("Steelyard.Ini"));
    win::HeadlessUi ui;
    // Starts at 0, which is no page, so the final check also fails if the second step never runs.
    int shown = 0;
    const std::string c = st::kCalibrationCaption;
    ui.then(c, [](win::Window& w) { win::user::click(w, "?BTNSTARTCALIBRATION"); });
    ui.then(c, [&](win::Window& w) {
        shown = w.choice("?SHEET1");
        EXPECT_EQ(w.focus(), w.id("?BTNTERMINATE"));
        EXPECT_FALSE(win::user::click(w, "?CLOSE"));  // "Done" is on the success page only
        EXPECT_TRUE(win::user::click(w, "?BTNTERMINATE"));
    });
    st::CalibrateR465(scale.driver, places);
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(ui.unscriptedCloses(), 0);
}
