/*
 * Runs the caller's step on a thread of its own until the destructor stops it. start fills in the
 * wait mode, the stop pipe and the callback before it creates the thread, because serve reads them
 * without a lock. The stop flag is the only state both sides touch while the thread runs.
 */
#include "platform/os/src/socket_listener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/error.hpp"

namespace qm::os {

SocketListener::SocketListener(File socket, std::string path)
    : socket_(std::move(socket)), path_(std::move(path)) {}

SocketListener::~SocketListener() {
    if (thread_.joinable()) {
        // Set before the wake-up, so that a step whose receive ends now already sees stopping() as
        // true.
        stopping_.store(true, std::memory_order_release);
        if (wait_ == Wait::InStep) {
            ::shutdown(socket_.fd(), SHUT_RDWR);
        } else {
            const char c = 'x';
            (void)!::write(stopWrite_.fd(), &c, 1);
        }
        thread_.join();
    }
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
}

bool SocketListener::start(std::function<void()> onReadable, Wait wait) {
    wait_ = wait;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    stopRead_ = File(pipeFds[0]);
    stopWrite_ = File(pipeFds[1]);
    onReadable_ = std::move(onReadable);
    thread_ = std::thread([this] { serve(); });
    return true;
}

void SocketListener::serve() {
    if (wait_ == Wait::InStep) {
        while (!stopping()) {
            onReadable_();
        }
        return;
    }
    for (;;) {
        pollfd fds[2] = {{socket_.fd(), POLLIN, 0}, {stopRead_.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The stop pipe is looked at before the socket, so a steady flow of messages cannot hold
        // up the end.
        if (fds[1].revents != 0) {
            return;
        }
        onReadable_();
    }
}

}  // namespace qm::os
