/*
 * Builds objects that processes of one user share by name: a recursive mutex, a try-lock, shared
 * memory and a robust mutex. Each name maps to a companion file in the runtime folder, and byte
 * locks on that file tell who is present or who owns. Except for the try-lock, objects are entered
 * through joinHolders, whose callback sets up the object when the caller is the first holder, and
 * left through leaveHolders. Shared memory keeps its random segment name in the companion file,
 * and the robust mutex lives inside such a memory. A process-wide table keeps mapped views alive
 * by address until they are unmapped.
 */
#include "platform/os/named_objects.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <new>
#include <utility>

#include "platform/os/error.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/src/holders.hpp"

namespace qm::os {

namespace {

// The mutexes' owner byte in their companion files, beside the holders' bytes.
constexpr uint64_t kOwnerByte = 2;

// The kind in front keeps objects of different kinds apart under one name: "mutex.Foo" and
// "shm.Foo" are separate files. The result is empty when there is no runtime folder.
std::string companionPath(std::string_view kind, std::string_view name) {
    const std::string folder = runtimeFolder();
    if (folder.empty()) {
        return {};
    }
    return joinPath(folder, std::string(kind) + "." + encodeObjectName(name));
}

}  // namespace

// Makes any name usable as one file name: "a/b" becomes "a%2Fb", and ".." becomes "%2E." because
// only a leading dot is escaped. The percent sign is escaped too, so two different names never
// give the same result. Case is kept, so names differing in case are different objects.
std::string encodeObjectName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.';
        if (plain && !(out.empty() && u == '.')) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

// ---- NamedMutex ----

struct NamedMutex::State {
    ~State() { leaveHolders(file, path); }
    File file;
    std::string path;
    mutable std::mutex m;
    std::condition_variable cv;
    std::thread::id owner;
    // How often the owner has taken the mutex; owner means something only while this is above
    // zero.
    int takes = 0;
    // True while one thread tries for the file lock with m released; it keeps the other threads of
    // this handle from trying at the same time.
    bool acquiring = false;
};

NamedMutex::NamedMutex(std::unique_ptr<State> state) : state_(std::move(state)) {}
NamedMutex::~NamedMutex() = default;
NamedMutex::NamedMutex(NamedMutex&&) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&&) noexcept = default;

// Only the first holder can start as owner. A caller that joins an existing mutex gets it unowned
// by itself even with initialOwner set, sees alreadyExisted true, and must call lock.
std::optional<NamedMutex> NamedMutex::create(std::string_view name, bool initialOwner,
                                             bool& alreadyExisted) {
    alreadyExisted = false;
    bool first = false;
    const std::string path = companionPath("mutex", name);
    auto file = joinHolders(path, first, [&](File& f, bool isFirst) {
        // No holder means no owner, so a new mutex's owner byte is free; taking it under the
        // guard keeps a joiner from owning it first.
        return !(isFirst && initialOwner) || f.lockRange(kOwnerByte, 1, LockKind::Exclusive, false);
    });
    if (!file) {
        return std::nullopt;
    }
    auto state = std::make_unique<State>();
    state->file = std::move(*file);
    state->path = path;
    alreadyExisted = !first;
    if (first && initialOwner) {
        state->owner = std::this_thread::get_id();
        state->takes = 1;
    }
    return NamedMutex(std::move(state));
}

// Takes the mutex in two stages: first against threads using this handle, through takes and
// acquiring, then against everyone else, through the owner byte. One deadline covers both stages.
// The owning thread only raises the count, so it needs as many unlocks as locks.
bool NamedMutex::lock(std::optional<std::chrono::milliseconds> timeout) {
    State& s = *state_;
    const auto deadline = timeout ? std::chrono::steady_clock::now() + *timeout
                                  : std::chrono::steady_clock::time_point::max();
    std::unique_lock lk(s.m);
    const auto me = std::this_thread::get_id();
    if (s.takes > 0 && s.owner == me) {
        ++s.takes;
        return true;
    }
    // Threads of this process that share the handle wait for each other here; the file lock
    // below orders us against other handles and processes.
    while (s.takes > 0 || s.acquiring) {
        if (s.cv.wait_until(lk, deadline) == std::cv_status::timeout) {
            setLastError(err::kWaitTimeout);
            return false;
        }
    }
    s.acquiring = true;
    // The state is released while polling, so that other threads can wait with their own deadlines
    // and ask about ownership without being held up.
    lk.unlock();
    bool got = false;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (s.file.lockRange(kOwnerByte, 1, LockKind::Exclusive, false)) {
            got = true;
            break;
        }
        // Only a lock held elsewhere is worth another try; any other error ends the wait and stays
        // as the last error.
        if (lastError() != err::kLockViolation) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // Tested after the attempt, so a zero timeout still tries the file lock once.
        if (now >= deadline) {
            setLastError(err::kWaitTimeout);
            break;
        }
        // File locks give no wake-up with a deadline here, so the wait polls, sleeping 1, 2, 4, 8,
        // 16 and then 20 ms each time, cut short at the deadline.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    lk.lock();
    s.acquiring = false;
    if (got) {
        s.owner = me;
        s.takes = 1;
    }
    // Needed after a failure as well: threads waiting for acquiring to clear must get their turn
    // at the file lock.
    s.cv.notify_all();
    return got;
}

