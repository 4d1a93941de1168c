// A shared library that starts and stops through QM_LIBRARY_LOAD, for the start-up kit's
// tests: its start counts, its stop leaves a mark in the process environment, which outlives
// the library.

#include <cstdlib>

#include "platform/runtime/export.hpp"
#include "platform/runtime/library_host.hpp"

namespace {

int starts = 0;

void startProbe() {
    ++starts;
}

void stopProbe() {
    ::setenv("QM_LOAD_PROBE_STOPPED", std::getenv("QM_LOAD_PROBE_STOPPED") ? "2" : "1", 1);
}

}  // namespace

QM_LIBRARY_LOAD(startProbe, stopProbe)

extern "C" QM_EXPORT int QM_LOAD_PROBE_STARTS(void) {
    return starts;
}
