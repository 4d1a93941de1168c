// The program kit around a small program: the libraries start before its main window opens
// and stop after it and its modeless windows have closed; a second instance starts nothing;
// a main window that fails to open ends the program with its exit code; and the harness ends
// a program whose window never shows instead of hanging.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "common/program/smoke.hpp"
#include "common/single_instance.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/window/modeless.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::program {
namespace {

using win::ControlKind;

// What the libraries and windows of the test program did, in order.
std::vector<std::string>& journal() {
    // One list serves every test in the process, which is why SetUp() empties it.
    static std::vector<std::string> lines;
    return lines;
}

// The letter is part of the type, so each library gets static functions of its own that need no
// object to know which name to write in the journal.
template <char Name>
struct FakeLibrary {
    static void start(void* error, void* settings) {
        // The suffix appears only when both pointers are set, so an expected line "start A with
        // objects" also checks that the kit handed them over.
        journal().push_back(std::string("start ") + Name +
                            (error != nullptr && settings != nullptr ? " with objects" : ""));
    }
    static void stop() { journal().push_back(std::string("stop ") + Name); }
};

// A modeless window that no script step closes. Its "beside closed" line therefore shows that the
// program's end takes it along, and where in the order that happens.
class Beside final : public win::WindowManager {
  public:
    win::Level Init() override {
        window().setCaption("Beside");
        Open();
        return win::Level::Benign;
    }
    win::Level Kill() override {
        journal().push_back("beside closed");
        return WindowManager::Kill();
    }
};

// The program's main window. It journals its opening and closing, and the level given to it
// decides whether Init() gets as far as Open().
class MainWindow final : public win::WindowManager {
  public:
    MainWindow(Context& c, win::Level init) : context_(c), init_(init) {}
    win::Level Init() override {
        journal().push_back("main opens");
        window().setCaption("Kit Demo");
        window().add({.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"});
        setCloseControl("?CLOSE");
        // Leaves before Open(), so Kill() finds wasOpened() false and does not store the places of
        // a window that was never shown.
        if (init_ != win::Level::Benign) {
            return init_;
        }
        Open();
        // Reads under the section name "Main", the same one Kill() writes; the two must stay
        // equal.
        context_.settings().Fetch("Main", window());
        return win::Level::Benign;
    }
    win::Level TakeWindowEvent() override {
        // Beside is started from the event and not from Init(), so a main window that fails to
        // open never brings it up and the journal then has no "beside closed".
        if (eventCode() == win::events::OpenWindow) {
            win::startModeless(std::make_unique<Beside>());
        }
        if (eventCode() == win::events::BringToFront) {
            journal().push_back("asked to the front");
        }
        return WindowManager::TakeWindowEvent();
    }
    win::Level Kill() override {
        // The base class closes the window first; "main closed" is journalled last, once the
        // settings are written.
        const win::Level l = WindowManager::Kill();
        if (wasOpened()) {
            context_.settings().Update("Main", window());
        }
        journal().push_back("main closed");
        return l;
    }

  private:
    Context& context_;
    win::Level init_;
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testkit::qtApp();
        journal().clear();
    }
    // Describes the test program with two libraries, since one alone could not show the order of
    // stopping. The guard name is the one the tests pass to Check() to play another instance. The
    // factory captures this, so a spec must not outlive its fixture.
    ProgramSpec spec(win::Level init = win::Level::Benign) {
        return {.name = "KitDemo",
                .instanceGuard = "__KitDemo_Test_Guard__",
                .bringFirstToFront = false,
                .libraries = {{"A", FakeLibrary<'A'>::start, FakeLibrary<'A'>::stop},
                              {"B", FakeLibrary<'B'>::start, FakeLibrary<'B'>::stop}},
                .mainWindow = [this, init](Context& c) {
                    // The Context belongs to the running program, so tests read through made only
                    // inside steps; after the run they compare it with null at most, which tells
                    // whether the factory was called.
                    made = &c;
                    debugSwitch = c.commandLine().hasSwitch("/debug");
                    return std::make_unique<MainWindow>(c, init);
                }};
    }
    testkit::TempEnv env;
    Context* made = nullptr;
    bool debugSwitch = false;
};

TEST_F(ProgramTest, LibrariesStartBeforeTheMainWindowAndStopAfterEveryWindowHasClosed) {
    Smoke smoke;
    std::string ini;
    // The path is copied out while the program runs, before the next step presses the button that
    // ends it.
    smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) { ini = made->iniPath(); })
        .press("Kit Demo", "?CLOSE");
    EXPECT_EQ(smoke.run(spec(), {"/debug"}), kExitOk);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    // B started last and stops first. Both stops come after "beside closed", so a library is still
    // up while any of the windows closes.
    const std::vector<std::string> expected = {"start A with objects",
                                               "start B with objects",
                                               "main opens",
                                               "main closed",
                                               "beside closed",
                                               "stop B",
                                               "stop A"};
    EXPECT_EQ(journal(), expected);
    EXPECT_TRUE(debugSwitch);
    EXPECT_EQ(ini, env.settings() + "/KitDemo.ini");
    EXPECT_TRUE(std::filesystem::is_directory(env.settings()));
    EXPECT_EQ(win::modelessCount(), 0u);
}

