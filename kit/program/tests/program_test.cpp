// The program kit around a small program: the libraries start before its main window opens
// and stop after it and its modeless windows have closed; a second instance starts nothing;
// a main window that fails to open ends the program with its exit code; and the harness ends
// a program whose window never shows instead of hanging.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/single_instance.hpp"
#include "testkit/program/smoke.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/report/qt/qt_printer.hpp"
#include "platform/report/report.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/trace.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/session.hpp"
#include "testkit/process.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::program {
namespace {

using win::ControlKind;

// What the libraries and windows of the test program did, in order.
std::vector<std::string>& journal() {
    // One list for the whole process: it is made on the first call and outlives each test. SetUp()
    // empties it, and a test that runs several programs in a loop has to empty it again before
    // each of them.
    static std::vector<std::string> lines;
    return lines;
}

// Library holds plain function pointers, which can carry no state. The letter is therefore a
// template argument: FakeLibrary<'A'> and FakeLibrary<'B'> have functions of their own, and their
// journal lines tell them apart.
template <char Name>
struct FakeLibrary {
    // The suffix is written when both pointers are set. An expected "start A with objects" thus
    // also checks that the kit handed over its error and settings objects; a single null one
    // leaves plain "start A" and fails the comparison.
    static void start(void* error, void* settings) {
        journal().push_back(std::string("start ") + Name +
                            (error != nullptr && settings != nullptr ? " with objects" : ""));
    }
    static void stop() { journal().push_back(std::string("stop ") + Name); }
};

// The modeless window that MainWindow starts once it is open. It has no control to close it, so
// its journal line shows when the program's close-down, or a termination request, reached it.
class Beside final : public win::WindowManager {
  public:
    win::Level Init() override {
        window().setCaption("Beside");
        Open();
        return win::Level::Benign;
    }
    win::Level Kill() override {
        // Written before the base class closes the window, so the line marks the start of this
        // window's closing.
        journal().push_back("beside closed");
        return WindowManager::Kill();
    }
};

// A modal dialog of the main window, as a Connect button opens one.
class Connect final : public win::WindowManager {
  public:
    win::Level Init() override {
        window().setCaption("Connect");
        window().add({.kind = ControlKind::Button, .label = "?ASK", .text = "Ask"});
        Open();
        return win::Level::Benign;
    }
    win::Level TakeAccepted() override {
        // The signal has to be queued first, because rt::message() does not return until the box
        // is gone. The zero timer fires in the box's own event loop, which is the moment under
        // test.
        if (field() == window().id("?ASK")) {
            // The termination request comes while the message box waits for its answer.
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            rt::message("Really connect?", "Connect", rt::Button::Yes | rt::Button::No,
                        rt::Icon::Question, rt::Button::No);
            // Reached only when the box has let go of the thread. In the journal this line
            // therefore proves that the termination request closed the box and that this handler
            // ran on to its end.
            journal().push_back("asked");
        }
        return WindowManager::TakeAccepted();
    }
    win::Level Kill() override {
        journal().push_back("connect closed");
        return WindowManager::Kill();
    }
};

// The main window of most tests. The level given to the constructor decides whether it opens:
// Benign opens it, and another level makes Init() return early with that level, as a failed
// opening does.
class MainWindow final : public win::WindowManager {
  public:
    MainWindow(Context& c, win::Level init) : context_(c), init_(init) {}
    win::Level Init() override {
        journal().push_back("main opens");
        window().setCaption("Kit Demo");
        window().add({{.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"},
                      {.kind = ControlKind::Button, .label = "?PRINT", .text = "Print"},
                      {.kind = ControlKind::Button, .label = "?CONNECT", .text = "Connect"}});
        setCloseControl("?CLOSE");
        // Leaves before Open(), so no OpenWindow event starts Beside and wasOpened() stays false
        // for Kill(). "main opens" is already in the journal by then, so that line means that
        // Init() was entered, not that a window showed.
        if (init_ != win::Level::Benign) {
            return init_;
        }
        Open();
        // Takes the window's kept place once the window is open; Kill() stores it again under the
        // same name, "Main". The two names must stay equal, or the place stored at one run is not
        // found at the next.
        context_.settings().Fetch("Main", window());
        return win::Level::Benign;
    }
    win::Level TakeAccepted() override {
        if (field() == window().id("?PRINT")) {
            report::Document d{.title = "Kit Demo Printout",
                               .pageWidth = report::pageWidth(report::Orientation::Portrait),
                               .pageHeight = report::pageHeight(report::Orientation::Portrait)};
            d.pages.push_back({.texts = {{.x = 1000, .y = 1000, .text = "Printed by the kit"}}});
            // Goes through the printer installed at this moment, be it the kit's own or one the
            // test put there before. The result is journalled, so a test can tell a refused job
            // from a button that was never pressed.
            journal().push_back(report::printer().print(d) ? "printed" : "not printed");
        }
        if (field() == window().id("?CONNECT")) {
            // Runs the dialog modally inside this handler: the main window goes no further until
            // Connect has closed. That is why "connect closed" stands before "main closed" in the
            // expected journals.
            Connect().Run();
        }
        return WindowManager::TakeAccepted();
    }
    win::Level TakeWindowEvent() override {
        if (eventCode() == win::events::OpenWindow) {
            // Started from the OpenWindow event rather than from Init(), so it exists only beside
            // a main window that did open. startModeless() takes over the ownership.
            win::startModeless(std::make_unique<Beside>());
        }
        if (eventCode() == win::events::BringToFront) {
            journal().push_back("asked to the front");
        }
        return WindowManager::TakeWindowEvent();
    }
    win::Level Kill() override {
        const win::Level l = WindowManager::Kill();
        // A window that never opened has no place worth keeping; without this test a failed start
        // would go on to store one. The base Kill() runs first, and "main closed" is written last,
        // when this window's own closing is complete.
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

// Gives each test a fresh environment and a spec whose main window factory reports back through
// made and debugSwitch. Both keep their initial values when run() ends before it makes a main
// window, which is how tests prove that nothing was opened.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testkit::qtApp();
        journal().clear();
    }
    // The factory captures this, so a spec must not outlive its fixture. The tests share one guard
    // name: a guard still held from an earlier run would turn the next run into a second instance.
    ProgramSpec spec(win::Level init = win::Level::Benign) {
        return {.name = "KitDemo",
                .instanceGuard = "__KitDemo_Test_Guard__",
                .bringFirstToFront = false,
                .libraries = {{"A", FakeLibrary<'A'>::start, FakeLibrary<'A'>::stop},
                              {"B", FakeLibrary<'B'>::start, FakeLibrary<'B'>::stop}},
                .mainWindow = [this, init](Context& c) {
                    // The pointer is for use while the program runs. Tests read iniPath() through
                    // it inside a step and copy the text; after run() they compare the pointer
                    // with null and do not follow it.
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
    // These calls only line up steps; they are carried out during smoke.run(), each once the
    // window with the given caption is there. The INI path is copied before the step that closes
    // the program.
    smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) { ini = made->iniPath(); })
        .press("Kit Demo", "?CLOSE");
    EXPECT_EQ(smoke.run(spec(), {"/debug"}), kExitOk);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    // "beside closed" comes after "main closed" because the kit closes modeless windows once the
    // main window has ended, and before "stop B" because a window may still need the libraries. B
    // was started last and is stopped first.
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

TEST_F(ProgramTest, HelpAndVersionAreAnsweredBeforeAnythingStarts) {
    for (const char* ask : {"--help", "--version"}) {
        journal().clear();
        Smoke smoke;
        ::testing::internal::CaptureStdout();
        // The question is put behind another argument, so it must be found anywhere on the command
        // line and not just in first place.
        EXPECT_EQ(smoke.run(spec(), {"CalledBy=5", ask}), kExitOk) << ask;
        const std::string out = ::testing::internal::GetCapturedStdout();
        // rfind() with position 0 can match at the very start of the text only, so a result of 0
        // means that the output begins with the expected words.
        EXPECT_EQ(
            out.rfind(ask == std::string("--help") ? "Usage: KitDemo" : "KitDemo (Quillmark) ", 0),
            0u)
            << out;
        EXPECT_TRUE(journal().empty()) << ask;
        EXPECT_EQ(made, nullptr) << "no window for " << ask;
        // An ordinary run makes this folder, as the first test shows. Its absence proves that the
        // answer came before the settings were touched.
        EXPECT_FALSE(std::filesystem::exists(env.settings())) << "no settings folder for " << ask;
    }
}

TEST_F(ProgramTest, WindowsBelongToTheProgramsDesktopEntryAndCarryAnIcon) {
    Smoke smoke;
    QString entry;
    QString windowsClass;
    smoke
        .then("Kit Demo",
              [&](win::Window&, qtui::QtUi&) {
                  entry = QGuiApplication::desktopFileName();
                  windowsClass = QCoreApplication::applicationName();
              })
        .press("Kit Demo", "?CLOSE");
    // This run has to come before the registration below. ProgramRegistration declares no
    // destructor that would take its record back, so what it records goes on describing the
    // program afterwards.
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    // Nothing has been recorded for this program here, so the entry's name is made from the spec's
    // name: "KitDemo" gives "quillmark-KitDemo", and the window class is the bare "KitDemo".
    EXPECT_EQ(entry.toStdString(), "quillmark-KitDemo");
    EXPECT_EQ(windowsClass.toStdString(), "KitDemo");
    // A launcher's windows take the class of the shell whose entry they belong to.
    const ProgramRegistration recorded(
        {.about = {.name = "KitDemoStarter", .summary = "Shows a demo"},
         .desktopEntry = "quillmark-Demo"});
    // The recorded identity wins over the spec, whose name is still "KitDemo".
    EXPECT_EQ(programIdentity(spec()).desktopEntry, "quillmark-Demo");
    EXPECT_EQ(programIdentity(spec()).about.summary, "Shows a demo");
    // The class comes from the entry, not from the program's name: "quillmark-Demo" gives "Demo",
    // although the recorded program is "KitDemoStarter". With an empty entry, as in the next line,
    // the program's own name is used.
    EXPECT_EQ(windowClass(programIdentity(spec())), "Demo");
    EXPECT_EQ(windowClass({.about = {.name = "Tool"}, .desktopEntry = ""}), "Tool");
}

TEST_F(ProgramTest, QtsOwnLinesReachStandardErrorOnlyWhenTracesAreAskedFor) {
    for (const bool asked : {false, true}) {
        // nullopt removes the variable, so the first pass is not affected by a setting in the
        // tester's own environment.
        env.set(rt::kTraceVariable, asked ? std::optional<std::string>("1") : std::nullopt);
        Smoke smoke;
        smoke
            .then("Kit Demo",
                  [](win::Window&, qtui::QtUi&) {
                      static const QLoggingCategory engine("qt.webenginecontext");
                      qCInfo(engine) << "GL Type: disabled";
                      qWarning("js: Uncaught ReferenceError");
                  })
            .press("Kit Demo", "?CLOSE");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(smoke.run(spec()), kExitOk);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Compares "found" with "asked", so one line checks both directions: the text must be
        // missing in the first pass and present in the second. One message has a logging category
        // of its own, the other goes through Qt's default one.
        EXPECT_EQ(err.find("GL Type: disabled") != std::string::npos, asked) << err;
        EXPECT_EQ(err.find("js: Uncaught ReferenceError") != std::string::npos, asked) << err;
    }
}

TEST_F(ProgramTest, WindowsOfTheProgramsOwnCloseBeforeTheApplicationGoes) {
    // A QPointer turns null when its widget is destroyed. The page has no parent and deletes
    // itself on close, so a null pointer after run() shows that the close-down really closed it.
    QPointer<QWidget> page;
    Smoke smoke;
    smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) {
        page = new QWidget;
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->show();
        ::raise(SIGTERM);
    });
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    EXPECT_TRUE(page.isNull()) << "a support page outlived the program's close-down";
}

TEST(StartedFromATerminal, OnlyAPersonAtATerminalIsTold) {
    // The last two rows differ from the first in the command line alone: both streams are a
    // terminal, yet a start by another program or by the bridge is not a person's. The two rows
    // before them each lack one of the streams.
    const struct {
        std::string tail;
        bool input, error, told;
    } cases[] = {
        {"", true, true, true},
        {"/debug", true, true, true},
        {"", false, true, false},
        {"", true, false, false},
        {"CalledBy=5", true, true, false},
        {"BridgeStartup=5", true, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startedFromATerminal(rt::CommandLine::fromTail(c.tail), c.input, c.error), c.told)
            << c.tail << " " << c.input << c.error;
    }
}

// Raises the signal at two depths of nested event loops. No step closes a window or answers the
// box, so each closing in the journal follows from the signal.
TEST_F(ProgramTest, SigtermEndsTheProgramInOrderWhateverWindowIsOpen) {
    struct Case {
        const char* name;
        bool fromMessageBox;  // else from the dialog itself
        std::vector<std::string> expected;
    };
    // The window beside the main one closes as soon as the GUI thread is free for it.
    const std::vector<std::string> tail = {"stop B", "stop A"};
    // From the dialog, the thread is soon back in an event loop and Beside goes first. From the
    // box, Connect's handler first runs to its end ("asked") and the dialog and the main window
    // unwind behind it, so Beside is left for the close-down.
    const Case cases[] = {
        {"a modal dialog", false, {"beside closed", "connect closed", "main closed"}},
        {"a message box over the dialog",
         true,
         {"asked", "connect closed", "main closed", "beside closed"}},
    };
    for (const Case& c : cases) {
        journal().clear();
        Smoke smoke;
        smoke.press("Kit Demo", "?CONNECT");
        if (c.fromMessageBox) {
            // Needs no signal of its own: the ?ASK handler queues one before it shows its box.
            smoke.press("Connect", "?ASK");
        } else {
            smoke.then("Connect", [](win::Window&, qtui::QtUi&) { ::raise(SIGTERM); });
        }
        EXPECT_EQ(smoke.run(spec()), kExitOk) << c.name;
        // Puts the full journal together from the common start, the case's own middle and the
        // common tail. For the modal dialog that makes eight lines: three, three and two.
        std::vector<std::string> expected = {"start A with objects", "start B with objects",
                                             "main opens"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(journal(), expected) << c.name;
        EXPECT_TRUE(smoke.problems().empty()) << c.name << ": " << smoke.problems().size();
    }
}

// A start-up error box that the termination request closes, and the box its program shows
// next (as a failed open shows one box after another): the second one is never shown.
void askTwiceAndBeTerminated() {
    // Queued before the box because rt::message() blocks; the timer fires in the box's loop and
    // closes it by way of the signal.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    rt::message("36 - Invalid Data File", "Error", static_cast<rt::Buttons>(rt::Button::Ok),
                rt::Icon::Stop);
    journal().push_back("first box closed");
    bool shown = false;
    QTimer probe;  // runs only inside a box's own loop, and goes with this scope
    probe.setSingleShot(true);
    // If the second box does show, the probe notes it and rejects it, so the test fails on its
    // journal line instead of waiting for a person to answer.
    QObject::connect(&probe, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            box->reject();
        }
    });
    // Starting the timer runs nothing yet. If rt::message() returns without entering a loop, the
    // timeout is never delivered, shown stays false and the timer is destroyed with the function.
    probe.start(0);
    rt::message("Could not open the customer information file", "Error",
                static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
    journal().push_back(shown ? "second box shown" : "second box not shown");
}

// Shows its boxes before Open(), so the request arrives while no window of the program is up.
// Init() still calls Open() and returns Benign: the window does nothing itself to end the program.
class AskingMain final : public win::WindowManager {
  public:
    win::Level Init() override {
        journal().push_back("main opens");
        window().setCaption("Kit Demo");
        askTwiceAndBeTerminated();
        Open();
        return win::Level::Benign;
    }
    win::Level Kill() override {
        journal().push_back("main closed");
        return WindowManager::Kill();
    }
};

TEST_F(ProgramTest, SigtermDuringAStartUpErrorEndsTheProgram) {
    struct Case {
        const char* name;
        bool inLibraryStart;  // else in the main window's Init
        std::vector<std::string> expected;
    };
    // In the first case B's start is replaced, so no "start B" is written, but "stop B" is
    // expected: a library whose start was interrupted is still shut down. "main opens" is missing
    // because the main window is not tried after the request.
    const Case cases[] = {
        {"a library's start",
         true,
         {"start A with objects", "first box closed", "second box not shown", "stop B", "stop A"}},
        {"the main window's opening",
         false,
         {"start A with objects", "start B with objects", "main opens", "first box closed",
          "second box not shown", "main closed", "stop B", "stop A"}},
    };
    for (const Case& c : cases) {
        journal().clear();
        ProgramSpec s = spec();
        if (c.inLibraryStart) {
            // A lambda without captures converts to the plain function pointer that Library holds;
            // one with captures would not compile here.
            s.libraries[1].start = [](void*, void*) { askTwiceAndBeTerminated(); };
        } else {
            s.mainWindow = [](Context&) { return std::make_unique<AskingMain>(); };
        }
        Smoke smoke;
        EXPECT_EQ(smoke.run(s), kExitOk) << c.name;
        EXPECT_EQ(journal(), c.expected) << c.name;
        EXPECT_TRUE(smoke.problems().empty()) << c.name;
        // The ending flag belongs to the process, not to one program. If it stayed set, the next
        // case would find its session already ending.
        EXPECT_FALSE(win::sessionEnding()) << c.name << ": over with the program";
    }
}

TEST_F(ProgramTest, AProgramMayKeepItsPlacesInTheINIOfTheLibraryItIsBuiltAround) {
    Smoke smoke;
    std::string ini;
    smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) { ini = made->iniPath(); })
        .press("Kit Demo", "?CLOSE");
    ProgramSpec s = spec();
    s.iniName = "Shared.ini";
    EXPECT_EQ(smoke.run(s), kExitOk);
    EXPECT_EQ(ini, env.settings() + "/Shared.ini");
}

