// Start-up when the library is loaded and shut-down when it is unloaded (or the process ends).
//
// The load-time start opens the tables, which makes the file layer's process-wide objects; the
// stop runs before those go, so the tables are closed while the file layer still stands.

#include "platform/runtime/library_host.hpp"
#include "tariffcore/src/core/engine.hpp"

namespace {

void startEngine() {
    qm::tariff::Engine::instance().startAtLoad();
}

void stopEngine() {
    qm::tariff::Engine::instance().shutdown();
}

}  // namespace

QM_LIBRARY_LOAD(startEngine, stopEngine)
