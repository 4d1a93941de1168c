#pragma once
// The bridge's two kinds of named object. A lock is a robust mutex of the user's processes:
// a take waits at most a given time and is woken as soon as the holder lets go; a holder that
// is killed cannot keep it. Each process maps a lock once and keeps it while it uses the
// bridge. A segment is named shared memory that the first process to need it creates cleared;
// the bridge copies whole groups in and out of it. The last process to let go of a lock or a
// segment removes it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os/named_objects.hpp"

namespace qm::bridge {

// How long a take of the table lock waits: most calls a tenth of a second, a sign-on two
// seconds (programs started together all get on); the scale lock guards a short copy.
inline constexpr std::chrono::milliseconds kTableLockWait{100};
inline constexpr std::chrono::milliseconds kSignOnLockWait{2000};
inline constexpr std::chrono::milliseconds kScaleLockWait{30};

class NamedLock {
  public:
    explicit NamedLock(std::string_view name) : name_(name) {}
    ~NamedLock() { release(); }
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // True when held. A lock that cannot be opened at all fails at once; systemError() then
    // holds the system's code.
    bool take(std::chrono::milliseconds wait);
    void release();
    bool held() const { return held_ != nullptr; }
    uint32_t systemError() const { return systemError_; }

    // The lock's change count, read without taking it; 0 when the lock cannot be opened.
    uint64_t changes();
    // Advances the change count; only while held.
    void noteChange();

    // The process's hold on one lock.
    struct Entry;

  private:
    std::string_view name_;
    Entry* held_ = nullptr;
    uint32_t systemError_ = 0;
};

// Lets go of the locks that no thread of the process is using, so that the last program to
// leave the bridge leaves none behind.
void dropIdleLocks();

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
