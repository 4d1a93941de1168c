/*
 * Keeps one table per process of the named locks it has opened, shared by NamedLock objects of the
 * same name, and maps and copies named memory segments. A take or a count read goes through
 * useLock, which opens the mutex on first use and counts a user; giveBack takes that user off
 * again. The table's own mutex covers lookup, opening, counting and dropping, but not the wait for
 * a named lock.
 */
#include "switchboard/src/shared_objects.hpp"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os/error.hpp"

namespace qm::bridge {

struct NamedLock::Entry {
    explicit Entry(os::RobustMutex m) : mutex(std::move(m)) {}
    os::RobustMutex mutex;
    int users = 0;
};

namespace {

// The process's open locks by name. An entry in use (a take, a count being read) stays
// until it is given back, whatever dropIdleLocks is asked.
struct Locks {
    std::mutex m;
    std::map<std::string, std::unique_ptr<NamedLock::Entry>, std::less<>> byName;
};

Locks& locks() {
    static Locks* l = new Locks();  // never destroyed: bridge threads may run until exit
    return *l;
}

NamedLock::Entry* useLock(std::string_view name) {
    Locks& l = locks();
    std::lock_guard guard(l.m);
    auto it = l.byName.find(name);
    if (it == l.byName.end()) {
        auto opened = os::RobustMutex::open(name);
        if (!opened) {
            return nullptr;
        }
        it = l.byName
                 .emplace(std::string(name), std::make_unique<NamedLock::Entry>(std::move(*opened)))
                 .first;
    }
    // Counted while the table is still guarded, so dropIdleLocks cannot erase the entry between
    // the lookup and the caller's use of it.
    ++it->second->users;
    return it->second.get();
}

void giveBack(NamedLock::Entry* e) {
    std::lock_guard guard(locks().m);
    --e->users;
}

}  // namespace

bool NamedLock::take(std::chrono::milliseconds wait) {
    if (held()) {
        return true;
    }
    Entry* e = useLock(name_);
    if (e == nullptr) {
        systemError_ = os::lastError();
        return false;
    }
    if (!e->mutex.lock(wait)) {
        // Read before giveBack, whose own calls could replace the system's last error.
        systemError_ = os::lastError();
        giveBack(e);
        return false;
    }
    held_ = e;
    return true;
}

void NamedLock::release() {
    if (held_ != nullptr) {
        // Unlock first: once given back, an entry without users may be erased by another thread's
        // dropIdleLocks.
        held_->mutex.unlock();
        giveBack(held_);
        held_ = nullptr;
    }
}

uint64_t NamedLock::changes() {
    // A held lock already counts as a user; otherwise the entry is borrowed for this one read.
    Entry* e = held_ != nullptr ? held_ : useLock(name_);
    if (e == nullptr) {
        return 0;
    }
    const uint64_t n = e->mutex.changes();
    if (e != held_) {
        giveBack(e);
    }
    return n;
}

void NamedLock::noteChange() {
    if (held_ != nullptr) {
        held_->mutex.noteChange();
    }
}

void dropIdleLocks() {
    Locks& l = locks();
    std::lock_guard guard(l.m);
    std::erase_if(l.byName, [](const auto& entry) { return entry.second->users == 0; });
}

Segment::Mapped Segment::map(size_t size) {
    if (memory_) {
        // A repeated map answers Existing even when the first one answered New, so a caller clears
        // or fills a segment at most once.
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
