/*
 * Drives the connection of one slot's scale by events that lead on to each other. Accepting a
 * model binds the slot to its driver class; a USB scale is then opened at once, while a serial one
 * goes on to the port list, from there to kTryConnect, and TryConnect hands port, baud, parity and
 * size to the station. ShowConnectResult reads the driver's reading back and decides which buttons
 * appear and what is asked next. port_, usb_, noFreePort_ and binding_ carry the choices between
 * these steps, and whatever rebinds the slot has to fetch binding_ again.
 */
#include "weighstation/program/configure_window.hpp"

#include <algorithm>
#include <utility>

#include "common/gen_lib.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/serial/port_names.hpp"
#include "platform/window/ui.hpp"
#include "weighstation/program/ask_windows.hpp"
#include "weighstation/program/device_access.hpp"
#include "weighstation/program/display.hpp"

namespace qm::station {

namespace {

using win::ControlKind;

constexpr const char* kProcedure = "ConfigureScale";
constexpr const char* kRetry = "?BTNRETRYCONNECTING";
constexpr const char* kModels = "?LISTSCALEMODEL";
constexpr const char* kComm = "?GRPCOMMPARAMS";
constexpr const char* kPorts = "?LISTCOMMPORT";
constexpr const char* kBauds = "?LISTBAUDRATE";
constexpr const char* kParity = "?LISTPARITY";
constexpr const char* kNameGroup = "?GRPSCALEPRIVATENAME";
constexpr const char* kUserName = "?LOC:USERNAMEOFSCALE";
constexpr const char* kOk = "?CLOSE";
constexpr const char* kSpecifyModel = "?BTNSPECIFYMODEL";
constexpr const char* kSpecifyMax = "?BTNSPECIFYMAXWEIGHT";
constexpr const char* kCalibrate = "?BTNCALIBRATE";
constexpr const char* kDisconnect = "?BTNDISCONNECTSCALE";
constexpr const char* kCurrent = "?LOC:CURRSCALEDESCR";
constexpr const char* kMessage = "?LOC:ERRORMESSAGE";

constexpr double kLowestMax = 70;
constexpr double kHighestMax = 250;

win::ControlDef dropList(const char* label, const char* parent, win::Cell cell, int width,
                         win::Align align = win::Align::Left) {
    return {.kind = ControlKind::DropList,
            .label = label,
            .parent = parent,
            .cell = cell,
            .format = {.columns = {{.field = 1, .width = width, .align = align}}}};
}

}  // namespace

ConfigureScaleWindow::ConfigureScaleWindow(Station& station, const win::WindowSettings& places)
    : station_(station), places_(places) {}

// What comes and goes with a connection (Retry, the port settings, the connected scale's
// buttons) keeps its room while hidden: the dialog's size does not jump as the user works.
void ConfigureScaleWindow::build() {
    win::Window& w = window();
    w.add({
        {.kind = ControlKind::Button,
         .label = kRetry,
         .text = "Retry connecting",
         .cell = {0, 0},
         .hidden = true,
         .disabled = true,
         .reserved = true},
        {.text = "Choose a Scale:", .cell = {1, 0, 1, 4}},
        dropList(kModels, "", {2, 0, 1, 4}, 240),
        {.kind = ControlKind::Group,
         .label = kComm,
         .text = "Communications Port Protocol Settings",
         .cell = {3, 0, 1, 4},
         .reserved = true},
        {.text = "Comm Port", .parent = kComm, .cell = {0, 0}},
        {.text = "Baud Rate", .parent = kComm, .cell = {0, 1}},
        {.text = "Parity / Size", .parent = kComm, .cell = {0, 2}},
        dropList(kPorts, kComm, {1, 0}, 50),
        dropList(kBauds, kComm, {1, 1}, 70, win::Align::Right),
        dropList(kParity, kComm, {1, 2}, 140),
        {.kind = ControlKind::Group,
         .label = kNameGroup,
         .text = "You can name this scale",
         .cell = {4, 0, 1, 4}},
        {.text = "For example: Shipping Station", .parent = kNameGroup, .cell = {0, 0}},
        {.kind = ControlKind::Entry,
         .label = kUserName,
         .parent = kNameGroup,
         .cell = {1, 0},
         .picture = "@s40"},
        {.kind = ControlKind::String, .label = kCurrent, .cell = {5, 0, 1, 4}},
        {.kind = ControlKind::Text, .label = kMessage, .cell = {6, 0, 1, 4}},
        {.kind = ControlKind::Button,
         .label = kSpecifyModel,
         .text = "Specify Correct Model",
         .cell = {7, 0},
         .reserved = true},
        {.kind = ControlKind::Button,
         .label = kSpecifyMax,
         .text = "Specify Max Weight",
         .cell = {7, 1},
         .reserved = true},
        {.kind = ControlKind::Button,
         .label = kCalibrate,
         .text = "Calibrate",
         .cell = {7, 2},
         .reserved = true},
        {.kind = ControlKind::Button,
         .label = kDisconnect,
         .text = "Disconnect the Scale",
         .cell = {7, 3},
         .reserved = true},
        // OK is the dialog's default button: Enter anywhere but on another button answers it.
        {.kind = ControlKind::Button,
         .label = kOk,
         .text = "OK",
         .cell = {8, 3},
         .key = {win::KeyCode::Enter, win::NoModifier}},
    });
    w.setSource(kModels, win::queueSource(models_, {win::field(&ModelChoice::SMQ_MODELNAME)}));
    w.setSource(kPorts, win::queueSource(ports_, {win::field(&PortChoice::CPQ_PORTNAME)}));
    w.setSource(kBauds, win::queueSource(bauds_, {win::field(&Baud::BRQ_BAUDRATESTRING)}));
    w.setSource(kParity, win::queueSource(lines_, {win::field(&LineOption::PRQ_PARITYSTRING)}));
}

win::Level ConfigureScaleWindow::Init() {
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    win::Window& w = window();
    slot_ = 1;
    w.setCaption("   Configure Scale" + std::to_string(slot_));
    build();
    // The models have to be in the queue before selectModel looks for the driver's code among
    // them.
    for (ModelChoice& m : modelChoices(station_, station_.customization)) {
        models_.add(std::move(m));
    }
    station_.GetSlotScale(slot_, binding_);
    confirmModel_ = false;
    selectModel(driver().GetAssumedCode());
    if (w.selectedRow(kModels) == 0) {
        w.setSelectedRow(kModels, 1);
        const ULONG assumed = driver().GetAssumedCode();
        const BYTE c = station_.customization;
        // 513 and 129 are codes that name a family: the list holds just the exact models under
        // them, so none was found and the user is asked at the first accept. Under an edition look
        // that leaves the family out (1, 3 or 4 for 513) the question is not put.
        confirmModel_ =
            (assumed == 513 && (c == 0 || c == 2)) || (assumed == 129 && (c == 0 || c == 3));
    }
    // The ports as the settings name them now: an entry added while the program runs counts.
    serial::usePortNames(serial::PortNames::fromIni(
        station_.settingsFile(), serial::PortNames::kSection, serial::portNames()));
    // The new names come first, then the probe, then the list and the note, both of which read the
    // port states the probe left.
    station_.ProbeComPorts();
    fillPorts();
    portNote_ = unofferedPortsText(station_, slot_);
    // fillPorts may already have put up a denial, which stays. Otherwise this call with an empty
    // text brings up the port note, if there is one.
    if (window().text(kMessage).empty()) {
        setMessage("", win::kNoColour);
    }
    setCloseControl(kOk);
    Open();
    places_.Fetch(kProcedure, w);
    return win::Level::Benign;
}

void ConfigureScaleWindow::fillPorts() {
    const PortList list = portChoices(station_, slot_);
    ports_.free();
    for (const PortChoice& p : list.rows) {
        ports_.add(p);
    }
    // Kept for later: with it set, accepting the port list explains itself and TryConnect does
    // nothing for a serial scale.
    noFreePort_ = list.noneFree;
    window().setSelectedRow(kPorts, list.selected);
    window().setDisabled(kPorts, list.noneFree);
    // A port the user may not open is not listed; say why, and what mends it.
    if (const std::string denied = deniedPortText(); !denied.empty()) {
        setMessage(denied, colours::kRed);
    }
}

void ConfigureScaleWindow::selectModel(ULONG modelCode) {
    // Row 0 stands for not found and leaves no model selected; callers test for it. The loop
    // counts from 1 as the queue does and stops at the first match, so code 0 finds "  < No Scale
    // Selected >" in row 1.
    int row = 0;
    for (size_t i = 1; i <= models_.count() && row == 0; ++i) {
        if (models_.get(i)->SMQ_MODELASSUMEDCODE == modelCode) {
            row = static_cast<int>(i);
        }
    }
    window().setSelectedRow(kModels, row);
}

win::Level ConfigureScaleWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    // An Init that fails before Open() leaves the saved settings and places as they were.
    if (wasOpened()) {
        station_.WriteScaleSettings(slot_);
        places_.Update(kProcedure, window());
    }
    return l;
}

