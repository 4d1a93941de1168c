#pragma once
// Why a scale's device refuses the user, in words that name the fix: serial ports are open to
// the dialout group, and the USB scale's HID node to the user at the seat once the suite's
// udev rule is installed. Without either, a port looks as if another program held it and the
// scale as if it were switched off.

#include <string>

namespace qm::station {

// True when the device exists and the system refuses this user reading and writing it.
bool deniedToUser(const std::string& device);

// The texts that name the fix (lines joined by kBreak).
std::string serialPermissionText(int port, const std::string& device);
std::string usbPermissionText(const std::string& device);

// The text for the first of the nine ports whose device refuses the user; empty when none.
std::string deniedPortText();
// The text for the USB scale when its node refuses the user; empty when it does not (or when
// no such scale is plugged in).
std::string deniedUsbScaleText();

}  // namespace qm::station
