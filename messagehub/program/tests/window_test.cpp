// MessageHub's main window driven headless, signed on to the bridge of a user of its own,
// against the SOAP stand-in: start-up lines and scan, the close rule, the menu tools with
// their log lines and viewers, the build variants and the test-build tools.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "messagehub/program/menu_tools.hpp"
#include "messagehub/program/tests/hub_fixture.hpp"
#include "messagehub/program/windows/log_viewer.hpp"
#include "messagehub/program/windows/main_window.hpp"
#include "platform/os/window_port.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/user.hpp"
#include "switchboard/switchboard.h"
#include "testkit/files.hpp"
#include "testkit/process.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace qm::hub {
namespace {

using testing::texts;
using win::user::click;

constexpr BuildSwitches kDelivered{};
constexpr BuildSwitches kDebug{.enableDebugging = true};
constexpr BuildSwitches kVarlo{.varloTestVersion = true};
constexpr BuildSwitches kTestServer{.useTestServer = true};

const std::string kActivityViewer = "  Display the Activity Log";
const std::string kVersionViewer = "  Display the Version Control Log";

class HubWindow : public testing::HubFixture {
  protected:
    // Runs the main window with the steps given to `ui` (each for the main window unless it
    // names a viewer), ended by a close-down after the last one.
    void run(const BuildSwitches& switches,
             std::vector<std::pair<std::string, win::HeadlessUi::Step>> steps) {
        hub = std::make_unique<Hub>(switches, places());
        program::Context c = context();
        MainWindow w(c, *hub);
        window = &w;
        win::HeadlessUi ui;
        for (auto& [caption, step] : steps) {
            ui.then(caption.empty() ? mainWindowTitle(switches) : caption, std::move(step));
        }
        ui.then(mainWindowTitle(switches), [](win::Window& m) { m.post(win::events::CloseDown); });
        w.Run();
        problems = ui.problems();
        window = nullptr;
    }
    // A step on the main window, shown first so that its menus are within reach.
    static std::pair<std::string, win::HeadlessUi::Step> on(std::function<void(win::Window&)> f) {
        return {"", [f](win::Window& w) {
                    w.showWindow();
                    f(w);
                }};
    }
    static std::pair<std::string, win::HeadlessUi::Step> viewer(
        const std::string& caption, std::function<void(win::Window&)> f) {
        return {caption, std::move(f)};
    }
    static std::pair<std::string, win::HeadlessUi::Step> press(const char* label) {
        return on([label](win::Window& w) { EXPECT_TRUE(click(w, label)) << label; });
    }

    std::unique_ptr<Hub> hub;
    MainWindow* window = nullptr;
    std::vector<std::string> problems;
};

TEST_F(HubWindow, StartsHiddenSignedOnWithItsStartupLineAndTheScan) {
    fs::create_directories(uploadFolder());
    testkit::writeFile(uploadFolder() + "/STATS-80000-100-1-12-77.Qmz", "x");
    bool hidden = false;
    int32_t running = 0;
    std::vector<std::string> lines;
    run(kDelivered, {{"", [&](win::Window& w) {
                          hidden = w.windowHidden();
                          lines = texts(hub->logs.activity());
                          BRIDGE_ISAPPLICATIONRUNNING(25, &running);
                      }}});
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(hidden);
    ASSERT_EQ(lines.size(), 1u) << "a separator on an empty log is left out";
    EXPECT_EQ(lines[0], "STARTUP -- UseTestServer=0 EnableDebugging=0");
    EXPECT_NE(running, 0);
    ASSERT_EQ(hub->scan.rows().size(), 1u);
    EXPECT_EQ(hub->scan.rows()[0].productAbbrevName, "ALMANAC");
    int32_t after = -1;
    BRIDGE_ISAPPLICATIONRUNNING(25, &after);
    EXPECT_EQ(after, 0) << "signed off when the window closed";

    // The next start finds the old lines and puts the new one above a separator.
    run(kDebug, {});
    const std::vector<std::string> again = texts(hub->logs.activity());
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], "STARTUP -- UseTestServer=0 EnableDebugging=1");
    EXPECT_EQ(again[1], "--");
}

