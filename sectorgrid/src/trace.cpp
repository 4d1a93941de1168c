#include "sectorgrid/src/trace.hpp"

#include <unistd.h>

#include "common/win_api.hpp"

namespace qm::sectorgrid {

std::string traceLine(std::string_view message) {
    return "(QM)(ZonesDLL) Info (PID = " + std::to_string(::getpid()) + std::string(message);
}

void trace(std::string_view message) {
    common::cWinAPI().OutputDebug(traceLine(message));
}

}  // namespace qm::sectorgrid
