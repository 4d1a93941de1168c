#pragma once
// Which device a port name stands for. "COMn" (also "\\.\COMn"), n from 1 to 256, names
// /dev/ttyS(n-1) unless the settings name another device for it; a settings file lists them
// in one section, one key per port:
//
//   [SerialPorts]
//   COM1=/dev/ttyUSB0
//   COM2=/dev/ttyACM0
//
// Only terminal devices are taken: /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, the pseudo-terminals
// /dev/pts/* (a scale simulator), the links of /dev/serial/by-id/ and /dev/serial/by-path/ by
// their names, and any other link that leads to one of these when it is set (a simulator's
// --link). Any other value is ignored, so that a setting cannot send the scale's commands into
// an arbitrary file; opening a port takes only a terminal.

#include <map>
#include <string>
#include <string_view>

namespace qm::serial {

class PortNames {
  public:
    static constexpr std::string_view kSection = "SerialPorts";
    static constexpr int kMaxPort = 256;

    // COMn for n = 1 to kMaxPort from the section of the settings file; missing keys keep
    // what base gives them (the defaults, or the names a program already uses, so that an
    // entry added while it runs is taken when the file is read again).
    static PortNames fromIni(const std::string& path, std::string_view section = kSection,
                             PortNames base = {});

    // False, and nothing changes, for a number outside 1 to kMaxPort or a device not taken
    // (which refused then names).
    bool set(int number, std::string_view device);
    // The value given for port n that was not taken; empty when none was refused.
    std::string refused(int number) const;
    // Whether port n was given a device (its default is not used).
    bool configured(int number) const { return devices_.contains(number); }
    // The device of port n; empty outside 1 to kMaxPort.
    std::string device(int number) const;
    static bool acceptedDevice(std::string_view path);

  private:
    std::map<int, std::string> devices_;
    std::map<int, std::string> refused_;
};

// The port names of this process (the defaults until a program installs its settings).
PortNames portNames();
void usePortNames(PortNames names);

// The device path of a port name ("COM3" → the device of port 3); any other name is taken as
// a path as it stands.
std::string serialDevicePath(std::string_view name);

// Installs port names for the life of the object (tests).
class ScopedPortNames {
  public:
    explicit ScopedPortNames(PortNames names) : previous_(portNames()) {
        usePortNames(std::move(names));
    }
    ~ScopedPortNames() { usePortNames(std::move(previous_)); }
    ScopedPortNames(const ScopedPortNames&) = delete;
    ScopedPortNames& operator=(const ScopedPortNames&) = delete;

  private:
    PortNames previous_;
};

}  // namespace qm::serial
