/*
 * Builds the WeighStation window and drives the scale from its events. A timer tick copies slot
 * 1's reading to a worker, which reads the driver; the done event brings the result back to be
 * stored, shown and uploaded. The station's poll flag keeps ticks from starting a read during
 * startup, configuration, shutdown or another read, while reading_ says that a worker holds the
 * driver. Button presses and bridge messages work the same driver, so they go through whenIdle and
 * wait for that read to end. Init must sign on before the window opens, and opened() must finish
 * restoring the scales before it lets polling begin.
 */
#include "weighstation/program/main_window.hpp"

#include "common/gen_lib.hpp"
#include "common/split_string.hpp"
#include "common/win_api.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/ui.hpp"
#include "weighstation/program/display.hpp"

namespace qm::station {

namespace {

using win::ControlDef;
using win::ControlKind;

// In hundredths of a second: 33 gives a tick every 330 ms, so ten ticks put 3.3 seconds between
// user checks.
constexpr int kTimerHundredths = 33;
// About every three seconds: a killed user's service ends soon after, the bridge is not busied.
constexpr int kTicksBetweenUserChecks = 10;
// The one signal code that ReadSignal acts on; a signal with another code is dropped.
constexpr int32_t kNewText = 901;

// Builds the labels of the View All tab, so slotLabel(2, "BTNZERO") gives "?SCALE2BTNZERO".
// std::to_string widens the BYTE to an integer, which yields the digit and not the character with
// that code.
std::string slotLabel(BYTE slot, const char* part) {
    return "?SCALE" + std::to_string(slot) + part;
}

// Lists the window's controls as rows tied together by label. Each row that serves as a parent
// stands before the rows that name it. The labels are the only link to the routines below, so
// renaming one here means renaming it there too.
std::vector<ControlDef> controls() {
    std::vector<ControlDef> rows{
        {.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
        {.kind = ControlKind::Item, .label = "?FILECLOSE", .text = "&Close", .parent = "?FILEMENU"},
        {.kind = ControlKind::Option, .label = "?OPTIONVIEW", .cell = {0, 0}},
        {.kind = ControlKind::Radio,
         .label = "?OPTIONVIEW:SINGLE",
         .text = "View Single Scale",
         .parent = "?OPTIONVIEW",
         .cell = {0, 0}},
        {.kind = ControlKind::Radio,
         .label = "?OPTIONVIEW:ALL",
         .text = "View All Scales",
         .parent = "?OPTIONVIEW",
         .cell = {0, 1}},
        {.kind = ControlKind::String,
         .label = "?OPERATINGMODEMSG",
         .text = "Scale Operates In: Postal/Shipping Mode",
         .cell = {0, 1}},
        {.kind = ControlKind::Sheet, .label = "?MAINSHEET", .cell = {1, 0, 1, 2}},
        {.kind = ControlKind::Tab,
         .label = "?TABVIEWSINGLE",
         .text = "View Single",
         .parent = "?MAINSHEET"},
        {.kind = ControlKind::Option,
         .label = "?OPTSELECTSCALE",
         .parent = "?TABVIEWSINGLE",
         .cell = {0, 0, 1, 3}},
    };
    // Radio n stands in column n - 1, so scale 1 is in column 0 and scale 4 in column 3.
    for (int n = 1; n <= 4; ++n) {
        rows.push_back({.kind = ControlKind::Radio,
                        .label = "?OPTSELECTSCALE:" + std::to_string(n),
                        .text = "Show Scale " + std::to_string(n),
                        .parent = "?OPTSELECTSCALE",
                        .cell = {0, n - 1}});
    }
    // Rows without a parent here belong directly to the View Single tab; the loop after the array
    // fills that in. Only the pages of ?SHEETINFO and their contents name their own parent. The
    // order of those pages matters, since the code selects them by number: 1 properties, 2
    // diagnostic, 3 unconnected.
    const ControlDef single[] = {
        {.kind = ControlKind::String, .label = "?SINGLESCALETITLE", .cell = {1, 0, 1, 3}},
        {.kind = ControlKind::String, .label = "?SINGLESCALEUSERNAME", .cell = {2, 0, 1, 3}},
        {.kind = ControlKind::String,
         .label = "?LOC:SINGLESCALEDISPLAY",
         .cell = {3, 0, 1, 3},
         .font = {.points = 16, .weight = win::kWeightBold},
         .align = win::Align::Right},
        {.kind = ControlKind::String, .label = "?SINGLESCALEERRMSG", .cell = {4, 0, 1, 3}},
        {.kind = ControlKind::Button,
         .label = "?SINGLESCALEBTNCONFIGURE",
         .text = "Connect",
         .cell = {5, 0}},
        {.kind = ControlKind::Button,
         .label = "?SINGLESCALEBTNZERO",
         .text = "Zero",
         .cell = {5, 1}},
        {.kind = ControlKind::Button,
         .label = "?SINGLESCALEBTNRESET",
         .text = "Reset",
         .cell = {5, 2}},
        // The reading chooses its page (the scale's properties, a diagnostic, how to
        // connect one): no tabs to click.
        {.kind = ControlKind::Sheet,
         .label = "?SHEETINFO",
         .cell = {6, 0, 1, 3},
         .tabStrip = false},
        {.kind = ControlKind::Tab,
         .label = "?SHEETINFO:TABNORMAL",
         .text = "Properties",
         .parent = "?SHEETINFO"},
        {.kind = ControlKind::String,
         .label = "?LOC:SINGLESCALEPROP:LINE1",
         .parent = "?SHEETINFO:TABNORMAL",
         .cell = {0, 0}},
        {.kind = ControlKind::String,
         .label = "?LOC:SINGLESCALEPROP:LINE2",
         .parent = "?SHEETINFO:TABNORMAL",
         .cell = {1, 0}},
        {.kind = ControlKind::String,
         .label = "?LOC:SINGLESCALEPROP:LINE3",
         .parent = "?SHEETINFO:TABNORMAL",
         .cell = {2, 0}},
        {.kind = ControlKind::Tab,
         .label = "?SHEETINFO:TABDIAGNOSTIC",
         .text = "Diagnostic",
         .parent = "?SHEETINFO"},
        {.kind = ControlKind::Text,
         .label = "?LOC:SINGLESCALEDIAGMSG",
         .parent = "?SHEETINFO:TABDIAGNOSTIC",
         .cell = {0, 0}},
        {.kind = ControlKind::Tab,
         .label = "?SHEETINFO:TABUNCONNECTED",
         .text = "Unconnected",
         .parent = "?SHEETINFO"},
        {.kind = ControlKind::String,
         .text = "Use \"Connect\" button above, to set up the scale.",
         .parent = "?SHEETINFO:TABUNCONNECTED",
         .cell = {0, 0}},
    };
    // Taken by value because the array is const: the copy gets its parent and is then moved into
    // the list.
    for (ControlDef d : single) {
        if (d.parent.empty()) {
            d.parent = "?TABVIEWSINGLE";
        }
        rows.push_back(std::move(d));
    }
    // The second page of ?MAINSHEET, so its choice number is 2, which DisplayScaleReading tests
    // before it touches the single view's information pages.
    rows.push_back({.kind = ControlKind::Tab,
                    .label = "?TABVIEWALL",
                    .text = "View All",
                    .parent = "?MAINSHEET"});
    for (BYTE n = 1; n <= 4; ++n) {
        const std::string group = slotLabel(n, "GROUP");
        const int row = n - 1;
        rows.push_back({.kind = ControlKind::Group,
                        .label = group,
                        .text = "Scale " + std::to_string(n),
                        .parent = "?TABVIEWALL",
                        .cell = {row, 0}});
        rows.push_back({.kind = ControlKind::String,
                        .label = slotLabel(n, "TITLE"),
                        .parent = group,
                        .cell = {0, 0, 1, 3}});
        rows.push_back({.kind = ControlKind::String,
                        .label = slotLabel(n, "USERNAME"),
                        .parent = group,
                        .cell = {1, 0, 1, 3}});
        // Written out because slotLabel puts its prefix first: the reading's label is
        // "?LOC:SCALE1DISPLAY", not "?SCALE1DISPLAY".
        rows.push_back({.kind = ControlKind::String,
                        .label = "?LOC:SCALE" + std::to_string(n) + "DISPLAY",
                        .parent = group,
                        .cell = {2, 0},
                        .align = win::Align::Right});
        rows.push_back({.kind = ControlKind::String,
                        .label = slotLabel(n, "ERRMSG"),
                        .parent = group,
                        .cell = {2, 1, 1, 2}});
        rows.push_back({.kind = ControlKind::Button,
                        .label = slotLabel(n, "BTNCONFIGURE"),
                        .text = "Connect",
                        .parent = group,
                        .cell = {3, 0}});
        rows.push_back({.kind = ControlKind::Button,
                        .label = slotLabel(n, "BTNZERO"),
                        .text = "Zero",
                        .parent = group,
                        .cell = {3, 1}});
        rows.push_back({.kind = ControlKind::Button,
                        .label = slotLabel(n, "BTNRESET"),
                        .text = "Reset",
                        .parent = group,
                        .cell = {3, 2}});
    }
    // The wizard's button starts nothing: kept for the window's routines, never shown.
    rows.push_back({.kind = ControlKind::Button,
                    .label = "?BTNRUNWIZARD",
                    .text = "Run Scale Setup Wizard",
                    .cell = {2, 0},
                    .hidden = true,
                    .disabled = true});
    // Init makes this the window's close control, and the File menu's Close item posts its press
    // here, so both take one path.
    rows.push_back(
        {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close", .cell = {2, 1}});
    return rows;
}

}  // namespace

// The context and station are kept by reference and must outlive the window. The commands object
// gets this window as its view, through which it calls back to show, title or zero. The predicate
// given to users_ accepts only programs whose bits include kUsesScaleService.
MainWindow::MainWindow(program::Context& context, Station& station, ConfigureHook configure)
    : context_(context),
      station_(station),
      configure_(std::move(configure)),
      placement_(station.settingsFile()),
      link_(window()),
      commands_(station, *this),
      users_(
          kProgramCode, [](int32_t bits) { return (bits & desktop::kUsesScaleService) != 0; },
          desktop::startOf(context.commandLine()), kTicksBetweenUserChecks) {}

MainWindow::~MainWindow() = default;

// Starts the timer well before the scales are restored. That works because Init has already raised
// the poll flag, so early ticks find a poll in progress and start nothing.
void MainWindow::build() {
    window().add(controls());
    window().setTimer(kTimerHundredths);
}

// Returns Benign once the window is open, Notify when the sign-on result is 1, and Cancel after
// reporting another sign-on failure. A result other than Benign from the base class is passed on
// before any of the window's own setup.
win::Level MainWindow::Init() {
    context_.error().SetProcedureName(kProcedure);
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    // Raised before build() starts the timer and lowered only at the end of opened(), so no worker
    // reads the driver while the slots are being read and restored here.
    station_.setPollInProgress(true);
    build();
    setCloseControl("?CLOSE");
    setTitle(windowTitle(station_.customization));
    window().hideWindow();
    GBS g{};
    g.VERSIONNO = GBS::kVersion;
    g.GROUPSIZE = GBS::kSize;
    g.MYCOMPLETEEXEPATH = common::cGenLib().AppCompletePathName();
    g.MYAPPLICATIONCODE = kProgramCode;
    // The handle and the event go together: the bridge wakes this window with kBridgeWakeUp, and
    // TakeWindowEvent answers by fetching the signal.
    g.MYMAINWINDOWHANDLE = link_.handle();
    g.MYDESIGNATEDEVENT = desktop::kBridgeWakeUp;
    g.MYBINARYINDICATORSA = 1 | 256 | 2048;
    g.MYBINARYINDICATORSB = 0;
    // Kept in a member because Kill signs off only when it is 0. Its starting value of -1 covers
    // an Init that ended before reaching this call.
    signOn_ = BRIDGE_SIGNON(&g, 0);
    if (signOn_ == 1) {
        return win::Level::Notify;  // another WeighStation runs: this one ends
    }
    if (signOn_ != 0) {
        desktop::reportSignOnFailure(signOn_);
        return win::Level::Cancel;
    }
    Open();
    window().setChoice("?OPTIONVIEW", 1);
    window().setChoice("?OPTSELECTSCALE", 1);
    // Page 3 is the Unconnected page, shown until a reading chooses another.
    window().setChoice("?SHEETINFO", 3);
    window().setText("?LOC:SINGLESCALEDISPLAY", "");
    window().setText("?SINGLESCALEERRMSG", "");
    // Each slot's texts and stored reading are emptied before its driver is read, so nothing is
    // left over if the read brings no new values.
    for (BYTE n = 1; n <= 4; ++n) {
        window().setText("?LOC:SCALE" + std::to_string(n) + "DISPLAY", "");
        window().setText(slotLabel(n, "ERRMSG"), "");
        clearScaleReading(station_.reading(n));
        station_.readSlot(n);
        DisplayScaleReading();
    }
    setModeLine(modeLine(station_.IsPrecisionMode()));
    // Uses the same procedure name under which Kill stores the placement; the two must stay equal
    // for the window to find its place again.
    placement_.Fetch(kProcedure, window());
    return win::Level::Benign;
}

win::Level MainWindow::Kill() {
    // Raised for good: from here on a late timer tick can start no read on a driver that is being
    // given up.
    station_.setPollInProgress(true);
    reads_.cancel();
    // A start refused by the bridge (another instance runs) leaves the running service's
    // area and sign-on alone.
    if (signOn_ == 0) {
        // The scale area is cleared while the program is still signed on; the sign-off has to come
        // after it.
        UploadScaleInfo(true);
        if (const int32_t r = BRIDGE_SIGNOFF(); r != 0) {
            rt::message("Bridge Sign-Off: Err #" + std::to_string(r), "Scale");
        }
    }
    const win::Level l = WindowManager::Kill();
    // A start that ended before the window opened has no placement worth storing, so the saved one
    // is left as it was.
    if (wasOpened()) {
        placement_.Update(kProcedure, window());
    }
    context_.error().SetProcedureName();
    return l;
}

// A case that breaks goes on to the base class; one that returns Benign ends the event here. So
// opening is handled entirely by opened(), and a close that only hides the window never reaches
// the base class's closing.
win::Level MainWindow::TakeWindowEvent() {
    switch (eventCode()) {
        case win::events::OpenWindow:
            opened();
            return win::Level::Benign;
        case win::events::CloseWindow:
            // Both conditions must hold to hide the window. With no close signal and users still
            // present it hides and goes on serving; a nonzero signal or users_.gone() lets the
            // close through.
            if (BRIDGE_WASCLOSEHIDDENSERVERSIGNAL() == 0 && !users_.gone()) {
                window().hideWindow();
                return win::Level::Benign;
            }
            break;
        case win::events::Timer:
            startPoll();
            endWhenUsersAreGone();
            break;
        case kReadDone:
            pollDone();
            break;
        case desktop::kBridgeWakeUp:
            ReadSignal();
            break;
        default:
            break;
    }
    return WindowManager::TakeWindowEvent();
}

// Finishes the startup that Init began. The slot is shown once before the restore, so the window
// has content during the wait, and again after it, because the restored scale can have another
// zero capability and reading. The poll flag is lowered last: a tick before that would read the
// driver while it is being restored.
void MainWindow::opened() {
    UploadScaleInfo(true);
    ShowSlot();
    SelectConnectButton();
    win::setCursor(win::Cursor::Wait);
    station_.RestoreScales();
    win::setCursor(win::Cursor::Normal);
    ShowSlot();
    window().enable("?BTNRUNWIZARD");
    UploadScaleInfo(false);
    station_.setPollInProgress(false);
}

// Its last user signing off ends the service with the close signal; a user that was killed
// sends none, so the service looks for itself whether any of its users still runs.
void MainWindow::endWhenUsersAreGone() {
    // Posting the event sends the decision back through TakeWindowEvent, where users_.gone() keeps
    // the close from being turned into a hide.
    if (users_.tick()) {
        post(win::events::CloseWindow);
    }
}

// Hands one read of slot 1 to the worker and returns at once; the result arrives as kReadDone. The
// poll flag and reading_ are set before the job is submitted, so no second read can slip in.
bool MainWindow::startPoll() {
    if (station_.PollInProgress()) {
        return false;
    }
    station_.setPollInProgress(true);
    // Separate from the poll flag, which is also up during startup and configuration, when no
    // kReadDone would come to run a deferred action. whenIdle therefore tests this one.
    reading_ = true;
    scale::cScaleDriver* driver = &station_.slotDriver();
    // The worker fills its own copy, so the window can go on showing the station's reading
    // meanwhile. Only the driver is shared, and whenIdle keeps the button routines off it.
    SCALEREADING start = station_.reading(1);
    reads_.submit([driver, start](const std::stop_token&) {
        SCALEREADING r = start;
        driver->ReadScale(sizeof r, &r);
        return r;
    });
    return true;
}

void MainWindow::pollDone() {
    // When the job gives no result the last reading stays. The rest still runs, since polling
    // would stop for good if the flag were not lowered.
    if (auto r = reads_.take()) {
        station_.reading(1) = *r;
    }
    reading_ = false;
    DisplayScaleReading();
    UploadScaleInfo(false);
    station_.setPollInProgress(false);
    // The list is moved out and emptied before it runs, so an action that opens a dialog, under
    // which new polls and presses may come, cannot change the list being walked. The actions run
    // in the order they were asked for, for example Zero and then Reset.
    auto actions = std::move(afterRead_);
    afterRead_.clear();
    for (auto& action : actions) {
        action();
    }
}

// Runs the action at once when no worker has the driver, otherwise leaves it for pollDone. Code
// that touches a driver from a button or a bridge message must come through here.
void MainWindow::whenIdle(std::function<void()> action) {
    if (reading_) {
        afterRead_.push_back(std::move(action));
    } else {
        action();
    }
}

void MainWindow::UploadScaleInfo(bool clear) {
    station_.upload(clear, link_.handle());
}

// Shows slot 1 in both tabs at once, so switching tabs needs no redraw. Title and user are written
// every time, the reading only when there is a view of it.
void MainWindow::DisplayScaleReading() {
    const SCALEREADING& r = station_.reading(1);
    const TitleView t = titleView(r);
    for (const char* title : {"?SCALE1TITLE", "?SINGLESCALETITLE"}) {
        window().setText(title, t.title);
        window().setFontColour(title, t.titleColour);
    }
    for (const char* user : {"?SCALE1USERNAME", "?SINGLESCALEUSERNAME"}) {
        window().setText(user, t.userName);
        window().setFontColour(user, t.userColour);
    }
    // Without a view the former weight, colours and error texts stay on the screen.
    if (const auto v = readingView(r)) {
        for (const char* display : {"?LOC:SCALE1DISPLAY", "?LOC:SINGLESCALEDISPLAY"}) {
            window().setText(display, v->display);
            window().setBackground(display, v->background);
            window().setFontColour(display, v->text);
        }
        window().setText("?SCALE1ERRMSG", v->slotError);
        window().setText("?SINGLESCALEERRMSG", v->singleError);
    }
    // The information pages belong to the single view, so they are left alone while View All,
    // choice 2, is in front.
    if (window().choice("?MAINSHEET") <= 1) {
        switch (infoPane(r.READINGCODE)) {
            case InfoPane::Unconnected:
                // Selected only when another page is showing, so an unconnected scale does not
                // cause a new selection at every poll.
                if (window().choice("?SHEETINFO") != 3) {
                    window().setChoice("?SHEETINFO", 3);
                }
                break;
            case InfoPane::Properties:
                ShowProperties();
                break;
            case InfoPane::Diagnostic:
                ShowDiagnostic();
                break;
            case InfoPane::Unchanged:
                break;
        }
    }
}

void MainWindow::ShowDiagnostic() {
    window().unhide("?SHEETINFO");
    window().setChoice("?SHEETINFO", 2);
    window().setText("?LOC:SINGLESCALEDIAGMSG",
                     diagnosticText(station_.slotDriver(), station_.reading(1)));
}

void MainWindow::ShowProperties() {
    window().unhide("?SHEETINFO");
    window().setChoice("?SHEETINFO", 1);
    const PropertyLines p = propertyLines(station_.slotDriver());
    const char* lines[] = {"?LOC:SINGLESCALEPROP:LINE1", "?LOC:SINGLESCALEPROP:LINE2",
                           "?LOC:SINGLESCALEPROP:LINE3"};
    // The bound of 3 must match the labels above and the text and colour arrays of PropertyLines.
    for (int i = 0; i < 3; ++i) {
        window().setText(lines[i], p.text[i]);
        window().setFontColour(lines[i], p.colour[i]);
    }
}

// Slot 1 has a second Zero button in the single view, and the two must agree.
void MainWindow::SetZeroButtons(BYTE slot, bool canZero) {
    window().setDisabled(slotLabel(slot, "BTNZERO"), !canZero);
    if (slot == 1) {
        window().setDisabled("?SINGLESCALEBTNZERO", !canZero);
    }
}

// Puts the selector back on scale 1, even when the user has just picked another, because the
// single view shows slot 1's reading.
void MainWindow::ShowSlot() {
    window().setChoice("?OPTSELECTSCALE", 1);
    // Every slot's Zero follows its own driver: the empty slots 2 to 4 offer none.
    for (BYTE n = 1; n <= 4; ++n) {
        SetZeroButtons(n, station_.binding(n).CURRSCALE->HasZeroCapability() != 0);
    }
    DisplayScaleReading();
}

void MainWindow::SelectConnectButton() {
    window().setChoice("?OPTIONVIEW", 1);
    window().select("?SINGLESCALEBTNCONFIGURE");
}

// Expects that no poll is in flight; its callers get here through whenIdle. The buttons stay
// disabled through the zeroing, the read and the reopening, and then follow the driver's
// capability again, so a scale that cannot zero keeps them disabled.
void MainWindow::ZeroScale(BYTE slot) {
    SetZeroButtons(slot, false);
    Binding b;
    station_.GetSlotScale(slot, b);
    b.CURRSCALE->ZeroScale();
    if (station_.readSlot(slot) != 0) {
        DisplayScaleReading();
    }
    ResetScale(slot);
    SetZeroButtons(slot, b.CURRSCALE->HasZeroCapability() != 0);
}

// The reopening is only requested; the read that follows directly gives the driver its next call.
// The result is shown whatever readSlot returns, so a scale that fails after the reset is seen at
// once.
void MainWindow::ResetScale(BYTE slot) {
    Binding b;
    station_.GetSlotScale(slot, b);
    b.CURRSCALE->RequestReopen();
    station_.readSlot(slot);
    DisplayScaleReading();
}

void MainWindow::ConfigureSlot(BYTE slot) {
    if (configure_) {
        // The dialog works the driver on this thread while the window's timer goes on under
        // it: no poll may start a read of the same driver meanwhile.
        const bool polling = station_.PollInProgress();
        station_.setPollInProgress(true);
        configure_(station_, slot);
        station_.setPollInProgress(polling);
    }
    SetZeroButtons(slot, station_.slotDriver().HasZeroCapability() != 0);
    clearScaleReading(station_.reading(slot));
    // Settings are written and the area uploaded only when readSlot returns nonzero; otherwise the
    // stored settings stay as they were. The upload here spares users of the service the wait for
    // the next poll.
    if (station_.readSlot(slot) != 0) {
        DisplayScaleReading();
        station_.WriteScaleSettings(slot);
        UploadScaleInfo(false);
    }
}

// The base class handles the press first, and its result is returned whatever is done here.
win::Level MainWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    const win::ControlId f = field();
    auto is = [&](const std::string& label) { return f == window().id(label); };
    if (is("?FILECLOSE")) {
        post(win::events::Accepted, "?CLOSE");
    } else if (is("?OPTIONVIEW")) {
        SelectConnectButton();
    } else if (is("?OPTSELECTSCALE")) {
        ShowSlot();
    }
    for (BYTE n = 1; n <= 4; ++n) {
        const bool single = n == 1;
        if (is(slotLabel(n, "BTNCONFIGURE")) || (single && is("?SINGLESCALEBTNCONFIGURE"))) {
            // The slot number is captured by value because the action may run after this loop has
            // ended, when pollDone calls it.
            whenIdle([this, n] { ConfigureSlot(n); });
        } else if (is(slotLabel(n, "BTNZERO")) || (single && is("?SINGLESCALEBTNZERO"))) {
            whenIdle([this, n] { ZeroScale(n); });
        } else if (is(slotLabel(n, "BTNRESET")) || (single && is("?SINGLESCALEBTNRESET"))) {
            whenIdle([this, n] { ResetScale(n); });
        }
    }
    return l;
}

// Takes one signal for each wake-up. The text is copied into the action, since the message is
// local and the command may have to wait for a read to finish.
void MainWindow::ReadSignal() {
    MSG1 m{};
    if (BRIDGE_GETNEXTSIGNAL(&m) != kNewText) {
        return;
    }
    whenIdle([this, text = m.TEXTMESSAGE.str()] { commands_.take(text); });
}

// Shown first, then brought forward: the window is normally hidden, and focus has to land on
// something visible.
void MainWindow::popUp() {
    window().showWindow();
    bringToFront();
}

void MainWindow::bringToFront() {
    const common::cWinAPI api;
    api.SetForegroundWindow(link_.handle());
    window().select("?SINGLESCALEBTNCONFIGURE");
}

void MainWindow::setTitle(const std::string& title) {
    window().setCaption(title);
}

void MainWindow::setModeLine(const std::string& text) {
    window().setText("?OPERATINGMODEMSG", text);
}

// The command's way to the button routine. ReadSignal has already waited for the worker, so the
// driver is free here.
void MainWindow::zeroScale(BYTE slot) {
    ZeroScale(slot);
}

}  // namespace qm::station