TEST_F(ProgramTest, AProgramMayKeepItsPlacesInTheINIOfTheLibraryItIsBuiltAround) {
    Smoke smoke;
    std::string ini;
    smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) { ini = made->iniPath(); })
        .press("Kit Demo", "?CLOSE");
    ProgramSpec s = spec();
    // Replaces only the file name taken from the program's name; the folder stays the same.
    s.iniName = "Shared.ini";
    EXPECT_EQ(smoke.run(s), kExitOk);
    EXPECT_EQ(ini, env.settings() + "/Shared.ini");
}

TEST_F(ProgramTest, ASecondInstanceStartsNothingAndEnds) {
    // Holds the guard during the whole run, so the program started below finds an instance already
    // there.
    common::cSingleInstance first;
    ASSERT_EQ(first.Check("__KitDemo_Test_Guard__", 0, 0), 1);
    Smoke smoke;
    EXPECT_EQ(smoke.run(spec()), kExitOtherInstance);
    // An empty journal means no library was started, and the null pointer below means the main
    // window's factory was not reached.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(made, nullptr);
}

TEST_F(ProgramTest, ASecondStartBringsTheFirstWindowBackFromTheTaskBarAndEnds) {
    Smoke smoke;
    // Leaves 300 ms between steps, time for the request to reach the first window and restore it
    // before the second step looks.
    smoke.pause = std::chrono::milliseconds(300);
    bool minimised = false;
    // Starts at 1, the opposite of the expected 0, so the check fails if the step never ran.
    uint8_t secondGoesOn = 1;
    bool restored = false;
    smoke
        .then("Kit Demo",
              [&](win::Window& w, qtui::QtUi& ui) {
                  ui.topWidget(w)->showMinimized();
                  minimised = ui.topWidget(w)->isMinimized();
                  common::cSingleInstance second;
                  // The last argument is 1 here and 0 in the other tests: this second instance
                  // asks for the first one's window, and is itself told not to go on.
                  secondGoesOn = second.Check("__KitDemo_Test_Guard__", 0, 1);
              })
        .then("Kit Demo",
              [&](win::Window& w, qtui::QtUi& ui) { restored = !ui.topWidget(w)->isMinimized(); })
        .close("Kit Demo");
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    EXPECT_TRUE(smoke.problems().empty());
    EXPECT_TRUE(minimised);
    EXPECT_EQ(secondGoesOn, 0);
    EXPECT_TRUE(restored);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "asked to the front"), 1);
}

TEST_F(ProgramTest, AWindowThatHasClosedIsNotAskedForAnyMore) {
    Smoke smoke;
    EXPECT_EQ(smoke.close("Kit Demo").run(spec()), kExitOk);
    common::cSingleInstance first;
    // The same name can be taken again within this process, so the run gave up its guard when it
    // ended.
    EXPECT_EQ(first.Check("__KitDemo_Test_Guard__", 0, 0), 1);
}

TEST_F(ProgramTest, AMainWindowThatDoesNotOpenEndsTheProgramAndStillStopsTheLibraries) {
    Smoke smoke;
    // The script is empty because no window shows up; Kill() still runs, hence "main closed"
    // without "beside closed" in the list.
    EXPECT_EQ(smoke.run(spec(win::Level::Program)), kExitNotOpened);
    const std::vector<std::string> expected = {"start A with objects",
                                               "start B with objects",
                                               "main opens",
                                               "main closed",
                                               "stop B",
                                               "stop A"};
    EXPECT_EQ(journal(), expected);
}

TEST_F(ProgramTest, WorkBeforeTheLibrariesCanEndTheProgramBeforeAnythingStarts) {
    for (const bool goOn : {false, true}) {
        // SetUp() runs once for both passes, so the second pass has to drop the first one's lines
        // itself.
        journal().clear();
        Smoke smoke;
        std::string ini;
        if (goOn) {
            smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) { ini = made->iniPath(); })
                .press("Kit Demo", "?CLOSE");
        }
        ProgramSpec s = spec();
        s.beforeLibraries = [goOn](Context& c) {
            journal().push_back("own start-up");
            // Swapping the settings here, ahead of the libraries and the main window, also moves
            // iniPath(): the second pass expects Elsewhere.ini and not KitDemo.ini.
            c.settings() = win::WindowSettings(c.settingsFolder() + "/Elsewhere.ini");
            return goOn;
        };
        EXPECT_EQ(smoke.run(s), goOn ? kExitOk : kExitNotOpened);
        const std::vector<std::string> expected =
            goOn ? std::vector<std::string>{"own start-up",
                                            "start A with objects",
                                            "start B with objects",
                                            "main opens",
                                            "main closed",
                                            "beside closed",
                                            "stop B",
                                            "stop A"}
                 : std::vector<std::string>{"own start-up"};
        EXPECT_EQ(journal(), expected);
        // When the hook returns false no step is queued, and ini keeps its empty start value.
        EXPECT_EQ(ini, goOn ? env.settings() + "/Elsewhere.ini" : "");
    }
}

