#pragma once
// The log viewer: a child window of MessageHub's frame that lists one log's lines, newest
// first, with the log file's path, a Refresh and a Close button. It runs on the GUI thread as a
// modeless window; the frame reaches it only by posting events (kReloadLog).
// Its place is kept in the settings file under "DisplayLog" and under the log's window name.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messagehub/hub/src/log_file.hpp"
#include "messagehub/program/hub.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"

namespace qm::hub {

inline constexpr win::EventCode kReloadLog = 1125;
inline constexpr const char* kViewerSection = "DisplayLog";

struct LogViewRow {
    std::string dateTime;  // blank for a separator
    std::string text;      // 63 dots for a separator
    friend bool operator==(const LogViewRow&, const LogViewRow&) = default;
};

// What a viewer lists for a log, newest first.
std::vector<LogViewRow> logViewRows(const LogFile& log);

class LogViewer : public win::WindowManager {
  public:
    LogViewer(const LogKind& kind, LogFile& log, win::WindowSettings places);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeWindowEvent() override;
    win::Level TakeAccepted() override;

  private:
    void reload();

    const LogKind& kind_;
    LogFile& log_;
    win::WindowSettings places_;
    std::shared_ptr<std::vector<LogViewRow>> rows_;
};

}  // namespace qm::hub
