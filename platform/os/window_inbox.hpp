#pragma once
// Messages posted to a window of any process of the user, by its handle. A process that wants
// the messages of one of its windows opens an inbox for the window's handle: a datagram socket
// in the runtime folder. The kernel vouches for every sender, so a datagram from another user
// is dropped unread; the inbox goes with its process, so "is that window still there" has an
// exact answer even after a crash.
//
//   auto inbox = os::WindowInbox::open(mainWindow, [](const os::WindowMessage& m) {...});
//   os::postWindowMessage(otherWindow, bridgeMessage, 201, myHandle);  // from anywhere
//
// Handles must be unique among the user's live processes; the headless window port gives out
// handles derived from the process id for that reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/os/window_port.hpp"

namespace qm::os {

struct WindowMessage {
    uint32_t message = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t senderUid = 0;
    int32_t senderPid = 0;
};

class WindowInbox {
  public:
    // Runs on the inbox's own thread, one message at a time, in the order they arrived.
    using Receiver = std::function<void(const WindowMessage& message)>;

    ~WindowInbox();
    WindowInbox(WindowInbox&&) noexcept;
    WindowInbox& operator=(WindowInbox&&) noexcept;
    WindowInbox(const WindowInbox&) = delete;
    WindowInbox& operator=(const WindowInbox&) = delete;

    // Opens the inbox of the handle. An inbox left behind by a process that ended is taken
    // over; one that a live process holds gives the already-exists error. Empty optional (last
    // error set) when the runtime folder or the socket cannot be used.
    static std::optional<WindowInbox> open(WindowHandle window, Receiver receiver);

    WindowHandle window() const;
    // Datagrams refused since the inbox opened: other users' and malformed ones.
    uint64_t dropped() const;

  private:
    struct State;
    explicit WindowInbox(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Posts a message to the window's inbox without waiting. False (last error: invalid window
// handle) when no live process holds an inbox for it, or when its queue is full. Safe from
// any thread.
bool postWindowMessage(WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam);

// Whether a live process holds an inbox for the handle.
bool windowInboxOpen(WindowHandle window);

}  // namespace qm::os
