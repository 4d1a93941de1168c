/*
 * Tests opening, reading and writing a Port over a pseudo-terminal, and the mapping of port names
 * to devices. The port tests open the pair by its path and play the scale through farFd. The name
 * tests go from acceptedDevice through set and fromIni to serialDevicePath. That last function
 * reads the table shared by the process, so the test puts its own table in use through
 * ScopedPortNames before calling it.
 */
#include "platform/serial/port.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/os/error.hpp"
#include "platform/serial/port_names.hpp"
#include "platform/serial/pty.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace serial = qm::serial;
namespace os = qm::os;
using namespace std::chrono_literals;

TEST(SerialPort, OpensOnceAndReportsAbsentAndHeldPorts) {
    serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    serial::Port port;
    ASSERT_EQ(port.open(pty.portPath()), serial::kOk);
    EXPECT_TRUE(port.isOpen());
    serial::Port second;
    // The device exists but is held, so the result must differ from that of an absent port.
    EXPECT_EQ(second.open(pty.portPath()), serial::kPortInUse);
    EXPECT_EQ(os::lastError(), os::err::kAccessDenied);
    // Another process is kept out as well.
    const std::string path = pty.portPath();
    EXPECT_EQ(qm::testkit::inChild([&] {
                  serial::Port p;
                  return p.open(path);
              }),
              serial::kPortInUse);
    port.close();
    // The failed attempt above leaves second usable: it can open the port once the first holder
    // has closed it.
    EXPECT_EQ(second.open(pty.portPath()), serial::kOk);

    serial::Port none;
    EXPECT_EQ(none.open("/dev/ttyS-none"), serial::kNoSuchPort);
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    // A file that is not a terminal is no port.
    qm::testkit::TempFolder dir;
    // The name COM1 does not make a port of an ordinary file.
    const std::string file = dir.file("COM1");
    qm::testkit::writeFile(file, "x");
    EXPECT_EQ(none.open(file), serial::kNoSuchPort);
    EXPECT_FALSE(none.isOpen());
}

TEST(SerialPort, WritesReachTheFarEndAndReadsKeepTheirTimeouts) {
    serial::PseudoTerminal pty;
    serial::Port port;
    ASSERT_EQ(port.open(pty.portPath()), serial::kOk);
    serial::LineSettings line{2400, 7, 1, 2};
    ASSERT_TRUE(port.setLineSettings(line));
    serial::LineSettings back;
    ASSERT_TRUE(port.lineSettings(back));
    EXPECT_EQ(back.baudRate, 2400u);  // a pseudo-terminal keeps the speed and stop bits only
    EXPECT_EQ(back.stopBits, 2);

    ASSERT_EQ(port.write("W\r", 2), std::optional<size_t>(2));
    char in[8] = {};
    // Exactly two bytes are expected: the carriage return must arrive unchanged and with nothing
    // added.
    ASSERT_EQ(::read(pty.farFd(), in, sizeof in), 2);
    EXPECT_EQ(std::string(in, 2), "W\r");

    // The first byte comes after 10 ms, longer than the 5 ms interval, so the interval may count
    // only once a byte has arrived. The read then returns the 8 bytes although 64 were asked for.
    port.setTimeouts({5, 0, 60, 0, 0});
    std::thread scale([&] {
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(::write(pty.farFd(), "\n1.25LB\r", 8), 8);
    });
    char buf[64];
    const auto got = port.read(buf, sizeof buf);
    // Joined before ASSERT_TRUE, which may return early and would then destroy a thread still
    // running.
    scale.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(buf, *got), "\n1.25LB\r");
    const auto start = std::chrono::steady_clock::now();
    // A quiet line is a success with 0 bytes after the full 60 ms, not an error.
    EXPECT_EQ(port.read(buf, sizeof buf), std::optional<size_t>(0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);

    // Parity and byte size do not apply to a pseudo-terminal, also the second time round.
    for (int i = 0; i < 2; ++i) {
        port.close();
        ASSERT_EQ(port.open(pty.portPath()), serial::kOk);
        // The first round may already have set this speed and these stop bits, so the second may
        // find nothing to change and must still succeed.
        EXPECT_TRUE(port.setLineSettings({9600, 7, 2, 0})) << i;
    }
    port.close();
    // A closed port gives an empty optional; a 0 would look like a quiet line.
    EXPECT_FALSE(port.write("W\r", 2));
    EXPECT_FALSE(port.read(buf, sizeof buf));
    EXPECT_FALSE(port.setLineSettings(line));
}

