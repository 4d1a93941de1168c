// The exported calls: a thin C boundary over qm::sectorgrid. Null pointers are answered with
// the neutral result and never dereferenced.

#include <string>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"
#include "sectorgrid/sectorgrid.h"
#include "sectorgrid/src/chart_window.hpp"
#include "sectorgrid/src/zone_chart.hpp"
#include "sectorgrid/src/zone_library.hpp"

using qm::sectorgrid::ZoneLibrary;

namespace {

// Every export that does work goes through this one process-wide library object.
ZoneLibrary& library() {
    return ZoneLibrary::instance();
}

}  // namespace

extern "C" {

QM_EXPORT void SECTORGRID_INIT(void* errorObject, void* settingsObject) {
    library().hostInit(errorObject, settingsObject);
}

QM_EXPORT void SECTORGRID_KILL(void) {
    library().hostKill();
}

// Has no work to do: the tables are opened by the start routine that runs when the library is
// loaded.
QM_EXPORT void ZC_INITIALIZE(void) {}

QM_EXPORT void ZC_EPILOGUE(void) {}

QM_EXPORT void ZC_LOADQUEUESFROMTPS(void) {}

// The answer runs opposite to ZC_COMPUTEZONE: 0 means the exceptions were loaded, 1 that they were
// not.
QM_EXPORT uint8_t ZC_LOADQUEUEFROMTEXT(void) {
    return library().loadQueueFromText();
}

QM_EXPORT void ZC_CLOSEZCFILES(void) {
    library().closeFiles();
}

// A null query gives the same 0 as a failed computation.
QM_EXPORT uint8_t ZC_COMPUTEZONE(TYPZCQUERY* query) {
    return query == nullptr ? 0 : library().computeZone(*query);
}

QM_EXPORT uint8_t ZC_GETSETID(TYPSETID* setId) {
    return setId == nullptr ? 0 : library().getSetId(*setId);
}

QM_EXPORT int32_t ZC_PUBLICATIONDATE(int32_t date) {
    return library().publicationDate(date);
}

QM_EXPORT uint8_t ZC_GETZONECHARTINFO(ZCINFOTYP* info) {
    return info == nullptr ? 0 : library().getZoneChartInfo(*info);
}

QM_EXPORT uint8_t ZC_MAKECHART(int32_t date, int32_t zipCode, char* header, int32_t headerSize,
                               int32_t chartQueue) {
    auto* rows = qm::rt::lookupQueue<qm::rt::Queue<ZCCHARTROW>>(chartQueue);
    // Width 0 stands for a null header or a size of zero or less, so one test guards both writes
    // below.
    const size_t width = header != nullptr && headerSize > 0 ? static_cast<size_t>(headerSize) : 0;
    if (width > 0) {
        // Blanked before the queue is checked, so a caller whose queue handle is unknown still
        // gets a defined header.
        qm::rt::putPadded(header, width, "");
    }
    if (rows == nullptr) {
        return 0;
    }
    std::string text;
    const bool built = qm::sectorgrid::makeChart(library(), date, zipCode, text, *rows);
    if (width > 0) {
        // Written on failure too; makeChart has cleared the text by then, so the header stays
        // blank.
        qm::rt::putPadded(header, width, text);
    }
    return built ? 1 : 0;
}

QM_EXPORT void ZC_SHOWZONECHART(int32_t date, const char* callerName, int32_t zipCode) {
    // The null test has to come first, since a string view cannot be made from a null pointer.
    qm::sectorgrid::ZoneChartWindow w(library(), date, callerName == nullptr ? "" : callerName,
                                      zipCode);
    w.Run();
}

}  // extern "C"
