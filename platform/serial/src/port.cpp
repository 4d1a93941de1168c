/*
 * Holds one descriptor, fd_, which is -1 while the port is closed. Opening takes a lock and the
 * terminal's exclusive mode, then switches the line to blocking raw mode. Writes loop until the
 * system has taken the bytes and then drain, while reads go through readWithTimeouts with the
 * stored time-outs, which survive closing and reopening.
 */
#include "platform/serial/port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/os/error.hpp"

namespace qm::serial {

namespace os = qm::os;

namespace {

// The system's reasons that a port is absent or held, in the numbers the callers test.
os::ErrorCode openErrorOf(int e) {
    switch (e) {
        case ENXIO:
        case ENODEV:
            return os::err::kFileNotFound;
        case EBUSY:
        case EWOULDBLOCK:
            return os::err::kAccessDenied;
        default:
            return os::fromErrno(e);
    }
}

Result resultOf(os::ErrorCode code) {
    if (code == os::err::kFileNotFound || code == os::err::kPathNotFound) {
        return kNoSuchPort;
    }
    return code == os::err::kAccessDenied ? kPortInUse : kSystemFailure;
}

// The code comes in as an argument because closing may change errno, and the last error is set
// after the close.
Result failOpen(int fd, os::ErrorCode code) {
    if (fd >= 0) {
        ::close(fd);
    }
    os::setLastError(code);
    return resultOf(code);
}

}  // namespace

Port::Port(Port&& other) noexcept : fd_(std::exchange(other.fd_, -1)), timeouts_(other.timeouts_) {}

Port& Port::operator=(Port&& other) noexcept {
    if (this != &other) {
        // Releases the port held so far, which would otherwise leak; the self-assignment test
        // keeps this from closing the very descriptor to be kept.
        close();
        fd_ = std::exchange(other.fd_, -1);
        timeouts_ = other.timeouts_;
    }
    return *this;
}

Result Port::open(const std::string& path) {
    // Has to come first: the port's own lock would otherwise refuse reopening the same path.
    close();
    // Non-blocking only while opening, so that a line without carrier cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return failOpen(-1, openErrorOf(errno));
    }
    if (::isatty(fd) != 1) {
        return failOpen(fd, os::err::kFileNotFound);
    }
    // The lock keeps out every other open, also one by a privileged process, which the
    // terminal's own exclusive mode lets through.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        return failOpen(fd, openErrorOf(errno));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !makeRaw(fd)) {
        const os::ErrorCode code = os::fromErrno(errno);
        return failOpen(fd, code == 0 ? os::lastError() : code);
    }
    // Set only after the steps above have succeeded, so a failed open leaves the port closed.
    fd_ = fd;
    return kOk;
}

void Port::close() {
    // Exclusive mode belongs to the terminal, not the descriptor, so it is lifted before closing;
    // it would otherwise stay on while something else, such as keepOpen_ in PseudoTerminal, holds
    // the terminal open.
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

bool Port::lineSettings(LineSettings& out) const {
    if (!isOpen()) {
        os::setLastError(os::err::kInvalidHandle);
        return false;
    }
    return getLineSettings(fd_, out);
}

bool Port::setLineSettings(const LineSettings& settings) {
    if (!isOpen()) {
        os::setLastError(os::err::kInvalidHandle);
        return false;
    }
    // Qualified, since the member of the same name hides the free function.
    return serial::setLineSettings(fd_, settings);
}

std::optional<size_t> Port::write(const void* data, size_t n) {
    if (!isOpen()) {
        os::setLastError(os::err::kInvalidHandle);
        return std::nullopt;
    }
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd_, p + done, n - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            os::setLastErrorFromErrno();
            return std::nullopt;
        }
        done += static_cast<size_t>(put);
    }
    // A failed drain gives nothing although the system took all the bytes, since a count promises
    // that they have left.
    if (!drain()) {
        return std::nullopt;
    }
    return done;
}

bool Port::drain() {
    if (!isOpen()) {
        os::setLastError(os::err::kInvalidHandle);
        return false;
    }
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR) {
            os::setLastErrorFromErrno();
            return false;
        }
    }
    return true;
}

std::optional<size_t> Port::read(void* buf, size_t n) {
    if (!isOpen()) {
        os::setLastError(os::err::kInvalidHandle);
        return std::nullopt;
    }
    return readWithTimeouts(fd_, buf, n, timeouts_);
}

}  // namespace qm::serial