TEST_F(HubWindow, ItsMenuBarOffersOnlyMenusWithSomethingToChoose) {
    std::map<std::string, bool> reachable;
    run(kDelivered, {on([&](win::Window& w) {
            for (const char* m :
                 {"?FILEMENU", "?SOAPMENU", "?VIEWMENU", "?WINDOWMENU", "?HELPMENU"}) {
                reachable[m] = w.reachable(m);
            }
        })});
    const std::map<std::string, bool> expected = {{"?FILEMENU", true},
                                                  {"?SOAPMENU", true},
                                                  {"?VIEWMENU", true},
                                                  {"?WINDOWMENU", true},
                                                  {"?HELPMENU", false}};
    EXPECT_EQ(reachable, expected) << "the Help menu has no item";
}

// Other programs reach the hidden frame through the bridge: the show signal and the text
// command both map it, so that its menus come within the user's reach.
TEST_F(HubWindow, TheBridgesShowRequestsMapTheHiddenFrame) {
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"signal 204", [] { EXPECT_EQ(BRIDGE_SIGNALTOAPPLICATION(25, 204), 1); }},
        {"SetTopmost", [] { EXPECT_EQ(BRIDGE_SENDTEXTTOAPPLICATION(25, "SetTopmost"), 1); }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        bool hiddenBefore = false;
        bool shown = false;
        const auto waitForIt = [&](win::Window& w) {
            // The request comes back as the bridge's event, perhaps through another thread.
            for (int i = 0; i < 200 && w.windowHidden() && !w.hasEvents(); ++i) {
                std::this_thread::sleep_for(10ms);
            }
        };
        std::vector<std::pair<std::string, win::HeadlessUi::Step>> steps = {
            {"", [&, request = request](win::Window& w) {
                 hiddenBefore = w.windowHidden();
                 request();
                 waitForIt(w);
             }}};
        // Each request takes a few events (the bridge's, the text's, the show's).
        for (int i = 0; i < 4; ++i) {
            steps.emplace_back("", waitForIt);
        }
        steps.emplace_back("", [&](win::Window& w) { shown = !w.windowHidden(); });
        run(kDelivered, std::move(steps));
        EXPECT_TRUE(problems.empty());
        EXPECT_TRUE(hiddenBefore);
        EXPECT_TRUE(shown);
    }
}

TEST_F(HubWindow, ClosingFromTheMenuOrTheCloseBoxOnlyHides) {
    bool hiddenByMenu = false;
    bool hiddenByBox = false;
    run(kDebug, {press("?FILECLOSE"),
                 {"",
                  [&](win::Window& w) {
                      hiddenByMenu = w.windowHidden();
                      w.showWindow();
                      win::user::closeBox(w);
                  }},
                 {"", [&](win::Window& w) { hiddenByBox = w.windowHidden(); }}});
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(hiddenByMenu);
    EXPECT_TRUE(hiddenByBox);
    EXPECT_EQ(texts(hub->logs.activity()).front(), "STARTUP -- UseTestServer=0 EnableDebugging=1");
}

TEST_F(HubWindow, PingAndTestExchangeLeaveTheirLinesAndShowTheActivityLog) {
    const std::string answer(300, 'v');
    standIn.setAnswer(answer);
    bool shownAfterPing = false;
    std::string viewerTop;
    run(kDelivered,
        {press("?SOAPPINGSERVER"),
         on([&](win::Window&) { shownAfterPing = window->viewers().open(kActivityLog); }),
         viewer(kActivityViewer, [&](win::Window& v) { viewerTop = v.cell("?LOGLIST", 1, 2); }),
         press("?SOAPSERVERTESTRESPONSE"), press("?SOAPSERVERTESTRESPONSE"),
         on([&](win::Window&) { standIn.setFault(true); }), press("?SOAPSERVERTESTRESPONSE")});
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(shownAfterPing);
    EXPECT_EQ(viewerTop, "Explicit PING of Soap Funct #4: http://127.0.0.1:" + standIn.port() +
                             "  --  Succeeded");
    const std::vector<std::string> lines = texts(hub->logs.activity());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("Test signal Failed. Code=3: ")) << lines[0];
    EXPECT_EQ(lines[1], "Test signal Succeeded. " + answer.substr(0, 200));
    EXPECT_EQ(lines[2], lines[1]);
    EXPECT_EQ(lines[3], viewerTop);
    std::vector<std::string> payloads;
    for (const StandInCall& c : standIn.calls()) {
        if (c.function == kServerTestFunction) {
            payloads.push_back(c.payload);
        }
    }
    EXPECT_EQ(payloads, (std::vector<std::string>{"Client-1", "Client-2", "Client-3"}));
}

