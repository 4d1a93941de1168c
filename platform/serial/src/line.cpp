/*
 * Translates between LineSettings and the termios attributes of a terminal, and reads from it
 * under the rules of CommTimeouts. Setting a line is a read-modify-write: the current attributes
 * are fetched, the requested fields replaced and the result written back, so attributes not
 * covered stay as they were. Reading leaves the waiting to poll, and read is called after poll has
 * reported the descriptor. Failures to get, set or read leave their reason in the last error.
 */
#include "platform/serial/line.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "platform/os/error.hpp"

namespace qm::serial {

namespace os = qm::os;

namespace {

struct BaudEntry {
    uint32_t rate;
    speed_t code;
};
constexpr BaudEntry kBauds[] = {
    {110, B110},     {300, B300},     {600, B600},       {1200, B1200},
    {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

bool getAttrs(int fd, termios& t) {
    if (::tcgetattr(fd, &t) != 0) {
        os::setLastErrorFromErrno();
        return false;
    }
    return true;
}

bool isPseudoTerminal(int fd) {
    char name[64] = {};
    return ::ttyname_r(fd, name, sizeof name) == 0 &&
           std::string_view(name).starts_with("/dev/pts/");
}

bool setAttrs(int fd, const termios& t) {
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        // A pseudo-terminal carries whole bytes and has no parity; the C library reports the
        // byte size and parity it could not take as a failure after the rest was applied.
        if (errno == EINVAL && isPseudoTerminal(fd)) {
            return true;
        }
        os::setLastErrorFromErrno();
        return false;
    }
    return true;
}

}  // namespace

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

LineSettings lineSettingsOf(const termios& t) {
    LineSettings out;
    const speed_t speed = ::cfgetospeed(&t);
    // Stays 0 when the speed is not in the table; applyLineSettings refuses such a value.
    out.baudRate = 0;
    for (const auto& b : kBauds) {
        if (b.code == speed) {
            out.baudRate = b.rate;
        }
    }
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    for (uint8_t i = 0; i < 4; ++i) {
        if ((t.c_cflag & CSIZE) == kSizes[i]) {
            out.byteSize = static_cast<uint8_t>(5 + i);
        }
    }
    if ((t.c_cflag & PARENB) == 0) {
        out.parity = 0;
    } else if ((t.c_cflag & CMSPAR) != 0) {
        // CMSPAR fixes the parity bit: with PARODD it is mark (3), without it space (4).
        out.parity = (t.c_cflag & PARODD) != 0 ? 3 : 4;
    } else {
        out.parity = (t.c_cflag & PARODD) != 0 ? 1 : 2;
    }
    out.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 0;
    out.ctsFlow = (t.c_cflag & CRTSCTS) != 0;
    out.xonXoffOut = (t.c_iflag & IXON) != 0;
    out.xonXoffIn = (t.c_iflag & IXOFF) != 0;
    return out;
}

bool applyLineSettings(const LineSettings& s, termios& t) {
    const BaudEntry* baud = nullptr;
    for (const auto& b : kBauds) {
        if (b.rate == s.baudRate) {
            baud = &b;
        }
    }
    // Checked before t is touched, so a refused setting leaves the attributes unchanged; it also
    // keeps the index into kSizes within 0 to 3.
    if (baud == nullptr || s.byteSize < 5 || s.byteSize > 8 || s.parity > 4 || s.stopBits > 2) {
        os::setLastError(os::err::kInvalidParameter);
        return false;
    }
    ::cfsetispeed(&t, baud->code);
    ::cfsetospeed(&t, baud->code);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag = (t.c_cflag & ~CSIZE) | kSizes[s.byteSize - 5];
    // Old parity flags go first, so that only the new ones remain: 2 sets PARENB alone, 3 sets all
    // three, 4 sets PARENB and CMSPAR.
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    if (s.parity != 0) {
        t.c_cflag |= PARENB;
        if (s.parity == 1 || s.parity == 3) {
            t.c_cflag |= PARODD;
        }
        if (s.parity >= 3) {
            t.c_cflag |= CMSPAR;
        }
    }
    t.c_cflag = s.stopBits != 0 ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~CSTOPB);
    t.c_cflag = s.ctsFlow ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~CRTSCTS);
    t.c_iflag = s.xonXoffOut ? (t.c_iflag | IXON) : (t.c_iflag & ~IXON);
    t.c_iflag = s.xonXoffIn ? (t.c_iflag | IXOFF) : (t.c_iflag & ~IXOFF);
    // CREAD turns the receiver on; CLOCAL ignores the modem control lines, so a missing carrier
    // neither blocks nor hangs up the line.
    t.c_cflag |= CREAD | CLOCAL;
    return true;
}

