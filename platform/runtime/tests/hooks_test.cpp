/*
 * Checks the services through which a program shows messages, reports stops, writes trace lines,
 * beeps and uses the clipboard. Each call goes to the hook installed for it or, without one, to a
 * default: standard error, a text held in the process, or silence. Scoped hooks and the recorder
 * take over when constructed and put back what was there before when destroyed, so the blocks in
 * these tests set who answers. Standard error is captured before the calls under test and read
 * back after them.
 */
#include "platform/runtime/hooks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/trace.hpp"

using qm::rt::Button;
using qm::rt::Buttons;
using qm::rt::Icon;
using qm::rt::StopChoice;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(Hooks, WithoutHooksTextsGoToStandardErrorAndCallsGoOn) {
    ::setenv(qm::rt::kTraceVariable, "1", 1);
    CaptureStderr();
    // Without a hook a stop must return, or the calls below would never be made.
    qm::rt::stop("Attempt to overflow Extras");
    const Button b =
        qm::rt::message("Date cannot be earlier than 01-26-2014.", "Unsupported Mailing Date",
                        Button::Yes | Button::No, Icon::Exclamation, Button::No);
    // The text brings its own CR LF. The checks below want it to end in one LF, with no CR left
    // anywhere.
    qm::rt::debugOut("cGenLib.AppExecDir loc:appdir=/opt/suite\r\n");
    const std::string err = GetCapturedStderr();

    EXPECT_EQ(b, Button::No) << "the default button";
    EXPECT_NE(err.find("Attempt to overflow Extras\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Unsupported Mailing Date"), std::string::npos) << err;
    EXPECT_NE(err.find("Date cannot be earlier than 01-26-2014."), std::string::npos) << err;
    EXPECT_NE(err.find("cGenLib.AppExecDir loc:appdir=/opt/suite\n"), std::string::npos) << err;
    EXPECT_EQ(err.find('\r'), std::string::npos) << "the trace line end is one LF";
    ::unsetenv(qm::rt::kTraceVariable);
}

TEST(Hooks, TraceLinesReachStandardErrorOnlyWhenAskedFor) {
    struct Case {
        const char* value;  // of the trace variable; null: unset
        bool written;
    };
    // The variable changes several times within one process and each call must follow its current
    // value, so it cannot be read once and remembered. Unset, empty and "0" mean off.
    for (const Case c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"1", true},
                         Case{"yes", true}}) {
        if (c.value == nullptr) {
            ::unsetenv(qm::rt::kTraceVariable);
        } else {
            ::setenv(qm::rt::kTraceVariable, c.value, 1);
        }
        CaptureStderr();
        qm::rt::debugOut("RE Rate Case: RATE028");
        // The message box is the control: its text must appear in all five cases, so a missing
        // trace line is not just a failed capture.
        qm::rt::message("a box text is always shown", "Caption");
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(err.find("RE Rate Case: RATE028") != std::string::npos, c.written)
            << (c.value ? c.value : "(unset)") << ": " << err;
        EXPECT_NE(err.find("a box text is always shown"), std::string::npos) << err;
    }
    ::unsetenv(qm::rt::kTraceVariable);
}

// The requested default counts if it is one of the buttons shown; otherwise the set itself
// decides. Yes and No with Cancel requested gives Yes, No and Cancel with nothing requested gives
// No, and a set left empty once unknown bits are dropped gives Ok.
TEST(Hooks, MessageBoxDefaultsFollowTheButtonSet) {
    struct Case {
        Buttons buttons;
        Button dflt;
        Button expected;
    };
    const std::vector<Case> cases = {
        {static_cast<Buttons>(Button::Ok), Button::None, Button::Ok},
        {0, Button::None, Button::Ok},  // no buttons: OK
        {Button::Yes | Button::No, Button::None, Button::Yes},
        {Button::Yes | Button::No, Button::No, Button::No},
        {Button::Yes | Button::No, Button::Cancel, Button::Yes},  // not in the set
        {Button::Ok | Button::Cancel, Button::Cancel, Button::Cancel},
        {Button::Retry | Button::Cancel, Button::None, Button::Retry},
        {Button::Abort | Button::Retry | Button::Ignore, Button::None, Button::Abort},
        {Button::No | Button::Cancel, Button::None, Button::No},
        {0x1000, Button::None, Button::Ok},  // unknown bits: dropped
    };
    for (const auto& c : cases) {
        CaptureStderr();
        const Button got = qm::rt::message("t", "c", c.buttons, Icon::None, c.dflt);
        // Ends the capture and drops the text, so that the next round can start a capture of its
        // own.
        GetCapturedStderr();
        EXPECT_EQ(got, c.expected) << "buttons " << c.buttons;
    }
}

