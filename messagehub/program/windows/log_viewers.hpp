#pragma once
// The frame's hold on its log viewers: at most one per log; asking for an open one makes it
// reload. Work that adds lines asks the open viewers to reload. The viewers are the frame's
// child windows: its Window menu arranges them (platform/window/frame.hpp). GUI thread only.

#include <array>
#include <memory>
#include <vector>

#include "messagehub/program/hub.hpp"
#include "messagehub/program/windows/log_viewer.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/placement.hpp"

namespace qm::hub {

using win::arrangedRects;
using win::Arrangement;

class LogViewers {
  public:
    LogViewers(HubLogs& logs, win::WindowSettings places);

    // Opens the log's viewer, or makes the open one reload.
    void display(int32_t id);
    // Makes the log's viewer reload when it is open.
    void refresh(int32_t id) const;
    bool open(int32_t id) const;

  private:
    HubLogs& logs_;
    win::WindowSettings places_;
    std::array<win::WindowLink, 4> links_;
};

}  // namespace qm::hub