win::Level ConfigureScaleWindow::TakeWindowEvent() {
    switch (eventCode()) {
        case win::events::OpenWindow:
            // Sent as if the user had accepted the model shown, so the slot's present scale is
            // connected along the same path as a new choice.
            post(win::events::Accepted, kModels);
            break;
        case kTryConnect:
            TryConnect();
            break;
        default:
            break;
    }
    return WindowManager::TakeWindowEvent();
}

void ConfigureScaleWindow::setMessage(const std::string& text, win::Colour colour) {
    // What the port list leaves out, and why, stays in sight under whatever else is said.
    const std::string note =
        portNote_.empty() ? text : text + (text.empty() ? "" : "\r\n\r\n") + portNote_;
    // With a text and a note, a blank line parts them; with no text the note stands alone, so
    // clearing the message does not clear the note.
    window().setText(kMessage, note);
    window().setFontColour(kMessage, colour);
}

// Whether a list's selection counts: a hidden or disabled list can still have a selected row,
// which takeLineChoices then reads as 0.
bool ConfigureScaleWindow::listInReach(const char* list) const {
    return !window().hidden(list) && !window().disabled(list);
}

win::Level ConfigureScaleWindow::TakeAccepted() {
    win::Window& w = window();
    const win::ControlId f = field();
    auto is = [&](const char* label) { return f == w.id(label); };
    if (is(kModels)) {
        modelAccepted();
    } else if (is(kPorts) && !usb_) {
        if (noFreePort_) {
            // A port the user may not open is no port another program holds: say what mends it.
            const std::string denied = deniedPortText();
            setMessage(denied.empty() ? noFreePortMessage(station_) : denied, colours::kRed);
        } else if (const PortChoice* p = ports_.get(static_cast<size_t>(w.selectedRow(kPorts)))) {
            port_ = p->CPQ_PORTNO;
            // An accept posted by modelAccepted is not the user's own. The difference shows in
            // TryConnect when no port is chosen: a message box for the user's accept, a line of
            // text for the chained one.
            userAsked_ = !portChained_;
            post(kTryConnect);
        }
        portChained_ = false;
    } else if ((is(kBauds) || is(kParity)) && !usb_) {
        takeLineChoices();
        userAsked_ = true;
        post(kTryConnect);
    } else if (is(kRetry)) {
        w.disable(kRetry);
        w.hide(kRetry);
        setMessage("", win::kNoColour);
        userAsked_ = true;
        post(kTryConnect);
    } else if (is(kDisconnect)) {
        disconnectAsked();
    } else if (is(kCalibrate)) {
        driver().Calibrate();
    } else if (is(kSpecifyModel)) {
        AskModel();
    } else if (is(kSpecifyMax)) {
        AskMaxWeight();
    } else if (is(kUserName)) {
        driver().SetUserName(w.value(kUserName).text());
    } else if (is(kOk) && noFreePort_) {
        station_.SetSlotScale(slot_, 0);
        station_.GetSlotScale(slot_, binding_);
    }
    return WindowManager::TakeAccepted();
}

