/*
 * Shows the address check window and carries a check through up to three attempts. check() submits
 * the connecting, connected() starts the first attempt, startAttempt() submits the sending and
 * reading, and answered() either ends the check through finish() or moves on through
 * nextAttempt(). The submitted tasks and the window share exchange_, so the window works on it
 * before a task is submitted or after its result has been taken. The entries, the lines sent, the
 * answer and the checked address are kept as members, from which the display, clipboard and accept
 * methods draw.
 */
#include "webtools/pointverify/windows/check_window.hpp"

#include "platform/profile/profile.hpp"
#include "platform/runtime/hooks.hpp"
#include "webtools/exchange/answer_check.hpp"
#include "webtools/pointverify/windows/request_window.hpp"
#include "webtools/windows/parse_window.hpp"

namespace qm::webtools::pointverify {

namespace {

using win::ControlKind;

// Names the stored window placement; Init() fetches and Kill() updates under this same name.
constexpr const char* kProcedure = "CheckAddress";
constexpr const char* kSheet = "?SHEET";
constexpr const char* kCheckTab = "?CHECKTAB";
constexpr const char* kSetupTab = "?SETUPTAB";
constexpr const char* kFromClipboard = "?COPYFROMCLIPBOARD:BUTTON";
constexpr const char* kToClipboard = "?COPYTOCLIPBOARD:BUTTON";
constexpr const char* kShowVariables = "?SHOWVARIABLES:BUTTON";
// Not one of the stored settings: it starts ticked in each new window, and its control is read
// anew for every attempt.
constexpr const char* kAlgorithm = "?USEDATAMANIPULATIONALGORITHM";
constexpr const char* kDescription = "?RESPONSEDESCRIPTION";
constexpr const char* kStatus = "?RETURNMESSAGE";
constexpr const char* kCheck = "?CHECKADDRESS:BUTTON";
constexpr const char* kClear = "?CLEAR:BUTTON";
constexpr const char* kAccept = "?ACCEPT:BUTTON";
constexpr const char* kCancel = "?CANCEL:BUTTON";
constexpr const char* kTracePrompt = "?TRACELEVELPROMPT";
constexpr const char* kEncodingPrompt = "?ENCODINGPROMPT";
constexpr win::Key kAdvancedKey{win::KeyCode::F9, win::Alt};
// Matches the attempts that chooseLines() tells apart.
constexpr int kAttempts = 3;

// The address entries and the checked fields beside them, one row each.
struct AddressRow {
    const char* prompt;
    const char* entry;
    int entryWidth;
    const char* checked;  // empty: no checked field on this row
};
// The order is a contract: readEntries(), showEntries() and showAnswer() pair these rows by index
// with their own lists of members. A row moved or added here alone would put values in the wrong
// fields.
constexpr AddressRow kRows[] = {
    {"Company:", "?SFIRM", 44, "?RESPONSEFIRMP"},
    {"Address 1:", "?SADDRESS1", 38, "?RESPONSEADDRESS1P"},
    {"Address 2:", "?SADDRESS2", 38, "?RESPONSEADDRESS2P"},
    {"City:", "?SCITY", 15, "?RESPONSECITY"},
    {"State:", "?SSTATE", 2, "?RESPONSESTATE"},
    {"Zip 5:", "?SZIP5", 5, "?RESPONSEZIP5"},
    {"Zip 4:", "?SZIP4", 4, "?RESPONSEZIP4"},
};

// The controls reset by the highlighting (company and state are never marked).
constexpr const char* kMarked[] = {"?RESPONSEFIRMP", "?RESPONSEADDRESS1P", "?RESPONSEADDRESS2P",
                                   "?RESPONSECITY",  "?RESPONSEZIP5",      "?RESPONSEZIP4"};

// The setup controls that the short form hides.
constexpr const char* kAdvanced[] = {
    "?W:DISPLAYXMLREQUEST", "?W:ENABLETRACE",  kTracePrompt, "?W:TRACELEVEL",      kShowVariables,
    kEncodingPrompt,        "?W:ENCODINGTYPE", kAlgorithm,   "?W:DISPLAYPARSEDXML"};

// Every setup control whose change is saved at once.
constexpr const char* kSettingControls[] = {
    "?W:USER",        "?W:PASSWORD",   "?W:DISPLAYXMLREQUEST", "?W:HOST",
    "?W:ENABLETRACE", "?W:TRACELEVEL", "?W:RESOURCE",          "?W:ENCODINGTYPE",
    "?W:PORT",        "?W:TIMEOUT",    "?W:DISPLAYPARSEDXML"};

// Builds the whole control list. The address rows come from kRows, so prompt, entry and checked
// field stay on one line of the grid.
std::vector<win::ControlDef> checkTable() {
    std::vector<win::ControlDef> t = {
        {.kind = ControlKind::Sheet, .label = kSheet, .cell = {0, 0, 1, 4}},
        {.kind = ControlKind::Tab, .label = kCheckTab, .text = "Check Address", .parent = kSheet},
        {.kind = ControlKind::Prompt,
         .text = "Checked Address",
         .parent = kCheckTab,
         .cell = {0, 2}},
    };
    // Row 0 holds the heading, the seven address rows take 1 to 7, and the copy buttons land on
    // row 8.
    int row = 1;
    for (const AddressRow& r : kRows) {
        t.push_back(
            {.kind = ControlKind::Prompt, .text = r.prompt, .parent = kCheckTab, .cell = {row, 0}});
        // An entry holds what is sent of it, so that a longer text typed or pasted is not
        // shown whole and sent cut.
        t.push_back({.kind = ControlKind::Entry,
                     .label = r.entry,
                     .parent = kCheckTab,
                     .cell = {row, 1},
                     .picture = "@s" + std::to_string(r.entryWidth)});
        t.push_back({.kind = ControlKind::String,
                     .label = r.checked,
                     .parent = kCheckTab,
                     .cell = {row, 2}});
        ++row;
    }
    t.push_back({.kind = ControlKind::Button,
                 .label = kFromClipboard,
                 .text = "Copy From Clipboard",
                 .parent = kCheckTab,
                 .cell = {row, 1}});
    t.push_back({.kind = ControlKind::Button,
                 .label = kToClipboard,
                 .text = "Copy To Clipboard",
                 .parent = kCheckTab,
                 .cell = {row, 2}});
    // The controls created hidden here are the same nine that kAdvanced lists. A further one has
    // to be added in both places, or toggleAdvanced() would not reveal it. The texts and buttons
    // at the end have no parent tab, so they belong to the window itself and not to one of the
    // tabs.
    const std::vector<win::ControlDef> setup = {
        {.kind = ControlKind::Tab, .label = kSetupTab, .text = "Setup", .parent = kSheet},
        {.kind = ControlKind::Prompt, .text = "User:", .parent = kSetupTab, .cell = {0, 0}},
        {.kind = ControlKind::Entry, .label = "?W:USER", .parent = kSetupTab, .cell = {0, 1}},
        {.kind = ControlKind::Prompt, .text = "Password:", .parent = kSetupTab, .cell = {1, 0}},
        {.kind = ControlKind::Entry,
         .label = "?W:PASSWORD",
         .parent = kSetupTab,
         .cell = {1, 1},
         .masked = true},
        {.kind = ControlKind::Check,
         .label = "?W:DISPLAYXMLREQUEST",
         .text = " &Display XML Request",
         .parent = kSetupTab,
         .cell = {1, 2},
         .hidden = true},
        {.kind = ControlKind::Prompt, .text = "Host:", .parent = kSetupTab, .cell = {2, 0}},
        {.kind = ControlKind::Entry, .label = "?W:HOST", .parent = kSetupTab, .cell = {2, 1}},
        {.kind = ControlKind::Check,
         .label = "?W:ENABLETRACE",
         .text = " &Enable Trace",
         .parent = kSetupTab,
         .cell = {2, 2},
         .hidden = true},
        {.kind = ControlKind::Prompt,
         .label = kTracePrompt,
         .text = "Trace Level:",
         .parent = kSetupTab,
         .cell = {3, 2},
         .hidden = true},
        {.kind = ControlKind::DropList,
         .label = "?W:TRACELEVEL",
         .parent = kSetupTab,
         .cell = {3, 3},
         .hidden = true,
         .from = "0|1|2|4"},
        {.kind = ControlKind::Button,
         .label = kShowVariables,
         .text = "Show Variables",
         .parent = kSetupTab,
         .cell = {4, 2},
         .hidden = true},
        {.kind = ControlKind::Prompt, .text = "Resource:", .parent = kSetupTab, .cell = {3, 0}},
        {.kind = ControlKind::Entry, .label = "?W:RESOURCE", .parent = kSetupTab, .cell = {3, 1}},
        {.kind = ControlKind::Prompt,
         .label = kEncodingPrompt,
         .text = "Encoding Type:",
         .parent = kSetupTab,
         .cell = {5, 2},
         .hidden = true},
        {.kind = ControlKind::DropList,
         .label = "?W:ENCODINGTYPE",
         .parent = kSetupTab,
         .cell = {5, 3},
         .hidden = true,
         .from = "None|URL|XML"},
        {.kind = ControlKind::Prompt, .text = "Port:", .parent = kSetupTab, .cell = {4, 0}},
        {.kind = ControlKind::Entry,
         .label = "?W:PORT",
         .parent = kSetupTab,
         .cell = {4, 1},
         .picture = "@n5"},
        {.kind = ControlKind::Prompt, .text = "Time Out:", .parent = kSetupTab, .cell = {5, 0}},
        {.kind = ControlKind::Entry,
         .label = "?W:TIMEOUT",
         .parent = kSetupTab,
         .cell = {5, 1},
         .picture = "@n3"},
        {.kind = ControlKind::Check,
         .label = kAlgorithm,
         .text = " &Use Data Manipulation Algorithm",
         .parent = kSetupTab,
         .cell = {6, 2},
         .value = 1,
         .hidden = true},
        {.kind = ControlKind::Check,
         .label = "?W:DISPLAYPARSEDXML",
         .text = " &Display Parsed XML",
         .parent = kSetupTab,
         .cell = {7, 2},
         .hidden = true},
        {.kind = ControlKind::Text, .label = kDescription, .cell = {1, 0, 1, 4}},
        {.kind = ControlKind::Text, .label = kStatus, .cell = {2, 0, 1, 4}},
        {.kind = ControlKind::Button, .label = kCheck, .text = "&Check", .cell = {3, 0}},
        {.kind = ControlKind::Button, .label = kClear, .text = "C&lear", .cell = {3, 1}},
        {.kind = ControlKind::Button, .label = kAccept, .text = "&Accept", .cell = {3, 2}},
        {.kind = ControlKind::Button, .label = kCancel, .text = "Ca&ncel", .cell = {3, 3}},
    };
    t.insert(t.end(), setup.begin(), setup.end());
    return t;
}

std::string cut(const std::string& s, int width) {
    // The widths come from kRows and are positive. A negative one would turn into a huge size_t
    // and cut nothing.
    return s.substr(0, std::min(s.size(), static_cast<size_t>(width)));
}

}  // namespace

// The window keeps a record of its own, and accept() writes into that one.
CheckAddressWindow::CheckAddressWindow(AddressRecord record, const win::WindowSettings& places)
    : record_(std::move(record)), places_(places) {}

win::Level CheckAddressWindow::Init() {
    win::Window& w = window();
    w.setCaption(kPointVerifyTitle);
    w.setModeless(true);
    // The controls have to exist before takeStoredSettings() and showEntries() give them values.
    w.add(checkTable());
    w.alert(kAdvancedKey);
    takeStoredSettings();
    traceFile_ = profile::joinPath(profile::QMINI_GETQMFOLDER(), "cstrace.log");
    // companyFromRecord_ is set here once and kept for accept(), which needs to know whether the
    // firm entry began as a company or as a person.
    entries_ = entriesFromRecord(record_, companyFromRecord_);
    showEntries();
    w.setWindowSize(360, 220);
    setCloseControl(kCancel);
    w.setFirstField("?SFIRM");
    Open();
    // Comes after the default size, so whatever placement it sets has the last word.
    places_.Fetch(kProcedure, w);
    return win::Level::Benign;
}

// What the Setup tab of any window stored last serves the next check: the tab shows it and
// the request goes where it says.
void CheckAddressWindow::takeStoredSettings() {
    win::Window& w = window();
    // Replaces the settings held in memory as a whole, including those that another window has
    // stored since.
    settings_ = loadSettings(kPointVerifySettings);
    w.setValue("?W:USER", settings_.user);
    w.setValue("?W:PASSWORD", settings_.password);
    w.setValue("?W:HOST", settings_.host);
    w.setValue("?W:RESOURCE", settings_.resource);
    w.setValue("?W:PORT", settings_.port);
    w.setValue("?W:TIMEOUT", settings_.timeOut);
    // Check controls carry 1 or 0; settingChanged() reads them back by comparing with 1.
    w.setValue("?W:DISPLAYXMLREQUEST", settings_.displayXmlRequest ? 1 : 0);
    w.setValue("?W:DISPLAYPARSEDXML", settings_.displayParsedXml ? 1 : 0);
    w.setValue("?W:ENABLETRACE", settings_.enableTrace ? 1 : 0);
    w.setValue("?W:TRACELEVEL", std::to_string(settings_.traceLevel));
    w.setValue("?W:ENCODINGTYPE", settings_.encodingType);
    // The trace level can be changed only while tracing is on. settingChanged() applies the same
    // rule after an edit.
    w.setDisabled(kTracePrompt, !settings_.enableTrace);
    w.setDisabled("?W:TRACELEVEL", !settings_.enableTrace);
    // The connection values enter the exchange here and nowhere else in this window. User and
    // password are not among them: they travel inside the request's XML. Since this writes to
    // exchange_, it must not run while a task is using it; Init() and check() both call it before
    // submitting one.
    WebToolsRequest& r = exchange_.request();
    r.resource = settings_.resource;
    r.hostToCall = settings_.host;
    r.port = settings_.port;
    r.timeout = settings_.timeOut;
}

void CheckAddressWindow::readEntries() {
    const win::Window& w = window();
    std::string* fields[] = {&entries_.firm, &entries_.address1, &entries_.address2,
                             &entries_.city, &entries_.state,    &entries_.zip5,
                             &entries_.zip4};
    // Cut again to the entry's width, so that the request builder gets values within the limits
    // AddressEntries states, whatever the control holds.
    for (size_t i = 0; i < std::size(kRows); ++i) {
        *fields[i] = cut(w.value(kRows[i].entry).text(), kRows[i].entryWidth);
    }
}

// The reverse of readEntries(), with the members in the same order.
void CheckAddressWindow::showEntries() {
    const std::string* fields[] = {&entries_.firm, &entries_.address1, &entries_.address2,
                                   &entries_.city, &entries_.state,    &entries_.zip5,
                                   &entries_.zip4};
    for (size_t i = 0; i < std::size(kRows); ++i) {
        window().setValue(kRows[i].entry, *fields[i]);
    }
}

win::Level CheckAddressWindow::TakeEvent() {
    // An alert event alone is not enough; the key is compared as well, and other events go to the
    // base class.
    if (eventCode() == win::events::AlertKey && event().key == kAdvancedKey) {
        toggleAdvanced();
        return win::Level::Benign;
    }
    return WindowManager::TakeEvent();
}

void CheckAddressWindow::toggleAdvanced() {
    advanced_ = !advanced_;
    // Only the visibility changes. An option keeps its value when hidden and stays in effect, as
    // with the algorithm box, which startAttempt() reads either way.
    for (const char* c : kAdvanced) {
        window().setHidden(c, !advanced_);
    }
}

// Carries out the button or setting that was accepted. Cancel has no branch here because Init()
// named it as the close control.
win::Level CheckAddressWindow::TakeAccepted() {
    const win::ControlId f = field();
    const auto is = [&](const char* label) { return f == window().id(label); };
    if (is(kCheck)) {
        check();
    } else if (is(kClear)) {
        clear();
    } else if (is(kAccept)) {
        accept();
        // Leaves at once with Fatal, without the base class handling that follows the other
        // buttons.
        return win::Level::Fatal;
    } else if (is(kToClipboard)) {
        copyToClipboard();
    } else if (is(kFromClipboard)) {
        copyFromClipboard();
    } else if (is(kShowVariables)) {
        showVariables();
    } else {
        for (const char* c : kSettingControls) {
            if (is(c)) {
                settingChanged();
            }
        }
    }
    return WindowManager::TakeAccepted();
}

// Rereads all the stored settings whichever control changed, and saves them together. During a
// running check, a new user, password or encoding type reaches the next attempt, because
// startAttempt() reads settings_. A new host, resource, port or time-out waits for the next
// check(), where takeStoredSettings() passes it on.
void CheckAddressWindow::settingChanged() {
    const win::Window& w = window();
    settings_.user = w.value("?W:USER").text();
    settings_.password = w.value("?W:PASSWORD").text();
    settings_.host = w.value("?W:HOST").text();
    settings_.resource = w.value("?W:RESOURCE").text();
    settings_.port = w.value("?W:PORT").toLong();
    settings_.timeOut = w.value("?W:TIMEOUT").toLong();
    settings_.displayXmlRequest = w.value("?W:DISPLAYXMLREQUEST").toLong() == 1;
    settings_.displayParsedXml = w.value("?W:DISPLAYPARSEDXML").toLong() == 1;
    settings_.enableTrace = w.value("?W:ENABLETRACE").toLong() == 1;
    settings_.traceLevel = w.value("?W:TRACELEVEL").toLong();
    settings_.encodingType = w.value("?W:ENCODINGTYPE").text();
    window().setDisabled(kTracePrompt, !settings_.enableTrace);
    window().setDisabled("?W:TRACELEVEL", !settings_.enableTrace);
    if (!saveSettings(kPointVerifySettings, settings_)) {
        rt::message("The password could not be stored protected, so it was not stored.");
    }
}

// Receives the two events that report the end of a submitted task, then lets the base class see
// them as well.
win::Level CheckAddressWindow::TakeWindowEvent() {
    if (eventCode() == kConnected) {
        connected();
    } else if (eventCode() == kAnswered) {
        answered();
    }
    return WindowManager::TakeWindowEvent();
}

void CheckAddressWindow::check() {
    // One check at a time: the tasks work on the same exchange_, which a second check would change
    // under them.
    if (busy()) {
        return;
    }
    readEntries();
    // Has to follow the busy test, because it writes the connection values into exchange_.
    takeStoredSettings();
    // Held from here until finish() resets it, across all attempts.
    busy_.emplace();
    window().disable(kCheck);
    // What the last check ended with is not what runs now.
    window().setText(kStatus, "Connecting to Host");
    attempt_ = 1;
    // The task gets copies of the settings and a pointer to the exchange, so it does not read
    // members that the user may be changing in the window meanwhile.
    WebToolsExchange* x = &exchange_;
    const std::string resource = settings_.resource;
    const bool trace = settings_.enableTrace;
    const int32_t level = settings_.traceLevel;
    const std::string traceFile = traceFile_;
    connect_.submit([=](const std::stop_token& stop) {
        x->setStop(stop);
        x->Initialize();
        if (x->error().returnErrorCode == 0) {
            x->SetResource(resource);
        }
        if (x->state().libraryInitialized) {
            // Tracing is switched on before Connect(), so that the connecting can be traced too.
            if (trace) {
                x->EnableTrace(traceFile, level);
            }
            x->Connect();
        }
        // The value carries no outcome; connected() looks at the exchange's error instead.
        return 0;
    });
}

void CheckAddressWindow::connected() {
    // Without a result to take, the event is ignored and the exchange is left alone.
    if (!connect_.take()) {
        return;
    }
    if (exchange_.error().returnErrorCode != 0) {
        // Failing to connect ends the check without further attempts, since those vary the address
        // lines and not the connection.
        return finish(exchange_.error().wholeMessage);
    }
    startAttempt();
}

// Builds and submits the request for attempt_. It runs once for each attempt over the connection
// that check() opened.
void CheckAddressWindow::startAttempt() {
    BuiltRequest built = buildAddressRequest(entries_,
                                             {.user = settings_.user,
                                              .password = settings_.password,
                                              .algorithm = window().value(kAlgorithm).toLong() == 1,
                                              .lineBreaks = settings_.displayXmlRequest},
                                             attempt_);
    // Kept even when the request is refused: placeAnswer() needs it for the answer, and
    // showVariables() displays it.
    sent_ = built.lines;
    // A refusal costs one attempt, not the check, because another arrangement can be shorter. Two
    // joined lines of 74 characters with one ampersand count as 7 + 74 = 81 and exceed 75, while a
    // second line of 38 sent alone counts as 45 at most and passes.
    if (built.refusal) {
        rt::message(*built.refusal);
        // Nothing is sent for a request that could not be built.
        return nextAttempt();
    }
    // The request is shown before it is handed to the exchange. kRequestCapacity leaves room
    // beyond the 1999 characters that the builder fills.
    if (settings_.displayXmlRequest) {
        RequestWindow(built.query, kRequestCapacity).Run();
    }
    // Must be set before the task is submitted, since the sending works from it.
    exchange_.request().query = built.query;
    window().setText(kStatus, "Sending request to Host");
    WebToolsExchange* x = &exchange_;
    const std::string encoding = settings_.encodingType;
    send_.submit([x, encoding](const std::stop_token& stop) {
        x->setStop(stop);
        x->SetEncodingType(encoding);
        x->SendRequest();
        // Sending and reading both leave their error in the exchange, so the return value is what
        // tells answered() which of them failed.
        if (x->error().returnErrorCode != 0) {
            return kSendFailed;
        }
        x->ReadResponse();
        return 0;
    });
}

// Judges the outcome of one attempt. Failures end the check; an empty answer, or one without an
// address, leads to the next attempt.
void CheckAddressWindow::answered() {
    const std::optional<int> failed = send_.take();
    if (!failed) {
        return;
    }
    // The request did not get out, so this path ends the check without closing a transaction
    // first.
    if (*failed == kSendFailed) {
        return finish(exchange_.error().wholeMessage);
    }
    const std::string& answer = exchange_.state().inputToProcess;
    std::optional<std::string> stop;
    // The order matters: a read error is reported even when part of an answer arrived, and an
    // answer has to be non-empty before its form is judged.
    if (exchange_.error().returnErrorCode != 0) {
        stop = exchange_.error().wholeMessage;
    } else if (answer.empty()) {
        return nextAttempt();
    } else {
        stop = unreadableAnswer(answer, exchange_.answerCut());
    }
    if (stop) {
        // A failed read ends the check, and so does an answer that is no answer; the checked
        // address of the last check stays.
        exchange_.CloseTransaction();
        return finish(*stop);
    }
    // Parsed before nextAttempt() closes the transaction the answer came from.
    parser_.Parse(answer);
    if (settings_.displayParsedXml) {
        ParseXmlWindow(parser_).Run();
    }
    answer_ = scanAddressAnswer(parser_.fields());
    // Needs sent_ and attempt_ as they were for this answer, so it has to run before nextAttempt()
    // moves on.
    checked_ = placeAnswer(answer_, sent_, entries_, attempt_);
    // An answer without an address is shown too, so after the last attempt its description remains
    // for the user. This call also clears the old marks and must therefore come before the new
    // highlighting.
    showAnswer();
    if (answer_.found) {
        applyHighlight(highlightOf(checked_, entries_));
        return finish();
    }
    nextAttempt();
}

void CheckAddressWindow::nextAttempt() {
    // Closes the transaction and keeps the connection, which the next attempt uses again.
    exchange_.CloseTransaction();
    // attempt_ runs from 1 to 3. This limit also ends the mutual calls with startAttempt() when
    // every request is refused.
    if (attempt_ >= kAttempts) {
        return finish();
    }
    ++attempt_;
    startAttempt();
}

// The one way out of a running check. The text is taken by value because callers pass the
// exchange's own error message, which the release calls below could overwrite.
void CheckAddressWindow::finish(std::string failure) {
    // Each release step depends on what was reached, so this works after a failure at any stage:
    // if the library was not initialized, there is nothing to uninitialize. The connection is
    // given up before the library it relies on.
    if (exchange_.state().connectedToHost) {
        exchange_.Disconnect();
    }
    if (exchange_.state().libraryInitialized) {
        exchange_.Uninitialize();
    }
    // Switched off last, so that tracing still covers the disconnecting.
    if (settings_.enableTrace) {
        exchange_.DisableTrace();
    }
    // What ended the check stays on the status line; the release steps' texts do not replace
    // it.
    window().setText(kStatus, failure.empty() ? exchange_.error().wholeMessage : failure);
    // Given up only after the exchange has been released, so that a new check cannot start on one
    // still in use.
    busy_.reset();
    window().enable(kCheck);
}

// Shows checked_ and the description drawn from answer_; both have to be set beforehand.
void CheckAddressWindow::showAnswer() {
    const std::string* values[] = {&checked_.firm, &checked_.address1, &checked_.address2,
                                   &checked_.city, &checked_.state,    &checked_.zip5,
                                   &checked_.zip4};
    for (size_t i = 0; i < std::size(kRows); ++i) {
        window().setText(kRows[i].checked, *values[i]);
    }
    description_ = responseDescription(answer_);
    window().setText(kDescription, description_);
    // Removes the marks of the previous answer. answered() sets new ones when an address was
    // found.
    applyHighlight({});
}

void CheckAddressWindow::applyHighlight(const Highlight& h) {
    // All marks are cleared first, so one call replaces the earlier state and an empty Highlight
    // acts as a plain reset.
    for (const char* c : kMarked) {
        window().setBackground(c, win::kNoColour);
    }
    const std::pair<bool, const char*> marks[] = {{h.address1, "?RESPONSEADDRESS1P"},
                                                  {h.address2, "?RESPONSEADDRESS2P"},
                                                  {h.city, "?RESPONSECITY"},
                                                  {h.zip5, "?RESPONSEZIP5"},
                                                  {h.zip4, "?RESPONSEZIP4"}};
    for (const auto& [on, control] : marks) {
        if (on) {
            window().setBackground(control, kChangedColour);
        }
    }
}

void CheckAddressWindow::copyToClipboard() {
    // Works from the checked address and not from the entries. With none, the clipboard keeps what
    // it had.
    if (checked_.empty()) {
        rt::message("Nothing to copy to clipboard");
        return;
    }
    rt::setClipboardText(clipboardText(checked_));
}

void CheckAddressWindow::copyFromClipboard() {
    const FromClipboard got = entriesFromClipboard(rt::clipboardText());
    // The entries are replaced whatever the outcome, so a text that cannot be used leaves them
    // empty, already visible when the message appears.
    entries_ = got.entries;
    showEntries();
    if (!got.message.empty()) {
        rt::message(got.message, got.title);
    }
}

void CheckAddressWindow::clear() {
    // The members are emptied before the two show calls, which draw from them. companyFromRecord_
    // stays, because the record it describes has not changed.
    entries_ = {};
    sent_ = {};
    answer_ = {};
    checked_ = {};
    showEntries();
    showAnswer();
    window().select("?SFIRM");
}

void CheckAddressWindow::accept() {
    // Takes the checked address, so text that was typed but not checked does not reach the record.
    result_ = acceptInto(record_, checked_, companyFromRecord_);
}

void CheckAddressWindow::showVariables() {
    // The first block thus shows what the controls hold now, while the others come from the last
    // attempt and may belong to earlier entries.
    readEntries();
    const auto line = [](const char* label, const std::string& v) {
        return std::string(label) + v + "\n";
    };
    std::string text = line("Firm: ", entries_.firm) + line("Address 1: ", entries_.address1) +
                       line("Address 2: ", entries_.address2) + line("City: ", entries_.city) +
                       line("State: ", entries_.state) + line("Zip 4: ", entries_.zip4) +
                       line("Zip 5: ", entries_.zip5) + "\n";
    // The lines as chosen for the attempt, before the ampersand rule and the escaping changed
    // them.
    text += line("Firm P: ", sent_.firm) + line("Address 1 P: ", sent_.line1) +
            line("Address 2 P: ", sent_.line2) + "\n";
    text += line("Response Firm: ", answer_.firm) + line("Response Address 1: ", answer_.address1) +
            line("Response Address 2: ", answer_.address2) + line("Response City: ", answer_.city) +
            line("Response State: ", answer_.state) + line("Response Zip 5: ", answer_.zip5) +
            line("Response Zip 4: ", answer_.zip4) + "\n";
    text += line("Response Firm P: ", checked_.firm) +
            line("Response Address 1 P: ", checked_.address1) +
            line("Response Address 2 P: ", checked_.address2) + "\n";
    text += line("Response Description: ", answer_.description) +
            line("Response Return Text: ", answer_.returnText) +
            "Response Error: " + std::to_string(answer_.errorNumber);
    rt::message(text);
}

win::Level CheckAddressWindow::Kill() {
    // Both tasks are cancelled before the base class closes the window, since they hold a pointer
    // to its exchange_.
    connect_.cancel();
    send_.cancel();
    const win::Level l = WindowManager::Kill();
    // A window that was not opened has no placement worth storing.
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    return l;
}

}  // namespace qm::webtools::pointverify