TEST_F(ProgramTest, ASecondInstanceStartsNothingAndEnds) {
    common::cSingleInstance first;
    // The test itself plays the first instance. The object has to live until run() has returned,
    // since it holds the guard.
    ASSERT_EQ(first.Check("__KitDemo_Test_Guard__", 0, 0), 1);
    Smoke smoke;
    EXPECT_EQ(smoke.run(spec()), kExitOtherInstance);
    // kExitOtherInstance and kExitOk are both 0, so the exit code cannot tell this end from a
    // normal one. The empty journal and the null pointer do.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(made, nullptr);
}

TEST_F(ProgramTest, ASecondStartBringsTheFirstWindowBackFromTheTaskBarAndEnds) {
    Smoke smoke;
    smoke.pause = std::chrono::milliseconds(300);
    bool minimised = false;
    // These results start at the values that fail, so a step that was never carried out cannot
    // pass unnoticed.
    uint8_t secondGoesOn = 1;
    bool restored = false;
    smoke
        .then("Kit Demo",
              [&](win::Window& w, qtui::QtUi& ui) {
                  ui.topWidget(w)->showMinimized();
                  // Recorded so that the restoring proves something: a window that never went down
                  // would also count as not minimised in the next step.
                  minimised = ui.topWidget(w)->isMinimized();
                  // The second start is played inside the running program by asking for the same
                  // guard. The answer 0 means that this instance must not go on; the request to
                  // come forward reaches the main window as a BringToFront event.
                  common::cSingleInstance second;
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
    // The same process can take the guard again, so run() gave it up on its way out. A guard left
    // behind would make the answer 0.
    common::cSingleInstance first;
    EXPECT_EQ(first.Check("__KitDemo_Test_Guard__", 0, 0), 1);
}

TEST_F(ProgramTest, AMainWindowThatDoesNotOpenEndsTheProgramAndStillStopsTheLibraries) {
    Smoke smoke;
    // No steps are lined up because no window shows: the program ends by itself when Init()
    // returns its level. Kill() is still called, hence "main closed", but there is no "beside
    // closed".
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
        journal().clear();
        Smoke smoke;
        std::string ini;
        // Without a main window there is nothing to press, so the refusing pass lines up no steps
        // and ini stays empty, as the last check expects.
        if (goOn) {
            smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) { ini = made->iniPath(); })
                .press("Kit Demo", "?CLOSE");
        }
        ProgramSpec s = spec();
        s.beforeLibraries = [goOn](Context& c) {
            journal().push_back("own start-up");
            // Replaces the settings object inside the Context. iniPath() reads from that object,
            // so it names the new file from here on, while settingsFolder() stays as it was.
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
        EXPECT_EQ(ini, goOn ? env.settings() + "/Elsewhere.ini" : "");
    }
}

