#pragma once
// Named objects of one user, found by name across processes: mutexes and shared memory.
// Each name has a companion lock file in the runtime folder (platform/os/folders.hpp). Every
// holder keeps a shared lock on its first byte, so "does anyone hold this name" and "am I the
// first holder" have exact answers: the test and the joining happen under a second byte's
// lock, and a holder that ends, even by a crash, drops its locks with its descriptors.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/os/files.hpp"

namespace qm::os {

// A name made safe as one file name: letters, digits, '-', '_' and '.' stay, every other
// byte becomes %XX. Case is kept.
std::string encodeObjectName(std::string_view name);

// A mutex shared by every process of the user that opens the same name. Ownership belongs to
// a thread, may be taken again by the owning thread (each take needs its release), and ends
// with the owning process.
class NamedMutex {
  public:
    ~NamedMutex();
    NamedMutex(NamedMutex&&) noexcept;
    NamedMutex& operator=(NamedMutex&&) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens the mutex of that name, creating it when no one holds it. alreadyExisted tells
    // whether another holder had it open. With initialOwner the calling thread owns a new
    // mutex at once (an existing one is not taken). Empty optional (last error set) when the
    // runtime folder or the lock file cannot be used.
    static std::optional<NamedMutex> create(std::string_view name, bool initialOwner,
                                            bool& alreadyExisted);

    // Takes ownership, waiting at most timeout (nullopt: without limit). False with the
    // wait-timeout error when the time ran out.
    bool lock(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Gives one take back; false with the not-owner error when the calling thread does not own
    // the mutex.
    bool unlock();
    bool ownedByCaller() const;

  private:
    struct State;
    explicit NamedMutex(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A lock of the user's processes under a name, held by the mere fact of holding it: a take
// never waits, it succeeds or fails at once. Each object is a holder of its own, so two
// objects (two threads, each with its own) exclude each other as two processes do; one object
// belongs to one thread at a time. A holder that ends, even by a crash, drops the lock.
class NamedTryLock {
  public:
    // The lock's file in the runtime folder; empty optional (last error set) when it cannot
    // be used.
    static std::optional<NamedTryLock> open(std::string_view name);

    // False at once when another holder has it, or when this object has it already.
    bool tryTake();
    void release();
    bool held() const { return held_; }

  private:
    explicit NamedTryLock(File file) : file_(std::move(file)) {}
    File file_;
    bool held_ = false;
};

// Shared memory of one user under a name. The first holder after every holder has gone finds
// it cleared to zero; holders at the same time share its bytes. The last holder to let go
// removes the memory and its companion file; what a holder that was killed leaves behind is
// made anew by the next first holder. The memory itself lies in the system's shared-memory
// folder, which every user sees and may write: each generation is made there under a name
// drawn at random and kept in its companion file, only memory the user owns alone is ever
// opened, and a name that is in the way is said (on standard error) and passed over.
class SharedMemory {
  public:
    // Prepares the cleared bytes of a new generation before any other holder can join; false
    // gives up the creation.
    using Preparer = std::function<bool(void* data, size_t size)>;

    ~SharedMemory();
    SharedMemory(SharedMemory&&) noexcept;
    SharedMemory& operator=(SharedMemory&&) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Joins the memory of that name, or creates it with size zero bytes when no one holds it.
    // Joining keeps the size its creator gave. alreadyExisted tells which happened.
    static std::optional<SharedMemory> create(std::string_view name, size_t size,
                                              bool& alreadyExisted, const Preparer& prepare = {});
    // Joins only: fails with file-not-found when no one holds the name.
    static std::optional<SharedMemory> open(std::string_view name);

    void* data() const { return data_; }
    size_t size() const { return size_; }
    // Its path in the system's shared-memory folder and its companion file in the runtime
    // folder: what stays behind when no holder removes them.
    std::string systemPath() const { return "/dev/shm" + segment_; }
    const std::string& companionFile() const { return companion_; }

  private:
    SharedMemory(File presence, std::string companion, std::string segment, void* data,
                 size_t size);
    static std::optional<SharedMemory> join(std::string_view name, bool mayCreate, size_t wanted,
                                            bool& alreadyExisted, const Preparer& prepare);
    void release();

    File presence_;
    std::string companion_;
    std::string segment_;
    void* data_ = nullptr;
    size_t size_ = 0;
};

// The random part of the names of new shared memory; tests replace it (an empty drawer brings
// back the random one) to put someone else's object in the way. Returns the one it replaces.
using NameDrawer = std::function<std::string()>;
NameDrawer setNameDrawer(NameDrawer drawer);

// Views of shared memory mapped into this process, found by the address of their bytes: a view
// keeps its memory until it is unmapped, even when the handle it was mapped through is closed.
// One table for the whole process. mapView gives the view's address; unmapView is false for an
// address that is no mapped view.
void* mapView(std::shared_ptr<SharedMemory> memory);
bool unmapView(void* address);

// A mutex of the user's processes under a name, kept in shared memory. A take that has to wait
// is woken as soon as the holder lets go; a holder that ends, even by a crash, lets go. It
// belongs to the thread that took it: that thread's second take is refused at once, never
// left to wait for itself. Beside the mutex it keeps a change count that holders advance and
// anyone reads without the lock, so that a poller can tell that nothing changed without
// taking it.
class RobustMutex {
  public:
    // Empty optional (last error set) when the runtime folder or the memory cannot be used.
    static std::optional<RobustMutex> open(std::string_view name);

    // Takes it, waiting at most timeout; false with the wait-timeout error when the time ran
    // out, with the already-exists error when the calling thread holds it.
    bool lock(std::chrono::milliseconds timeout);
    void unlock();

    uint64_t changes() const;
    // Only while held.
    void noteChange();

  private:
    struct Block;
    explicit RobustMutex(SharedMemory memory) : memory_(std::move(memory)) {}
    Block& block() const { return *static_cast<Block*>(memory_.data()); }
    SharedMemory memory_;
};

}  // namespace qm::os
