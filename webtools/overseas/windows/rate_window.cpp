/*
 * Collects a destination, a mail type and a weight, has a worker thread ask the rate service, and
 * spreads the answer over a list of services and the note tabs. getRates fills exchange_ and
 * submits the job; the event kRatesFetched then brings control back to ratesFetched, which checks,
 * parses and shows the answer. Get Rates is disabled in between, so no second request starts. The
 * error code in exchange_ links the steps: the worker goes on only while it is 0, and ratesFetched
 * reads the outcome from it.
 */
#include "webtools/overseas/windows/rate_window.hpp"

#include "platform/runtime/hooks.hpp"
#include "platform/window/list_source.hpp"
#include "webtools/exchange/answer_check.hpp"
#include "webtools/overseas/windows/countries_problem.hpp"
#include "webtools/windows/parse_window.hpp"

namespace qm::webtools::overseas {

namespace {

using win::ControlKind;

constexpr const char* kProcedure = "InternationalRateCalculator";
constexpr const char* kSheet = "?SHEET1";
constexpr const char* kCountry = "?COU:COUNTRY";
constexpr const char* kShowParsed = "?BDISPLAYXMLPARSERRESULTS";
constexpr const char* kPostageType = "?POSTAGETYPE";
constexpr const char* kPounds = "?POUNDS";
constexpr const char* kOunces = "?OUNCES";
constexpr const char* kServices = "?SERVICELIST";
constexpr const char* kGetRates = "?OK:BUTTON";
constexpr const char* kClear = "?CLEAR:BUTTON";
constexpr const char* kClose = "?CLOSE:BUTTON";
constexpr const char* kStatus = "?RETURNMESSAGE";
constexpr win::Key kAdvancedKey{win::KeyCode::F9, win::Alt};

// The note tabs: their captions and the controls that show them, in note order.
struct NoteTab {
    const char* tab;
    const char* caption;
    const char* text;
};
// ratesFetched puts note i of the answer into entry i, so the order here must match that of the
// scanned notes. An entry left out would still compile and leave null pointers in the last place.
constexpr NoteTab kNoteTabs[kNotes] = {
    {"?TABPROHIBITIONS", "Prohibitions", "?RESPONSEPROHIBITIONS"},
    {"?TABRESTRICTIONS", "Restrictions", "?RESPONSERESTRICTIONS"},
    {"?TABOBSERVATIONS", "Observations", "?RESPONSEOBSERVATIONS"},
    {"?TABCUSTOMSFORMS", "Customs Forms", "?RESPONSECUSTOMSFORMS"},
    {"?TABEXPRESSMAIL", "Express Mail", "?RESPONSEEXPRESSMAIL"},
    {"?TABAREASSERVED", "Areas Served", "?RESPONSEAREASSERVED"},
};

// The field of a service row that holds its style number; every cell of the row takes it.
constexpr int kStyleField = 7;

// Successive services alternate between these two looks, the first of every answer in style 1.
std::vector<win::ListStyle> serviceStyles() {
    const win::Font small{.face = "Arial", .points = 8, .weight = win::kWeightRegular};
    return {{.font = small,
             .text = win::rgb(0, 0, 128),
             .background = win::rgb(255, 255, 219),
             .selectedText = win::rgb(255, 255, 219),
             .selectedBackground = win::rgb(0, 0, 128)},
            {.font = small,
             .text = win::colours::Black,
             .background = win::rgb(139, 207, 136),
             .selectedText = win::systemColour(win::SystemColour::Window),
             .selectedBackground = win::colours::Green}};
}

// The field numbers are positions in the source that Init sets for the list, from 1 for the id to
// 6 for the dimensions. The source has a seventh field, the style, which has no column of its own
// and only chooses the look.
win::ListFormat serviceFormat() {
    win::ListFormat f{.columns = {{.field = 1, .heading = "ID", .width = 16},
                                  {.field = 2,
                                   .heading = "Postage",
                                   .width = 40,
                                   .align = win::Align::Right,
                                   .picture = "@n$10.2"},
                                  {.field = 3, .heading = "Max Weight", .width = 40},
                                  {.field = 4, .heading = "Commitment", .width = 70},
                                  // The description stands over the dimensions of its
                                  // service: a row has two lines.
                                  {.field = 5, .width = 140, .endsLine = true},
                                  {.field = 6, .heading = "Description\nDimensions", .width = 140}},
                      .styles = serviceStyles()};
    // The loop gives the style field to a column added later as well.
    for (win::ListColumn& c : f.columns) {
        c.styleField = kStyleField;
    }
    return f;
}

// Lists the controls in the order they are added, each tab ahead of the controls that name it as
// parent. Cells count afresh inside each tab: {0, 0} is the country prompt on the first tab and
// the service list on the second.
std::vector<win::ControlDef> rateTable() {
    std::vector<win::ControlDef> t = {
        {.kind = ControlKind::Sheet, .label = kSheet, .cell = {0, 0, 1, 3}},
        {.kind = ControlKind::Tab,
         .label = "?TABCOUNTRY",
         .text = "Select Country",
         .parent = kSheet},
        {.kind = ControlKind::Prompt, .text = "&Country:", .parent = "?TABCOUNTRY", .cell = {0, 0}},
        {.kind = ControlKind::DropList,
         .label = kCountry,
         .parent = "?TABCOUNTRY",
         .cell = {0, 1},
         .tip = "Recipient Country"},
        {.kind = ControlKind::Check,
         .label = kShowParsed,
         .text = " &Display XML Parser Results",
         .parent = "?TABCOUNTRY",
         .cell = {1, 1},
         .hidden = true},
        {.kind = ControlKind::Prompt,
         .text = "&Postage Type:",
         .parent = "?TABCOUNTRY",
         .cell = {2, 0}},
        {.kind = ControlKind::DropList,
         .label = kPostageType,
         .parent = "?TABCOUNTRY",
         .cell = {2, 1},
         .from = "Envelope|Package|Postcards or Aerogrammes"},
        {.kind = ControlKind::Prompt, .text = "&Pounds:", .parent = "?TABCOUNTRY", .cell = {3, 0}},
        {.kind = ControlKind::Entry,
         .label = kPounds,
         .parent = "?TABCOUNTRY",
         .cell = {3, 1},
         .picture = "@n5",
         .value = 0},
        {.kind = ControlKind::Prompt, .text = "Ounces:", .parent = "?TABCOUNTRY", .cell = {4, 0}},
        {.kind = ControlKind::Entry,
         .label = kOunces,
         .parent = "?TABCOUNTRY",
         .cell = {4, 1},
         .picture = "@n3",
         .value = 0},
        {.kind = ControlKind::Tab,
         .label = "?TABSERVICES",
         .text = "Service Responses",
         .parent = kSheet},
        {.kind = ControlKind::List,
         .label = kServices,
         .parent = "?TABSERVICES",
         .cell = {0, 0},
         .format = serviceFormat()},
    };
    // The text names its tab as parent through the same table entry, so the two cannot drift
    // apart.
    for (const NoteTab& n : kNoteTabs) {
        t.push_back(
            {.kind = ControlKind::Tab, .label = n.tab, .text = n.caption, .parent = kSheet});
        t.push_back({.kind = ControlKind::Text, .label = n.text, .parent = n.tab, .cell = {0, 0}});
    }
    // These last controls have no parent: they stand below the sheet, the status in row 1 and the
    // buttons in row 2, whichever tab is in front.
    t.push_back({.kind = ControlKind::Text, .label = kStatus, .cell = {1, 0, 1, 3}});
    t.push_back(
        {.kind = ControlKind::Button, .label = kGetRates, .text = "&Get Rates", .cell = {2, 0}});
    t.push_back(
        {.kind = ControlKind::Button, .label = kClear, .text = "Cl&ear Response", .cell = {2, 1}});
    t.push_back({.kind = ControlKind::Button, .label = kClose, .text = "C&lose", .cell = {2, 2}});
    return t;
}

}  // namespace

RateWindow::RateWindow(CountryFiles countries, const win::WindowSettings& places)
    : countries_(std::move(countries)), places_(places) {}

win::Level RateWindow::Init() {
    win::Window& w = window();
    w.setCaption("International Rates");
    w.setModeless(true);
    w.add(rateTable());
    w.setSource(kCountry, win::queueSource(countryRows_, {win::field(&Country::name)}));
    // The order of these fields is what serviceFormat and kStyleField count by, so a field put in
    // the middle shifts the numbers after it.
    w.setSource(kServices,
                win::queueSource(
                    rows_, {win::field(&ServiceRow::id), win::field(&ServiceRow::postage),
                            win::field(&ServiceRow::maxWeight), win::field(&ServiceRow::commitment),
                            win::field(&ServiceRow::description),
                            win::field(&ServiceRow::dimensions), win::field(&ServiceRow::style)}));
    // Has to be spelled like an entry of the drop list; getRates sends the chosen text on as the
    // mail type.
    w.setValue(kPostageType, "Envelope");
    // The key then arrives as an AlertKey event, which TakeEvent handles.
    w.alert(kAdvancedKey);
    w.setWindowSize(420, 240);
    setCloseControl(kClose);
    reloadCountries();
    Open();
    places_.Fetch(kProcedure, w);
    return win::Level::Benign;
}

// Runs from Init and again whenever the browse has changed the file. A country already chosen is
// not replaced here, whether or not the new list still has it; only an empty field gets the first
// country. A request under way is not affected, as its query was built beforehand.
void RateWindow::reloadCountries() {
    countryRows_.free();
    for (Country& c : countries_.list()) {
        countryRows_.add(std::move(c));
    }
    tellCountriesProblem(countries_);
    window().refresh(kCountry);
    if (window().value(kCountry).text().empty() && !countryRows_.empty()) {
        // Queue rows count from 1, so this is the first country.
        window().setValue(kCountry, countryRows_.get(1)->name);
    }
}

win::Level RateWindow::TakeEvent() {
    if (eventCode() == win::events::AlertKey && event().key == kAdvancedKey) {
        // Each press turns the check box from hidden to shown or back. ratesFetched looks at the
        // value of the box, not at whether it shows.
        window().setHidden(kShowParsed, !window().hidden(kShowParsed));
        return win::Level::Benign;
    }
    return WindowManager::TakeEvent();
}

win::Level RateWindow::TakeAccepted() {
    const win::ControlId f = field();
    if (f == window().id(kGetRates)) {
        getRates();
    } else if (f == window().id(kClear)) {
        clearResponse();
    } else if (f == window().id(kClose)) {
        release();
    }
    return WindowManager::TakeAccepted();
}

win::Level RateWindow::TakeWindowEvent() {
    if (eventCode() == kRatesFetched) {
        ratesFetched();
    } else if (eventCode() == kReloadCountries) {
        reloadCountries();
    } else if (eventCode() == win::events::CloseWindow) {
        release();
    }
    return WindowManager::TakeWindowEvent();
}

void RateWindow::showStatus() {
    window().setText(kStatus, exchange_.error().wholeMessage);
}

// What the setup window stored last serves the next request, whichever window stored it: a
// connection made to another host or port is given up first.
void RateWindow::takeStoredSettings() {
    const WebToolsSettings stored = loadSettings(kOverseasDeskSettings);
    WebToolsRequest& r = exchange_.request();
    // The old values are still in the request here, so the comparison has to come before the
    // assignments below. A changed time out also ends the connection. User, password and resource
    // do not count, as they are handed over anew with each request.
    if (exchange_.state().connectedToHost &&
        (r.hostToCall != stored.host || r.port != stored.port || r.timeout != stored.timeOut)) {
        exchange_.Disconnect();
    }
    settings_ = stored;
    r.hostToCall = settings_.host;
    r.port = settings_.port;
    r.timeout = settings_.timeOut;
}

void RateWindow::getRates() {
    win::Window& w = window();
    const int32_t pounds = w.value(kPounds).toLong();
    const int32_t ounces = w.value(kOunces).toLong();
    // Only a weight of nothing at all is refused: 0 pounds and 3 ounces pass. The return comes
    // before anything has changed, so the button stays enabled and the last answer stays in view.
    if (pounds == 0 && ounces == 0) {
        rt::message("Please select the weight in pounds and/or ounces", "Weight Required");
        w.select(kPounds);
        return;
    }
    takeStoredSettings();
    // An error left from the last request would otherwise make the worker skip Connect and give up
    // before sending.
    exchange_.error().returnErrorCode = 0;
    exchange_.request().query = buildRateRequest({.user = settings_.user,
                                                  .password = settings_.password,
                                                  .pounds = pounds,
                                                  .ounces = ounces,
                                                  .mailType = w.value(kPostageType).text(),
                                                  .country = w.value(kCountry).text()});
    busy_.emplace();
    w.disable(kGetRates);
    w.setText(kStatus, "Sending request to Host");
    // The job gets a pointer to the exchange and its own copy of the resource, so on the worker
    // thread it reads neither settings_ nor a control of the window.
    WebToolsExchange* x = &exchange_;
    const std::string resource = settings_.resource;
    // The exchange is the worker's until the result event hands it back.
    fetch_.submit([x, resource](const std::stop_token& stop) {
        // The stop token goes in ahead of the steps that can take long, so that a cancel during
        // them can be noticed.
        x->setStop(stop);
        // Library state and connection outlast a request. The first request goes through
        // Initialize and Connect; a later one with the same settings, and the connection still up,
        // goes straight to SetResource.
        if (!x->state().libraryInitialized) {
            x->Initialize();
        }
        if (x->error().returnErrorCode == 0 && !x->state().connectedToHost) {
            x->Connect();
        }
        // Covers both steps above: after a failed Initialize, Connect is skipped and its error
        // code is still here.
        if (x->error().returnErrorCode != 0) {
            return 0;
        }
        x->SetResource(resource);
        x->SendRequest();
        if (x->error().returnErrorCode == 0) {
            x->ReadResponse();
        }
        // The number says nothing about success; ratesFetched takes that from the exchange's
        // error.
        return 0;
    });
}

void RateWindow::ratesFetched() {
    // Without a result the exchange has not been handed back, so nothing of it may be read yet.
    if (!fetch_.take()) {
        return;
    }
    busy_.reset();
    window().enable(kGetRates);
    // A failed request changes only the status line; the rows and notes of the last answer stay.
    if (exchange_.error().returnErrorCode != 0) {
        return showStatus();
    }
    // This is a reference into the exchange's state, so CloseTransaction has to wait until the
    // answer has been parsed.
    const std::string& answer = exchange_.state().inputToProcess;
    if (const auto why = unreadableAnswer(answer, exchange_.answerCut())) {
        // Nothing of it is the service's word: the rows and notes of the last answer stay.
        exchange_.CloseTransaction();
        window().setText(kStatus, *why);
        return;
    }
    window().setText(kStatus, "Parsing response");
    parser_.Parse(answer);
    if (window().value(kShowParsed).toLong() == 1) {
        ParseXmlWindow(parser_).Run();
    }
    const RateAnswer a = scanRateAnswer(parser_);
    // From here the last answer is replaced as a whole, even when the service reported an error:
    // the window shows whatever the scan found, and the error message follows once the list is up
    // to date.
    rows_.free();
    for (const ServiceRow& r : a.rows) {
        rows_.add(r);
    }
    for (size_t i = 0; i < kNotes; ++i) {
        window().setText(kNoteTabs[i].text, a.notes[i]);
    }
    window().refresh(kServices);
    if (a.error) {
        rt::message(*a.error, kErrorTitle);
    }
    exchange_.CloseTransaction();
    window().setText(kStatus, "");
}

// Empties the services and the notes only. The country, the weight, the status line and the
// connection stay as they are, so the same request can be sent again at once.
void RateWindow::clearResponse() {
    rows_.free();
    for (const NoteTab& n : kNoteTabs) {
        window().setText(n.text, "");
    }
    window().refresh(kServices);
}

void RateWindow::release() {
    if (busy_) {
        // The worker still holds the exchange: it is asked to stop and is waited for when the
        // window goes; there is nothing held open to release.
        fetch_.cancel();
        busy_.reset();
        return;
    }
    // Undoes the worker's steps in reverse order, the connection before the library. Each has its
    // own test because a request may have failed between the two, leaving the library initialized
    // without a connection.
    if (exchange_.state().connectedToHost) {
        exchange_.Disconnect();
    }
    if (exchange_.state().libraryInitialized) {
        exchange_.Uninitialize();
    }
}

win::Level RateWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    // A window that never got as far as opening has no position to keep, so the stored one is left
    // alone.
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    return l;
}

}  // namespace qm::webtools::overseas