// Answers the message boxes shown while it lives, keeping their texts.
class MessageBoxes {
  public:
    // Looks for boxes from a timer, because the code that shows a box is blocked until it is
    // answered; the box's own event loop delivers the ticks. Needs a running application, and must
    // be made before the box appears.
    MessageBoxes() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // The visibility test passes over boxes already answered but not yet destroyed;
                // without it a text could be kept twice.
                if (box != nullptr && box->isVisible()) {
                    texts.push_back(box->text().toStdString());
                    box->accept();
                }
            }
        });
        timer_.start(50);
    }
    // Declared before the timer, so it is destroyed after it: no tick can find the list gone.
    std::vector<std::string> texts;

  private:
    QTimer timer_;
};

// With no printer set up, a program's print goes into a PDF file in the user's documents
// folder (as the desktop's user-dirs name it), and a message box tells the user the file.
TEST_F(ProgramTest, APrintWithoutAPrinterBecomesAPdfInTheDocumentsFolderAndTheUserIsTold) {
    // The print dialog would wait for a person, so the test cannot run where a printer exists.
    // Without pdftotext the content of the file could not be checked.
    if (report::hasPrinter()) {
        GTEST_SKIP() << "a printer is set up: the job would go to the print dialog";
    }
    if (testkit::commandOutput("command -v pdftotext").empty()) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    const std::string documents = env.path("Papers");
    std::filesystem::create_directories(documents);
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete before the program looks for the documents folder.
    std::ofstream(env.root() + "/config/user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
    const report::Printer* during = nullptr;
    MessageBoxes boxes;
    Smoke smoke;
    // Notes the printer while the program is up. After run() it must be gone again, as a printer
    // left installed would carry over into the next program of this process.
    smoke.then("Kit Demo", [&](win::Window&, qtui::QtUi&) { during = report::installedPrinter(); })
        .press("Kit Demo", "?PRINT")
        .close("Kit Demo");
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    EXPECT_TRUE(smoke.problems().empty());
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(report::installedPrinter(), nullptr) << "the kit takes its printer away again";
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "printed"), 1);
    std::vector<std::filesystem::path> pdfs;
    for (const auto& e : std::filesystem::directory_iterator(documents)) {
        pdfs.push_back(e.path());
    }
    // An ASSERT, because the lines below use pdfs[0]. It also shows that one print made exactly
    // one file and that nothing else was left in the folder.
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(pdfs[0].extension(), ".pdf");
    EXPECT_NE(
        testkit::commandOutput("pdftotext '" + pdfs[0].string() + "' -").find("Printed by the kit"),
        std::string::npos);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(pdfs[0].string()), std::string::npos) << boxes.texts[0];
}