// An address with a user name and password in it: every line the exchanges leave in the log
// shows the address without them, also the refusal of the address itself.
TEST_F(HubWindow, CredentialsInTheServerAddressNeverReachTheLog) {
    soap("Address", "http://user:secret@192.0.2.10");
    soap("Port", "8080");
    run(kDelivered, {press("?SOAPSERVERTESTRESPONSE"), press("?SOAPPINGSERVER")});
    const std::vector<std::string> lines = texts(hub->logs.activity());
    ASSERT_GE(lines.size(), 2u);
    bool refusalShown = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        refusalShown = refusalShown || line.find("http://***@192.0.2.10:8080") != std::string::npos;
    }
    EXPECT_TRUE(refusalShown) << lines.front();
}

TEST_F(HubWindow, AReleasedVersionDownloadFromTheMenuIsLoggedStoredAndShown) {
    rt::iniWrite(ini(), "VersionControlDownload", "AllowDownload", "1");
    standIn.setAnswer(
        qmzOfXml("<?xml version=\"1.0\"?><Versions><Product><Name>Almanac</Name>"
                 "<Version>9.2</Version></Product></Versions>"));
    std::string versionTop;
    size_t versionRows = 0;
    bool bothShown = false;
    run(kDelivered,
        {press("?SOAPFORCEVERSIONCONTROLDOWNLOAD"), on([&](win::Window&) {
             bothShown =
                 window->viewers().open(kActivityLog) && window->viewers().open(kVersionControlLog);
         }),
         // A second download while the viewer is open: it reloads with the new lines.
         press("?SOAPFORCEVERSIONCONTROLDOWNLOAD"), viewer(kVersionViewer, [&](win::Window& v) {
             versionTop = v.cell("?LOGLIST", 1, 2);
             versionRows = v.rows("?LOGLIST");
         })});
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(bothShown);
    const std::vector<std::string> once{
        "END Download", "Succeeded", "BEGIN Download:  Server=http://127.0.0.1:" + standIn.port()};
    std::vector<std::string> twice = once;
    twice.push_back("--");
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(texts(hub->logs.versionControl()), twice);
    EXPECT_EQ(versionTop, "END Download");
    EXPECT_EQ(versionRows, twice.size());
    EXPECT_EQ(texts(hub->logs.activity()).front(), "Version Control Download  --  Succeeded");
    EXPECT_NE(xmlOfQmz(testkit::readFile(versionFile())).find("<Version>9.2</Version>"),
              std::string::npos);
    EXPECT_EQ(rt::iniRead(ini(), "VersionControlDownload", "InterlockDate", ""),
              std::to_string(rt::today()));
}

TEST_F(HubWindow, WithTheStartUpInhibitADownloadOnlyStoresTheDateAndShowsTheLogs) {
    bool bothShown = false;
    run(kDelivered, {press("?SOAPFORCEVERSIONCONTROLDOWNLOAD"), on([&](win::Window&) {
                         bothShown = window->viewers().open(kActivityLog) &&
                                     window->viewers().open(kVersionControlLog);
                     })});
    EXPECT_TRUE(bothShown);
    EXPECT_EQ(rt::iniRead(ini(), "VersionControlDownload", "InterlockDate", ""),
              std::to_string(rt::today()));
    EXPECT_TRUE(hub->logs.versionControl().rows().empty());
    EXPECT_EQ(hub->logs.activity().rows().size(), 1u);
    EXPECT_TRUE(standIn.calls().empty());
    EXPECT_FALSE(fs::exists(versionFile()));
}

