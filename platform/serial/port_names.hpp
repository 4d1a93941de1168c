#pragma once
// Which device a port name stands for. "COMn" (also "\\.\COMn"), n from 1 to 256, names
// /dev/ttyS(n-1) unless the settings name another device for it; a settings file lists them
// in one section, one key per port:
//
//   [SerialPorts]
//   COM1=/dev/ttyUSB0
//   COM2=/dev/ttyACM0
//
// Only terminal devices are taken: /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* and the
// pseudo-terminals /dev/pts/* (a scale simulator). Any other value is ignored, so that a
// setting cannot send the scale's commands into an arbitrary file.

#include <map>
#include <string>
#include <string_view>

namespace qm::serial {

class PortNames {
  public:
    static constexpr std::string_view kSection = "SerialPorts";
    static constexpr int kMaxPort = 256;

    // COMn for n = 1 to kMaxPort from the section of the settings file; missing keys keep
    // their defaults.
    static PortNames fromIni(const std::string& path, std::string_view section = kSection);

    // False, and nothing changes, for a number outside 1 to kMaxPort or a device not taken.
    bool set(int number, std::string_view device);
    // The device of port n; empty outside 1 to kMaxPort.
    std::string device(int number) const;
    static bool acceptedDevice(std::string_view path);

  private:
    std::map<int, std::string> devices_;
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
