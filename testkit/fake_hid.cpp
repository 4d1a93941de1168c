/*
 * Simulates HID devices in memory. Plugging, unplugging and queueing change a state that opened
 * devices share, so a handle meets the change at its next read. A generation number ties each
 * handle to one plugging-in of its path.
 */
#include "testkit/fake_hid.hpp"

#include "platform/os/error.hpp"

namespace qm::hid {

class FakeBackend::FakeDevice : public Device {
  public:
    FakeDevice(std::shared_ptr<State> state, std::string path, int generation)
        : state_(std::move(state)), path_(std::move(path)), generation_(generation) {}

    std::optional<Report> readReport(int /*timeoutMs*/) override {
        ++state_->reads;
        const auto it = state_->devices.find(path_);
        // A handle opened at generation 1 still fails once its path is plugged in again as
        // generation 2.
        if (state_->failReads || it == state_->devices.end() ||
            it->second.generation != generation_) {
            os::setLastError(os::err::kInvalidHandle);
            return std::nullopt;
        }
        auto& reports = it->second.reports;
        if (reports.empty()) {
            // An empty report means nothing is queued, while nullopt means failure; the timeout is
            // not waited out.
            return Report{};
        }
        Report r = std::move(reports.front());
        reports.pop_front();
        return r;
    }

  private:
    std::shared_ptr<State> state_;
    std::string path_;
    int generation_;
};

void FakeBackend::plug(const std::string& path, uint16_t vendorId, uint16_t productId) {
    // The counter lives outside the device entries, so unplugging does not reset it. Plugging in a
    // present path drops its queued reports and invalidates its open handles.
    const int generation = ++state_->generations[path];
    state_->devices[path] = Plugged{{path, vendorId, productId}, {}, generation};
}

void FakeBackend::unplug(const std::string& path) {
    state_->devices.erase(path);
}

void FakeBackend::queue(const std::string& path, Report report) {
    const auto it = state_->devices.find(path);
    // Reports for a path that is not plugged in are dropped.
    if (it != state_->devices.end()) {
        it->second.reports.push_back(std::move(report));
    }
}

std::optional<std::vector<DeviceInfo>> FakeBackend::enumerate() {
    // With no devices plugged in, a listable state still gives an empty list, not nullopt.
    if (!state_->listable) {
        os::setLastError(os::err::kNotSupported);
        return std::nullopt;
    }
    std::vector<DeviceInfo> out;
    for (const auto& [path, d] : state_->devices) {
        out.push_back(d.info);
    }
    return out;
}

std::unique_ptr<Device> FakeBackend::open(const std::string& path) {
    const auto it = state_->devices.find(path);
    if (it == state_->devices.end()) {
        os::setLastError(os::err::kFileNotFound);
        return nullptr;
    }
    ++state_->opens;
    return std::make_unique<FakeDevice>(state_, path, it->second.generation);
}

}  // namespace qm::hid
