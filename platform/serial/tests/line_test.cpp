/*
 * Tests the serial line functions: settings converted to termios and back, reads that end by their
 * timeouts, and reads on a line that was hung up. Except for the pure conversion, the tests run on
 * a pseudo-terminal, where the test writes to device as the scale would and reads from far as the
 * program would.
 */
#include "platform/serial/line.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/os/files.hpp"
#include "platform/serial/pty.hpp"

namespace os = qm::os;
namespace serial = qm::serial;
using namespace std::chrono_literals;

namespace {

// The line's two ends: `device` is the scale's (far) end, `far` the port the program opens.
struct Pty {
    serial::PseudoTerminal pair;
    os::File device;
    os::File far;
    Pty() {
        // A duplicate gives device a descriptor of its own, apart from the one that pair closes.
        device = os::File(::dup(pair.farFd()));
        far = os::File::open(pair.portPath(), O_RDWR | O_NOCTTY);
        // Without raw mode a terminal may hold input back until a newline and turn "\r" into "\n".
        serial::makeRaw(far.fd());
    }
};

}  // namespace

TEST(SerialLine, LineSettingsConvertBothWays) {
    // The rows cover data sizes 5 to 8 and parity codes 0 to 4.
    const serial::LineSettings cases[] = {
        {9600, 8, 0, 0, false, false, false}, {1200, 7, 2, 2, false, true, true},
        {19200, 7, 1, 0, true, false, false}, {2400, 5, 3, 2, false, false, false},
        {4800, 6, 4, 0, false, true, false},
    };
    for (const auto& want : cases) {
        // Zeroed for each case, so that no flag left by the case before can pass for a match.
        termios t{};
        ASSERT_TRUE(serial::applyLineSettings(want, t));
        const serial::LineSettings got = serial::lineSettingsOf(t);
        EXPECT_EQ(got.baudRate, want.baudRate);
        EXPECT_EQ(got.byteSize, want.byteSize);
        EXPECT_EQ(got.parity, want.parity);
        EXPECT_EQ(got.stopBits, want.stopBits);
        EXPECT_EQ(got.ctsFlow, want.ctsFlow);
        EXPECT_EQ(got.xonXoffOut, want.xonXoffOut);
        EXPECT_EQ(got.xonXoffIn, want.xonXoffIn);
    }
    termios t{};
    EXPECT_FALSE(serial::applyLineSettings({1234, 8, 0, 0, false, false, false}, t));
    EXPECT_FALSE(serial::applyLineSettings({9600, 9, 0, 0, false, false, false}, t));
}

TEST(SerialLine, ATerminalTakesTheSettings) {
    Pty p;
    ASSERT_TRUE(p.far.valid());
    // Eight data bits without parity is what a Linux pseudo-terminal imposes anyway, so those two
    // are not compared below.
    ASSERT_TRUE(serial::setLineSettings(p.far.fd(), {19200, 8, 0, 2, false, true, false}));
    serial::LineSettings got;
    ASSERT_TRUE(serial::getLineSettings(p.far.fd(), got));
    EXPECT_EQ(got.baudRate, 19200u);  // a pseudo-terminal keeps the speed and stop bits
    EXPECT_EQ(got.stopBits, 2);
    EXPECT_TRUE(got.xonXoffOut);
    // A pipe is a valid descriptor but no terminal, so it has no line settings to give.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    os::File r(fds[0]), w(fds[1]);
    serial::LineSettings s;
    EXPECT_FALSE(serial::getLineSettings(r.fd(), s));
}

TEST(SerialLine, AReadTakesWhatFollowsUntilTheLineIsQuiet) {
    Pty p;
    ASSERT_TRUE(p.far.valid());
    std::thread sender([&] {
        std::this_thread::sleep_for(20ms);
        p.device.writeAll("12.", 3);
        std::this_thread::sleep_for(2ms);
        p.device.writeAll("5 lb\r\n", 6);
        std::this_thread::sleep_for(300ms);
        p.device.writeAll("late", 4);
    });
    char buf[64] = {};
    // The two pieces come 2 ms apart, within the 50 ms interval, and make one reading; "late"
    // follows 300 ms after them and must not be in it.
    const serial::CommTimeouts t{50, 1, 200, 0, 0};
    const auto n = serial::readWithTimeouts(p.far.fd(), buf, sizeof buf, t);
    // Joined before the assertion: an early return would destroy a running thread object and end
    // the program.
    sender.join();
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(buf, *n), "12.5 lb\r\n");
}

TEST(SerialLine, AnEmptyLineEndsTheReadAtTheTotalTime) {
    Pty p;
    char buf[8];
    const auto start = std::chrono::steady_clock::now();
    const auto n = serial::readWithTimeouts(p.far.fd(), buf, sizeof buf, {2, 1, 100, 0, 0});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 0u);
    // Only a lower limit is checked, since a busy machine may take longer.
    EXPECT_GE(took, 100ms);
    // Immediate mode returns at once with nothing.
    const auto n2 = serial::readWithTimeouts(p.far.fd(), buf, sizeof buf, {0xFFFFFFFF, 0, 0, 0, 0});
    ASSERT_TRUE(n2);
    EXPECT_EQ(*n2, 0u);
}

TEST(SerialLine, AHungUpLineIsAReadErrorInEveryReadMode) {
    const struct {
        const char* mode;
        serial::CommTimeouts timeouts;
    } cases[] = {
        {"immediate", {0xFFFFFFFF, 0, 0, 0, 0}},
        {"total time", {2, 1, 100, 0, 0}},
        {"without limit", {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Pty p;
        ASSERT_TRUE(p.far.valid());
        p.device.writeAll("1.25", 4);
        // Both descriptors of this end must go: while the duplicate is open, hangUp alone does not
        // hang up the line.
        p.device.close();
        p.pair.hangUp();
        char buf[64];
        // Linux reads a hung-up terminal as 0 bytes, which could be mistaken for a quiet line; the
        // result must be a failure instead.
        const auto n = serial::readWithTimeouts(p.far.fd(), buf, sizeof buf, c.timeouts);
        EXPECT_FALSE(n) << c.mode << ": " << (n ? *n : 0) << " bytes taken as a reading";
        // And it stays an error: the line does not come back as an empty success.
        EXPECT_FALSE(serial::readWithTimeouts(p.far.fd(), buf, sizeof buf, c.timeouts)) << c.mode;
    }
}
