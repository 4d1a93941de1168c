#pragma once
// The listening side of a socket bound to a file in the runtime folder: a thread of its own
// that waits until the socket is readable and runs the caller's step each time. When the
// listener goes, it stops the thread (through a pipe, so a wait in poll ends at once), joins
// it and removes the socket's file; the file is removed even when the thread never started.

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

    // Starts the thread that runs onReadable whenever the socket has something to take; false
    // (last error set) when the stop pipe cannot be made. Called once.
    bool start(std::function<void()> onReadable);

  private:
    void serve();

    File socket_;
    std::string path_;
    File stopRead_;
    File stopWrite_;
    std::function<void()> onReadable_;
    std::thread thread_;
};

}  // namespace qm::os
