#pragma once
// The library's trace lines: always on, each one text on the debugger output stream,
// "(QM)(ZonesDLL) Info (PID = 4711): Program Setup". Every message begins with "): ".

#include <string>
#include <string_view>

namespace qm::sectorgrid {

std::string traceLine(std::string_view message);
void trace(std::string_view message);

}  // namespace qm::sectorgrid
