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
    EXPECT_EQ(second.open(pty.portPath()), serial::kOk);

    serial::Port none;
    EXPECT_EQ(none.open("/dev/ttyS-none"), serial::kNoSuchPort);
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    // A file that is not a terminal is no port.
    qm::testkit::TempFolder dir;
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
    ASSERT_EQ(::read(pty.farFd(), in, sizeof in), 2);
    EXPECT_EQ(std::string(in, 2), "W\r");

    port.setTimeouts({5, 0, 60, 0, 0});
    std::thread scale([&] {
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(::write(pty.farFd(), "\n1.25LB\r", 8), 8);
    });
    char buf[64];
    const auto got = port.read(buf, sizeof buf);
    scale.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(buf, *got), "\n1.25LB\r");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.read(buf, sizeof buf), std::optional<size_t>(0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);

    // Parity and byte size do not apply to a pseudo-terminal, also the second time round.
    for (int i = 0; i < 2; ++i) {
        port.close();
        ASSERT_EQ(port.open(pty.portPath()), serial::kOk);
        EXPECT_TRUE(port.setLineSettings({9600, 7, 2, 0})) << i;
    }
    port.close();
    EXPECT_FALSE(port.write("W\r", 2));
    EXPECT_FALSE(port.read(buf, sizeof buf));
    EXPECT_FALSE(port.setLineSettings(line));
}

TEST(SerialPortNames, DefaultsSettingsAndRefusedDevices) {
    serial::PortNames names;
    EXPECT_EQ(names.device(1), "/dev/ttyS0");
    EXPECT_EQ(names.device(10), "/dev/ttyS9");
    EXPECT_EQ(names.device(0), "");
    EXPECT_EQ(names.device(257), "");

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
    EXPECT_EQ(fromFile.device(9), "/dev/ttyACM1");

    serial::ScopedPortNames scoped(fromFile);
    EXPECT_EQ(serial::serialDevicePath("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(serial::serialDevicePath("\\\\.\\com9"), "/dev/ttyACM1");
    EXPECT_EQ(serial::serialDevicePath("COM10"), "/dev/ttyS9");
    EXPECT_EQ(serial::serialDevicePath("COM0"), "COM0");
    EXPECT_EQ(serial::serialDevicePath("COM1x"), "COM1x");
    EXPECT_EQ(serial::serialDevicePath("/dev/ttyUSB3"), "/dev/ttyUSB3");
}