TEST(Hooks, AnInstalledHookAnswersAndIsRemovedAgain) {
    {
        // Declared before the hook that fills it through a reference, so it outlives the hook.
        std::vector<qm::rt::MessageRequest> seen;
        qm::rt::ScopedMessageHook hook([&](const qm::rt::MessageRequest& r) {
            seen.push_back(r);
            return Button::No;
        });
        EXPECT_EQ(qm::rt::message("Save?", "Setup", Button::Yes | Button::No, Icon::Question),
                  Button::No);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "Save?");
        EXPECT_EQ(seen[0].caption, "Setup");
        EXPECT_EQ(seen[0].icon, Icon::Question);
        EXPECT_EQ(seen[0].buttons, Button::Yes | Button::No);
        // The call named no default. The hook gets the one worked out from the button set, not
        // Button::None.
        EXPECT_EQ(seen[0].defaultButton, Button::Yes);
        // A hook answer outside the set counts as the default button.
        EXPECT_EQ(qm::rt::message("x", "y", static_cast<Buttons>(Button::Ok)), Button::Ok);
    }
    // The block has ended and its hook with it, so the same call falls back to standard error and
    // the first button of the set.
    CaptureStderr();
    EXPECT_EQ(qm::rt::message("Save?", "Setup", Button::Yes | Button::No), Button::Yes);
    EXPECT_NE(GetCapturedStderr().find("Save?"), std::string::npos) << "default again";
}

TEST(Hooks, StopHookReceivesTheMessageAndGoingOnReturns) {
    std::string got;
    qm::rt::ScopedStopHook hook([&](const std::string& m) {
        got = m;
        return StopChoice::GoOn;
    });
    CaptureStderr();
    qm::rt::stop("cComRtTbl:Queue:014.MakeQueue: NULL QUEUE");
    EXPECT_EQ(GetCapturedStderr(), "") << "the hook shows it, not standard error";
    EXPECT_EQ(got, "cComRtTbl:Queue:014.MakeQueue: NULL QUEUE");
}

