// Devices that refuse the user: the texts name the fix (the dialout group for serial ports,
// the udev rule for the USB scale), and devices that let the user in or are not there say
// nothing.

#include "weighstation/program/device_access.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/hid/fake_hid.hpp"
#include "platform/serial/port_names.hpp"
#include "platform/serial/pty.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace st = qm::station;

namespace {

// Runs the check as an ordinary user: as nobody when the tests run as root (who may open
// anything), else as the user who runs them.
bool asOrdinaryUser(const std::function<bool()>& check) {
    return qm::testkit::inChild([&] {
               if (::geteuid() == 0 &&
                   (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                   return 2;
               }
               return check() ? 0 : 1;
           }) == 0;
}

}  // namespace

TEST(DeviceAccess, ASerialPortTheUserMayNotOpenNamesTheDialoutGroup) {
    qm::serial::PseudoTerminal pty;
    qm::serial::PortNames names;  // no other port is there, whatever the machine has
    for (int n = 1; n <= 9; ++n) {
        ASSERT_TRUE(names.set(n, n == 3 ? pty.portPath() : "/dev/ttyS9" + std::to_string(n)));
    }
    const qm::serial::ScopedPortNames use(names);
    struct Case {
        mode_t mode;
        bool denied;
    };
    for (const Case c : {Case{0000, true}, Case{0666, false}}) {
        ASSERT_EQ(::chmod(pty.portPath().c_str(), c.mode), 0);
        EXPECT_TRUE(asOrdinaryUser([&] {
            const std::string text = st::deniedPortText();
            return text == (c.denied ? st::serialPermissionText(3, pty.portPath()) : "");
        })) << std::oct
            << c.mode;
    }
    const std::string text = st::serialPermissionText(3, "/dev/ttyS2");
    EXPECT_NE(text.find("Permission denied on Comm Port 3 (/dev/ttyS2)"), std::string::npos);
    EXPECT_NE(text.find("sudo adduser $USER dialout"), std::string::npos) << text;
    EXPECT_FALSE(st::deniedToUser("/dev/ttyS-not-there"));
}

TEST(DeviceAccess, AUsbScaleTheUserMayNotOpenNamesTheUdevRule) {
    qm::testkit::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string scale = dir.file("hidraw3");
    const std::string other = dir.file("hidraw4");
    qm::testkit::writeFile(scale, "");
    qm::testkit::writeFile(other, "");
    ::chmod(other.c_str(), 0000);
    qm::hid::FakeBackend fake;
    const qm::hid::ScopedBackend use(fake);
    fake.plug(other, 0x1234, 0x0001);  // not a scale the driver looks for: no word about it
    EXPECT_TRUE(asOrdinaryUser([] { return st::deniedUsbScaleText().empty(); }));
    fake.plug(scale, 0x1241, 0xE002);
    struct Case {
        mode_t mode;
        bool denied;
    };
    for (const Case c : {Case{0000, true}, Case{0666, false}}) {
        ASSERT_EQ(::chmod(scale.c_str(), c.mode), 0);
        EXPECT_TRUE(asOrdinaryUser([&] {
            return st::deniedUsbScaleText() == (c.denied ? st::usbPermissionText(scale) : "");
        })) << std::oct
            << c.mode;
    }
    const std::string text = st::usbPermissionText("/dev/hidraw3");
    EXPECT_NE(text.find("Permission denied on the USB scale (/dev/hidraw3)"), std::string::npos);
    EXPECT_NE(text.find("60-quillmark-scales.rules"), std::string::npos) << text;
    EXPECT_NE(text.find("plug the scale in again"), std::string::npos) << text;
}