bool NamedMutex::unlock() {
    State& s = *state_;
    std::lock_guard lk(s.m);
    if (s.takes == 0 || s.owner != std::this_thread::get_id()) {
        setLastError(err::kNotOwner);
        return false;
    }
    // The owner byte is freed only with the last take: after three locks, the first two unlocks
    // merely lower the count.
    if (--s.takes == 0) {
        s.owner = {};
        s.file.unlockRange(kOwnerByte, 1);
        s.cv.notify_all();
    }
    return true;
}

bool NamedMutex::ownedByCaller() const {
    std::lock_guard lk(state_->m);
    return state_->takes > 0 && state_->owner == std::this_thread::get_id();
}

// ---- NamedTryLock ----

std::optional<NamedTryLock> NamedTryLock::open(std::string_view name) {
    const std::string path = companionPath("trylock", name);
    if (path.empty()) {
        return std::nullopt;
    }
    // With O_NOFOLLOW a symbolic link at this path makes the open fail instead of leading to
    // another file.
    File f = File::open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (!f.valid()) {
        return std::nullopt;
    }
    return NamedTryLock(std::move(f));
}

bool NamedTryLock::tryTake() {
    // Takes are not counted: a second one through the same object fails even though the lock is
    // its own, and one release gives it up.
    if (held_) {
        setLastError(err::kAlreadyExists);
        return false;
    }
    held_ = file_.lockRange(kPresenceByte, 1, LockKind::Exclusive, false);
    return held_;
}

void NamedTryLock::release() {
    if (held_) {
        file_.unlockRange(kPresenceByte, 1);
        held_ = false;
    }
}

// ---- SharedMemory ----

namespace {

// Every name in the system's shared-memory folder is seen by every user, and any user may take
// a name there that no one holds. So each generation of a memory gets a name drawn at random
// when it is made, written into its companion file in the private runtime folder, where its
// later holders read it: a name seen while the memory lived is never used again, and one that
// is in the way is never opened.
constexpr size_t kMaxSegmentName = 200;
constexpr int kNameDraws = 8;

// Gives 32 hex digits from 16 random bytes. The loop is there because getrandom may be interrupted
// or deliver only part; on any other failure the result is empty, which callers must treat as no
// name.
std::string randomPart() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno != EINTR) {
            return {};
        }
        got += n > 0 ? static_cast<size_t>(n) : 0;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

NameDrawer& nameDrawer() {
    static NameDrawer* d = new NameDrawer();
    return *d;
}

std::mutex& nameDrawerMutex() {
    static auto* m = new std::mutex();
    return *m;
}

// The drawer is copied under the mutex but called after it is released, so a drawer may itself
// call setNameDrawer without a deadlock.
std::string drawName() {
    NameDrawer d;
    {
        std::lock_guard lock(nameDrawerMutex());
        d = nameDrawer();
    }
    return d ? d() : randomPart();
}

std::string segmentPrefix() {
    return "/quillmark-" + std::to_string(getuid()) + "-";
}

std::string newSegmentName(std::string_view name) {
    const std::string drawn = drawName();
    if (drawn.empty()) {
        return {};
    }
    // The drawn part stands before the encoded name, so that cutting a long name to the limit
    // shortens the readable end and not the random digits. The limit also lets recordedSegmentName
    // read the name back whole.
    return (segmentPrefix() + drawn + "-" + encodeObjectName(name)).substr(0, kMaxSegmentName);
}

