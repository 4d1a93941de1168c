// The exported calls: a thin C boundary over qm::tether. Null pointers are answered with the
// neutral result and never dereferenced.

#include "platform/runtime/fixed_text.hpp"
#include "platform/window/session.hpp"
#include "tether/src/library.hpp"
#include "tether/tether.h"

using qm::tether::TetherLibrary;

namespace {

// The library object holds what one call leaves for the next, so an identity taken by
// APPINFO_INITIALIZE is what the later text calls read.
TetherLibrary& library() {
    return TetherLibrary::instance();
}

// The width must equal the size in the export's parameter name (100 for out100), as the buffer
// carries no length of its own. The view may point into a temporary string such as the one name()
// returns, which lives only until the calling statement ends.
void putText(char* out, size_t width, std::string_view text) {
    if (out != nullptr) {
        qm::rt::putPadded(out, width, text);
    }
}

uint8_t answer(bool b) {
    return b ? 1 : 0;
}

}  // namespace

extern "C" {

QM_EXPORT void TETHER_INIT(void* errorObject, void* settingsObject) {
    library().hostInit(errorObject, settingsObject);
}

QM_EXPORT void TETHER_KILL(void) {
    library().hostKill();
}

// Both pointers pass through unchecked, because TetherLibrary::initialize deals with null itself:
// a null group is refused as fatal, a null fatal flag is simply not reported.
QM_EXPORT uint8_t APPINFO_INITIALIZE(const void* asg, int32_t length, uint8_t* fatal) {
    return library().initialize(asg, length, fatal);
}

QM_EXPORT void APPINFO_GETAPPLICATIONNAME(char* out100) {
    putText(out100, 100, library().identity().name());
}

QM_EXPORT void APPINFO_GETAPPLICATIONVERSION(char* out20) {
    putText(out20, 20, library().identity().version());
}

QM_EXPORT void APPINFO_GETAPPLICATIONBUILDNO(char* out6) {
    putText(out6, 6, library().identity().buildNo());
}

QM_EXPORT int32_t APPINFO_GETAPPLICATIONBUILDDATE(void) {
    return library().identity().buildDate();
}

QM_EXPORT void APPINFO_GETAPPLICATIONDISPLAYNAME(char* out200) {
    putText(out200, 200, library().identity().displayName());
}

// The name must be zero-terminated. Null sets an empty name instead of keeping the old one, and a
// later successful APPINFO_INITIALIZE replaces it with the product's name.
QM_EXPORT void APPINFO_SETAPPLICATIONDISPLAYNAME(const char* name) {
    library().identity().setDisplayName(name != nullptr ? name : "");
}

QM_EXPORT uint8_t APPINFO_ISWINDOWSNT(void) {
    return library().genLib().M_BISWINNT;
}

QM_EXPORT void APPINFO_MYFORMATTEDVERSION(char* out100, uint8_t withoutDate) {
    putText(out100, 100, library().identity().formattedVersion(withoutDate != 0));
}

QM_EXPORT uint8_t APPINFO_CHECKFORLATERVERSION(void*) {
    return 0;
}

QM_EXPORT void APPINFO_AUTOCLOSEPROGRAM(void) {
    qm::win::setSessionEndTarget();
}

// The open is given the program name from the identity, so it belongs after APPINFO_INITIALIZE,
// which already runs this same open once.
QM_EXPORT uint8_t APPINFO_OPENCUSTOMERINFO(void) {
    return library().openCustomerInfo();
}

QM_EXPORT uint8_t APPINFO_VALIDATECUSTOMERINFO(void) {
    return answer(library().customer().validate());
}

QM_EXPORT uint8_t APPINFO_CUSTOMERINFOREFUSED(void) {
    return answer(library().customer().refusedAndTold());
}

QM_EXPORT void APPINFO_GETCUSTOMERINFODETAILS(GCI* group, int32_t length) {
    library().customer().details(group, length);
}

QM_EXPORT uint8_t APPINFO_ISFOREIGNCUSTOMER(void) {
    return answer(library().customer().isForeign());
}

QM_EXPORT uint8_t APPINFO_ISUSPSFACILITY(void) {
    return answer(library().customer().isFacility());
}

// The library method takes a reference, so null has to be answered before the call. The answer is
// built from the version data loaded during APPINFO_INITIALIZE.
QM_EXPORT uint8_t APPINFO_DOWNLOADEDVERSIONINFO(GRPDOWNLOADEDVERSIONTYPE* group) {
    if (group == nullptr) {
        return 0;
    }
    return library().downloadedVersionInfo(*group);
}

// The mode has no effect, since customerWindow leaves its parameter unused.
QM_EXPORT uint8_t APPINFO_CUSTOMERINFOWINDOW(uint8_t mode) {
    return library().customerWindow(mode);
}

QM_EXPORT void APPINFO_ABOUTBOX(void) {
    library().aboutBox();
}

}  // extern "C"