// A printer the host installed before (a test's recording one) is the one the program uses.
TEST_F(ProgramTest, APrinterInstalledBeforeTheProgramStays) {
    // Installed before run() and alive until the end of the test. If the kit put its own printer
    // in its place, the recorder would have no job and the ASSERT would stop the test before
    // jobs()[0] is read.
    const report::ScopedRecordingPrinter recorder;
    Smoke smoke;
    smoke.press("Kit Demo", "?PRINT").close("Kit Demo");
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    ASSERT_EQ(recorder.jobs().size(), 1u);
    EXPECT_EQ(recorder.jobs()[0].title, "Kit Demo Printout");
}

TEST_F(ProgramTest, TheHarnessEndsAProgramWhoseWindowNeverShowsUp) {
    Smoke smoke;
    smoke.patience = std::chrono::milliseconds(200);
    // The main window opens normally; only the caption the step waits for does not exist. After
    // 200 ms the harness gives up, names the window in its problem and ends the program, and the
    // last journal line shows that the shut-down ran to its end.
    smoke.press("No Such Window", "?GO");
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    ASSERT_EQ(smoke.problems().size(), 1u);
    EXPECT_NE(smoke.problems()[0].find("No Such Window"), std::string::npos);
    EXPECT_EQ(journal().back(), "stop A");
}