// Disconnecting erases the slot's saved set-up, so the user says so first.
void ConfigureScaleWindow::disconnectAsked() {
    const rt::Button answer =
        rt::message("Disconnect the scale and forget its set-up (model, port, name and capacity)?",
                    "Disconnect the Scale", rt::Button::Yes | rt::Button::No, rt::Icon::Question,
                    rt::Button::No);
    if (answer != rt::Button::Yes) {
        return;
    }
    // Row 1 is "  < No Scale Selected >". Its accept has to be handled before the one for OK, so
    // that the empty choice is applied and written while the window is still open.
    window().setSelectedRow(kModels, 1);
    post(win::events::Accepted, kModels);
    post(win::events::Accepted, kOk);
}

void ConfigureScaleWindow::modelAccepted() {
    if (confirmModel_) {
        const SpecifiedModel m = SpecifyCorrectModel(driver().GetAssumedCode(), places_);
        if (m.code == 0) {
            // Nothing is applied: the slot keeps its binding and its settings.
            rt::message("You must select a scale model code", "No Selection");
            post(win::events::CloseWindow);
            return;
        }
        confirmModel_ = false;
        driver().SetModelCode(m.code);
        // The driver may now report an exact model that has a row of its own; if not, row 1 is
        // taken so that a row is selected.
        selectModel(driver().GetAssumedCode());
        if (window().selectedRow(kModels) == 0) {
            window().setSelectedRow(kModels, 1);
        }
    }
    ApplyModelChoice();
    win::Window& w = window();
    if (usb_) {
        w.hide(kComm);
        w.hide(kNameGroup);
        w.setSelectedRow(kPorts, 1);
        setMessage("", win::kNoColour);
        // A USB scale has no port to choose, so the attempt follows at once, and showUsbResult
        // then words the outcome because TryConnect returns early for USB.
        TryConnect();
        showUsbResult();
    } else {
        w.unhide(kComm);
        w.hide(kNameGroup);
        portChained_ = true;
        post(win::events::Accepted, kPorts);
    }
}

