// The window manager's run: the order in which handlers see events, posted events behind the
// handler in hand, the close path, and Init and Kill around it all.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/user.hpp"

namespace qm::win {
namespace {

// A procedure that writes down every handler call with the event in hand.
class Recorder : public WindowManager {
  public:
    std::vector<std::string> log;
    Level initLevel = Level::Benign;
    // While set, each CloseWindow is answered with Notify before the base class sees it, so the
    // window is hidden but its run goes on.
    bool refuseClose = false;
    // What wasOpened() answers after the base class's Kill, so a test can tell a run that failed
    // in Init from one that had its window open.
    bool killSawOpened = false;
    // Called by TakeAccepted with the recorder itself, which lets a test post or log from inside
    // the handler without deriving a class. Left empty, it is skipped.
    std::function<void(Recorder&)> onAccepted;

    // Caption and controls are in place before Open. Any initLevel but Benign returns ahead of
    // Open, so such a run has a caption yet never opens its window.
    Level Init() override {
        log.push_back("Init");
        window().setCaption("Recorder");
        window().add({
            {.kind = ControlKind::Button, .label = "?GO", .text = "&Go"},
            {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"},
            {.kind = ControlKind::Entry, .label = "?AMOUNT", .picture = "@n6.2"},
        });
        // Accepting ?CLOSE now leads to a CloseWindow event, which is queued like others: the logs
        // show it after the field handler and after events posted earlier.
        setCloseControl("?CLOSE");
        if (initLevel != Level::Benign) {
            return initLevel;
        }
        Open();
        return Level::Benign;
    }
    // The base class goes first, so killSawOpened holds what is still known after its cleanup. The
    // level returned is the base's own.
    Level Kill() override {
        const Level l = WindowManager::Kill();
        killSawOpened = wasOpened();
        log.push_back("Kill");
        return l;
    }
    // The line is logged before onAccepted runs, so whatever the hook logs follows "Accepted". The
    // base class comes last, and its level decides whether the field handler is called.
    Level TakeAccepted() override {
        log.push_back("Accepted " + window().label(field()));
        if (onAccepted) {
            onAccepted(*this);
        }
        return WindowManager::TakeAccepted();
    }
    // Does not call the base class. A "Field" line in the log proves that TakeAccepted let the
    // event through, since a Notify from there stops it.
    Level TakeFieldEvent() override {
        log.push_back("Field " + window().label(field()));
        return Level::Benign;
    }
    // A refused close returns early; every other event reaches the base class, whether or not it
    // leaves a line. Timer events, for one, pass through unlogged.
    Level TakeWindowEvent() override {
        const EventCode e = eventCode();
        if (e == events::CloseWindow && refuseClose) {
            log.push_back("refused");
            window().hideWindow();
            return Level::Notify;
        }
        if (isUserEvent(e)) {
            log.push_back("User " + std::to_string(e));
            // Only 1222 posts a follower and 1300 posts none, so the chain stops after one link.
            if (e == 1222) {
                post(1300);  // posted from within a posted event: behind what waits already
            }
        } else if (e == events::OpenWindow) {
            log.push_back("Open");
        } else if (e == events::CloseWindow) {
            log.push_back("Close");
        }
        return WindowManager::TakeWindowEvent();
    }
};

// The handler posts 1222 and 1223 and then logs its own end. Both must come after "handler ends"
// and also after "Field ?GO": a posted event waits until the event in hand has passed through all
// its handlers.
TEST(WindowManager, PostedEventsRunAfterTheHandlerInOrder) {
    HeadlessUi ui;
    Recorder r;
    r.onAccepted = [](Recorder& self) {
        if (self.field() == self.window().id("?GO")) {
            self.post(1222);
            self.post(1223);
            self.log.push_back("handler ends");
        }
    };
    ui.then([](Window& w) { user::click(w, "?GO"); });
    // A step of its own, so the click comes only once the events of the first step have run dry:
    // "User 1300" stands before "Accepted ?CLOSE".
    ui.then([](Window& w) { user::click(w, "?CLOSE"); });
    EXPECT_EQ(r.Run(), Level::Benign);
    // 1300, posted while 1222 ran, waits behind 1223 that was already queued.
    const std::vector<std::string> want = {
        "Init",      "Open",      "Accepted ?GO",    "handler ends", "Field ?GO", "User 1222",
        "User 1223", "User 1300", "Accepted ?CLOSE", "Field ?CLOSE", "Close",     "Kill"};
    EXPECT_EQ(r.log, want);
    EXPECT_TRUE(ui.problems().empty());
    // Zero shows that the click on ?CLOSE ended the run, not the driver.
    EXPECT_EQ(ui.unscriptedCloses(), 0);
}

TEST(WindowManager, EventsTheUserCausesWaitBehindThoseAlreadyPosted) {
    HeadlessUi ui;
    Recorder r;
    r.onAccepted = [](Recorder& self) {
        if (self.field() == self.window().id("?GO")) {
            self.post(1222);
        }
    };
    ui.then([](Window& w) {
        user::click(w, "?GO");
        user::click(w, "?CLOSE");  // queued before the handler of ?GO posts 1222
    });
    r.Run();
    // ?CLOSE is accepted before 1222 runs; the CloseWindow it posts comes behind 1222.
    const std::vector<std::string> want = {
        "Init",         "Open",      "Accepted ?GO", "Field ?GO", "Accepted ?CLOSE",
        "Field ?CLOSE", "User 1222", "Close",        "Kill"};
    EXPECT_EQ(r.log, want);
}

// Init returns Notify before it opens the window. Run hands that same level back, and Kill is
// still called once so that cleanup is not skipped.
TEST(WindowManager, InitFailureRunsNoEventButKill) {
    HeadlessUi ui;
    Recorder r;
    r.initLevel = Level::Notify;
    EXPECT_EQ(r.Run(), Level::Notify);
    EXPECT_EQ(r.log, (std::vector<std::string>{"Init", "Kill"}));
    EXPECT_FALSE(r.killSawOpened);
    EXPECT_TRUE(ui.opened().empty());
}

TEST(WindowManager, RefusedCloseKeepsTheWindowUntilTheSessionEnds) {
    HeadlessUi ui;
    Recorder r;
    r.refuseClose = true;
    // The close box raises CloseWindow without any control being accepted, so the log has
    // "refused" with no "Accepted" line before it.
    ui.then([](Window& w) { user::closeBox(w); });
    ui.then([](Window& w) {
        EXPECT_TRUE(w.windowHidden());  // hidden, still running
        user::click(w, "?GO");
    });
    r.Run();
    // Out of steps, the driver asks to close (refused again), then ends the session.
    const std::vector<std::string> want = {"Init",      "Open",    "refused", "Accepted ?GO",
                                           "Field ?GO", "refused", "Kill"};
    EXPECT_EQ(r.log, want);
    EXPECT_TRUE(r.killSawOpened);
    // The one close the driver asked for is the second "refused" in the log.
    EXPECT_EQ(ui.unscriptedCloses(), 1);
}

// Taker lets Recorder log the event, then drops its level and answers Notify, so the accepted
// event goes no further. No step closes the window; the driver does so once it is out of steps.
TEST(WindowManager, NotifyFromASpecificHandlerSkipsTheFieldHandler) {
    struct Taker : Recorder {
        Level TakeAccepted() override {
            Recorder::TakeAccepted();
            return Level::Notify;
        }
    };
    HeadlessUi ui;
    Taker t;
    ui.then([](Window& w) { user::click(w, "?GO"); });
    t.Run();
    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "Field ?GO"), 0);
    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "Accepted ?GO"), 1);
}