TEST_F(ProgramTest, TheHarnessEndsAProgramWhoseWindowNeverShowsUp) {
    Smoke smoke;
    smoke.patience = std::chrono::milliseconds(200);
    smoke.press("No Such Window", "?GO");
    // The missing window is the script's problem and not the program's: after 200 ms the driver
    // asks the open windows to close, the main window ends normally and the exit code is still
    // kExitOk.
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    ASSERT_EQ(smoke.problems().size(), 1u);
    EXPECT_NE(smoke.problems()[0].find("No Such Window"), std::string::npos);
    EXPECT_EQ(journal().back(), "stop A");
}

TEST_F(ProgramTest, TheHarnessSaysWhatItCouldNotDo) {
    Smoke smoke;
    // A step that finds its window but not its control only records a problem, so the script goes
    // on and close() still ends the program.
    smoke.set("Kit Demo", "?NOSUCH", "12").press("Kit Demo", "?NOSUCH").close("Kit Demo");
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    const std::vector<std::string> expected = {"cannot set ?NOSUCH to '12'",
                                               "nothing to press at ?NOSUCH"};
    EXPECT_EQ(smoke.problems(), expected);
}

// Shows its name field only once it has handled its Go button, and that takes a while: it
// queues the showing, then waits in a loop of its own, as a window behind a message box does.
class SlowToShow final : public win::WindowManager {
  public:
    win::Level Init() override {
        window().setCaption("Slow Demo");
        window().add({{.kind = ControlKind::Button, .label = "?GO", .text = "Go"},
                      {.kind = ControlKind::Entry, .label = "?NAME", .picture = "@s20"},
                      {.kind = ControlKind::Button, .label = "?OK", .text = "OK"}});
        Open();
        window().hide("?NAME");
        return win::Level::Benign;
    }
    win::Level TakeAccepted() override {
        if (field() == window().id("?GO")) {
            // Queued before the inner loop starts, so the event stays waiting for the 400 ms that
            // loop lasts. The driver's timer keeps ticking meanwhile and sees hasEvents() true.
            post(kShowName);
            QEventLoop loop;
            QTimer::singleShot(400, &loop, &QEventLoop::quit);
            loop.exec();
        } else if (field() == window().id("?OK")) {
            // Read only on OK, so name stays empty when the window is ended in any other way.
            name = window().value("?NAME").text();
            post(win::events::CloseWindow);
        }
        return WindowManager::TakeAccepted();
    }
    win::Level TakeWindowEvent() override {
        if (eventCode() == kShowName) {
            window().unhide("?NAME");
        }
        return WindowManager::TakeWindowEvent();
    }

    std::string name;

  private:
    static constexpr win::EventCode kShowName = win::kFirstUserEvent;
};

TEST_F(ProgramTest, AStepWaitsUntilItsWindowHasTakenWhatWasQueuedForIt) {
    struct Case {
        int patienceMs;
        std::vector<std::string> problems;
        std::string typed;
    };
    const Case cases[] = {
        // The typing waits out the Go button's handling, which shows the field.
        {5000, {}, "R480"},
        // A window that keeps its events waiting longer than the harness may wait ends.
        {200, {"step 2: window 'Slow Demo' never took the events queued for it"}, ""},
    };
    // No program::run() sets things up here, so the test makes the desktop itself, once for both
    // cases and before the first window.
    qtui::Desktop desktop;
    for (const Case& c : cases) {
        Smoke smoke;
        // The inner loop's 400 ms lie between the two limits: 5000 outlasts it and "R480" is
        // typed, while 200 runs out first, so the typing and the OK press are both dropped.
        smoke.patience = std::chrono::milliseconds(c.patienceMs);
        smoke.press("Slow Demo", "?GO").set("Slow Demo", "?NAME", "R480").press("Slow Demo", "?OK");
        SlowToShow w;
        smoke.during([&] { w.Run(); });
        EXPECT_EQ(smoke.problems(), c.problems) << c.patienceMs;
        EXPECT_EQ(w.name, c.typed) << c.patienceMs;
    }
}

}  // namespace
}  // namespace qm::program
