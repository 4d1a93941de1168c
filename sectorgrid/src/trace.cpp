/*
 * Composes trace lines and either writes them at once or keeps them for later, depending on a
 * per-thread pointer that HeldTraces sets and restores.
 */
#include "sectorgrid/src/trace.hpp"

#include <unistd.h>

#include "common/win_api.hpp"

namespace qm::sectorgrid {

std::string traceLine(std::string_view message) {
    return "(QM)(ZonesDLL) Info (PID = " + std::to_string(::getpid()) + std::string(message);
}

namespace {

// Per thread, so holding lines on one thread leaves the others writing directly.
thread_local std::vector<std::string>* held = nullptr;

}  // namespace

void trace(std::string_view message) {
    if (held != nullptr) {
        held->push_back(traceLine(message));
        return;
    }
    common::cWinAPI().OutputDebug(traceLine(message));
}

HeldTraces::HeldTraces(std::vector<std::string>& lines) : before_(held) {
    held = &lines;
}

HeldTraces::~HeldTraces() {
    // Restoring the earlier target lets holders nest.
    held = before_;
}

void writeHeld(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        common::cWinAPI().OutputDebug(line);
    }
}

}  // namespace qm::sectorgrid