// The stable names of USB adapters, and links that lead to a terminal device (a simulator's
// --link), are taken; a link elsewhere is not.
TEST(SerialPortNames, StableNamesAndLinksToTerminalsAreTaken) {
    // Accepted by form alone: no adapter needs to be plugged in for this test.
    EXPECT_TRUE(serial::PortNames::acceptedDevice("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
    EXPECT_TRUE(serial::PortNames::acceptedDevice("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2"));
    // The slashes after the folder refuse this path before any link is followed.
    EXPECT_FALSE(serial::PortNames::acceptedDevice("/dev/serial/by-id/../../sda"));
    EXPECT_FALSE(serial::PortNames::acceptedDevice("/dev/serial/by-id/"));
    serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    qm::testkit::TempFolder dir;
    const std::string scale = dir.file("scale");
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(::symlink(pty.portPath().c_str(), scale.c_str()), 0);
    // The target exists, so the link is refused for where it leads and not for being broken.
    ASSERT_EQ(::symlink("/etc/passwd", elsewhere.c_str()), 0);
    EXPECT_TRUE(serial::PortNames::acceptedDevice(scale));
    EXPECT_FALSE(serial::PortNames::acceptedDevice(elsewhere));
    serial::PortNames names;
    EXPECT_TRUE(names.set(1, scale));
    serial::Port port;
    // device returns the link as it was set, not its target, so the open has to follow it.
    EXPECT_EQ(port.open(names.device(1)), serial::kOk);
}

TEST(SerialPortNames, DefaultsSettingsAndRefusedDevices) {
    serial::PortNames names;
    EXPECT_EQ(names.device(1), "/dev/ttyS0");
    EXPECT_EQ(names.device(10), "/dev/ttyS9");
    EXPECT_EQ(names.device(0), "");
    EXPECT_EQ(names.device(257), "");

    // "/dev/ttyUSB" lacks its number, and "/dev/ttyS0/../sda" has a known prefix but more than
    // digits after it.
    const struct {
        const char* device;
        bool accepted;
    } cases[] = {
        {"/dev/ttyUSB0", true},       {"/dev/ttyACM12", true}, {"/dev/ttyS3", true},
        {"/dev/pts/7", true},         {"/dev/ttyUSB", false},  {"/etc/passwd", false},
        {"/dev/ttyS0/../sda", false}, {"ttyUSB0", false},      {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serial::PortNames::acceptedDevice(c.device), c.accepted) << c.device;
    }

    qm::testkit::TempFolder dir;
    const std::string ini = dir.file("Ports.ini");
    qm::testkit::writeFile(
        ini, "[SerialPorts]\nCOM1=/dev/ttyUSB0\nCOM2=/tmp/not-a-port\nCOM9=/dev/ttyACM1\n");
    const serial::PortNames fromFile = serial::PortNames::fromIni(ini);
    EXPECT_EQ(fromFile.device(1), "/dev/ttyUSB0");
    EXPECT_EQ(fromFile.device(2), "/dev/ttyS1");  // the refused value keeps the default
    EXPECT_EQ(fromFile.refused(2), "/tmp/not-a-port");
    EXPECT_EQ(fromFile.refused(1), "");
    EXPECT_TRUE(fromFile.configured(1));
    // A refused value does not count as configured, even though device still gives a path for the
    // number.
    EXPECT_FALSE(fromFile.configured(2));
    EXPECT_EQ(fromFile.device(9), "/dev/ttyACM1");
    // Read again over the names in use: an entry added since is taken, the others stay.
    serial::PortNames inUse;
    inUse.set(3, "/dev/pts/4");
    qm::testkit::writeFile(ini, "[SerialPorts]\nCOM1=/dev/ttyUSB1\n");
    const serial::PortNames again = serial::PortNames::fromIni(ini, "SerialPorts", inUse);
    EXPECT_EQ(again.device(1), "/dev/ttyUSB1");
    EXPECT_EQ(again.device(3), "/dev/pts/4");

    // The lookups below use fromFile, so COM1 is ttyUSB0 here and not the ttyUSB1 of the later
    // reading.
    serial::ScopedPortNames scoped(fromFile);
    EXPECT_EQ(serial::serialDevicePath("COM1"), "/dev/ttyUSB0");
    // The prefix is cut off and the letters are compared in upper case, which leaves port 9.
    EXPECT_EQ(serial::serialDevicePath("\\\\.\\com9"), "/dev/ttyACM1");
    EXPECT_EQ(serial::serialDevicePath("COM10"), "/dev/ttyS9");
    // Zero is no port number, so the name comes back unchanged, like any name that is no port.
    EXPECT_EQ(serial::serialDevicePath("COM0"), "COM0");
    EXPECT_EQ(serial::serialDevicePath("COM1x"), "COM1x");
    EXPECT_EQ(serial::serialDevicePath("/dev/ttyUSB3"), "/dev/ttyUSB3");
}