void ConfigureScaleWindow::showUsbResult() {
    // The checks go from the machine towards the scale itself: permission, presence, power. The
    // first that fails gives the message, so a scale that may not be opened is not reported as
    // unplugged or switched off.
    if (const std::string denied = deniedUsbScaleText(); !denied.empty()) {
        setMessage(denied, colours::kRed);
    } else if (driver().IsDevicePresent() == 0) {
        setMessage(std::string("No such USB scale can be detected.") + kBreak +
                       "Verify that the USB cable is properly connected.",
                   colours::kRed);
    } else if (driver().ConnectUsb(2) != 0) {
        setMessage(
            std::string("This USB scale is OFF.") + kBreak + "Turn power ON then try to reconnect.",
            colours::kRed);
    } else {
        setMessage("USB scale connected and working.", colours::kGreen);
    }
}

void ConfigureScaleWindow::ApplyModelChoice() {
    // With nothing selected the row is 0; taking row 1 instead keeps get() on an existing entry,
    // which the next line dereferences.
    const int row = std::max(window().selectedRow(kModels), 1);
    const ModelChoice m = *models_.get(static_cast<size_t>(row));
    usb_ = m.SMQ_ISUSBDEVICE != 0;
    // Rebinding happens on a change of class alone. The old driver is closed while driver() still
    // leads to it, then the slot is bound and binding_ fetched, so that after a successful change
    // ResetUserSettings reaches the new driver.
    if (m.SMQ_MODELCLASSCODE != driver().M_SCALEMODELCLASSCODE) {
        driver().CloseDriver();
        if (station_.SetSlotScale(slot_, m.SMQ_MODELCLASSCODE) != 0) {
            station_.GetSlotScale(slot_, binding_);
        } else {
            rt::message("Set Scale Error = " + std::to_string(m.SMQ_MODELCLASSCODE));
        }
        driver().ResetUserSettings();
    }
    // Needed within a class too: going from code 70 to 68, both of class 67, keeps the driver and
    // changes just this.
    driver().SetModelCode(m.SMQ_MODELASSUMEDCODE);
    ShowCurrentScale();
    win::Window& w = window();
    const bool none = m.SMQ_MODELCLASSCODE == 0;
    w.setHidden(kComm, none);
    w.setDisabled(kUserName, none);
    w.setBackground(kUserName, none ? colours::kSilver : win::colours::White);
    w.setHidden(kDisconnect, none);
    // Hidden until ShowConnectResult finds out which of them the connected scale needs.
    for (const char* b : {kCalibrate, kSpecifyMax, kSpecifyModel}) {
        w.hide(b);
    }
    if (none) {
        w.setValue(kUserName, "");
        station_.WriteScaleSettings(slot_);
        return;
    }
    if (!usb_) {
        FillBaudList();
        FillLineOptionList();
    }
    station_.WriteScaleSettings(driver().GetScaleNo());
    w.select(kModels);
}

