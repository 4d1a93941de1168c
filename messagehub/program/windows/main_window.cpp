/*
 * Runs the hub's frame window from bridge sign-on to shutdown. Init builds the controls, signs on
 * and opens the window; TakeWindowEvent then handles the timer, bridge signals and finished jobs,
 * while TakeAccepted finds the routine for a menu item or button in a table. Tools that call the
 * server run on a worker and come back as an event, so their logs are displayed from the window's
 * own event handling. The worker's jobs and the window work on the one Hub passed in.
 */
#include "messagehub/program/windows/main_window.hpp"

#include <algorithm>

#include "common/win_api.hpp"
#include "messagehub/control/messagehub_control.h"
#include "messagehub/program/menu_tools.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/list_source.hpp"
#include "platform/window/modeless.hpp"
#include "switchboard/switchboard.h"

namespace qm::hub {

namespace {

using win::ControlDef;
using win::ControlKind;

constexpr const char* kProcedure = "Main";
constexpr int32_t kNewText = 901;
constexpr const char* kOpenMark = "~bluechk.ico";
constexpr const char* kClosedMark = "~blank.ico";
constexpr const char* kTestButtons = "?GRPTESTBUTTONS";
constexpr const char* kResetMessaging = "?BTNRESETMESSAGING";
constexpr const char* kElapsedTime = "?SELAPSEDTIME";
constexpr const char* kServerText = "?STOOLBARIPDISPLAY";
constexpr const char* kSelectProduct = "?SELECTPRODUCT";
constexpr const char* kOpenMessageViewer = "?BTNOPENMSGVIEWER";
constexpr win::Rect kDefaultArea{0, 0, 480, 300};
// How often the hub looks whether the programs it serves still run.
constexpr int kUserCheckHundredths = 100;

ControlDef item(const char* label, const char* text, const char* menu) {
    return {.kind = ControlKind::Item, .label = label, .text = text, .parent = menu};
}

// An item of the Window menu that the window manager carries out itself.
ControlDef standard(const char* label, const char* text, win::Standard command) {
    // These labels have no row in kCommands, so TakeAccepted finds no routine for them.
    return {.kind = ControlKind::Item,
            .label = label,
            .text = text,
            .parent = "?WINDOWMENU",
            .standard = command};
}

// The labels are the keys by which kCommands, showVariant and the calls on the window find a
// control, so a label changed here has to change there too. A parent stands ahead of the controls
// that name it.
std::vector<ControlDef> controls() {
    return {
        {.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
        item("?FILECLOSE", "&Close", "?FILEMENU"),
        {.kind = ControlKind::Menu, .label = "?SOAPMENU", .text = "&SOAP"},
        item("?SOAPPINGSERVER", "&Ping the Server", "?SOAPMENU"),
        item("?SOAPFORCEVERSIONCONTROLDOWNLOAD", "Force &Version Control Download", "?SOAPMENU"),
        item("?SOAPFORCEMESSAGINGDOWNLOAD", "Force &Messaging Download", "?SOAPMENU"),
        item("?SOAPSERVERTESTRESPONSE", "Server &Test Response", "?SOAPMENU"),
        {.kind = ControlKind::Menu, .label = "?VIEWMENU", .text = "&View"},
        {.kind = ControlKind::Menu, .label = "?VIEWLOGS", .text = "&Logs", .parent = "?VIEWMENU"},
        item("?VIEWLOGSACTIVITYLOG", "&Activity Log", "?VIEWLOGS"),
        item("?VIEWLOGSVERSIONCONTROLLOG", "&Version Control Log", "?VIEWLOGS"),
        item("?VIEWLOGSUSAGESTATISTICS", "Usage &Statistics Log", "?VIEWLOGS"),
        item("?VIEWLOGSMESSAGING", "Messaging Log", "?VIEWLOGS"),
        {.kind = ControlKind::Separator, .parent = "?VIEWLOGS"},
        item("?VIEWLOGSALLLOGS", "&All Logs", "?VIEWLOGS"),
        {.kind = ControlKind::Menu, .label = "?WINDOWMENU", .text = "&Window", .windowList = true},
        standard("?WINDOWTILEVERTICALLY", "Tile &Vertically", win::Standard::TileVertically),
        standard("?WINDOWTILEHORIZONTALLY", "Tile &Horizontally", win::Standard::TileHorizontally),
        standard("?WINDOWCASCADE", "&Cascade", win::Standard::CascadeWindows),
        {.kind = ControlKind::Menu, .label = "?HELPMENU", .text = "&Help"},
        {.kind = ControlKind::Toolbar, .label = "?TOOLBAR"},
        {.kind = ControlKind::Button,
         .label = "?BTNCLOSE",
         .text = "Close",
         .parent = "?TOOLBAR",
         .icon = "exit.gif",
         .tip = "Close",
         .flat = true},
        {.kind = ControlKind::Group, .label = kTestButtons, .parent = "?TOOLBAR", .boxed = false},
        {.kind = ControlKind::Button,
         .label = "?BTNDELETELOGS",
         .text = "Delete All Logs",
         .parent = kTestButtons,
         .cell = {0, 0}},
        {.kind = ControlKind::Button,
         .label = kOpenMessageViewer,
         .text = "Open Message Viewer",
         .parent = kTestButtons,
         .cell = {0, 1}},
        {.kind = ControlKind::DropList,
         .label = kSelectProduct,
         .parent = kTestButtons,
         .cell = {0, 2}},
        {.kind = ControlKind::String, .label = kServerText, .parent = "?TOOLBAR"},
        {.kind = ControlKind::String, .label = kElapsedTime, .parent = "?TOOLBAR"},
        {.kind = ControlKind::Button,
         .label = kResetMessaging,
         .text = "Reset Messaging",
         .parent = "?TOOLBAR"},
    };
}

void showIf(win::Window& w, const char* label, bool shown) {
    w.setHidden(label, !shown);
    w.setDisabled(label, !shown);
}

}  // namespace

// TakeAccepted stops at the first row whose label matches, so a second row for the same label
// would not be reached. Two labels may share a routine, as the File menu's Close and the toolbar's
// Close do.
const MainWindow::Command MainWindow::kCommands[] = {
    {"?FILECLOSE", &MainWindow::MenuFileExitAccepted},
    {"?BTNCLOSE", &MainWindow::MenuFileExitAccepted},
    {"?SOAPPINGSERVER", &MainWindow::PingServer},
    {"?SOAPFORCEVERSIONCONTROLDOWNLOAD", &MainWindow::ForceVersionControlDownload},
    {"?SOAPFORCEMESSAGINGDOWNLOAD", &MainWindow::ForceMessagingDownload},
    {"?SOAPSERVERTESTRESPONSE", &MainWindow::TestServerResponse},
    {"?VIEWLOGSACTIVITYLOG", &MainWindow::DisplayActivityLog},
    {"?VIEWLOGSVERSIONCONTROLLOG", &MainWindow::DisplayVersionControlLog},
    {"?VIEWLOGSUSAGESTATISTICS", &MainWindow::DisplayUsageStatisticsLog},
    {"?VIEWLOGSMESSAGING", &MainWindow::DisplayMessagingLog},
    {"?VIEWLOGSALLLOGS", &MainWindow::DisplayAllLogs},
    {"?BTNDELETELOGS", &MainWindow::DeleteAllLogs},
    {kOpenMessageViewer, &MainWindow::OpenMessageViewer},
    {kSelectProduct, &MainWindow::SelectProductAccepted},
    {kResetMessaging, &MainWindow::ResetMessaging},
};

// The variant's suffix comes before the test server's mark, so with both present the title ends in
// the suffix followed by "  (TEST SERVER)".
std::string mainWindowTitle(const BuildSwitches& switches) {
    std::string title = "  Quillmark MessageHub -- " + hubVersionText();
    title += variantView(switches).titleSuffix;
    if (switches.useTestServer) {
        title += "  (TEST SERVER)";
    }
    return title;
}

// The context and the hub are held by reference and must outlive the window. Nothing is signed on
// here: signOn_ stays -1 until Init has asked the bridge.
MainWindow::MainWindow(program::Context& context, Hub& hub)
    : context_(context),
      hub_(hub),
      link_(window()),
      commands_(*this),
      viewers_(hub.logs, context.settings()),
      products_(targetedProductList()),
      users_(kMessageHubProgramCode, desktop::holdsHiddenServers,
             desktop::startOf(context.commandLine())) {}

MainWindow::~MainWindow() = default;

// Returns Benign once the window is open. A base class level other than Benign is passed on as it
// is; a refused sign-on gives Notify when another hub runs and Cancel for any other answer, and
// the steps after it are skipped.
win::Level MainWindow::Init() {
    context_.error().SetProcedureName(kProcedure);
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    // The version download waits behind its inhibit unless the settings release it; the
    // messaging download is never carried out by this program.
    hub_.downloader.setInhibit(!versionDownloadAllowed(hub_.places.settingsIni));
    hub_.inhibitMessagingDownload = true;
    hub_.resetMessaging = false;
    // Posting is safe from the worker that runs the download.
    hub_.downloader.onFinished([w = &window()] { w->post(kDownloadEnded); });
    build();
    // A hidden frame still goes through all the steps below, because the bridge and the timer need
    // the window whether or not it can be seen.
    if (!variantView(hub_.switches).frameShown) {
        window().hideWindow();
    }
    if (!signOn()) {
        // Another MessageHub runs (1): this one ends without a word.
        return signOn_ == 1 ? win::Level::Notify : win::Level::Cancel;
    }
    // This is the same mark that statsUploadWaiting sets, so a start counts like such an
    // announcement.
    hub_.scan.markPending();
    // The product list must hold at least one entry, since front() has no meaning on an empty
    // vector. The routine is called directly so that selectedProduct_ and the viewer button agree
    // with the preset name before the user picks anything.
    window().setValue(kSelectProduct, products_.front().name);
    SelectProductAccepted();
    window().setCaption(mainWindowTitle(hub_.switches));
    showVariant();
    for (const LogKind& k : kLogKinds) {
        window().setIcon(k.menuLabel, kClosedMark);
    }
    Open();
    // Reads under the same name that Kill's Update writes under, so the two must change together.
    context_.settings().Fetch(kProcedure, window());
    return win::Level::Benign;
}

void MainWindow::build() {
    // The log viewers open inside the frame.
    window().setFrame(true);
    window().add(controls());
    // The drop list gets the names only. SelectProductAccepted finds the code again by name, so of
    // two products with the same name only the first could be selected.
    std::vector<std::string> names;
    for (const TargetedProduct& p : products_) {
        names.push_back(p.name);
    }
    window().setSource(kSelectProduct, std::make_shared<win::TextListSource>(std::move(names)));
    window().setWindowSize(kDefaultArea.width, kDefaultArea.height);
    // 100 hundredths make one tick a second; each tick reaches users_.tick() in TakeWindowEvent.
    window().setTimer(kUserCheckHundredths);
}

// Keeps the bridge's raw answer in signOn_, because Init needs to tell 1 from the other failures.
// The bridge is asked not to report a failure itself, so the message below is the one place where
// an answer other than 0 or 1 is shown.
bool MainWindow::signOn() {
    signOn_ = bridge_.signOn(
        kMessageHubProgramCode, link_.handle(), kSignOnIndicators,
        {.wakeUpEvent = kBridgeEvent, .bringForward = false, .reportFailure = false});
    // 1: another MessageHub is signed on; this one ends without a word.
    if (signOn_ != 0 && signOn_ != 1) {
        const std::string reason = desktop::signOnFailureReason();
        // With answer 5 and no reason known the text is just "BRIDGE Sign-On Err#5"; a reason
        // follows after a blank line.
        rt::message("BRIDGE Sign-On Err#" + std::to_string(signOn_) +
                        (reason.empty() ? "" : "\r\n\r\n" + reason),
                    std::string(kApplicationName) + " Test");
    }
    return signOn_ == 0;
}

// The button groups go through showIf, which disables what it hides. The elapsed time is a plain
// text with nothing to operate, so hiding it is enough.
void MainWindow::showVariant() {
    const VariantView v = variantView(hub_.switches);
    win::Window& w = window();
    showIf(w, kResetMessaging, v.resetMessagingShown);
    showIf(w, kTestButtons, v.testButtonsShown);
    w.setHidden(kElapsedTime, !v.elapsedTimeShown);
    const std::string server = hub_.downloader.serverDescription(kVersionDownloadFunction);
    w.setText(kServerText, (hub_.switches.useTestServer ? "Test Server=" : "Server=") + server);
}

// The jobs are cancelled first, then the viewers close, and only then does the base class end the
// window. The last call, without a name, ends what Init began with SetProcedureName(kProcedure).
win::Level MainWindow::Kill() {
    soapJobs_.cancel();
    // The viewers read the hub's logs: they end before the window does.
    win::closeModeless();
    const win::Level l = WindowManager::Kill();
    // When Init ended early, as after a refused sign-on, the window was never opened; storing its
    // settings then would replace those of the last real session.
    if (wasOpened()) {
        context_.settings().Update(kProcedure, window());
    }
    context_.error().SetProcedureName();
    return l;
}

// Events go on to the base class after the work done here, with one exception: a close that merely
// hides the frame returns early, so the base class does not see it and the window lives on.
win::Level MainWindow::TakeWindowEvent() {
    switch (eventCode()) {
        case win::events::OpenWindow:
            opened();
            break;
        case win::events::CloseWindow:
            // A close goes through when the bridge has given its signal or when users_ reports its
            // programs gone. If the signal is 0 and gone() is false, as when a user clicks Close
            // while a served program runs, the frame is hidden instead.
            if (BRIDGE_WASCLOSEHIDDENSERVERSIGNAL() == 0 && !users_.gone()) {
                window().hideWindow();
                return win::Level::Benign;
            }
            hub_.logs.activity().addLine("SHUTDOWN");
            break;
        case win::events::Timer:
            if (users_.tick()) {
                // Posting, rather than ending here, sends this close through the same check and
                // the same SHUTDOWN line as any other.
                post(win::events::CloseWindow);
            }
            break;
        case kBridgeEvent:
            readSignal();
            break;
        case kSoapJobDone:
            toolDone();
            break;
        case kDownloadEnded:
            viewers_.refresh(kVersionControlLog);
            viewers_.refresh(kActivityLog);
            break;
        default:
            break;
    }
    return WindowManager::TakeWindowEvent();
}

// Marks the new session in the activity log before the scan is loaded. With the test server on and
// debugging off the line reads "STARTUP -- UseTestServer=1 EnableDebugging=0".
void MainWindow::opened() {
    LogFile& activity = hub_.logs.activity();
    activity.addSeparator();
    activity.addLine(std::string("STARTUP -- UseTestServer=") +
                     (hub_.switches.useTestServer ? "1" : "0") +
                     " EnableDebugging=" + (hub_.switches.enableDebugging ? "1" : "0"));
    char folder[512];
    HUB_INPUTFOLDER(folder, 1);
    // The view spans all 512 bytes, so rt::clip decides where the folder's name ends.
    hub_.scan.load(rt::clip(std::string_view(folder, sizeof folder)));
}

// Fetches one signal for each bridge event. Only kNewText carries a text to act on; a signal with
// another code is fetched and dropped. The text goes to commands_, which was given this window as
// its target.
void MainWindow::readSignal() {
    MSG1 m{};
    if (BRIDGE_GETNEXTSIGNAL(&m) == kNewText) {
        commands_.take(m.TEXTMESSAGE.str());
    }
}

// The base class handles the acceptance before the routine runs, and its level is returned
// whatever the routine does. The table holds labels, so each is turned into an id here for the
// comparison.
win::Level MainWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    const win::ControlId f = field();
    for (const Command& c : kCommands) {
        if (f == window().id(c.label)) {
            (this->*c.routine)();
            break;
        }
    }
    return l;
}

// The job is given the Hub and not the window, which keeps window members out of the worker's
// reach. The list of logs travels along untouched and comes back as the result that toolDone takes
// on kSoapJobDone. The stop token is not looked at, so a job that has begun runs to its end.
void MainWindow::runSoapJob(std::function<void(Hub&)> job, std::vector<int32_t> show) {
    Hub* hub = &hub_;
    soapJobs_.submit([hub, job = std::move(job), show = std::move(show)](const std::stop_token&) {
        job(*hub);
        return ToolDone{show};
    });
}

void MainWindow::toolDone() {
    // When no result is waiting, the event passes without showing anything.
    if (const std::optional<ToolDone> done = soapJobs_.take()) {
        displayLogs(done->show);
    }
}

// The marks are set after the loop, because they are read from the viewers that display has just
// dealt with.
void MainWindow::displayLogs(const std::vector<int32_t>& ids) {
    for (const int32_t id : ids) {
        viewers_.display(id);
    }
    SetLogMenuChecks();
}

void MainWindow::SetLogMenuChecks() {
    for (const LogKind& k : kLogKinds) {
        window().setIcon(k.menuLabel, viewers_.open(k.id) ? kOpenMark : kClosedMark);
    }
}

// Posts the ordinary close event, so this command too may only hide the frame; the CloseWindow
// case decides.
void MainWindow::MenuFileExitAccepted() {
    post(win::events::CloseWindow);
}

void MainWindow::PingServer() {
    runSoapJob([](Hub& h) { h.downloader.ping(kMenuPingFunction, true); }, {kActivityLog});
}

void MainWindow::TestServerResponse() {
    runSoapJob(&sendServerTestSignal, {kActivityLog});
}

void MainWindow::ForceVersionControlDownload() {
    runSoapJob([](Hub& h) { h.downloader.daily(true); }, {kActivityLog, kVersionControlLog});
}

void MainWindow::ForceMessagingDownload() {
    // The messaging download is not carried out by this program: only the logs are shown.
    displayLogs({kActivityLog, kMessagingLog});
}

void MainWindow::DisplayActivityLog() {
    displayLogs({kActivityLog});
}

void MainWindow::DisplayVersionControlLog() {
    displayLogs({kVersionControlLog});
}

void MainWindow::DisplayUsageStatisticsLog() {
    displayLogs({kUsageStatisticsLog});
}

void MainWindow::DisplayMessagingLog() {
    displayLogs({kMessagingLog});
}

void MainWindow::DisplayAllLogs() {
    displayLogs({kActivityLog, kVersionControlLog, kUsageStatisticsLog, kMessagingLog});
}

// The viewers are brought up again only when deleteAllLogs returns true; otherwise they stay as
// they are.
void MainWindow::DeleteAllLogs() {
    if (deleteAllLogs(hub_)) {
        DisplayAllLogs();
    }
}

void MainWindow::OpenMessageViewer() {
    // The viewer is not there to open: what it left in the error queue is shown instead.
    if (HUB_OPENMESSAGEVIEWER(selectedProduct_) == 0) {
        HUB_DISPLAYERRQUEUE();
    }
}

// Code 0 stands for no product. A name that is not in the list gives 0, as does an entry whose own
// code is 0, and in both cases the viewer button is disabled.
void MainWindow::SelectProductAccepted() {
    const std::string chosen = window().value(kSelectProduct).text();
    const auto it = std::ranges::find(products_, chosen, &TargetedProduct::name);
    selectedProduct_ = it == products_.end() ? 0 : it->code;
    window().setDisabled(kOpenMessageViewer, selectedProduct_ == 0);
}

void MainWindow::ResetMessaging() {
    resetMessagingStamps(hub_);
}

void MainWindow::bringToFront() {
    const common::cWinAPI api;
    api.SetForegroundWindow(link_.handle());
    api.SetWindowFocus(link_.handle());
}

void MainWindow::statsUploadWaiting() {
    hub_.scan.markPending();
}

// Sets a flag and returns; nothing is uploaded within the call.
void MainWindow::fileUploadWaiting() {
    hub_.fileUploadPending = true;
}

}  // namespace qm::hub
