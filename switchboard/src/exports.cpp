// The exported calls: a thin C boundary over qm::bridge::Bridge. A null group is answered with
// the call's failure value and never dereferenced.

#include <cstring>

#include "platform/os/error.hpp"
#include "platform/runtime/library_host.hpp"
#include "switchboard/src/bridge.hpp"
#include "switchboard/switchboard.h"

using qm::bridge::Bridge;

namespace {

// Lets the calls below take a null text as an empty one, so none of them has to test for it.
std::string text(const char* s) {
    return s == nullptr ? std::string() : qm::rt::clip(s);
}

// The length is tested while still signed: a negative one cast to size_t would become a huge
// buffer size. A null buffer or a length below 1 means that the caller does not want the text.
void putText(char* out, int32_t length, std::string_view value) {
    if (out != nullptr && length > 0) {
        qm::rt::putPadded(out, static_cast<size_t>(length), value);
    }
}

uint8_t answer(bool b) {
    return b ? 1 : 0;
}

// Made on first use, so it does not depend on the order in which static objects are set up while
// the library loads.
qm::rt::LibraryHost& host() {
    static qm::rt::LibraryHost h;
    return h;
}

// The bridge is ready, its own module record written, as soon as the library is loaded; its
// inboxes stop before the library's code goes.
void startBridge() {
    // The first call constructs the one Bridge, and its constructor does the work.
    Bridge::instance();
}
void stopBridge() {
    // The Bridge is never destroyed, so no destructor would close the inboxes; it has to be done
    // here.
    Bridge::instance().closeInboxes();
}

// Shared by the first and next scale calls. The slot is the return value, and the description and
// maximum are written only where the caller gave room for them.
uint8_t describeScale(const qm::bridge::ScaleArea::Found& found, char* description, int32_t length,
                      double* maximum) {
    putText(description, length, found.description);
    if (maximum != nullptr) {
        *maximum = found.maximum;
    }
    return found.slot;
}

}  // namespace

QM_LIBRARY_LOAD(startBridge, stopBridge)