TEST_F(ProgramTest, TheHarnessSaysWhatItCouldNotDo) {
    Smoke smoke;
    // A step that cannot be done is reported and the next one still runs: both failures are listed
    // in order, and close() ends the program.
    smoke.set("Kit Demo", "?NOSUCH", "12").press("Kit Demo", "?NOSUCH").close("Kit Demo");
    EXPECT_EQ(smoke.run(spec()), kExitOk);
    const std::vector<std::string> expected = {"cannot set ?NOSUCH to '12'",
                                               "nothing to press at ?NOSUCH"};
    EXPECT_EQ(smoke.problems(), expected);
}

// A window that is slow to come to what a person would act on next. Its name field shows only
// once it has handled its Go button, and that takes a while: it queues the showing, then waits
// in a loop of its own, as a window behind a message box does. Its OK button comes within
// reach, with a status text, only when an answer arrives, as a worker's would.
class SlowToShow final : public win::WindowManager {
  public:
    // Keeps a reference, so the string must outlive the window.
    explicit SlowToShow(std::string& record) : record_(record) {}
    win::Level Init() override {
        window().setCaption("Slow Demo");
        window().add({{.kind = ControlKind::Button, .label = "?GO", .text = "Go"},
                      {.kind = ControlKind::Entry, .label = "?NAME", .picture = "@s20"},
                      {.label = "?STATUS", .text = "asking"},
                      {.kind = ControlKind::Button, .label = "?OK", .text = "OK"}});
        Open();
        window().hide("?NAME");
        window().disable("?OK");
        answer_.setSingleShot(true);
        QObject::connect(&answer_, &QTimer::timeout, [this] {
            window().setText("?STATUS", "answered");
            window().enable("?OK");
        });
        // 1500 ms lies between the two patience values used below: a step with 5000 ms waits the
        // answer out, one with 200 ms gives up first.
        answer_.start(1500);
        return win::Level::Benign;
    }
    win::Level TakeAccepted() override {
        if (field() == window().id("?GO")) {
            // The event is only queued here, and the 400 ms loop holds up the handling of it. A
            // harness that acted as soon as the press was made would find ?NAME still hidden; one
            // with 200 ms of patience gives up during the wait.
            post(kShowName);
            QEventLoop loop;
            QTimer::singleShot(400, &loop, &QEventLoop::quit);
            loop.exec();
        } else if (field() == window().id("?OK")) {
            // Read before the window closes, while the field still has its value. The record stays
            // empty if this button is never handled.
            record_ = window().value("?NAME").text();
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

  private:
    // The window's own event numbers start at kFirstUserEvent, which keeps them apart from the
    // built-in ones handled in the same method.
    static constexpr win::EventCode kShowName = win::kFirstUserEvent;
    std::string& record_;
    QTimer answer_;
};

TEST_F(ProgramTest, AStepWaitsUntilItsWindowIsReadyForIt) {
    const std::string c = "Slow Demo";
    // Types a name into the field that Go shows, then presses OK, which records it.
    const auto typeAName = [c](Smoke& s, std::string&) {
        s.press(c, "?GO").set(c, "?NAME", "R480").press(c, "?OK");
    };
    struct Case {
        const char* what;
        int patienceMs;
        std::function<void(Smoke&, std::string& record)> steps;
        std::vector<std::string> problems;
        std::string record;
    };
    // In the third case Go's 400 ms outlast the patience of 200 ms, so step 2, the typing, fails.
    // In the fourth ?OK stays disabled for 1500 ms, so step 1 fails. Both windows are ended
    // without a record.
    const Case cases[] = {
        {"the typing waits out Go's handling, the OK button the answer",
         5000,
         typeAName,
         {},
         "R480"},
        {"until() waits for the answer",
         5000,
         [c](Smoke& s, std::string& record) {
             s.until(c, [](const win::Window& w) {
                  return w.text("?STATUS") == "answered";
              }).then(c, [&record](win::Window& w, qtui::QtUi&) {
                 record = w.text("?STATUS");
                 w.post(win::events::CloseDown);
             });
         },
         {},
         "answered"},
        {"a window that keeps its events waiting too long ends",
         200,
         typeAName,
         {"step 2: window 'Slow Demo' never took the events queued for it"},
         ""},
        {"so does one whose button stays out of reach",
         200,
         [c](Smoke& s, std::string&) { s.press(c, "?OK"); },
         {"step 1: window 'Slow Demo' never became ready for it (?OK is disabled)"},
         ""},
    };
    // These windows run without run(), which would otherwise provide the desktop, so the test
    // makes one for all the cases.
    qtui::Desktop desktop;
    for (const Case& k : cases) {
        std::string record;
        Smoke smoke;
        smoke.patience = std::chrono::milliseconds(k.patienceMs);
        k.steps(smoke, record);
        SlowToShow w(record);
        // Carries out the steps around any call that runs a window, here the window's own Run(),
        // instead of around a whole program.
        smoke.during([&] { w.Run(); });
        EXPECT_EQ(smoke.problems(), k.problems) << k.what;
        EXPECT_EQ(record, k.record) << k.what;
    }
}

// A program started under a low limit of open files raises it as far as the system allows,
// and where the system allows too few it says so with both figures and the remedy.
TEST(OpenFiles, ALowLimitIsRaisedAndOneTheSystemHoldsDownIsNamed) {
    // 20 of 20000 goes up to 256 and no further; 4096 is enough and is left alone. 30 of 30 cannot
    // be raised. 20 of 100 is raised to 100, which is still below 256, so the program does not
    // start.
    const struct {
        rlim_t soft;
        rlim_t hard;
        bool starts;
        rlim_t after;  // the soft limit afterwards
    } cases[] = {
        {20, 20000, true, kFilesNeeded},
        {4096, 20000, true, 4096},
        {30, 30, false, 30},
        {20, 100, false, 100},
    };
    for (const auto& c : cases) {
        // Done in a child process, because an ordinary process cannot raise its hard limit again
        // once it is lowered. The exit status tells the failures apart: 10 when the limits could
        // not be set, 1 for a wrong limit or answer, 2 for a wrong text.
        const int status = testkit::inChild([&] {
            const rlimit set{c.soft, c.hard};
            if (::setrlimit(RLIMIT_NOFILE, &set) != 0) {
                return 10;
            }
            const std::optional<std::string> shortage = openFilesShortage("TariffDesk");
            rlimit now{};
            ::getrlimit(RLIMIT_NOFILE, &now);
            // A shortage must be reported exactly when the program may not start, so has_value()
            // equal to starts is the wrong outcome.
            if (now.rlim_cur != c.after || shortage.has_value() == c.starts) {
                return 1;
            }
            // The first figure is the limit the program was started with, not the raised one: for
            // 20 of 100 the text says 20, although the limit is 100 by then.
            const std::string said =
                "TariffDesk cannot start: it may have only " + std::to_string(c.soft) +
                " files open at once (ulimit -n), and the system allows no more than " +
                std::to_string(c.hard) + "; it needs 256. Raise the limit";
            // When the program may start, shortage is empty; the test of starts comes first so
            // that it is not dereferenced then.
            return c.starts || shortage->starts_with(said) ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << c.soft << "/" << c.hard;
    }
}

}  // namespace
}  // namespace qm::program