// The name the companion file records; empty when it records none of ours.
std::string recordedSegmentName(File& companion) {
    char buf[kMaxSegmentName + 1] = {};
    const auto n = companion.readFullAt(buf, kMaxSegmentName, 0);
    if (!n || *n == 0) {
        return {};
    }
    std::string name(buf, *n);
    // The recorded text is later opened or unlinked, so it must carry this user's prefix, have no
    // slash after the first character and contain no zero byte, which would end the name early in
    // a C call.
    const bool ours = name.rfind(segmentPrefix(), 0) == 0 &&
                      name.find('/', 1) == std::string::npos &&
                      name.find('\0') == std::string::npos;
    return ours ? name : std::string();
}

bool recordSegmentName(File& companion, const std::string& name) {
    if (!companion.writeAllAt(name.data(), name.size(), 0)) {
        return false;
    }
    // The reader takes everything in the file as the name, so the rest of a longer earlier one
    // must go: 60 bytes written over 80 would leave 20 old bytes at the end.
    if (::ftruncate(companion.fd(), static_cast<off_t>(name.size())) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

// Only memory of the user's own that no one else may read or write is ever used.
bool ownedByUsAlone(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    // The mask 077 covers every permission bit of group and others, so mode 0600 passes and 0640
    // is refused.
    if (st.st_uid != getuid() || (st.st_mode & 077) != 0 || !S_ISREG(st.st_mode)) {
        setLastError(err::kAccessDenied);
        return false;
    }
    return true;
}

// Makes the memory of a new generation under a name of its own; a name that someone else's
// object holds is said and passed over.
int createSegment(std::string_view name, std::string& seg) {
    for (int draw = 0; draw < kNameDraws; ++draw) {
        seg = newSegmentName(name);
        if (seg.empty()) {
            setLastError(err::kInvalidData);
            return -1;
        }
        // O_EXCL makes the call fail with EEXIST when the name is taken, so an object that was
        // already there is never opened as new.
        const int fd =
            ::shm_open(seg.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            setLastErrorFromErrno();
            return -1;
        }
        reportToUser("the shared memory /dev/shm" + seg +
                     " is in the way (made by someone else); using another name");
    }
    setLastError(err::kAlreadyExists);
    return -1;
}

// Maps the segment; first holders make it anew, cleared, of the given size, under a new name
// that they record for the holders after them.
void* mapSegment(File& companion, std::string_view name, std::string& seg, bool first,
                 size_t wanted, size_t& size, const SharedMemory::Preparer& prepare) {
    int fd = -1;
    if (first) {
        if (wanted == 0) {
            setLastError(err::kInvalidParameter);
            return nullptr;
        }
        // Being first means that no holder is left, so the recorded segment can be removed without
        // taking it from anyone.
        if (const std::string old = recordedSegmentName(companion); !old.empty()) {
            ::shm_unlink(old.c_str());  // what a crashed generation left behind
        }
        fd = createSegment(name, seg);
    } else {
        seg = recordedSegmentName(companion);
        if (seg.empty()) {
            setLastError(err::kInvalidData);
            return nullptr;
        }
        fd = ::shm_open(seg.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            setLastErrorFromErrno();
        }
    }
    if (fd < 0) {
        return nullptr;
    }
    File f(fd);
    if (!ownedByUsAlone(fd)) {
        return nullptr;
    }
    if (first) {
        // Pages only sized would be taken on first touch, and a full /dev/shm then kills the
        // process that touches them (SIGBUS): they are taken now, where a full folder is an
        // error to report.
        if (const int e = ::posix_fallocate(fd, 0, static_cast<off_t>(wanted)); e != 0) {
            // posix_fallocate returns its error number and does not set errno, hence the
            // conversion of e.
            setLastError(fromErrno(e));
            ::shm_unlink(seg.c_str());
            return nullptr;
        }
        // Recorded only once its pages are reserved, so the companion file never names a new
        // segment that has no size yet.
        if (!recordSegmentName(companion, seg)) {
            ::shm_unlink(seg.c_str());
            return nullptr;
        }
        size = wanted;
    } else {
        struct stat st {};
        ::fstat(fd, &st);
        size = static_cast<size_t>(st.st_size);
        // mmap refuses a length of zero, so an empty segment is reported here with an error of its
        // own.
        if (size == 0) {
            setLastError(err::kInvalidHandle);
            return nullptr;
        }
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        setLastErrorFromErrno();
        if (first) {
            ::shm_unlink(seg.c_str());
        }
        return nullptr;
    }
    // Only the first holder prepares the contents. If that fails the segment is removed; the name
    // left in the companion file does no harm, as the next first holder just tries to unlink it
    // again.
    if (first && prepare && !prepare(p, size)) {
        ::munmap(p, size);
        ::shm_unlink(seg.c_str());
        return nullptr;
    }
    return p;
}

}  // namespace

// Returns the drawer that was set before, so that a caller can put it back. An empty drawer brings
// back the random names.
NameDrawer setNameDrawer(NameDrawer drawer) {
    std::lock_guard lock(nameDrawerMutex());
    return std::exchange(nameDrawer(), std::move(drawer));
}

SharedMemory::SharedMemory(File presence, std::string companion, std::string segment, void* data,
                           size_t size)
    : presence_(std::move(presence)),
      companion_(std::move(companion)),
      segment_(std::move(segment)),
      data_(data),
      size_(size) {}

SharedMemory::~SharedMemory() {
    release();
}

SharedMemory::SharedMemory(SharedMemory&& o) noexcept
    : presence_(std::move(o.presence_)),
      companion_(std::move(o.companion_)),
      segment_(std::move(o.segment_)),
      data_(o.data_),
      size_(o.size_) {
    // The address is a plain pointer that moving only copies; left in place, both objects would
    // unmap the same memory.
    o.data_ = nullptr;
    o.size_ = 0;
}

SharedMemory& SharedMemory::operator=(SharedMemory&& o) noexcept {
    if (this != &o) {
        release();
        presence_ = std::move(o.presence_);
        companion_ = std::move(o.companion_);
        segment_ = std::move(o.segment_);
        data_ = o.data_;
        size_ = o.size_;
        o.data_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}

// May run more than once: the address is cleared after unmapping, and without a valid presence
// file there is nothing to leave.
void SharedMemory::release() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    if (!presence_.valid()) {
        return;
    }
    // The unlink is passed to leaveHolders and not done at once, because other holders may remain
    // and later joiners need the name to open the segment. Unlinking removes the name only;
    // existing mappings stay usable.
    leaveHolders(presence_, companion_, [this] { ::shm_unlink(segment_.c_str()); });
}

// Shared by create and open. The callback fills seg, data and size while joining, and the object
// is built from them once joinHolders has succeeded.
std::optional<SharedMemory> SharedMemory::join(std::string_view name, bool mayCreate, size_t wanted,
                                               bool& alreadyExisted, const Preparer& prepare) {
    alreadyExisted = false;
    const std::string companion = companionPath("shm", name);
    std::string seg;
    void* data = nullptr;
    size_t size = 0;
    bool first = false;
    auto file = joinHolders(companion, first, [&](File& f, bool isFirst) {
        // Being first means that nobody holds the memory, so for open it does not exist, even if a
        // segment of a crashed process is still around.
        if (isFirst && !mayCreate) {
            setLastError(err::kFileNotFound);
            return false;
        }
        data = mapSegment(f, name, seg, isFirst, wanted, size, prepare);
        return data != nullptr;
    });
    if (!file) {
        // Joining can fail after the callback has already mapped the memory, and no object exists
        // yet that would unmap it.
        if (data != nullptr) {
            ::munmap(data, size);
        }
        return std::nullopt;
    }
    alreadyExisted = !first;
    return SharedMemory(std::move(*file), companion, seg, data, size);
}

// The size counts only when the memory is new. Callers that need a minimum must check size()
// afterwards, as RobustMutex::open does.
std::optional<SharedMemory> SharedMemory::create(std::string_view name, size_t size,
                                                 bool& alreadyExisted, const Preparer& prepare) {
    return join(name, true, size, alreadyExisted, prepare);
}

std::optional<SharedMemory> SharedMemory::open(std::string_view name) {
    bool existed = false;
    return join(name, false, 0, existed, {});
}

// ---- RobustMutex ----

struct RobustMutex::Block {
    pthread_mutex_t mutex;
    std::atomic<uint64_t> changes;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free,
              "the change count is shared between processes");

// The prefix gives the companion file "shm.mutex.Foo" for "Foo", apart from the "mutex.Foo" of a
// NamedMutex. The callback initialises the block once, for the first holder; initialising it again
// would wreck a mutex in use.
std::optional<RobustMutex> RobustMutex::open(std::string_view name) {
    bool existed = false;
    auto memory = SharedMemory::create("mutex." + std::string(name), sizeof(Block), existed,
                                       [](void* data, size_t) {
                                           auto* b = new (data) Block{};
                                           pthread_mutexattr_t a;
                                           pthread_mutexattr_init(&a);
                                           // Sharing lets other processes lock it, robustness
                                           // reports a dead owner instead of blocking for ever,
                                           // and error checking turns a second lock by the same
                                           // thread into EDEADLK instead of a hang.
                                           pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
                                           pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
                                           pthread_mutexattr_settype(&a, PTHREAD_MUTEX_ERRORCHECK);
                                           const int e = pthread_mutex_init(&b->mutex, &a);
                                           pthread_mutexattr_destroy(&a);
                                           if (e != 0) {
                                               setLastError(fromErrno(e));
                                               return false;
                                           }
                                           return true;
                                       });
    if (!memory) {
        return std::nullopt;
    }
    // An existing memory keeps the size it was made with, so it may be too small to hold a block.
    if (memory->size() < sizeof(Block)) {
        setLastError(err::kInvalidData);
        return std::nullopt;
    }
    return RobustMutex(std::move(*memory));
}

// The timeout becomes a point on the monotonic clock, so setting the system time neither shortens
// nor lengthens the wait.
bool RobustMutex::lock(std::chrono::milliseconds timeout) {
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    const auto ns = static_cast<long long>(until.tv_nsec) +
                    std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    // Nanoseconds must stay below one second: 900,000,000 plus a timeout of 250 ms is
    // 1,150,000,000, which carries one second and leaves 150,000,000.
    until.tv_sec += static_cast<time_t>(ns / 1000000000);
    until.tv_nsec = static_cast<long>(ns % 1000000000);
    const int e = pthread_mutex_clocklock(&block().mutex, CLOCK_MONOTONIC, &until);
    switch (e) {
        case 0:
            return true;
        // The caller does own the mutex in this case. Unlocking it without marking it consistent
        // first would make it unusable for good, with every later lock failing.
        case EOWNERDEAD:
            // The holder died holding it; what it guarded is checked by its users, who copy
            // whole groups and test them after every copy.
            pthread_mutex_consistent(&block().mutex);
            return true;
        case ETIMEDOUT:
            setLastError(err::kWaitTimeout);
            return false;
        // This thread already holds it; unlike NamedMutex, takes do not nest.
        case EDEADLK:
            setLastError(err::kAlreadyExists);
            return false;
        default:
            setLastError(fromErrno(e));
            return false;
    }
}

void RobustMutex::unlock() {
    pthread_mutex_unlock(&block().mutex);
}

// Pairs with the release in noteChange: whoever reads a new count also sees what the writer stored
// before raising it. The mutex is not needed for reading it.
uint64_t RobustMutex::changes() const {
    return block().changes.load(std::memory_order_acquire);
}

void RobustMutex::noteChange() {
    block().changes.fetch_add(1, std::memory_order_release);
}

namespace {

struct MappedViews {
    std::mutex m;
    // A multimap, because mapping the same SharedMemory twice gives the same address twice; each
    // entry keeps its own reference and needs its own unmapView.
    std::multimap<void*, std::shared_ptr<SharedMemory>> views;
};

// Never destroyed, so that a library's unload code may still unmap.
MappedViews& mappedViews() {
    static auto* views = new MappedViews();
    return *views;
}

}  // namespace

void* mapView(std::shared_ptr<SharedMemory> memory) {
    // Read before the pointer is moved into the table; memory must not be null.
    void* address = memory->data();
    MappedViews& t = mappedViews();
    std::lock_guard lock(t.m);
    t.views.emplace(address, std::move(memory));
    return address;
}

bool unmapView(void* address) {
    MappedViews& t = mappedViews();
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // unmapping and leaving the companion file happen with the table already unlocked.
    std::shared_ptr<SharedMemory> doomed;
    std::lock_guard lock(t.m);
    auto it = t.views.find(address);
    if (it == t.views.end()) {
        return false;
    }
    doomed = std::move(it->second);
    t.views.erase(it);
    return true;
}

}  // namespace qm::os