extern "C" {

// The bridge keeps nothing that depends on them: the program's sign-on does the real work.
QM_EXPORT void SWITCHBOARD_INIT(void* errorObject, void* settingsObject) {
    host().init(errorObject, settingsObject);
}

// No sign-off is made here; a program that signed on calls BRIDGE_SIGNOFF for that.
QM_EXPORT void SWITCHBOARD_KILL(void) {
    host().kill();
}

// Read it straight after a call that failed. A query that succeeds does not reset it, so it may
// still hold the error of an earlier call; a successful sign-on does clear it.
QM_EXPORT int32_t BRIDGE_LASTERROR(void) {
    return Bridge::instance().lastError();
}

// Holds the system's code from a lock or segment that could not be had. Each sign-on sets it back
// to 0 at its start.
QM_EXPORT int32_t BRIDGE_LASTWINAPIERROR(void) {
    return Bridge::instance().lastWinApiError();
}

QM_EXPORT void BRIDGE_LASTWINAPIERRORMSG(char* out) {
    const int32_t code = Bridge::instance().lastWinApiError();
    // The call takes no length, so the caller's buffer must have room for 1023 characters. With no
    // error recorded, the text is empty.
    putText(out, 1023, code == 0 ? std::string() : qm::os::errorText(static_cast<uint32_t>(code)));
}

QM_EXPORT uint8_t BRIDGE_FEEDBACK(FDBK* feedback) {
    return answer(feedback != nullptr && Bridge::instance().feedback(*feedback));
}

QM_EXPORT int32_t BRIDGE_SIGNON(GBS* group, uint8_t bringForward) {
    if (group == nullptr) {
        // An empty group is sent through the normal sign-on, so that a missing one is refused and
        // recorded by the same check as a badly filled one.
        GBS missing{};
        return Bridge::instance().signOn(missing, false);
    }
    return Bridge::instance().signOn(*group, bringForward != 0);
}

// After kLockNotObtained the program is still on the table and can try again. After any other
// result its shared objects have been let go.
QM_EXPORT int32_t BRIDGE_SIGNOFF(void) {
    return Bridge::instance().signOff();
}

QM_EXPORT uint32_t BRIDGE_MYBRIDGEHANDLE(void) {
    return Bridge::instance().myBridgeHandle();
}

// The return value tells whether the table could be read, and the window tells whether the program
// was found: for one that is not running, the call returns 1 with a window of 0.
QM_EXPORT uint8_t BRIDGE_ISAPPLICATIONRUNNING(int32_t programCode, int32_t* window) {
    int32_t w = 0;
    const bool ok = Bridge::instance().isRunning(qm::bridge::byCode(programCode), w);
    if (window != nullptr) {
        *window = w;
    }
    return answer(ok);
}

// Answers in the same way as BRIDGE_ISAPPLICATIONRUNNING, with the row looked up by file name.
QM_EXPORT uint8_t BRIDGE_ISCOMPONENTPROGRAMRUNNING(const char* programFileName, int32_t* window) {
    int32_t w = 0;
    const bool ok = Bridge::instance().isRunning(qm::bridge::byFileName(text(programFileName)), w);
    if (window != nullptr) {
        *window = w;
    }
    return answer(ok);
}

QM_EXPORT int32_t BRIDGE_GETNEXTSIGNAL(MSG1* signal) {
    // Stands in when the caller passes null and wants only the code; the details of the signal are
    // then dropped.
    MSG1 local{};
    const int32_t code = Bridge::instance().getNextSignal(signal != nullptr ? *signal : local);
    return code;
}

QM_EXPORT uint8_t BRIDGE_SIGNALTOAPPLICATION(int32_t programCode, int32_t signal) {
    return answer(Bridge::instance().signalTo(qm::bridge::byCode(programCode), signal));
}

QM_EXPORT uint8_t BRIDGE_SIGNALTOCOMPONENTPROGRAM(const char* programFileName, int32_t signal) {
    return answer(
        Bridge::instance().signalTo(qm::bridge::byFileName(text(programFileName)), signal));
}

QM_EXPORT uint8_t BRIDGE_WASCLOSESIGNAL(void) {
    return answer(Bridge::instance().wasClose());
}

QM_EXPORT uint8_t BRIDGE_WASCLOSEHIDDENSERVERSIGNAL(void) {
    return answer(Bridge::instance().wasCloseHiddenServer());
}

QM_EXPORT uint8_t BRIDGE_RUNAPPLICATION(int32_t programCode, const char* commandTail) {
    return answer(Bridge::instance().runApplication(programCode, text(commandTail)));
}

QM_EXPORT uint8_t BRIDGE_ISBGSRUNNING(int32_t* window) {
    int32_t w = 0;
    const bool running = Bridge::instance().isBackgroundServerRunning(w);
    if (window != nullptr) {
        *window = w;
    }
    return answer(running);
}

QM_EXPORT uint8_t BRIDGE_PINGBGS(void) {
    return answer(Bridge::instance().pingBackgroundServer());
}

// Two answers come back: the bridge's result is returned as it is, and the second value goes out
// through the pointer if there is one.
QM_EXPORT uint8_t BRIDGE_BGSPINGACKNOWLEDGED(uint8_t* answerOut) {
    uint8_t a = 0;
    const uint8_t result = Bridge::instance().backgroundServerPingAcknowledged(a);
    if (answerOut != nullptr) {
        *answerOut = a;
    }
    return result;
}

QM_EXPORT uint8_t BRIDGE_SIGNALTOBGS(int32_t signal) {
    return answer(Bridge::instance().signalToBackgroundServer(signal));
}

QM_EXPORT void BRIDGE_RELAUNCHBGS(void) {}

// A null area is ignored, and the caller is not told, as the call returns nothing.
QM_EXPORT void BRIDGE_SERVER_UPLOADNEWSCALEINFO(const SCA* area) {
    if (area != nullptr) {
        Bridge::instance().scale().upload(*area);
    }
}

QM_EXPORT void SIGNALNEWSCALEREADING(void) {
    Bridge::instance().signalNewScaleReading();
}

QM_EXPORT void BRIDGE_USER_DOWNLOADSCALEREADING(char* out, uint8_t* present) {
    // The download is made even when the caller passes no place for its outcome.
    const bool p = Bridge::instance().scale().download();
    if (present != nullptr) {
        *present = answer(p);
    }
    // The buffer must have room for 100 characters and is given an empty text. The readings
    // themselves come from BRIDGE_USER_GETSPECIFICSCALEREADING.
    putText(out, 100, {});
}

QM_EXPORT uint8_t BRIDGE_USER_GETSPECIFICSCALEREADING(uint8_t scaleNumber, SCALEREADING* reading) {
    SCALEREADING local;
    return answer(
        Bridge::instance().scale().reading(scaleNumber, reading != nullptr ? *reading : local));
}

QM_EXPORT uint8_t BRIDGE_USER_GETFIRSTAVAILABLESCALE(char* description, int32_t length,
                                                     double* maximum) {
    return describeScale(Bridge::instance().scale().first(), description, length, maximum);
}

// The caller passes no position, so the walk through the scales is kept on the bridge's side and
// starts with BRIDGE_USER_GETFIRSTAVAILABLESCALE.
QM_EXPORT uint8_t BRIDGE_USER_GETNEXTAVAILABLESCALE(char* description, int32_t length,
                                                    double* maximum) {
    return describeScale(Bridge::instance().scale().next(), description, length, maximum);
}

// A return of 1 means that the record was accepted by normalise, not that the write succeeded,
// since its outcome is not looked at.
QM_EXPORT uint8_t BRIDGE_SETEXTERNALMODULEINFO(MIG* module) {
    const auto record =
        module != nullptr ? qm::bridge::ModuleList::normalise(*module) : std::nullopt;
    if (record) {
        Bridge::instance().modules().write(*record);
    }
    return answer(record.has_value());
}

QM_EXPORT uint8_t BRIDGE_GETEXTERNALMODULEINFO(MIG* module) {
    const auto record =
        module != nullptr ? qm::bridge::ModuleList::normalise(*module) : std::nullopt;
    if (!record) {
        return 0;
    }
    // Searches with the normalised file name, the same form that BRIDGE_SETEXTERNALMODULEINFO
    // writes. The caller's record is overwritten only when a match is found.
    const auto found = Bridge::instance().modules().find(record->MODULEFILENAME);
    if (found) {
        *module = *found;
    }
    return answer(found.has_value());
}

QM_EXPORT uint8_t BRIDGE_GETNEXTEXTERNALMODULEINFO(MIG* module) {
    // Here normalise only decides whether the caller's record is acceptable; its result is not
    // used.
    if (module == nullptr || !qm::bridge::ModuleList::normalise(*module)) {
        return 0;
    }
    auto& modules = Bridge::instance().modules();
    // The position is raised before it is used, so after a reset to 0 the calls ask for entries 1,
    // 2, 3 and so on. It moves on even when nothing is found, and it is one position for the whole
    // process, so two walks at the same time would skip each other's entries.
    const auto found = modules.nth(++modules.scan());
    if (found) {
        *module = *found;
    }
    return answer(found.has_value());
}

QM_EXPORT uint8_t BRIDGE_GETFIRSTEXTERNALMODULEINFO(MIG* module) {
    // The reset comes before the record is checked, so even a refused call starts the walk again.
    Bridge::instance().modules().scan() = 0;
    return BRIDGE_GETNEXTEXTERNALMODULEINFO(module);
}

QM_EXPORT uint8_t BRIDGE_GETBRIDGEMODULEINFO(MIG* module) {
    if (module == nullptr || !qm::bridge::ModuleList::normalise(*module)) {
        return 0;
    }
    *module = qm::bridge::ModuleList::bridgeRecord();
    // The record comes from bridgeRecord() and not from the module list, so it does not depend on
    // what the list holds.
    return 1;
}

// A return of 1 means that the text is in the receiver's mailbox, not that it has been read. While
// the mailbox cannot take it, sendText makes up to 10 attempts and fetches this program's own
// texts in between.
QM_EXPORT uint8_t BRIDGE_SENDTEXTTOAPPLICATION(int32_t programCode, const char* message) {
    return answer(Bridge::instance().sendText(qm::bridge::byCode(programCode), text(message)));
}

QM_EXPORT uint8_t BRIDGE_SENDTEXTTOCOMPONENTPROGRAM(const char* programFileName,
                                                    const char* message) {
    return answer(
        Bridge::instance().sendText(qm::bridge::byFileName(text(programFileName)), text(message)));
}

}  // extern "C"
