#pragma once
// The listening side of a socket bound to a file in the runtime folder: a thread of its own
// that runs the caller's step each time the socket has something to take. The thread waits in
// poll, or, where the step waits in its own receive, in that receive alone (one call a
// message rather than three). When the listener goes, it stops the thread (through a pipe, so
// a wait in poll ends at once, or by shutting the socket down, which ends a receive), joins it
// and removes the socket's file; the file is removed even when the thread never started.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/os/files.hpp"

namespace qm::os {

class SocketListener {
  public:
    // Takes the bound socket and the file it is bound to.
    SocketListener(File socket, std::string path);
    ~SocketListener();
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    int fd() const { return socket_.fd(); }

    // Poll: the listener waits until the socket is readable, then runs the step. InStep: the
    // step itself waits for what comes (a blocking receive) and is run again and again.
    enum class Wait { Poll, InStep };

    // Starts the thread that runs onReadable whenever the socket has something to take; false
    // (last error set) when the stop pipe cannot be made. Called once.
    bool start(std::function<void()> onReadable, Wait wait = Wait::Poll);

    // While a step runs: true once the listener is stopping (a receive that ended with
    // nothing ended for that reason).
    bool stopping() const { return stopping_.load(std::memory_order_acquire); }

  private:
    void serve();

    File socket_;
    std::string path_;
    File stopRead_;
    File stopWrite_;
    std::function<void()> onReadable_;
    Wait wait_ = Wait::Poll;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace qm::os
