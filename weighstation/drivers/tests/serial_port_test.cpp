/*
 * Exercises cSerialPort against a pseudo terminal that stands in for COM1. The test opens the port
 * by number through the port name table and plays the device by reading and writing the terminal's
 * far end. Results come back as return codes, and the tests also look at the last error that the
 * port object keeps. Definitions and line settings are passed as groups whose header must be right
 * before their values count.
 */
#include "weighstation/drivers/serial_port.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/serial/port_names.hpp"
#include "platform/serial/pty.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"

namespace scale = qm::scale;
namespace serial = qm::serial;
using namespace std::chrono_literals;

namespace {

scale::CPD portDefinition(uint8_t port) {
    return scale::CPD{1, 13, port, 9600, 8, 0, 0};
}

// Version 1 and group size 112 get the group past the header check, so a test varies just the four
// line values.
scale::GCS lineSettings(uint32_t baud, uint8_t byteSize, uint8_t parity, uint8_t stopBits) {
    scale::GCS g{};
    g.VERSIONNO = 1;
    g.GROUPSIZE = 112;
    g.BAUDRATE = baud;
    g.BYTESIZE = byteSize;
    g.PARITY = parity;
    g.STOPBITS = stopBits;
    g.FORMATTEDSTATE.clear();
    return g;
}

// Member order matters: the name table needs the path of a terminal that already exists, and
// destruction in reverse order removes the names before the terminal closes.
struct PortBench {
    serial::PseudoTerminal pty;
    serial::ScopedPortNames names{scale::testing::com1(pty.portPath())};
    scale::ScopedSerialTimings timings{scale::testing::fastTimings()};
};

}  // namespace

TEST(SerialPortClass, PortNumbersAndDefinitions) {
    PortBench b;
    scale::cSerialPort port;
    EXPECT_EQ(scale::cSerialPort::PortName(1), "COM1");
    EXPECT_EQ(scale::cSerialPort::PortName(9), "COM9");
    EXPECT_TRUE(scale::cSerialPort::PortName(10).blank());
    // The two numbers just outside the range COM1 to COM9.
    for (const uint8_t n : {0, 10}) {
        const scale::CPD cpd = portDefinition(n);
        EXPECT_EQ(port.Open(&cpd, sizeof cpd, 0), serial::kOutOfRange) << int(n);
        EXPECT_EQ(port.IsOpen(), 0);
    }
    scale::CPD wrong = portDefinition(1);
    // The port number is valid here, so the refusal comes from the group size alone;
    // portDefinition gives 13.
    wrong.GROUPSIZE = 12;
    EXPECT_EQ(port.Open(&wrong, sizeof wrong, 0), serial::kBadGroup);
    EXPECT_EQ(port.M_MYLASTERRRETURNCODE, serial::kBadGroup);
}

TEST(SerialPortClass, AbsentAndHeldPorts) {
    PortBench b;
    serial::PortNames names = scale::testing::com1(b.pty.portPath());
    names.set(2, "/dev/ttyS250");
    // Takes the place of the bench's own names for this test, adding a COM2 whose device is
    // expected not to exist.
    serial::ScopedPortNames use(names);
    scale::cSerialPort first;
    scale::cSerialPort second;
    const scale::CPD com1 = portDefinition(1);
    ASSERT_EQ(first.Open(&com1, sizeof com1, 0), serial::kOk);
    EXPECT_TRUE(first.LastErrorText().blank());
    EXPECT_EQ(second.Open(&com1, sizeof com1, 0), serial::kPortInUse);
    // The Windows code for access denied, which is what a port held by another handle gives there.
    // The absent port below gives 2, file not found.
    EXPECT_EQ(second.M_LASTWINAPIERRORCODE, 5u);
    EXPECT_EQ(second.LastErrorText().view().substr(0, 6), "#5 -- ");
    const scale::CPD com2 = portDefinition(2);
    EXPECT_EQ(second.Open(&com2, sizeof com2, 0), serial::kNoSuchPort);
    EXPECT_EQ(second.M_LASTWINAPIERRORCODE, 2u);
    // Has to come before the second object opens COM1 again, which would otherwise get kPortInUse
    // as above.
    first.Close();
    EXPECT_EQ(first.IsOpen(), 0);
    EXPECT_EQ(first.M_FILEHANDLE, 0);
    // Open-only leaves the line as it was.
    ASSERT_EQ(second.Open(&com1, sizeof com1, 1), serial::kOk);
    EXPECT_EQ(second.IsOpen(), 1);
}