TEST_F(HubWindow, WithCommunicationSwitchedOffTheToolsLogNothing) {
    soap("CommProhibited", "1");
    rt::iniWrite(ini(), "VersionControlDownload", "AllowDownload", "1");
    run(kDelivered, {press("?SOAPPINGSERVER"), press("?SOAPSERVERTESTRESPONSE"),
                     press("?SOAPFORCEVERSIONCONTROLDOWNLOAD")});
    EXPECT_EQ(texts(hub->logs.activity()),
              std::vector<std::string>{"STARTUP -- UseTestServer=0 EnableDebugging=0"});
    EXPECT_TRUE(hub->logs.versionControl().rows().empty());
    EXPECT_TRUE(standIn.calls().empty());
    EXPECT_EQ(hub->testMessageCount, 0);
}

TEST_F(HubWindow, TheMessagingDownloadChangesNothingButShowsItsLogs) {
    bool shown = false;
    run(kDelivered, {press("?SOAPFORCEMESSAGINGDOWNLOAD"), on([&](win::Window& w) {
                         shown = window->viewers().open(kActivityLog) &&
                                 window->viewers().open(kMessagingLog) &&
                                 !window->viewers().open(kVersionControlLog);
                         EXPECT_EQ(w.icon("?VIEWLOGSMESSAGING"), "~bluechk.ico");
                         EXPECT_EQ(w.icon("?VIEWLOGSVERSIONCONTROLLOG"), "~blank.ico");
                     })});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(standIn.calls().empty());
    EXPECT_EQ(hub->logs.activity().rows().size(), 1u);
    EXPECT_TRUE(hub->logs.log(kMessagingLog)->rows().empty());
}

TEST_F(HubWindow, EachVariantShowsItsOwnTitleAndTestControls) {
    const struct {
        BuildSwitches switches;
        std::string suffix;
        bool frameHidden, resetShown, groupShown, elapsedShown;
        std::string server;
    } cases[] = {
        {kDelivered, "", true, false, false, false, "Server=http://127.0.0.1:" + standIn.port()},
        {kDebug, "  [TEST VERSION]", false, true, true, true,
         "Server=http://127.0.0.1:" + standIn.port()},
        {kVarlo, "  [VARLO TEST VERSION -- Visible -- 1-Minute Interval]", false, true, false, true,
         "Server=http://127.0.0.1:" + standIn.port()},
        {kTestServer, "  (TEST SERVER)", true, false, false, false, "Test Server=127.0.0.1:80"},
    };
    for (const auto& c : cases) {
        std::string title;
        bool frameHidden = false, reset = false, group = false, elapsed = false;
        std::string server;
        run(c.switches, {{"", [&](win::Window& w) {
                              title = w.caption();
                              frameHidden = w.windowHidden();
                              reset =
                                  w.shown("?BTNRESETMESSAGING") && w.enabled("?BTNRESETMESSAGING");
                              group = w.shown("?BTNDELETELOGS") && w.enabled("?SELECTPRODUCT");
                              elapsed = w.shown("?SELAPSEDTIME");
                              server = w.text("?STOOLBARIPDISPLAY");
                          }}});
        EXPECT_EQ(title, "  Quillmark MessageHub -- C7.2 v9.1.11313.1 of 10/27/2014" + c.suffix);
        EXPECT_EQ(frameHidden, c.frameHidden) << c.suffix;
        EXPECT_EQ(reset, c.resetShown) << c.suffix;
        EXPECT_EQ(group, c.groupShown) << c.suffix;
        EXPECT_EQ(elapsed, c.elapsedShown) << c.suffix;
        EXPECT_EQ(server, c.server) << c.suffix;
    }
}

