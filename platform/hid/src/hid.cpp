#include "platform/hid/hid.hpp"

#include <hidapi.h>

#include <atomic>
#include <cwchar>

#include "platform/os/error.hpp"

namespace qm::hid {

namespace {

// hidapi hands a report of a device without numbered reports over without its id byte; the
// readers expect the id first, as the system's own interface gives it. The scale service's
// devices number none of their reports.
constexpr size_t kMaxReport = 64;

class HidapiDevice : public Device {
  public:
    explicit HidapiDevice(hid_device* d) : device_(d) {}
    ~HidapiDevice() override { hid_close(device_); }

    std::optional<Report> readReport(int timeoutMs) override {
        Report report(kMaxReport + 1, 0);
        const int n = hid_read_timeout(device_, report.data() + 1, kMaxReport, timeoutMs);
        if (n < 0) {
            os::setLastError(os::err::kInvalidHandle);
            return std::nullopt;
        }
        if (n == 0) {
            return Report{};
        }
        report.resize(static_cast<size_t>(n) + 1);
        return report;
    }

  private:
    hid_device* device_;
};

class HidapiBackend : public Backend {
  public:
    HidapiBackend() : ready_(hid_init() == 0) {}

    std::optional<std::vector<DeviceInfo>> enumerate() override {
        if (!ready_) {
            os::setLastError(os::err::kNotSupported);
            return std::nullopt;
        }
        std::vector<DeviceInfo> out;
        hid_device_info* list = hid_enumerate(0, 0);
        for (const hid_device_info* d = list; d != nullptr; d = d->next) {
            out.push_back({d->path != nullptr ? d->path : "", d->vendor_id, d->product_id});
        }
        hid_free_enumeration(list);
        return out;
    }

    std::unique_ptr<Device> open(const std::string& path) override {
        hid_device* d = ready_ ? hid_open_path(path.c_str()) : nullptr;
        if (d == nullptr) {
            os::setLastError(os::err::kFileNotFound);
            return nullptr;
        }
        return std::make_unique<HidapiDevice>(d);
    }

  private:
    bool ready_;
};

struct Installed {
    std::atomic<Backend*> backend{nullptr};
};

Installed& installed() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new Installed();
    return *object;
}

}  // namespace

Backend& systemBackend() {
    static HidapiBackend* system = new HidapiBackend();  // kept for the process's whole life
    return *system;
}

Backend& backend() {
    Backend* b = installed().backend.load();
    return b != nullptr ? *b : systemBackend();
}

Backend* useBackend(Backend* b) {
    return installed().backend.exchange(b);
}

}  // namespace qm::hid
