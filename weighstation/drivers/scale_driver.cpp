/*
 * Carries a scale slot from its settings to a filled reading record and keeps it going when the
 * line drops. OpenDriver opens the port and calls the driver's IdentifyScale, which clears
 * M_TIMERSIGNALINPROGRESS when normal reading may begin; ReadScale then calls TakeReading on each
 * poll, or reports why it cannot. A read error sets lineAway_, and later polls go through Recover,
 * which reopens the port from the kept settings. AssignScaleNo has to run before OpenDriver, since
 * settings for another slot are refused. The service link and the pause hook are shared by the
 * whole process under one lock.
 */
#include "weighstation/drivers/scale_driver.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/runtime/hooks.hpp"
#include "platform/runtime/text.hpp"
#include "platform/serial/port_names.hpp"

namespace qm::scale {

namespace {

// NextBaud walks this table upwards and stops at the class's maximum, so the values must stay in
// ascending order.
constexpr ULONG kBaudSteps[] = {1200, 2400, 4800, 9600, 19200};
// Allows five percent above the maximum: a 100 pound scale is over its limit above 105 pounds.
constexpr double kOverweightFactor = 1.05;
// OpenDriver's result for a port that does not exist, is held or cannot be set up.
constexpr BYTE kPortProblem = 3;

// The link is borrowed, not owned, and null stands for the default link. The lock covers the
// pointer and the hook, not calls made through them, so a replaced link must outlive calls still
// running on it.
struct Process {
    std::mutex lock;
    ServiceLink* link = nullptr;
    PauseHook pause;
};

// Built on first use, so it is ready even for a driver constructed during static initialization.
Process& process() {
    static Process p;
    return p;
}

FixedServiceLink& defaultLink() {
    static FixedServiceLink link;
    return link;
}

void sleepPause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
}

// The first position from `from` (0-based) whose character matches code without its parity
// bit; npos when none.
size_t findNoParity(std::string_view text, char code, size_t from) {
    // STX is 0x02 and arrives as 0x82 when the parity bit is set; masked with 0x7F the two are
    // equal.
    for (size_t i = from; i < text.size(); ++i) {
        if ((static_cast<uint8_t>(text[i]) & 0x7F) == (static_cast<uint8_t>(code) & 0x7F)) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string parityText(BYTE parity) {
    switch (parity) {
        case 0:
            return ", Parity: None";
        case 1:
            return ", Parity: Odd";
        case 2:
            return ", Parity: Even";
        default:
            // Values outside 0 to 2, such as the 99 that ResetUserSettings stores, add no parity
            // text.
            return {};
    }
}

}  // namespace

ServiceLink& serviceLink() {
    std::lock_guard guard(process().lock);
    return process().link != nullptr ? *process().link : defaultLink();
}

ServiceLink* useServiceLink(ServiceLink* link) {
    std::lock_guard guard(process().lock);
    // The previous link is handed back so that a caller can restore it later.
    return std::exchange(process().link, link);
}

PauseHook setPauseHook(PauseHook hook) {
    std::lock_guard guard(process().lock);
    return std::exchange(process().pause, std::move(hook));
}

void copyReading(const SCALEREADING& from, size_t size, SCALEREADING* to) {
    if (to != nullptr) {
        // A smaller size gives the caller the leading part of the record; a larger one leaves the
        // bytes beyond the record untouched. A null target is allowed, which GetReadingCopy(0,
        // nullptr) relies on.
        std::memcpy(static_cast<void*>(to), &from, std::min(size, sizeof(SCALEREADING)));
    }
}

// Keeps a reference to the class row, so the row must outlive the driver. M_OVERWEIGHTLIMIT stays
// 0 here; until AssignScaleNo sets it, a comparison with the limit would treat every positive
// weight as too heavy.
cScaleDriver::cScaleDriver(const DriverClass& row) : row_(row) {
    clearScaleReading(M_GRP_WEIGHTREADING);
    M_SCALEMODELCLASSCODE = row.classCode;
    M_MINBAUD = row.minBaud;
    M_MAXBAUD = row.maxBaud;
    M_DEFAULTBAUD = row.defaultBaud;
    M_HASZEROCAPABILITY = row.canZero ? 1 : 0;
    M_HASCALIBRATECAPABILITY = row.canCalibrate ? 1 : 0;
    applyModel(row.defaultModel);
    M_USERSUPPLIEDMAXWEIGHT = 0;
}

// ---- The method table's common forms ----

BYTE cScaleDriver::ReadUsbScale(size_t /*size*/, SCALEREADING* /*out*/) {
    return NotImplemented();
}

BYTE cScaleDriver::NotImplemented() {
    // A driver that reaches this is missing an operation; polling must go on regardless.
    rt::debugOut("cScaleDriver: Should never get here (class " +
                 std::to_string(M_SCALEMODELCLASSCODE) + ")");
    return 0;
}

BYTE cScaleDriver::LineOption(size_t index, std::string& text, BYTE& parity, BYTE& byteSize) {
    // M_PARITYTMPCOUNT holds the index of the option to give next. With two options,
    // FirstLineOption gives index 0 and stores 1, NextLineOption gives index 1 and stores 2, and
    // the next call returns 0. At that end the text is cleared, but parity and byteSize keep the
    // caller's values.
    if (index >= row_.lineOptions.size()) {
        text.clear();
        return 0;
    }
    const auto& o = row_.lineOptions[index];
    text = std::string(o.text);
    parity = o.parity;
    byteSize = o.byteSize;
    M_PARITYTMPCOUNT = static_cast<LONG>(index + 1);
    return 1;
}

BYTE cScaleDriver::FirstLineOption(std::string& text, BYTE& parity, BYTE& byteSize) {
    M_PARITYTMPCOUNT = 0;
    return LineOption(0, text, parity, byteSize);
}

BYTE cScaleDriver::NextLineOption(std::string& text, BYTE& parity, BYTE& byteSize) {
    return LineOption(static_cast<size_t>(std::max(M_PARITYTMPCOUNT, 0)), text, parity, byteSize);
}

// Compares the assumed model with the one code named in the class row; the row's rule decides
// whether a match means confirmed or unconfirmed.
BYTE cScaleDriver::IsModelUnconfirmed() {
    switch (row_.unconfirmedModel) {
        case UnconfirmedRule::UnlessAssumed:
            return M_SCALEMODELASSUMEDCODE != row_.unconfirmedCode ? 1 : 0;
        case UnconfirmedRule::WhileAssumed:
            return M_SCALEMODELASSUMEDCODE == row_.unconfirmedCode ? 1 : 0;
        case UnconfirmedRule::Never:
            break;
    }
    return 0;
}

void cScaleDriver::applyModel(ULONG modelCode) {
    // A code the class does not list is replaced by the class default, so a setting saved for
    // another class cannot select a foreign model.
    if (std::ranges::find(row_.models, modelCode) == row_.models.end()) {
        modelCode = row_.defaultModel;
    }
    M_SCALEMODELASSUMEDCODE = modelCode;
    const Model* m = modelOf(modelCode);
    M_SCALEMODELASSUMEDNAME = m != nullptr ? m->name : "";
    M_COMMERCIALNAME = m != nullptr ? m->description : "";
    M_DEFAULTMAXWEIGHT = m != nullptr ? m->defaultMaxPounds : 0;
    // For classes with this rule, going back to the default model also forgets the user's maximum
    // weight.
    if (row_.resetUserMaxOnDefault && modelCode == row_.defaultModel) {
        M_USERSUPPLIEDMAXWEIGHT = 0;
    }
}

void cScaleDriver::SetModelCode(ULONG modelCode) {
    applyModel(modelCode);
}

void cScaleDriver::SetUserSuppliedModel(std::string_view text) {
    switch (row_.userModel) {
        case UserModelRule::Blank:
            M_USERSUPPLIEDSCALEMODEL.clear();
            break;
        case UserModelRule::Ignore:
            break;
        case UserModelRule::KeepLongerThanThree: {
            // Cut to the twelve characters of the field. A text with three or fewer characters
            // after clipView leaves the earlier model name in place.
            const std::string model = rt::upper(rt::left(text)).substr(0, 12);
            if (rt::clipView(model).size() > 3) {
                M_USERSUPPLIEDSCALEMODEL = model;
            }
            break;
        }
    }
}

REAL cScaleDriver::GetMaxWeight(BYTE& userValue) {
    // A stored user maximum counts only if the class allows one; zero means that none was given.
    userValue = row_.userMaximum && M_USERSUPPLIEDMAXWEIGHT != 0 ? 1 : 0;
    return userValue != 0 ? M_USERSUPPLIEDMAXWEIGHT : M_DEFAULTMAXWEIGHT;
}

void cScaleDriver::SetUserMaxWeight(REAL pounds) {
    // The user can raise the maximum but not lower it. With a default of 100 pounds, 80 is
    // ignored, and 150 is stored with an overweight limit of 157.5.
    if (!row_.userMaximum || pounds < M_DEFAULTMAXWEIGHT) {
        return;
    }
    M_USERSUPPLIEDMAXWEIGHT = pounds;
    M_OVERWEIGHTLIMIT = pounds * kOverweightFactor;
}

LONG cScaleDriver::PropertyBits() {
    if (!row_.highResolution) {
        return row_.propertyBits;
    }
    return row_.propertyBits |
           (precisionMode() ? property::kHighResolutionMode : property::kPostalMode);
}

// ---- The scale service's operations ----

BYTE cScaleDriver::AssignScaleNo(BYTE slot) {
    // Starts from the model's default maximum, so a user maximum has to be set after the slot
    // number for its limit to last.
    M_OVERWEIGHTLIMIT = M_DEFAULTMAXWEIGHT * kOverweightFactor;
    M_SCALENO = slot;
    return 1;
}

// Returns 0 once the port is open, whether or not the scale answered, and also for the empty
// class, which opens nothing. 1 means unusable settings, 2 settings for another slot, 3 a port
// that is missing, held or failing, and 99 another failure; the port's own codes for a bad group
// or a value out of range pass through. USB drivers go to ConnectUsb instead.
BYTE cScaleDriver::OpenDriver(const GSS* gss, size_t size) {
    if (IsUsbDevice() != 0) {
        return ConnectUsb(1);
    }
    // Cleared before IdentifyScale, which may latch them again; this is how a reopen drops old
    // hardware errors.
    M_INITIALZEROERRORDETECTED = 0;
    M_CALIBRATIONERRORDETECTED = 0;
    M_FIRMWAREERRORDETECTED = 0;
    M_OTHERHARDWAREPROBLEM = 0;
    lineAway_ = false;
    if (M_SCALEMODELCLASSCODE == 0) {
        return 0;
    }
    // Also wipes M_GRPSCALESPECS, so gss must not point at that field; ReopenDriver passes a copy
    // for this reason.
    CloseDriver();
    if (gss == nullptr || size != sizeof(GSS)) {
        return 1;
    }
    M_GRPSCALESPECS = *gss;
    if (gss->VERSIONNO != 1 || gss->GROUPSIZE != 74) {
        CloseDriver();
        return 1;
    }
    if (gss->SCALENO != M_SCALENO) {
        CloseDriver();
        return 2;
    }
    M_USERNAME = gss->SCALETITLE.view();
    // Stop bits come from the driver's StopBits(), not from the STOPBIT of the settings.
    M_GRPCOMMPORTDEF =
        CPD{1, 13, gss->PORTCODENO, gss->BAUDRATE, gss->BYTESIZE, gss->PARITY, StopBits()};
    M_CURRCOMMPORT = 0;
    const BYTE r = M_COMMIO.Open(&M_GRPCOMMPORTDEF, sizeof M_GRPCOMMPORTDEF, 0);
    if (r == serial::kOk) {
        // Set before IdentifyScale: if the line fails during identification, reportAway finds the
        // device name through M_CURRCOMMPORT.
        M_CURRCOMMPORT = gss->PORTCODENO;
        M_CURRBAUDRATE = gss->BAUDRATE;
        M_CURRPARITY = gss->PARITY;
        IdentifyScale();
        return 0;
    }
    // Runs before the result is sorted out, so each failure leaves the slot closed and without
    // settings. AwaitLine puts them back where they are to be kept.
    CloseDriver();
    if (r == serial::kBadGroup || r == serial::kOutOfRange) {
        return r;
    }
    const bool portProblem =
        r == serial::kNoSuchPort || r == serial::kPortInUse || r == serial::kSystemFailure;
    return portProblem ? kPortProblem : 99;
}

void cScaleDriver::CloseDriver() {
    if (IsUsbDevice() != 0) {
        return;
    }
    M_COMMIO.Close();
    std::memset(static_cast<void*>(&M_GRPSCALESPECS), 0, sizeof M_GRPSCALESPECS);
    M_GRPSCALESPECS.SCALETITLE.clear();
    M_MODELIDENTIFIED = 0;
    M_CURRCOMMPORT = 0;
    M_CURRBAUDRATE = 0;
    M_CURRPARITY = 0;
    // Blocks normal readings until a later identification clears the flag.
    M_TIMERSIGNALINPROGRESS = 1;
    lineAway_ = false;
}

void cScaleDriver::ReopenDriver() {
    if (IsUsbDevice() != 0) {
        return;
    }
    // Taken back before the attempt, so one request causes one reopen; further attempts depend on
    // lineAway_.
    M_RESETCOMMREQUESTED = 0;
    if (M_CURRCOMMPORT == 0) {
        return;
    }
    // OpenDriver closes first and so clears the member; the copy survives that and can go on to
    // AwaitLine.
    const GSS specs = M_GRPSCALESPECS;
    // Only a port problem keeps the slot waiting. After another failure the slot stays closed with
    // M_CURRCOMMPORT at 0, and a later reopen does nothing.
    if (OpenDriver(&specs, sizeof specs) == kPortProblem) {
        AwaitLine(specs);
    }
}

void cScaleDriver::AwaitLine(const GSS& specs) {
    // Has to come first, as it resets the fields and lineAway_ that are filled again below. For
    // the same reason specs must not refer to M_GRPSCALESPECS itself.
    CloseDriver();
    M_GRPSCALESPECS = specs;
    M_USERNAME = specs.SCALETITLE.view();
    M_CURRCOMMPORT = specs.PORTCODENO;
    M_CURRBAUDRATE = specs.BAUDRATE;
    M_CURRPARITY = specs.PARITY;
    lineAway_ = true;
    // Comes last because the record names the device, which PortDevice looks up from
    // M_CURRCOMMPORT.
    reportAway();
}

std::string cScaleDriver::PortDevice() const {
    return M_CURRCOMMPORT != 0 ? serial::portNames().device(M_CURRCOMMPORT) : std::string();
}

bool cScaleDriver::needsRecovery() const {
    return M_RESETCOMMREQUESTED != 0 || lineAway_;
}

// ReopenDriver leaves one of several states. A cleared M_TIMERSIGNALINPROGRESS means that the
// scale was identified and can be read at once; otherwise the record shows the scale as away or
// the latched error. If none of these applies, the record stays as the reopen left it, for
// instance with no response.
void cScaleDriver::Recover() {
    ReopenDriver();
    if (M_TIMERSIGNALINPROGRESS == 0) {
        // Back in normal reading: this poll already shows the weight, not the identification.
        M_TIMERSIGNALINPROGRESS = 1;
        TakeReading();
        M_TIMERSIGNALINPROGRESS = 0;
    } else if (lineAway_) {
        reportAway();
    } else if (anyLatchedError()) {
        GetReadingCopy(0, nullptr);
    }
}

void cScaleDriver::reportAway() {
    SCALEREADING& r = M_GRP_WEIGHTREADING;
    clearScaleReading(r);
    r.READINGCODE = reading::kHardwareError;
    r.SCALESTATUS = status::kReadError;
    setAwayDevice(r, PortDevice());
}

// Returns 1 when the record was refreshed and copied, 0 when this poll has nothing to give and out
// is untouched. The order matters: recovery comes before normal reading, because after a line loss
// M_TIMERSIGNALINPROGRESS can still be 0 although the port is closed.
BYTE cScaleDriver::ReadScale(size_t size, SCALEREADING* out) {
    // A running calibration has the line to itself; a poll in between could take its answers.
    if (M_CALIBRATIONINPROGRESS != 0 || !serviceLink().PollInProgress()) {
        return 0;
    }
    if (IsUsbDevice() != 0) {
        return ReadUsbScale(size, out);
    }
    SCALEREADING& r = M_GRP_WEIGHTREADING;
    if (needsRecovery()) {
        Recover();
        fillIdentity(r);
        copyReading(r, size, out);
        return 1;
    }
    if (M_TIMERSIGNALINPROGRESS == 0) {
        // Held at 1 while reading, so a ReadScale call made from within TakeReading does not start
        // a second read.
        M_TIMERSIGNALINPROGRESS = 1;
        TakeReading();
        fillIdentity(r);
        copyReading(r, size, out);
        M_TIMERSIGNALINPROGRESS = 0;
        return 1;
    }
    // The flag is still 1 here, so identification has not released the scale. 0 means that nothing
    // usable came back, reported as no response on an open port and as no reading on a closed one;
    // 3 means that the answer was not a proper message.
    if (M_MODELIDENTIFIED == 0) {
        clearScaleReading(r);
        r.READINGCODE = M_COMMIO.IsOpen() != 0 ? reading::kNoResponse : reading::kNone;
    } else if (M_MODELIDENTIFIED == 3) {
        clearScaleReading(r);
        r.READINGCODE = reading::kIncorrectResponse;
    } else if (anyLatchedError()) {
        // Called without a target just to put the latched error into the record; the copy for the
        // caller follows below, once the identity is filled in.
        GetReadingCopy(0, nullptr);
    } else {
        return 0;
    }
    fillIdentity(r);
    copyReading(r, size, out);
    return 1;
}

void cScaleDriver::GetReadingCopy(size_t size, SCALEREADING* out) {
    SCALEREADING& r = M_GRP_WEIGHTREADING;
    fillIdentity(r);
    const struct {
        BYTE latched;
        int32_t flag;
    } latches[] = {
        {M_INITIALZEROERRORDETECTED, status::kInitialZeroError},
        {M_CALIBRATIONERRORDETECTED, status::kCalibrationError},
        {M_FIRMWAREERRORDETECTED, status::kFirmwareError},
        {M_OTHERHARDWAREPROBLEM, status::kOtherHardware},
    };
    // Stops at the first latched error, in the same order as latchHardwareError. With both the
    // initial zero and the firmware error latched, the record gains only the initial zero flag.
    for (const auto& l : latches) {
        if (l.latched != 0) {
            r.READINGCODE = reading::kHardwareError;
            r.SCALESTATUS |= l.flag;
            break;
        }
    }
    copyReading(r, size, out);
}

void cScaleDriver::fillIdentity(SCALEREADING& r) {
    r.SCALENO = M_SCALENO;
    r.SCALEMODELDESCR = ModelTag().view();
    r.ISCONNECTEDSCALE = M_SCALEMODELCLASSCODE != 0 ? 1 : 0;
    const ServiceLink& link = serviceLink();
    // The mode and the client list are asked anew for each record, so a change in the service
    // shows up in the next reading without reopening the port.
    r.SCALEPROPERTIES =
        PropertyBits() | (link.IsPrecisionMode() ? property::kPrecisionNoPostalClient : 0) |
        (rt::clipView(link.PostalClientList()).empty() ? 0 : property::kPostalClients);
    r.SCALETITLE = M_USERNAME.view();
    r.SCALEIDENTIFICATION = M_MODELIDENTIFIED;
    BYTE user = 0;
    r.MAXWEIGHT = GetMaxWeight(user);
}

void cScaleDriver::ResetUserSettings() {
    M_USERSUPPLIEDSCALEMODEL.clear();
    M_USERNAME.clear();
    M_USERSUPPLIEDMAXWEIGHT = 0;
    M_COMMIO.Close();
    // 99 is none of the codes parityText knows, so it marks the parity as not set.
    M_COMMIO.MI_PARITY = 99;
    M_CURRPARITY = 99;
}

ULONG cScaleDriver::FirstBaud() {
    M_BAUDTMPVAL = IsUsbDevice() != 0 ? 0 : M_MINBAUD;
    return M_BAUDTMPVAL;
}

ULONG cScaleDriver::NextBaud() {
    if (IsUsbDevice() != 0) {
        return 0;
    }
    // With a maximum of 9600, 4800 is followed by 9600 and then by 0, because 19200 exceeds the
    // maximum. 0 ends the search, and a rate that is not in the table also leads to 0.
    const auto* at = std::ranges::find(kBaudSteps, M_BAUDTMPVAL);
    const bool hasNext = at != std::end(kBaudSteps) && at + 1 != std::end(kBaudSteps);
    M_BAUDTMPVAL = hasNext ? *(at + 1) : 0;
    return M_BAUDTMPVAL > M_MAXBAUD ? 0 : M_BAUDTMPVAL;
}

BYTE cScaleDriver::HasHardwareError() const {
    return M_INITIALZEROERRORDETECTED != 0 || M_CALIBRATIONERRORDETECTED != 0 ||
                   M_FIRMWAREERRORDETECTED != 0 || M_OTHERHARDWAREPROBLEM != 0
               ? 1
               : 0;
}

// ---- Texts ----

rt::FixedText<200> cScaleDriver::PortDescription() {
    // Gives, for example, "COM3 at 9600 baud.  8-bit byte, Parity: None"; the text is empty for
    // USB or a closed port.
    if (IsUsbDevice() != 0 || M_COMMIO.IsOpen() == 0) {
        return {};
    }
    const cSerialPort& p = M_COMMIO;
    return rt::FixedText<200>(
        "COM" + std::to_string(p.MI_PORTCODENO) + " at " + std::to_string(p.MI_BAUDRATE) +
        " baud.  " + std::to_string(p.MI_BYTESIZE) + "-bit byte" + parityText(p.MI_PARITY));
}

rt::FixedText<200> cScaleDriver::PortSettingsText() {
    // A scale that went away keeps its settings: it is the same scale when it answers again.
    const bool identified =
        M_COMMIO.IsOpen() != 0 && (M_MODELIDENTIFIED == 1 || M_MODELIDENTIFIED == 2);
    if (IsUsbDevice() != 0 || !(identified || (lineAway_ && M_CURRCOMMPORT != 0))) {
        return {};
    }
    // The order of the six numbers is the format of the text: class, assumed model, port, baud
    // rate, parity, byte size. Class 4, model 7, port 3 at 9600 baud, parity 0 and 8 bits give "4
    // 7 3 9600 0 8".
    const ULONG words[] = {M_SCALEMODELCLASSCODE, M_SCALEMODELASSUMEDCODE,
                           M_CURRCOMMPORT,        M_CURRBAUDRATE,
                           M_CURRPARITY,          M_GRPSCALESPECS.BYTESIZE};
    std::string text;
    for (const ULONG w : words) {
        text += (text.empty() ? "" : " ") + std::to_string(w);
    }
    return rt::FixedText<200>(text);
}

void cScaleDriver::SetUserName(std::string_view name) {
    // An empty slot, class code 0, takes no name.
    if (M_SCALEMODELCLASSCODE != 0) {
        M_USERNAME = name;
    }
}

std::string cScaleDriver::fullModelName(BYTE& userSupplied, BYTE shortName) const {
    // A model name entered by the user takes the place of the assumed one, but the vendor still
    // comes from the assumed model code.
    userSupplied = M_USERSUPPLIEDSCALEMODEL.blank() ? 0 : 1;
    const std::string name(userSupplied != 0 ? M_USERSUPPLIEDSCALEMODEL.view()
                                             : M_SCALEMODELASSUMEDNAME.view());
    if (shortName != 0) {
        return name;
    }
    return std::string(VendorName(M_SCALEMODELASSUMEDCODE).view()) + " " + name;
}

rt::FixedText<20> cScaleDriver::ModelName(BYTE& userSupplied, BYTE shortName) {
    return rt::FixedText<20>(fullModelName(userSupplied, shortName));
}

rt::FixedText<30> cScaleDriver::ModelTag() {
    const std::string name(M_USERSUPPLIEDSCALEMODEL.blank() ? M_SCALEMODELASSUMEDNAME.view()
                                                            : M_USERSUPPLIEDSCALEMODEL.view());
    return rt::FixedText<30>(std::string(VendorCode(M_SCALEMODELASSUMEDCODE).view()) + " " + name);
}

// Built from the whole model name: "Kestrelon R400-Series" does not fit the 20 characters of
// ModelName.
rt::FixedText<100> cScaleDriver::ModelDescription(ULONG modelCode, BYTE current) {
    BYTE user = 0;
    // With current set, the slot's own model is described and modelCode is ignored; an empty slot
    // gives the bare name without vendor or commercial name.
    if (current != 0) {
        if (M_SCALEMODELCLASSCODE == 0) {
            return rt::FixedText<100>(fullModelName(user, 1));
        }
        return rt::FixedText<100>(fullModelName(user, 0) + " - " +
                                  std::string(M_COMMERCIALNAME.view()));
    }
    // The vendor name and the choice text are joined with no blank added between them. A code
    // without a choice text falls back to the slot's assumed model.
    if (const auto text = modelChoiceText(modelCode)) {
        return rt::FixedText<100>(std::string(VendorName(modelCode).view()) + std::string(*text));
    }
    return rt::FixedText<100>(fullModelName(user, 0));
}

rt::FixedText<60> cScaleDriver::VendorName(ULONG modelCode) {
    const Vendor* v = vendorOf(modelCode);
    return rt::FixedText<60>(v != nullptr ? v->name : "");
}

rt::FixedText<10> cScaleDriver::VendorCode(ULONG modelCode) {
    const Vendor* v = vendorOf(modelCode);
    return rt::FixedText<10>(v != nullptr ? v->code : "");
}

// ---- The input buffer ----

void cScaleDriver::AppendInput(std::string_view text, LONG count) {
    const auto n = static_cast<LONG>(std::min<size_t>(text.size(), std::max(count, 0)));
    // When the limit would be passed, the old characters go and the new ones stay: 2950 buffered
    // plus 100 new leaves just the 100.
    if (M_INPBUFFCHARCOUNT + n > kInputLimit) {
        ClearInput();
    }
    const LONG room = static_cast<LONG>(M_INPUTBUFFER.size) - M_INPBUFFCHARCOUNT;
    // A single text can be longer than the limit, so the copy is also bounded by the buffer's own
    // size.
    const LONG take = std::min(n, room);
    std::memcpy(M_INPUTBUFFER.data() + M_INPBUFFCHARCOUNT, text.data(), static_cast<size_t>(take));
    M_INPBUFFCHARCOUNT += take;
}

void cScaleDriver::DiscardInputThrough(LONG position) {
    // Position is the 1-based place of the first character to keep: with "ABCDE", 3 leaves "CDE".
    // One past the end empties the buffer, and a position outside 2 to count + 1, including 1,
    // clears it too.
    if (position < 2 || position > M_INPBUFFCHARCOUNT + 1) {
        ClearInput();
        return;
    }
    const LONG rest = M_INPBUFFCHARCOUNT - (position - 1);
    // Source and target overlap, which memmove allows and memcpy does not.
    std::memmove(M_INPUTBUFFER.data(), M_INPUTBUFFER.data() + position - 1,
                 static_cast<size_t>(rest));
    M_INPBUFFCHARCOUNT = rest;
}

std::string cScaleDriver::extractMessage(char startChar, char endChar, size_t maxChars) {
    const std::string_view in = Input();
    const size_t start = findNoParity(in, startChar, 0);
    if (start == std::string_view::npos) {
        // Without a start character the buffer cannot hold the beginning of a message, so nothing
        // in it is worth keeping.
        ClearInput();
        return {};
    }
    const size_t end = findNoParity(in, endChar, start + 1);
    if (end == std::string_view::npos) {
        // A message still arriving stays, from its start character on.
        if (start > 0) {
            DiscardInputThrough(static_cast<LONG>(start + 1));
        }
        return {};
    }
    // Copied before the discard, because in is a view of the buffer that is about to be shifted. A
    // message longer than maxChars is cut in the copy but leaves the buffer whole.
    std::string message(in.substr(start, std::min(end - start + 1, maxChars)));
    // Converts the 0-based end to the 1-based position of the character after it: with the end at
    // 9, position 11 is the first one kept.
    DiscardInputThrough(static_cast<LONG>(end + 2));
    return message;
}

void cScaleDriver::Pause(LONG milliseconds) {
    PauseHook hook;
    {
        std::lock_guard guard(process().lock);
        // The hook is copied under the lock and called outside it, so a long pause does not hold
        // up other threads and a hook may itself call setPauseHook.
        hook = process().pause;
    }
    if (hook) {
        hook(milliseconds);
    } else {
        sleepPause(milliseconds);
    }
}

// ---- Exchanges ----

cScaleDriver::Answer cScaleDriver::Exchange(std::string_view command, LONG pauseMs, size_t maxChars,
                                            std::string& got) {
    // An empty command skips the write, which suits scales that stream unasked. The outcome is
    // judged by the read alone.
    if (!command.empty()) {
        LONG sent = 0;
        M_COMMIO.Write(command, static_cast<LONG>(command.size()), sent);
    }
    if (pauseMs > 0) {
        Pause(pauseMs);
    }
    // Read fills the string's own storage, so it is sized to maxChars first and cut to the
    // received length at the end.
    got.assign(maxChars, ' ');
    LONG received = 0;
    const BYTE r = M_COMMIO.Read(got.data(), got.size(), received);
    // Silence is not a lost line: the port stays open and the next poll simply tries again.
    if (r == serial::kNothingReceived) {
        got.clear();
        return Answer::NoAnswer;
    }
    if (r != serial::kOk) {
        got.clear();
        if (IsUsbDevice() == 0) {
            // The line is gone: let go of the device at once, so that the system can give the
            // same name to it when it comes back, and try it again from the next poll on.
            lineAway_ = true;
            M_COMMIO.Close();
        }
        return Answer::ReadError;
    }
    got.resize(std::min<size_t>(static_cast<size_t>(received), maxChars));
    return Answer::Received;
}

void cScaleDriver::reportFailure(Answer answer) {
    // Exchange sets lineAway_ on a serial read error, and the record then names the missing
    // device. A USB driver's error does not set it there and can reach the plain record below.
    if (answer == Answer::ReadError && lineAway_) {
        reportAway();
        return;
    }
    SCALEREADING& r = M_GRP_WEIGHTREADING;
    clearScaleReading(r);
    r.READINGCODE = reading::kHardwareError;
    r.SCALESTATUS = status::kReadError;
    if (answer == Answer::NoAnswer) {
        r.READINGCODE = reading::kNoResponse;
        // Added to the read error rather than replacing it, so a silent scale carries both flags.
        r.SCALESTATUS |= status::kNoAnswer;
    }
}

// Blocks the caller for 450 ms with the default pause and reports no result.
void cScaleDriver::sendZeroCommand() {
    M_COMMIO.Flush();
    Pause(300);
    LONG sent = 0;
    M_COMMIO.Write("Z\r", 2, sent);
    Pause(150);
    M_COMMIO.Flush();
}

void cScaleDriver::latchHardwareError(int32_t flags) {
    // One call latches one error even if several flags are set. Latches stay on through later good
    // readings until OpenDriver clears them.
    if ((flags & status::kInitialZeroError) != 0) {
        M_INITIALZEROERRORDETECTED = 1;
    } else if ((flags & status::kCalibrationError) != 0) {
        M_CALIBRATIONERRORDETECTED = 1;
    } else if ((flags & status::kFirmwareError) != 0) {
        M_FIRMWAREERRORDETECTED = 1;
    } else if ((flags & status::kOtherHardware) != 0) {
        M_OTHERHARDWAREPROBLEM = 1;
    }
}

}  // namespace qm::scale
