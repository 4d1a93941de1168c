// Start-up when the library is loaded and shut-down when it is unloaded (or the process ends).
// The start opens the tables, which makes the file layer's process-wide objects; the stop runs
// before those go, so the library is closed while the file layer still stands. The tables are
// read on a thread of their own while the host starts (its window opens meanwhile); the
// library's first call waits for them.

#include "platform/runtime/command_line.hpp"
#include "platform/runtime/library_host.hpp"
#include "sectorgrid/src/zone_library.hpp"

namespace {

void startZoneLibrary() {
    qm::sectorgrid::ZoneLibrary::instance().setupAhead(qm::rt::programCommandLine());
}

void stopZoneLibrary() {
    qm::sectorgrid::ZoneLibrary::instance().shutdown();
}

}  // namespace

QM_LIBRARY_LOAD(startZoneLibrary, stopZoneLibrary)