TEST(HooksDeathTest, EndingAtAStopEndsTheProgram) {
    // The threadsafe style runs the test program anew for the child instead of going on in a bare
    // fork, which matters in a program whose other tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A stop that returned would reach the exit with 0, and the expected code 1 would not match.
    // The empty pattern accepts whatever the child printed.
    EXPECT_EXIT(
        {
            qm::rt::ScopedStopHook hook([](const std::string&) { return StopChoice::EndProgram; });
            qm::rt::stop("fatal");
            std::exit(0);  // not reached when the stop ends the program
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(Hooks, ClipboardIsProcessLocalWithoutAHook) {
    qm::rt::setClipboardText("Query Parameters: 201 301");
    EXPECT_EQ(qm::rt::clipboardText(), "Query Parameters: 201 301");
    {
        // From here to the end of the block both reading and setting go to the recorder, so the
        // text set above must not show through.
        qm::rt::HookRecorder rec;
        EXPECT_EQ(qm::rt::clipboardText(), "") << "the recorder's own clipboard";
        qm::rt::setClipboardText("hooked");
        EXPECT_EQ(rec.clipboard(), "hooked");
        EXPECT_EQ(qm::rt::clipboardText(), "hooked");
    }
    EXPECT_EQ(qm::rt::clipboardText(), "Query Parameters: 201 301") << "local text untouched";

    // Half a hook is no hook, whichever half is missing.
    std::string setSeen;
    {
        // With the getter missing, the setter must not be used either. Otherwise the text would go
        // to the hook while reads still came from the process, and a set text could not be read
        // back.
        qm::rt::ScopedClipboardHook setOnly(
            qm::rt::ClipboardHook{[&](const std::string& t) { setSeen = t; }, nullptr});
        qm::rt::setClipboardText("local");
        EXPECT_EQ(qm::rt::clipboardText(), "local");
    }
    {
        qm::rt::ScopedClipboardHook getOnly(
            qm::rt::ClipboardHook{nullptr, [] { return "hooked"; }});
        EXPECT_EQ(qm::rt::clipboardText(), "local");
    }
    // The setter half was there and still must not have been called.
    EXPECT_EQ(setSeen, "");
}

TEST(Hooks, RecorderRecordsAndAnswersInOrder) {
    qm::rt::HookRecorder outer;
    // A standing answer for the outer recorder. The inner one must neither inherit it nor change
    // it.
    outer.answerMessages(Button::Cancel);
    {
        qm::rt::HookRecorder rec;
        // Single answers are used up in the order given: No for message 1, Yes for message 2.
        // Message 3 finds none left and gets its default button.
        rec.answerMessage(Button::No);
        rec.answerMessage(Button::Yes);
        const Buttons yn = Button::Yes | Button::No;
        EXPECT_EQ(qm::rt::message("1", "", yn), Button::No);
        EXPECT_EQ(qm::rt::message("2", "", yn), Button::Yes);
        EXPECT_EQ(qm::rt::message("3", "", yn, Icon::None, Button::No), Button::No) << "default";
        // Unlike the single answers this one stays, and it goes before the default button No of
        // message 4.
        rec.answerMessages(Button::Yes);
        EXPECT_EQ(qm::rt::message("4", "", yn, Icon::None, Button::No), Button::Yes);
        qm::rt::stop("s1");
        qm::rt::debugOut("line\n");
        ASSERT_EQ(rec.messages().size(), 4u);
        EXPECT_EQ(rec.messages()[2].text, "3");
        EXPECT_EQ(rec.stops(), std::vector<std::string>{"s1"});
        // The line is recorded without its line end.
        EXPECT_EQ(rec.debugLines(), std::vector<std::string>{"line"});
        rec.clear();
        EXPECT_TRUE(rec.messages().empty());
    }
    // The inner recorder put the outer one back.
    EXPECT_EQ(qm::rt::message("5", "", Button::Ok | Button::Cancel), Button::Cancel);
    // Just message 5 arrived here; the four messages and the stop of the inner block stayed with
    // the inner recorder.
    EXPECT_EQ(outer.messages().size(), 1u);
    EXPECT_TRUE(outer.stops().empty());
}

TEST(Hooks, AHookMayUseTheServicesItself) {
    qm::rt::HookRecorder rec;
    // This hook covers the recorder's message hook alone, so the trace line written inside it
    // still reaches the recorder.
    qm::rt::ScopedMessageHook hook([](const qm::rt::MessageRequest& r) {
        qm::rt::debugOut("box: " + r.text);  // would deadlock if hooks ran under the lock
        return Button::Ok;
    });
    qm::rt::message("hello");
    EXPECT_EQ(rec.debugLines(), std::vector<std::string>{"box: hello"});
}

TEST(Hooks, ManyThreadsTraceAtOnce) {
    qm::rt::HookRecorder rec;
    constexpr int kThreads = 8;
    constexpr int kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop goes on changing its variable
        // while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                qm::rt::debugOut("t" + std::to_string(t));
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // Read after the joins, when no thread adds lines any more: 8 times 250 is 2000, and a lost
    // line would show in the count.
    EXPECT_EQ(rec.debugLines().size(), static_cast<size_t>(kThreads * kEach));
}

TEST(Hooks, TheBeepGoesToItsHookAndWithoutOneIsSilent) {
    qm::rt::beep();  // no hook: nothing sounds, nothing stops
    int outer = 0;
    {
        qm::rt::ScopedBeepHook hook([&] { ++outer; });
        qm::rt::beep();
        {
            qm::rt::HookRecorder rec;
            qm::rt::beep();
            qm::rt::beep();
            EXPECT_EQ(rec.beeps(), 2);
            rec.clear();
            EXPECT_EQ(rec.beeps(), 0);
        }
        qm::rt::beep();
    }
    qm::rt::beep();
    // One beep before the recorder's block and one after it. The two inside went to the recorder,
    // and the last came when this hook was gone.
    EXPECT_EQ(outer, 2);
}