bool getLineSettings(int fd, LineSettings& out) {
    termios t{};
    if (!getAttrs(fd, t)) {
        return false;
    }
    out = lineSettingsOf(t);
    return true;
}

bool setLineSettings(int fd, const LineSettings& s) {
    termios t{};
    return getAttrs(fd, t) && applyLineSettings(s, t) && setAttrs(fd, t);
}

bool makeRaw(int fd) {
    termios t{};
    if (!getAttrs(fd, t)) {
        return false;
    }
    ::cfmakeraw(&t);
    // A blocking read waits until at least one byte is there, so a count of 0 in readWithTimeouts
    // means a hang-up and not an empty line.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return setAttrs(fd, t);
}

std::optional<size_t> readWithTimeouts(int fd, void* buf, size_t n, const CommTimeouts& t) {
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kMax = 0xFFFFFFFFu;
    const bool immediate =
        t.readInterval == kMax && t.readTotalMultiplier == 0 && t.readTotalConstant == 0;
    const bool noTotal = t.readTotalMultiplier == 0 && t.readTotalConstant == 0;
    // Widened to 64 bits before multiplying; a multiplier of 10, 20 bytes and a constant of 100
    // give 300 ms.
    const auto total = std::chrono::milliseconds(static_cast<uint64_t>(t.readTotalMultiplier) * n +
                                                 t.readTotalConstant);
    const auto start = Clock::now();
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
        int waitMs = -1;
        if (immediate) {
            waitMs = 0;
        } else {
            if (!noTotal) {
                // Measured from the start on each round, so signals and partial reads do not
                // extend the total. Rounding up keeps a last fraction of a millisecond from
                // becoming a wait of 0.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(start + total - Clock::now());
                waitMs = static_cast<int>(std::max<long long>(left.count(), 0));
            }
            // The interval counts only once a byte has come, and the shorter limit wins: 30 ms
            // left of the total and an interval of 50 wait 30. Without a total, the first byte is
            // awaited without limit.
            if (done > 0 && t.readInterval != 0 && t.readInterval != kMax) {
                const int gap = static_cast<int>(t.readInterval);
                waitMs = waitMs < 0 ? gap : std::min(waitMs, gap);
            }
        }
        pollfd pf{fd, POLLIN, 0};
        const int r = ::poll(&pf, 1, waitMs);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            os::setLastErrorFromErrno();
            return std::nullopt;
        }
        if (r == 0) {
            break;  // the total time ran out, or the line went quiet
        }
        if ((pf.revents & POLLNVAL) != 0) {
            os::setLastError(os::err::kInvalidHandle);
            return std::nullopt;
        }
        const ssize_t got = ::read(fd, p + done, n - done);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            os::setLastErrorFromErrno();
            return std::nullopt;
        }
        if (got == 0) {
            // The far end hung up (a cable pulled, an adapter gone, the device closed): no
            // scale answers on this line any more, whatever came before.
            os::setLastError(os::err::kBrokenPipe);
            return std::nullopt;
        }
        done += static_cast<size_t>(got);
    }
    // Fewer than n, even 0, after a time-out: that is a result and not an error.
    return done;
}

}  // namespace qm::serial
