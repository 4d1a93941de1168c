// Devices that refuse the user: the texts name the fix (the dialout group for serial ports,
// the udev rule for the USB scale), devices that let the user in or are not there say
// nothing, and the Configure Scale dialog shows the text when the user chooses a serial model.

#include "weighstation/program/device_access.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "platform/runtime/hook_recorder.hpp"
#include "platform/serial/port_names.hpp"
#include "platform/serial/pty.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "testkit/fake_hid.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"
#include "weighstation/program/configure.hpp"
#include "weighstation/program/configure_window.hpp"
#include "weighstation/program/display.hpp"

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

// What the Configure Scale dialog of slot 1, on a station with settings of its own, offers as
// ports and shows once the user has chosen a serial model.
struct SerialChoice {
    std::string ports;  // the first row of the port list
    std::string message;
    qm::win::Colour colour = qm::win::kNoColour;
    bool clean = false;  // every step taken, no problem seen
};

SerialChoice chooseASerialModel() {
    const qm::testkit::TempEnv env;
    const std::string ini = env.path("Steelyard.Ini");
    const qm::win::WindowSettings places(ini);
    const qm::rt::HookRecorder hooks;
    qm::win::HeadlessUi ui;
    st::Station station(ini);
    int kestrelon = 0;
    const std::vector<st::ModelChoice> models = st::modelChoices(station, 0);
    for (size_t i = 0; i < models.size() && kestrelon == 0; ++i) {
        kestrelon = models[i].SMQ_MODELCLASSCODE == 67 ? static_cast<int>(i + 1) : 0;
    }
    SerialChoice c;
    const std::string caption = "   Configure Scale1";
    ui.then(caption, [&](qm::win::Window& w) {
        c.ports = w.cell("?LISTCOMMPORT", 1, 1);
        qm::win::user::choose(w, "?LISTSCALEMODEL", kestrelon);
    });
    ui.then(caption, [&](qm::win::Window& w) {
        c.message = w.text("?LOC:ERRORMESSAGE");
        c.colour = w.fontColour("?LOC:ERRORMESSAGE");
        qm::win::user::click(w, "?CLOSE");
    });
    st::ConfigureScale(station, places, 1);
    c.clean = kestrelon != 0 && ui.stepsLeft() == 0 && ui.problems().empty();
    return c;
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
    EXPECT_FALSE(st::deniedToUser("/dev/ttyS-not-there"));
}

// The advice fits the device's real owner and group: the dialout group only for a port of
// that group, the owner for a pseudo-terminal.
TEST(DeviceAccess, TheAdviceFollowsTheDevicesOwnerAndGroup) {
    const std::string missing = st::serialPermissionText(3, "/dev/ttyS-not-there");
    EXPECT_NE(missing.find("sudo adduser $USER dialout"), std::string::npos) << missing;
    qm::serial::PseudoTerminal pty;
    const std::string simulator = st::serialPermissionText(2, pty.portPath());
    EXPECT_NE(simulator.find("pseudo-terminal of user"), std::string::npos) << simulator;
    EXPECT_EQ(simulator.find("dialout"), std::string::npos) << simulator;
    // A port of another group: join that group. A port of the super-user's group: nobody is
    // told to join it, the administrator is asked for the dialout group instead.
    qm::testkit::TempFolder dir;
    const std::string other = dir.file("ttyX");
    qm::testkit::writeFile(other, "");
    if (::getgid() == 0) {
        const std::string text = st::serialPermissionText(4, other);
        EXPECT_EQ(text.find("adduser $USER root"), std::string::npos) << text;
        EXPECT_NE(text.find("which no user should join: have the administrator give it to the "
                            "dialout group"),
                  std::string::npos)
            << text;
        ASSERT_EQ(::chown(other.c_str(), static_cast<uid_t>(-1), 65534), 0);
    }
    struct stat st {};
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    const group* gr = ::getgrgid(st.st_gid);
    ASSERT_NE(gr, nullptr);
    const std::string text = st::serialPermissionText(4, other);
    EXPECT_NE(text.find("sudo adduser $USER " + std::string(gr->gr_name)), std::string::npos)
        << text;
}

// The only port there refuses the user: choosing a serial model shows why and what mends it,
// not the advice to close another program (which nobody runs).
TEST(DeviceAccess, ChoosingASerialModelOnAPortTheUserMayNotOpenNamesTheDialoutGroup) {
    qm::serial::PseudoTerminal pty;
    qm::serial::PortNames names;
    for (int n = 1; n <= 9; ++n) {
        ASSERT_TRUE(names.set(n, n == 2 ? pty.portPath() : "/dev/ttyS9" + std::to_string(n)));
    }
    const qm::serial::ScopedPortNames use(names);
    ASSERT_EQ(::chmod(pty.portPath().c_str(), 0000), 0);
    EXPECT_TRUE(asOrdinaryUser([&] {
        const SerialChoice c = chooseASerialModel();
        const std::string wanted = st::serialPermissionText(2, pty.portPath());
        // The other ports the settings name are missing, which the message says after it.
        if (c.ports == " None Free" && c.message.starts_with(wanted) &&
            c.colour == st::colours::kRed && c.clean) {
            return true;
        }
        std::fprintf(stderr, "ports \"%s\", shown \"%s\", wanted \"%s\"\n", c.ports.c_str(),
                     c.message.c_str(), wanted.c_str());
        return false;
    }));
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
