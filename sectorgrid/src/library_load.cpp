// Start-up when the library is loaded and shut-down when it is unloaded (or the process ends).
//
// The load constructor opens the tables, which makes the file layer's process-wide objects.
// The guard made right after it is destroyed before them (in reverse order of making, as at
// dlclose or exit), so the library is closed while the file layer still stands.

#include "platform/runtime/command_line.hpp"
#include "sectorgrid/src/zone_library.hpp"

namespace {

struct UnloadGuard {
    ~UnloadGuard() { qm::sectorgrid::ZoneLibrary::instance().shutdown(); }
};

__attribute__((constructor)) void sectorGridStartup() {
    qm::sectorgrid::ZoneLibrary::instance().setup(qm::rt::programCommandLine());
    static UnloadGuard guard;
}

}  // namespace
