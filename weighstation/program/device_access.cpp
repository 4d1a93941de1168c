/*
 * Turns a device node that refuses the user into advice naming the command or the person that can
 * help. The two search functions walk their candidates, the numbered ports or the HID devices
 * found, ask deniedToUser about each path and stop at the first refusal, whose text they return.
 * An empty string means there is nothing to report. No state is kept here, so every call judges
 * the permissions as they stand at that moment.
 */
#include "weighstation/program/device_access.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/hid/hid.hpp"
#include "platform/serial/port_names.hpp"
#include "weighstation/drivers/usb_scale_hid.hpp"
#include "weighstation/program/configure.hpp"

namespace qm::station {

// An empty name or a node that cannot be looked up counts as not denied, so an absent port is not
// reported as a permission problem. errno is read only once access has failed, and other failures,
// such as a read-only file system, do not count as a refusal.
bool deniedToUser(const std::string& device) {
    struct stat st {};
    if (device.empty() || ::stat(device.c_str(), &st) != 0) {
        return false;
    }
    return ::access(device.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

std::string serialPermissionText(int port, const std::string& device) {
    const std::string head =
        "Permission denied on Comm Port " + std::to_string(port) + " (" + device + ")." + kBreak;
    // The advice follows the device's real owner and group: a serial port's group is dialout,
    // a pseudo-terminal (a simulator) is its user's alone.
    struct stat st {};
    if (::stat(device.c_str(), &st) == 0) {
        // Both lookups return null for an id without an entry, and the number then stands in for
        // the name. Their results may lie in static storage that a later lookup overwrites, so the
        // names are copied into strings at once.
        const passwd* pw = ::getpwuid(st.st_uid);
        const group* gr = ::getgrgid(st.st_gid);
        const std::string owner = pw != nullptr ? pw->pw_name : std::to_string(st.st_uid);
        const std::string grp = gr != nullptr ? gr->gr_name : std::to_string(st.st_gid);
        // Tested before the group, because joining a pseudo-terminal's group would be the wrong
        // advice for a simulator run by somebody else.
        if (device.starts_with("/dev/pts/")) {
            return head + "It is a pseudo-terminal of user " + owner +
                   " (a scale simulator): start the simulator as yourself.";
        }
        // The super-user's group opens every file it owns: nobody is told to join it.
        if (st.st_gid == 0) {
            return head + "The port belongs to user " + owner + " and group " + grp +
                   ", which no user should join: have the administrator give it to the dialout "
                   "group, then run \"sudo adduser $USER dialout\" and log out and in again.";
        }
        // A port already in the dialout group leaves this block and gets the general text below,
        // as does one whose lookup failed.
        if (grp != "dialout") {
            return head + "The port belongs to user " + owner + " and group " + grp +
                   ": run \"sudo adduser $USER " + grp +
                   "\", then log out and in again, or have the administrator give it to the "
                   "dialout group.";
        }
    }
    return head + "Serial ports are open to the dialout group: run \"sudo adduser $USER " +
           "dialout\", then log out and in again.";
}

std::string usbPermissionText(const std::string& device) {
    return "Permission denied on the USB scale (" + device + ")." + kBreak +
           "Install the suite's udev rule 60-quillmark-scales.rules in /usr/lib/udev/rules.d "
           "(the package does), run \"sudo udevadm control --reload\" and plug the scale in "
           "again.";
}

std::string deniedPortText() {
    const serial::PortNames names = serial::portNames();
    for (int n = 1; n <= 9; ++n) {
        const std::string device = names.device(n);
        if (deniedToUser(device)) {
            return serialPermissionText(n, device);
        }
    }
    return {};
}

std::string deniedUsbScaleText() {
    const auto devices = hid::backend().enumerate();
    // A failed enumeration is treated like one without a scale: no text.
    if (!devices) {
        return {};
    }
    for (const auto& d : *devices) {
        if (d.vendorId == scale::cUsbScaleHid::kVendorId &&
            d.productId == scale::cUsbScaleHid::kProductId && deniedToUser(d.path)) {
            return usbPermissionText(d.path);
        }
    }
    return {};
}

}  // namespace qm::station