TEST_F(HubWindow, TheTargetedProductEnablesTheMessageViewerButton) {
    size_t rows = 0;
    bool atStart = true, withAlmanac = false, withPrompt = true;
    std::string errorText;
    run(kDebug, {on([&](win::Window& w) {
                     rows = w.rows("?SELECTPRODUCT");
                     atStart = w.enabled("?BTNOPENMSGVIEWER");
                     EXPECT_TRUE(win::user::choose(w, "?SELECTPRODUCT", "Almanac"));
                 }),
                 on([&](win::Window& w) {
                     withAlmanac = w.enabled("?BTNOPENMSGVIEWER");
                     EXPECT_EQ(window->selectedProduct(), 12);
                     EXPECT_TRUE(click(w, "?BTNOPENMSGVIEWER"));
                     EXPECT_TRUE(win::user::choose(w, "?SELECTPRODUCT", 1));
                 }),
                 // No viewer opens: the control library's error window comes instead.
                 viewer(" MessageHubControl  -- List of Last Error Condition",
                        [&](win::Window& e) {
                            errorText = e.text("?SERRORSTRING");
                            EXPECT_TRUE(click(e, "?CLOSE"));
                        }),
                 on([&](win::Window& w) { withPrompt = w.enabled("?BTNOPENMSGVIEWER"); })});
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(rows, 11u);
    EXPECT_FALSE(atStart);
    EXPECT_TRUE(withAlmanac);
    EXPECT_FALSE(withPrompt);
    EXPECT_EQ(errorText, "There are no Errors.");
}

TEST_F(HubWindow, DeleteAllLogsEmptiesTheFourLogsInADebugBuildOnly) {
    std::vector<size_t> viewerRows;
    run(kDebug,
        {on([&](win::Window&) {
             for (const LogKind& k : kLogKinds) {
                 hub->logs.log(k.id)->addLine("a line of log " + std::to_string(k.id));
             }
         }),
         press("?BTNDELETELOGS"),
         viewer("  Display the Messaging Log",
                [&](win::Window& v) { viewerRows.push_back(v.rows("?LOGLIST")); }),
         viewer(kActivityViewer, [&](win::Window& v) { viewerRows.push_back(v.rows("?LOGLIST")); }),
         on([&](win::Window&) { EXPECT_EQ(win::modelessCount(), 4u); })});
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(viewerRows, (std::vector<size_t>{0, 0}));
    for (const LogKind& k : kLogKinds) {
        EXPECT_EQ(fs::file_size(dataFolder() + "/" + k.fileName), 0u) << k.fileName;
    }
    Hub delivered(kDelivered, places());
    delivered.logs.activity().addLine("kept");
    EXPECT_FALSE(deleteAllLogs(delivered));
    EXPECT_EQ(texts(delivered.logs.activity()).front(), "kept");
}

TEST_F(HubWindow, ResetMessagingWritesTheStampsOnlyInTestBuilds) {
    const struct {
        BuildSwitches switches;
        bool writes;
    } cases[] = {{kDelivered, false}, {kTestServer, false}, {kDebug, true}, {kVarlo, true}};
    for (const auto& c : cases) {
        fs::remove(ini());
        Hub h(c.switches, places());
        EXPECT_EQ(resetMessagingStamps(h), c.writes);
        EXPECT_EQ(h.resetMessaging, c.writes);
        for (const char* key : {"LatestMessageDateStamp", "LatestMessageTimeStamp"}) {
            EXPECT_EQ(rt::iniRead(ini(), "MessagingDownload", key, "none"),
                      c.writes ? "0" : "none");
        }
    }
    // Through its button in a visible test build.
    fs::remove(ini());
    run(kVarlo, {press("?BTNRESETMESSAGING")});
    EXPECT_EQ(rt::iniRead(ini(), "MessagingDownload", "LatestMessageDateStamp", ""), "0");
}