void ConfigureScaleWindow::ShowCurrentScale() {
    const ULONG assumed = driver().GetAssumedCode();
    BYTE user = 0;
    window().setText(kCurrent, assumed == 0 ? std::string("No Scale Selected")
                                            : scale::cScaleDriver::VendorName(assumed).str() +
                                                  " Model " + driver().ModelName(user, 1).str());
    window().setValue(kUserName, driver().GetUserName().str());
}

void ConfigureScaleWindow::FillBaudList() {
    bauds_.free();
    // Row 1 stays selected if the driver's present rate is not among those it offers. The walk
    // ends at rate 0, and NextBaud continues what FirstBaud began.
    int selected = 1;
    for (ULONG rate = driver().FirstBaud(); rate != 0; rate = driver().NextBaud()) {
        bauds_.add({rt::format(rate, "@N16"), rate});
        if (rate == driver().CurrentBaud()) {
            selected = static_cast<int>(bauds_.count());
        }
    }
    window().refresh(kBauds);
    window().setSelectedRow(kBauds, selected);
}

void ConfigureScaleWindow::FillLineOptionList() {
    lines_.free();
    int selected = 1;
    std::string text;
    BYTE parity = 0;
    BYTE size = 0;
    // text, parity and size are filled anew by each call, so their values are copied into lines_
    // before the next; a return of 0 ends the walk.
    for (BYTE more = driver().FirstLineOption(text, parity, size); more != 0;
         more = driver().NextLineOption(text, parity, size)) {
        lines_.add({text, parity, size});
        if (parity == driver().CurrentParity() && selected == 1) {
            selected = static_cast<int>(lines_.count());
        }
    }
    window().refresh(kParity);
    window().setSelectedRow(kParity, selected);
}

void ConfigureScaleWindow::takeLineChoices() {
    const Baud* b = bauds_.get(static_cast<size_t>(window().selectedRow(kBauds)));
    // 0 stands for no choice, either because the list is out of reach or because no row is
    // selected. Parity and size follow the same rule and come from one row, so they belong
    // together.
    baud_ = listInReach(kBauds) && b != nullptr ? b->BRQ_BAUDRATENUMBER : 0;
    const LineOption* o = lines_.get(static_cast<size_t>(window().selectedRow(kParity)));
    const bool line = listInReach(kParity) && o != nullptr;
    parity_ = line ? o->PRQ_PARITYCODE : 0;
    byteSize_ = line ? o->PRQ_BYTESIZE : 0;
}

