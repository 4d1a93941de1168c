// Start-up when the library is loaded and shut-down when it is unloaded (or the process ends).
//
// The load constructor opens the tables, which makes the file layer's process-wide objects.
// The guard made right after it is destroyed before them (in reverse order of making, as at
// dlclose or exit), so the tables are closed while the file layer still stands.

#include "tariffcore/core/engine.hpp"

namespace {

struct UnloadGuard {
    ~UnloadGuard() { qm::tariff::Engine::instance().shutdown(); }
};

__attribute__((constructor)) void tariffEngineStartup() {
    qm::tariff::Engine::instance().startAtLoad();
    static UnloadGuard guard;
}

}  // namespace
