#pragma once
// The error window (Hub:DisplayErrQueue): the rows of the error queue, newest first, in one
// text control, and a Close button. It runs modally on the calling thread; where the process
// has no window system the default backend closes it at once, so the call never blocks a host
// without one. Its place and size are kept in the settings in use, section
// "Hub:DisplayErrQueue".

#include <string>
#include <string_view>

#include "messagehub/control/src/error_queue.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"

namespace qm::hub {

class ErrorQueueWindow final : public win::WindowManager {
  public:
    static constexpr std::string_view kCaption =
        " MessageHubControl  -- List of Last Error Condition";
    static constexpr std::string_view kProcedure = "Hub:DisplayErrQueue";
    static constexpr std::string_view kText = "?SERRORSTRING";
    static constexpr std::string_view kClose = "?CLOSE";
    static constexpr size_t kTextWidth = 10000;

    // The settings are not owned; a blank path keeps no place.
    ErrorQueueWindow(const ErrorQueue& errors, const win::WindowSettings& settings)
        : errors_(errors), settings_(settings) {}

    // What the text control shows: the queue's listing, at most kTextWidth characters.
    static std::string text(const ErrorQueue& errors);

    win::Level Init() override;
    win::Level Kill() override;

  private:
    const ErrorQueue& errors_;
    const win::WindowSettings& settings_;
};

}  // namespace qm::hub