TEST(WindowManager, FatalEndsTheRun) {
    struct Ender : Recorder {
        Level TakeAccepted() override {
            Recorder::TakeAccepted();
            return Level::Fatal;
        }
    };
    HeadlessUi ui;
    Ender e;
    // The click comes first, so its accepted event is ahead of 1222 in the queue and the Fatal is
    // returned while 1222 still waits.
    ui.then([](Window& w) {
        user::click(w, "?GO");
        w.post(1222);  // never taken: the run ends with the Fatal
    });
    e.Run();
    EXPECT_EQ(std::count(e.log.begin(), e.log.end(), "User 1222"), 0);
    EXPECT_EQ(e.log.back(), "Kill");
    // The Fatal alone ends the run, so the driver never has to ask for a close, yet Kill still
    // runs.
    EXPECT_EQ(ui.unscriptedCloses(), 0);
}

TEST(WindowManager, EventsPostedFromAWorkerThreadArriveInOrder) {
    HeadlessUi ui;
    Recorder r;
    ui.then([](Window& w) {
        std::thread worker([&w] {
            for (int i = 0; i < 50; ++i) {
                w.post(2000 + i);
            }
        });
        // Joined inside the step: w is only borrowed by the worker, and all 50 posts are queued
        // before the step returns.
        worker.join();
    });
    r.Run();
    std::vector<std::string> user;
    for (const std::string& s : r.log) {
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        if (s.rfind("User ", 0) == 0) {
            user.push_back(s);
        }
    }
    // ASSERT, not EXPECT, because the loop below indexes 50 entries.
    ASSERT_EQ(user.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(user[static_cast<size_t>(i)], "User " + std::to_string(2000 + i));
    }
}