// Signs on to the bridge as another program: one that holds the hidden servers open (bit 256
// clear) or one that does not.
void signOnAsAnotherProgram(const common::WindowLink& link, bool holdsServers) {
    GBS g{};
    g.VERSIONNO = GBS::kVersion;
    g.GROUPSIZE = GBS::kSize;
    g.MYCOMPLETEEXEPATH = "/usr/bin/HubSender";
    g.MYAPPLICATIONCODE = holdsServers ? 1006 : 1005;
    g.MYMAINWINDOWHANDLE = link.handle();
    g.MYDESIGNATEDEVENT = 1024;
    g.MYBINARYINDICATORSA = holdsServers ? 0 : 256;
    ASSERT_EQ(BRIDGE_SIGNON(&g, 0), 0);
}

// The sender's side of the bridge tests: a program that sends MessageHub a text or a signal
// and signs off again. It does not hold the hidden servers unless QM_HUB_HOLDS is set; when
// the last program that holds them signs off, the bridge asks MessageHub to close.
TEST(HubSender, DISABLED_SendsTheText) {
    win::Window w;
    common::WindowLink link(w);
    signOnAsAnotherProgram(link, std::getenv("QM_HUB_HOLDS") != nullptr);
    if (const char* text = std::getenv("QM_HUB_TEXT")) {
        EXPECT_EQ(BRIDGE_SENDTEXTTOAPPLICATION(25, text), 1);
    }
    if (const char* signal = std::getenv("QM_HUB_SIGNAL")) {
        EXPECT_EQ(BRIDGE_SIGNALTOAPPLICATION(25, std::atoi(signal)), 1);
    }
    BRIDGE_SIGNOFF();
}

// A program that holds the hidden servers open until it is killed (it never signs off),
// as a shell does while it runs. It writes the file QM_HUB_READY once it is signed on.
TEST(HubHolder, DISABLED_HoldsTheServers) {
    win::Window w;
    common::WindowLink link(w);
    signOnAsAnotherProgram(link, true);
    testkit::writeFile(std::getenv("QM_HUB_READY"), "signed on");
    std::this_thread::sleep_for(60s);
}

// Runs the sender with its variable ("QM_HUB_TEXT=...") and waits until what it sent has
// reached the window.
void fromAnotherProgram(win::Window& w, const std::string& variable) {
    const int rc = testkit::runProgram(
        {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
         "--gtest_filter=HubSender.DISABLED_SendsTheText"},
        {variable});
    EXPECT_EQ(rc, 0) << variable;
    for (int i = 0; i < 150 && !w.hasEvents(); ++i) {
        std::this_thread::sleep_for(20ms);
    }
}

void sendText(win::Window& w, const std::string& text) {
    fromAnotherProgram(w, "QM_HUB_TEXT=" + text);
}

TEST_F(HubWindow, TheLastProgramHoldingTheHiddenServersClosesItWhenItSignsOff) {
    bool ranOn = false;
    run(kDelivered, {{"", [&](win::Window& w) { fromAnotherProgram(w, "QM_HUB_HOLDS=1"); }},
                     {"", [&](win::Window&) { ranOn = true; }}});
    EXPECT_FALSE(ranOn) << "the window closed";
    EXPECT_EQ(texts(hub->logs.activity()).front(), "SHUTDOWN");
}

TEST_F(HubWindow, TextsFromAnotherProgramAreTakenByTheirFirstWord) {
    testing::ServerHolder holder(env);
    ASSERT_TRUE(holder.ready());
    auto& port = dynamic_cast<os::HeadlessWindows&>(os::windowPort());
    bool frontAndShown = false;
    bool pendingAfterText = false;
    size_t rowsAfterText = 9;
    run(kDelivered, {{"", [&](win::Window& w) { sendText(w, "settopmost and more words"); }},
                     {"",
                      [&](win::Window& w) {
                          frontAndShown =
                              port.foreground() == window->handle() && !w.windowHidden();
                          fs::create_directories(uploadFolder());
                          testkit::writeFile(uploadFolder() + "/STATS-80000-100-1-12-77.Qmz", "x");
                          sendText(w, "StatsUpload");
                      }},
                     {"", [&](win::Window& w) {
                          pendingAfterText = hub->scan.pending();
                          rowsAfterText = hub->scan.rows().size();
                          sendText(w, "FILEUPLOAD");
                      }}});
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_TRUE(frontAndShown);
    EXPECT_TRUE(pendingAfterText);
    EXPECT_EQ(rowsAfterText, 0u) << "the list is not refreshed while the program runs";
    EXPECT_TRUE(hub->fileUploadPending);
}

}  // namespace
}  // namespace qm::hub

