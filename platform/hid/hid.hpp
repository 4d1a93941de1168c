#pragma once
// HID devices: the devices present with their USB ids, and input reports read with a time-out,
// so that a device that sends nothing never holds its reader longer than it asked for. The
// system's devices come through hidapi; tests put an in-process fake (testkit/fake_hid.hpp) in its
// place for the whole process.
//
//   auto& hid = qm::hid::backend();
//   for (const auto& d : hid.enumerate().value_or({})) if (d.vendorId == 0x1241) ...
//   auto dev = hid.open(path);
//   auto report = dev->readReport(100);   // bytes: report id, then its data

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::hid {

struct DeviceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

using Report = std::vector<uint8_t>;

class Device {
  public:
    virtual ~Device() = default;
    // The next input report, its report id first (0 for a device without numbered reports)
    // and its data after it; an empty report when none came within timeoutMs; nothing when
    // the device failed (unplugged), with the last error set.
    virtual std::optional<Report> readReport(int timeoutMs) = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // The HID devices present now; nothing when the system cannot list them.
    virtual std::optional<std::vector<DeviceInfo>> enumerate() = 0;
    // The device at a path from enumerate; null (last error set) when it cannot be opened.
    virtual std::unique_ptr<Device> open(const std::string& path) = 0;
};

// The system's devices through hidapi (hidraw).
Backend& systemBackend();

// The backend of this process: the system's unless a test installed another.
Backend& backend();
// Installs a backend (null brings back the system's) and returns the previous one; the
// caller keeps it alive while installed.
Backend* useBackend(Backend* b);

class ScopedBackend {
  public:
    explicit ScopedBackend(Backend& b) : previous_(useBackend(&b)) {}
    ~ScopedBackend() { useBackend(previous_); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

  private:
    Backend* previous_;
};

}  // namespace qm::hid
