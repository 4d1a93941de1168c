#pragma once
// The bridge's two kinds of named object. A lock is held by the mere fact of holding it: one
// try takes it or fails at once when anyone else holds it; between tries the caller waits for
// the clock to tick. Each thread holds through a lock file of its own, so the threads of one
// process exclude each other as processes do. A segment is named shared memory that the
// first process to need it creates cleared; the bridge copies whole groups in and out of it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os/named_objects.hpp"

namespace qm::bridge {

inline constexpr int kTableLockTries = 10;
inline constexpr int kScaleLockTries = 3;

class NamedLock {
  public:
    explicit NamedLock(std::string_view name) : name_(name) {}
    ~NamedLock() { release(); }
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // True when held. A mutex that cannot be created at all fails at once; systemError() then
    // holds the system's code.
    bool take(int tries);
    void release();
    bool held() const { return held_ != nullptr; }
    uint32_t systemError() const { return systemError_; }

  private:
    std::string_view name_;
    os::NamedTryLock* held_ = nullptr;
    uint32_t systemError_ = 0;
};

// Waits until the runtime clock (hundredths of a second) has moved on.
void waitForClockTick();

class Segment {
  public:
    enum class Mapped { New, Existing, Failed };

    explicit Segment(std::string_view name) : name_(name) {}

    // Opens the segment or creates it with size bytes. Failed: systemError() tells why.
    Mapped map(size_t size);
    void unmap() { memory_.reset(); }
    bool mapped() const { return memory_.has_value(); }
    uint32_t systemError() const { return systemError_; }

    // Whole-group copies; nothing happens while unmapped.
    void copyIn(void* group, size_t size) const;
    void copyOut(const void* group, size_t size) const;

  private:
    std::string_view name_;
    std::optional<os::SharedMemory> memory_;
    uint32_t systemError_ = 0;
};

}  // namespace qm::bridge