namespace qm::hub {
namespace {

TEST_F(HubWindow, ALogAskedForTwiceHasOneViewerThatReloads) {
    size_t first = 0, second = 0;
    std::string path, top;
    run(kDelivered, {press("?VIEWLOGSACTIVITYLOG"),
                     viewer(kActivityViewer,
                            [&](win::Window& v) {
                                first = v.rows("?LOGLIST");
                                path = v.text("?SLOGFILEPATHNAME");
                                hub->logs.activity().addLine("one more");
                            }),
                     press("?VIEWLOGSACTIVITYLOG"), viewer(kActivityViewer, [&](win::Window& v) {
                         second = v.rows("?LOGLIST");
                         top = v.cell("?LOGLIST", 1, 2);
                         EXPECT_EQ(v.selectedRow("?LOGLIST"), 1);
                         EXPECT_EQ(win::modelessCount(), 1u);
                     })});
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(top, "one more");
    EXPECT_EQ(path, dataFolder() + "/HubActivity.Mlg");
    EXPECT_EQ(win::modelessCount(), 0u) << "the viewers end with the main window";
}

TEST_F(HubWindow, AllLogsReloadsTheOpenViewerAndOpensTheOthers) {
    size_t rowsBefore = 0, rowsAfter = 0;
    run(kDelivered,
        {press("?VIEWLOGSACTIVITYLOG"),
         viewer(kActivityViewer,
                [&](win::Window& v) {
                    rowsBefore = v.rows("?LOGLIST");
                    hub->logs.activity().addLine("more");
                }),
         press("?VIEWLOGSALLLOGS"),
         viewer(kActivityViewer, [&](win::Window& v) { rowsAfter = v.rows("?LOGLIST"); }),
         on([&](win::Window& w) {
             EXPECT_EQ(win::modelessCount(), 4u);
             for (const LogKind& k : kLogKinds) {
                 EXPECT_EQ(w.icon(k.menuLabel), "~bluechk.ico") << k.menuLabel;
             }
         })});
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(rowsAfter, rowsBefore + 1);
}

TEST_F(HubWindow, AViewerClosedAndOpenedAgainComesBackToItsPlace) {
    const win::Rect moved{40, 30, 300, 160};
    win::Rect back;
    run(kDelivered,
        {press("?VIEWLOGSMESSAGING"),
         viewer("  Display the Messaging Log",
                [&](win::Window& v) {
                    v.userMovedTo(moved);
                    win::user::closeBox(v);
                }),
         press("?VIEWLOGSMESSAGING"),
         viewer("  Display the Messaging Log", [&](win::Window& v) { back = v.windowRect(); })});
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(back, moved);
}

TEST_F(HubWindow, TheWindowMenuArrangesTheOpenViewers) {
    win::Rect activity, version;
    run(kDelivered,
        {press("?VIEWLOGSACTIVITYLOG"), press("?VIEWLOGSVERSIONCONTROLLOG"), on([](win::Window& w) {
             w.setWindowRect({0, 0, 400, 300});
             EXPECT_TRUE(click(w, "?WINDOWTILEVERTICALLY"));
         }),
         viewer(kActivityViewer, [&](win::Window& v) { activity = v.windowRect(); }),
         viewer(kVersionViewer, [&](win::Window& v) { version = v.windowRect(); })});
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(activity, (win::Rect{0, 0, 200, 300}));
    EXPECT_EQ(version, (win::Rect{200, 0, 200, 300}));
}

}  // namespace
}  // namespace qm::hub
