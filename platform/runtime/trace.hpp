#pragma once
// Whether the user asked for trace lines. debugOut (hooks.hpp) writes them to standard error
// only then: a program started from the desktop menu would otherwise fill the session's
// journal with them.

namespace qm::rt {

// The environment variable that asks for trace lines: any value but empty or "0".
inline constexpr const char* kTraceVariable = "QM_TRACE";

bool tracingRequested();

}  // namespace qm::rt
