#pragma once
// The menu tools beside the version download: the test exchange with the server and the
// test-build tools (delete all logs, reset of the messaging stamps).

#include <cstdint>
#include <string>

#include "messagehub/program/hub.hpp"

namespace qm::hub {

inline constexpr int32_t kServerTestFunction = 1;
inline constexpr int32_t kMenuPingFunction = 4;

// Counts one more test exchange and sends "Client-" with the count as a server test
// (function 1), then adds the outcome to the activity log; nothing when communication is
// switched off. Blocks until the answer or a time-out: run it off the GUI thread.
void sendServerTestSignal(Hub& hub);

// Debug builds only: empties the four logs and their files; whether it did.
bool deleteAllLogs(Hub& hub);

// Test builds only: writes 0 to both stamps of [MessagingDownload]; whether it did.
bool resetMessagingStamps(Hub& hub);

}  // namespace qm::hub
