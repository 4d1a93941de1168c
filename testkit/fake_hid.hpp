#pragma once
// An in-process HID backend for tests and demonstrations: devices are plugged in and out by
// path, and each device hands out the input reports queued for it, one per read, in order.
// A read with nothing queued waits for nothing and answers an empty report. Used on one
// thread at a time.
//
//   qm::hid::FakeBackend fake;
//   qm::hid::ScopedBackend use(fake);
//   fake.plug("/dev/hidraw0", 0x1241, 0xE002);
//   fake.queue("/dev/hidraw0", {0, 7, 0x02, 0xB0, 0, 0, '0', '1', '2'});

#include <deque>
#include <map>
#include <memory>

#include "platform/hid/hid.hpp"

namespace qm::hid {

class FakeBackend : public Backend {
  public:
    void plug(const std::string& path, uint16_t vendorId, uint16_t productId);
    // The device goes; its open handles fail every read from now on.
    void unplug(const std::string& path);
    void queue(const std::string& path, Report report);
    // Every device's reads fail (nothing answered) while set.
    void failReads(bool fail) { state_->failReads = fail; }
    // False makes enumerate answer nothing, as when the system cannot list its devices.
    void setListable(bool listable) { state_->listable = listable; }
    // Reads taken by all devices so far.
    int readsTaken() const { return state_->reads; }
    int opensTaken() const { return state_->opens; }

    std::optional<std::vector<DeviceInfo>> enumerate() override;
    std::unique_ptr<Device> open(const std::string& path) override;

  private:
    struct Plugged {
        DeviceInfo info;
        std::deque<Report> reports;
        int generation = 0;  // a new plug is a new device; old handles stay dead
    };
    struct State {
        std::map<std::string, Plugged> devices;
        std::map<std::string, int> generations;
        bool failReads = false;
        bool listable = true;
        int reads = 0;
        int opens = 0;
    };
    class FakeDevice;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace qm::hid
