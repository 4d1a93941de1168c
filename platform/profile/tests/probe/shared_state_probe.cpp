// A shared library that links the platform library, as the suite's libraries do; the tests
// check that it sees the hooks, queue handles and command line of the program that loads it.

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/runtime/command_line.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/queue.hpp"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT uint32_t PROBE_ASK(const char* text) {
    return static_cast<uint32_t>(
        qm::rt::message(text, "Probe", qm::rt::Button::Yes | qm::rt::Button::No));
}

PROBE_EXPORT int32_t PROBE_QUEUECOUNT(int32_t handle) {
    const auto* q = qm::rt::lookupQueue<qm::rt::Queue<int32_t>>(handle);
    return q ? static_cast<int32_t>(q->count()) : -1;
}

PROBE_EXPORT void PROBE_CALLEDBY(char* out, int32_t size) {
    const std::string v = qm::rt::programCommandLine().value("CalledBy");
    const size_t n = std::min(v.size(), static_cast<size_t>(size > 0 ? size - 1 : 0));
    v.copy(out, n);
    out[n] = '\0';
}