TEST(SerialPortClass, LineSettingsAreChecked) {
    PortBench b;
    scale::cSerialPort port;
    // The first four rows each spoil one value of a valid group. The last is valid and gets
    // kNotOpen, which shows that the values are judged before the port's state.
    const struct {
        scale::GCS gcs;
        uint8_t result;
    } refused[] = {
        {lineSettings(300, 8, 0, 0), serial::kOutOfRange},
        {lineSettings(9600, 6, 0, 0), serial::kOutOfRange},
        {lineSettings(9600, 8, 3, 0), serial::kOutOfRange},
        {lineSettings(9600, 8, 0, 3), serial::kOutOfRange},
        {lineSettings(9600, 8, 0, 0), serial::kNotOpen},  // a valid group on a closed port
    };
    for (const auto& c : refused) {
        EXPECT_EQ(port.SetLineSettings(&c.gcs, sizeof c.gcs), c.result);
    }
    scale::GCS bad = lineSettings(9600, 8, 0, 0);
    bad.VERSIONNO = 2;
    EXPECT_EQ(port.SetLineSettings(&bad, sizeof bad), serial::kBadGroup);
    const scale::CPD cpd = portDefinition(1);
    ASSERT_EQ(port.Open(&cpd, sizeof cpd, 0), serial::kOk);
    // Parity 2 and stop bits 2 are accepted, next to the 3 that is refused for both above.
    const scale::GCS ok = lineSettings(19200, 7, 2, 2);
    EXPECT_EQ(port.SetLineSettings(&ok, sizeof ok), serial::kOk);
}

TEST(SerialPortClass, WritesAndReads) {
    PortBench b;
    scale::cSerialPort port;
    char text[10];
    scale::LONG count = -1;
    EXPECT_EQ(port.Read(text, sizeof text, count), serial::kNotOpen);
    scale::LONG sent = 0;
    EXPECT_EQ(port.Write("W\r", 2, sent), serial::kNotOpen);
    port.Flush();
    EXPECT_EQ(port.M_MYLASTERRRETURNCODE, serial::kNotOpen);

    const scale::CPD cpd = portDefinition(1);
    ASSERT_EQ(port.Open(&cpd, sizeof cpd, 0), serial::kOk);
    // Two of the five characters are to be sent; the far end has room for eight, so any excess
    // would show up in its read.
    ASSERT_EQ(port.Write("W\rXYZ", 2, sent), serial::kOk);
    EXPECT_EQ(sent, 2);
    char far[8] = {};
    ASSERT_EQ(::read(b.pty.farFd(), far, sizeof far), 2);
    EXPECT_EQ(std::string(far, 2), "W\r");

    // Nothing arrives: 13 and a blank text.
    EXPECT_EQ(port.Read(text, sizeof text, count), serial::kNothingReceived);
    // The text is padded with blanks and has no terminating NUL, so it is compared by its full
    // size.
    EXPECT_EQ(std::string(text, sizeof text), std::string(10, ' '));
    EXPECT_EQ(count, 0);
    // Twelve bytes into a ten-character text: the first ten, and the count of twelve.
    ASSERT_EQ(::write(b.pty.farFd(), "ABCDEFGHIJKL", 12), 12);
    EXPECT_EQ(port.Read(text, sizeof text, count), serial::kOk);
    EXPECT_EQ(std::string(text, sizeof text), "ABCDEFGHIJ");
    // The count tells what arrived, not what fits: it can exceed the buffer, so a caller must not
    // use it as the length of the text. The result is still kOk.
    EXPECT_EQ(count, 12);
    EXPECT_TRUE(port.LastErrorText().blank());
}
