// The exported calls: a thin C boundary over qm::hub::HubControl.

#include "messagehub/control/messagehub_control.h"
#include "messagehub/control/src/control.hpp"
#include "platform/runtime/fixed_text.hpp"

using qm::hub::HubControl;

namespace {

HubControl& control() {
    return HubControl::instance();
}

// The caller's buffer must hold at least width bytes, as the full width is handed to putPadded.
// The text is worked out before the null test, so a call with a null buffer still has its side
// effects, such as rows added to the queue.
void putText(char* out, size_t width, std::string_view text) {
    if (out != nullptr) {
        qm::rt::putPadded(out, width, text);
    }
}

}  // namespace

extern "C" {

QM_EXPORT void MESSAGEHUBCONTROL_INIT(void* errorObject, void* settingsObject) {
    control().hostInit(errorObject, settingsObject);
}

QM_EXPORT void MESSAGEHUBCONTROL_KILL(void) {
    control().hostKill();
}

// The C boundary carries a byte of exactly 1 or 0 in place of a C++ bool.
QM_EXPORT uint8_t HUB_INITIALIZE(const void* group) {
    return control().initialize(group) ? 1 : 0;
}

QM_EXPORT uint8_t HUB_ISINITIALIZED(void) {
    return control().isInitialized() ? 1 : 0;
}

// Has no effect on the initialised flag or the error queue; the host's shut-down goes through
// MESSAGEHUBCONTROL_KILL.
QM_EXPORT void HUB_KILL(void) {}

QM_EXPORT void HUB_VERSION(char* out60) {
    putText(out60, 60, HubControl::version());
}

QM_EXPORT int32_t HUB_LASTERRNO(void) {
    return control().errors().lastNumber();
}

// The longest message fits: 4 characters for "Err#", up to 11 for the number, 3 for the colon and
// blanks and 100 of text make 118 of the 200.
QM_EXPORT void HUB_LASTERRMSG(char* out200) {
    putText(out200, 200, control().errors().lastMessage());
}

QM_EXPORT void HUB_DISPLAYERRQUEUE(void) {
    control().displayErrorQueue();
}

QM_EXPORT void HUB_BASEDATAFOLDER(char* out512) {
    putText(out512, 512, control().baseDataFolder());
}

QM_EXPORT void HUB_REGINIPATH(char* out255) {
    putText(out255, 255, control().folders().regIniPath());
}

QM_EXPORT void HUB_INPUTFOLDER(char* out512, int32_t n) {
    putText(out512, 512, control().inputFolder(n));
}

// The number is not read, so every value gives the same folder.
QM_EXPORT void HUB_OUTPUTFOLDER(char* out512, int32_t) {
    putText(out512, 512, control().outputFolder());
}

QM_EXPORT void HUB_BASEMESSAGEFOLDER(char* out255) {
    putText(out255, 255, control().folders().baseMessageFolder());
}

QM_EXPORT void HUB_SPECIFICMESSAGEFOLDER(char* out255, int32_t n) {
    putText(out255, 255, control().folders().specificMessageFolder(n));
}

QM_EXPORT void HUB_SHOWHUBWINDOW(void) {
    control().showHubWindow();
}

// The width is the same constant that UploadNamer::make cuts its names to, so a name is not
// shortened a second time here.
QM_EXPORT void HUB_MAKEUPLOADFILENAME(char* out45, int32_t kind) {
    putText(out45, qm::hub::kUploadNameWidth, control().makeUploadFileName(kind));
}

// A null path becomes an empty one, because a string_view must not be built from a null pointer.
QM_EXPORT uint8_t HUB_UPLOADSTATISTICS(const char* statisticsPath) {
    return control().uploadStatistics(statisticsPath != nullptr ? statisticsPath : "") ? 1 : 0;
}

// Kept for callers; a file upload is not defined, so nothing is done (the queue stays).
QM_EXPORT uint8_t HUB_FILEUPLOAD(const char*, char*, uint8_t) {
    return 0;
}

QM_EXPORT uint8_t HUB_NEWQMKMESSAGES(void) {
    return control().newMessages() ? 1 : 0;
}

QM_EXPORT uint8_t HUB_ANNOUNCENEWMESAGES(uint8_t) {
    return 0;
}

QM_EXPORT uint8_t HUB_OPENMESSAGEVIEWER(int32_t) {
    return control().openMessageViewer() ? 1 : 0;
}

}  // extern "C"