void ConfigureScaleWindow::TryConnect() {
    setMessage("", win::kNoColour);
    if (usb_) {
        // A USB scale has no line settings, so the driver gets an all-zero block.
        const GSS none{};
        driver().OpenDriver(&none, sizeof none);
        return;
    }
    if (driver().GetAssumedCode() == 0 || noFreePort_) {
        return;
    }
    if (port_ == 0) {
        // Opened, or a model just chosen (an arrow key walks the models one by one), the user
        // has not come to the port yet: the dialog says what is missing without stopping him.
        if (std::exchange(userAsked_, false)) {
            rt::message("Please select a Comm Port", "Configure");
        } else {
            setMessage("Please select a Comm Port.", colours::kRed);
        }
        return;
    }
    userAsked_ = false;
    // Read again at the last moment: the lists may have been refilled for another model since the
    // user last touched them.
    takeLineChoices();
    GSS g{};
    g.VERSIONNO = 1;
    g.GROUPSIZE = sizeof g;
    g.SCALENO = slot_;
    g.SCALETITLE = window().value(kUserName).text();
    g.PORTCODENO = port_;
    g.BAUDRATE = baud_;
    g.PARITY = parity_;
    g.BYTESIZE = byteSize_;
    {
        // The block ends the busy cursor before ShowConnectResult, which may open a question to
        // the user.
        const win::BusyCursor busy;
        station_.SaveScaleSettings(&g, sizeof g);
    }
    ShowConnectResult();
}

void ConfigureScaleWindow::ShowConnectResult() {
    SCALEREADING r;
    driver().GetReadingCopy(sizeof r, &r);
    BYTE userModel = 0;
    const std::string model = driver().ModelName(userModel, 0).str();
    const ConnectResult c =
        connectResult(r, model, port_, bauds_.count() > 1 || lines_.count() > 1);
    // An empty message means the result has nothing to say; the text already there is kept.
    if (!c.message.empty()) {
        setMessage(c.message, c.colour);
    }
    win::Window& w = window();
    if (common::cGenLib().IsWinNT() == 0) {
        w.hide(kCalibrate);
    } else if (driver().HasCalibrateCapability() != 0) {
        // A driver without the capability leaves the button as ApplyModelChoice hid it.
        w.unhide(kCalibrate);
    }
    w.setHidden(kRetry, !c.failed);
    w.setDisabled(kRetry, !c.failed);
    if (c.askModel && driver().IsModelUnconfirmed() != 0) {
        w.unhide(kSpecifyModel);
        // With userModel 0 the question opens by itself; otherwise just the button is shown, so
        // that a model once given is not asked for at each attempt.
        if (userModel == 0) {
            AskModel();
        }
    } else {
        w.hide(kSpecifyModel);
    }
    if (c.askWeight && driver().IsMaxWeightUnconfirmed() != 0) {
        w.unhide(kSpecifyMax);
        BYTE userMax = 0;
        driver().GetMaxWeight(userMax);
        if (userMax == 0) {
            AskMaxWeight();
        }
    } else {
        w.hide(kSpecifyMax);
    }
}

void ConfigureScaleWindow::AskModel() {
    // Class 513 needs one more test: once its driver assumes an exact model, such as 515, there is
    // nothing left to ask even if it still reports the model as unconfirmed.
    if (driver().IsModelUnconfirmed() == 0 ||
        (driver().M_SCALEMODELCLASSCODE == 513 && driver().GetAssumedCode() != 513)) {
        return;
    }
    const SpecifiedModel m = SpecifyCorrectModel(driver().GetAssumedCode(), places_);
    // A blank answer changes nothing. A given one is shown by running ShowConnectResult again,
    // from within its own call when the question opened by itself.
    if (!rt::clipView(m.text).empty()) {
        driver().SetUserSuppliedModel(m.text);
        ShowConnectResult();
    }
}

void ConfigureScaleWindow::AskMaxWeight() {
    if (driver().IsMaxWeightUnconfirmed() == 0) {
        return;
    }
    BYTE user = 0;
    const double value =
        SpecifyMaxWeight(kLowestMax, kHighestMax, driver().GetMaxWeight(user), places_);
    // 0 stands for no weight given, and the driver keeps the one it has.
    if (value != 0) {
        driver().SetUserMaxWeight(value);
    }
}

BYTE ConfigureScale(Station& station, const win::WindowSettings& places, BYTE /*slot*/) {
    ConfigureScaleWindow w(station, places);
    w.Run();
    return 0;
}

}  // namespace qm::station
