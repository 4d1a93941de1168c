/*
 * Creates a pseudo-terminal pair in raw mode: far_ holds the master end, and portPath_ names the
 * slave end that a program opens as its serial port.
 */
#include "platform/serial/pty.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "platform/os/error.hpp"

namespace qm::serial {

PseudoTerminal::PseudoTerminal() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        // Taken before close, which could overwrite errno.
        os::setLastErrorFromErrno();
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    char name[128] = {};
    if (::ptsname_r(fd, name, sizeof name) != 0) {
        os::setLastErrorFromErrno();
        ::close(fd);
        return;
    }
    portPath_ = name;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    // While this slave descriptor is open, the master does not report a hang-up each time a
    // program closes the port.
    keepOpen_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    far_ = fd;
}

void PseudoTerminal::hangUp() {
    if (far_ >= 0) {
        ::close(far_);
        far_ = -1;
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (keepOpen_ >= 0) {
        ::close(keepOpen_);
    }
    if (far_ >= 0) {
        ::close(far_);
    }
}

}  // namespace qm::serial
