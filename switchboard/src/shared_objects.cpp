#include "switchboard/src/shared_objects.hpp"

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/os/error.hpp"

namespace qm::bridge {

namespace {
// The clock ticks every hundredth of a second.
constexpr auto kTick = std::chrono::milliseconds(10);
}  // namespace

bool NamedLock::take(int tries) {
    if (held()) {
        return true;
    }
    // One lock file per name and thread, opened once.
    thread_local std::map<std::string_view, os::NamedTryLock> files;
    auto it = files.find(name_);
    if (it == files.end()) {
        auto opened = os::NamedTryLock::open(name_);
        if (!opened) {
            systemError_ = os::lastError();
            return false;
        }
        it = files.emplace(name_, std::move(*opened)).first;
    }
    for (int i = 0; i < tries; ++i) {
        if (i > 0) {
            waitForClockTick();
        }
        if (it->second.tryTake()) {
            held_ = &it->second;
            return true;
        }
    }
    systemError_ = os::err::kAlreadyExists;
    return false;
}

void NamedLock::release() {
    if (held_ != nullptr) {
        held_->release();
        held_ = nullptr;
    }
}

void waitForClockTick() {
    // The real clock, not the runtime's replaceable one: a test's frozen clock must not stop
    // the bridge.
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto next = (duration_cast<milliseconds>(now) / kTick + 1) * kTick;
    std::this_thread::sleep_for(next - now);
}

Segment::Mapped Segment::map(size_t size) {
    if (memory_) {
        return Mapped::Existing;
    }
    bool existed = false;
    memory_ = os::SharedMemory::create(name_, size, existed);
    if (!memory_) {
        systemError_ = os::lastError();
        return Mapped::Failed;
    }
    if (memory_->size() < size) {
        // Made by someone else at another size: not a segment of ours.
        memory_.reset();
        systemError_ = os::err::kInvalidData;
        return Mapped::Failed;
    }
    return existed ? Mapped::Existing : Mapped::New;
}

void Segment::copyIn(void* group, size_t size) const {
    if (memory_) {
        std::memcpy(group, memory_->data(), size);
    }
}

void Segment::copyOut(const void* group, size_t size) const {
    if (memory_) {
        std::memcpy(memory_->data(), group, size);
    }
}

}  // namespace qm::bridge