// The step names a caption that never opens. The run must still end, with one problem that names
// the missing window.
TEST(WindowManager, ScriptStepForAnotherWindowIsAProblem) {
    HeadlessUi ui;
    Recorder r;
    ui.then("Some Other Window", [](Window&) { FAIL() << "must not run"; });
    r.Run();
    ASSERT_EQ(ui.problems().size(), 1u);
    EXPECT_NE(ui.problems()[0].find("Some Other Window"), std::string::npos);
}

TEST(WindowManager, TimerEventsDoNotPileUp) {
    HeadlessUi ui;
    struct Ticker : Recorder {
        int ticks = 0;
        Level TakeWindowEvent() override {
            if (eventCode() == events::Timer) {
                ++ticks;
            }
            return Recorder::TakeWindowEvent();
        }
    } t;
    // Five firings in one step make one tick, because a Timer event that already waits stands for
    // the later ones. Each call still returns true. The next step fires after that event was
    // taken, which makes the second tick.
    ui.then([](Window& w) {
        EXPECT_FALSE(HeadlessUi::fireTimer(w));  // no timer set yet
        w.setTimer(33);
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(HeadlessUi::fireTimer(w));
        }
    });
    ui.then([](Window& w) { HeadlessUi::fireTimer(w); });
    t.Run();
    EXPECT_EQ(t.ticks, 2);
}

TEST(WindowManager, NestedModalRunsInsideTheCallersHandler) {
    HeadlessUi ui;
    struct Inner : WindowManager {
        Level Init() override {
            window().setCaption("Inner");
            window().add({{.kind = ControlKind::Button, .label = "?OK"}});
            setCloseControl("?OK");
            Open();
            return Level::Benign;
        }
    };
    struct Outer : Recorder {
        std::string afterInner;
        Level TakeAccepted() override {
            if (field() == window().id("?GO")) {
                // Run returns only when Inner has closed, so afterInner is set after the step on
                // ?OK, and the last step finds Recorder in front again.
                Inner inner;
                inner.Run();
                afterInner = "back";
            }
            return Recorder::TakeAccepted();
        }
    } outer;
    ui.then("Recorder", [](Window& w) { user::click(w, "?GO"); });
    ui.then("Inner", [](Window& w) { user::click(w, "?OK"); });
    ui.then("Recorder", [](Window& w) { user::click(w, "?CLOSE"); });
    outer.Run();
    EXPECT_EQ(outer.afterInner, "back");
    EXPECT_EQ(ui.opened(), (std::vector<std::string>{"Recorder", "Inner"}));
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(ui.unscriptedCloses(), 0);
}

// No HeadlessUi is made here, so nothing could ever deliver a click. The run closes the window
// right after its Open event and still returns Benign.
TEST(WindowManager, WithoutAnyBackendAWindowClosesInsteadOfWaitingForever) {
    rt::HookRecorder rec;  // the trace goes to the debugger stream, not to standard error
    Recorder r;
    EXPECT_EQ(r.Run(), Level::Benign);
    EXPECT_EQ(r.log, (std::vector<std::string>{"Init", "Open", "Close", "Kill"}));
    ASSERT_FALSE(rec.debugLines().empty());
    EXPECT_NE(rec.debugLines().back().find("no window system"), std::string::npos);
}

TEST(BusyCursor, ShowsTheWaitCursorForItsLifeOnly) {
    HeadlessUi ui;
    // A cursor other than the usual one, so the last check proves that the earlier cursor comes
    // back.
    ui.setCursor(Cursor::Cross);
    {
        BusyCursor busy;
        EXPECT_EQ(ui.cursor(), Cursor::Wait);
    }
    EXPECT_EQ(ui.cursor(), Cursor::Cross);
}

}  // namespace
}  // namespace qm::win
