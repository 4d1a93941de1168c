#include "platform/os/window_inbox.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/os/error.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/src/socket_listener.hpp"

namespace qm::os {

namespace {

constexpr uint32_t kMagic = 0x514D574Eu;  // "QMWN": refuses datagrams of any other kind

struct Wire {
    uint32_t magic;
    uint32_t message;
    int64_t wParam;
    int64_t lParam;
};

// A receiver keeps only a few datagrams queued (net.unix.max_dgram_qlen); a sender whose
// receiver is momentarily behind waits this long for room before the post fails.
constexpr auto kFullQueueWait = std::chrono::milliseconds(200);

constexpr const char* kInboxPrefix = "win.";

std::optional<sockaddr_un> socketAddress(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        setLastError(err::kFilenameTooLong);
        return std::nullopt;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

std::optional<sockaddr_un> inboxAddress(const std::string& folder, WindowHandle window) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%08X", kInboxPrefix, static_cast<uint32_t>(window));
    return socketAddress(joinPath(folder, name));
}

// The runtime folder as one thread's posts reach it: checked once for each value of
// XDG_RUNTIME_DIR and held open, the inboxes addressed through the held folder
// (/proc/self/fd/N/win.XXXXXXXX), so that a post neither checks the folder again nor can be
// led into another folder put in its place since. A post that finds no inbox looks at the
// folder again once: it may have been removed and made anew.
class PostFolder {
  public:
    // Holds the folder the variable names now; false when it cannot be used.
    bool current() {
        const char* env = std::getenv("XDG_RUNTIME_DIR");
        if (held_.valid() && (env != nullptr) == envSet_ && (env == nullptr || env == env_)) {
            return true;
        }
        return hold(env);
    }
    // Counts the folders held, so that what was reached through an earlier one is let go.
    uint64_t generation() const { return generation_; }

    std::optional<sockaddr_un> address(WindowHandle window) {
        if (!current()) {
            return std::nullopt;
        }
        return inboxAddress(prefix_, window);
    }

    // After a post that found no inbox: true when the folder was held again (changed since).
    bool renewed() {
        struct stat held {};
        struct stat now {};
        if (!held_.valid() || ::fstat(held_.fd(), &held) != 0 ||
            ::lstat(path_.c_str(), &now) != 0 ||
            (held.st_dev == now.st_dev && held.st_ino == now.st_ino)) {
            return false;
        }
        const char* env = std::getenv("XDG_RUNTIME_DIR");
        return hold(env);
    }

  private:
    bool hold(const char* env) {
        ++generation_;
        held_ = File();
        path_ = runtimeFolder();
        if (path_.empty()) {
            return false;
        }
        held_ = File::open(path_, O_PATH | O_DIRECTORY | O_NOFOLLOW);
        if (!held_.valid()) {
            setLastErrorFromErrno();
            return false;
        }
        envSet_ = env != nullptr;
        env_ = env != nullptr ? env : "";
        // Without /proc the folder is reached by its path, as it was checked.
        const std::string viaFd = "/proc/self/fd/" + std::to_string(held_.fd());
        struct stat a {};
        struct stat b {};
        const bool sameFolder = ::stat(viaFd.c_str(), &a) == 0 && ::fstat(held_.fd(), &b) == 0 &&
                                a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        prefix_ = sameFolder ? viaFd : path_;
        return true;
    }

    File held_;
    uint64_t generation_ = 0;
    bool envSet_ = false;
    std::string env_;
    std::string path_;
    std::string prefix_;
};

const sockaddr* asSockaddr(const sockaddr_un& a) {
    return reinterpret_cast<const sockaddr*>(&a);
}

File datagramSocket() {
    File s(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.valid()) {
        setLastErrorFromErrno();
    }
    return s;
}

// One datagram on a connected line, waiting for room as long as kFullQueueWait; errno tells
// why a send failed.
bool sendOn(int fd, const Wire& wire) {
    const auto deadline = std::chrono::steady_clock::now() + kFullQueueWait;
    for (;;) {
        const ssize_t n = ::send(fd, &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(sizeof wire)) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        return false;
    }
}

bool noInboxThere(int error) {
    return error == ENOENT || error == ECONNREFUSED || error == ENOTCONN || error == EPIPE;
}

// The sockets one thread's posts go out on, each connected once to a window's inbox through
// the held folder, so that a post walks no path. A connection whose inbox has gone is made
// again once (a new inbox of the same handle); a new folder lets every connection go.
class Posts {
  public:
    bool post(WindowHandle window, const Wire& wire) {
        if (!folder_.current()) {
            return false;
        }
        if (folder_.generation() != linesOf_) {
            lines_.clear();
            linesOf_ = folder_.generation();
        }
        if (Line* line = find(window)) {
            if (sendOn(line->socket.fd(), wire)) {
                return true;
            }
            const int why = errno;
            drop(window);
            if (!noInboxThere(why)) {
                return false;
            }
        }
        int fd = connect(window);
        if (fd < 0 && noInboxThere(errno) && folder_.renewed()) {
            lines_.clear();
            linesOf_ = folder_.generation();
            fd = connect(window);
        }
        if (fd >= 0 && sendOn(fd, wire)) {
            return true;
        }
        if (fd >= 0) {
            drop(window);
        }
        return false;
    }

    PostFolder& folder() { return folder_; }

  private:
    struct Line {
        WindowHandle window;
        File socket;
    };
    // A thread posts to few windows; the oldest line goes beyond these.
    static constexpr size_t kMostLines = 16;

    Line* find(WindowHandle window) {
        for (Line& l : lines_) {
            if (l.window == window) {
                return &l;
            }
        }
        return nullptr;
    }
    void drop(WindowHandle window) {
        std::erase_if(lines_, [window](const Line& l) { return l.window == window; });
    }
    // The new line's socket; -1 (errno set) when no inbox listens.
    int connect(WindowHandle window) {
        const auto addr = folder_.address(window);
        if (!addr) {
            errno = ENOENT;
            return -1;
        }
        File s = datagramSocket();
        if (!s.valid() || ::connect(s.fd(), asSockaddr(*addr), sizeof *addr) != 0) {
            return -1;
        }
        if (lines_.size() == kMostLines) {
            lines_.erase(lines_.begin());
        }
        lines_.push_back({window, std::move(s)});
        return lines_.back().socket.fd();
    }

    PostFolder folder_;
    uint64_t linesOf_ = 0;  // the folder generation the lines were made in
    std::vector<Line> lines_;
};

Posts& posts() {
    thread_local Posts p;
    return p;
}

bool someoneListens(const sockaddr_un& addr) {
    File probe = datagramSocket();
    return probe.valid() && ::connect(probe.fd(), asSockaddr(addr), sizeof addr) == 0;
}

// Held while an inbox left behind is removed, so that a process taking its name over and one
// clearing the folder never remove the other's new socket in its place.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder)
        : folder_(File::open(folder, O_RDONLY | O_DIRECTORY)) {
        held_ = folder_.valid() && ::flock(folder_.fd(), LOCK_EX) == 0;
    }
    ~FolderLock() {
        if (held_) {
            ::flock(folder_.fd(), LOCK_UN);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

  private:
    File folder_;
    bool held_ = false;
};

// Removes the socket file when the process that bound it is gone (the kernel refuses a
// connection to it); true when it is no longer there.
bool removeIfLeftBehind(const std::string& folder, const sockaddr_un& addr) {
    struct stat seen {};
    if (::lstat(addr.sun_path, &seen) != 0) {
        return errno == ENOENT;
    }
    File probe = datagramSocket();
    if (!S_ISSOCK(seen.st_mode) || !probe.valid() ||
        ::connect(probe.fd(), asSockaddr(addr), sizeof addr) == 0 || errno != ECONNREFUSED) {
        return false;
    }
    const FolderLock lock(folder);
    struct stat now {};
    if (!lock.held() || ::lstat(addr.sun_path, &now) != 0) {
        return lock.held();
    }
    if (now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
        return false;  // another process's since
    }
    return ::unlink(addr.sun_path) == 0;
}

// A program killed without closing its inboxes leaves their sockets: the first inbox a
// process opens in a folder clears those of every process that has gone.
void clearLeftBehind(const std::string& folder) {
    static auto* m = new std::mutex();  // never destroyed: any thread may open until exit
    static auto* cleared = new std::set<std::string>();
    {
        std::lock_guard lock(*m);
        if (!cleared->insert(folder).second) {
            return;
        }
    }
    for (const FolderEntry& entry : listFolder(joinPath(folder, std::string(kInboxPrefix) + "*"))) {
        if (const auto addr = socketAddress(joinPath(folder, entry.name))) {
            removeIfLeftBehind(folder, *addr);
        }
    }
}

// The sender's credentials of one datagram, as the kernel attached them.
std::optional<ucred> credentialsOf(msghdr& msg) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
            c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
            ucred cred{};
            std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
            return cred;
        }
    }
    return std::nullopt;
}

}  // namespace

struct WindowInbox::State {
    WindowHandle window = 0;
    Receiver receiver;
    const uid_t uid = ::getuid();  // the process's user, asked once rather than per datagram
    std::atomic<uint64_t> dropped{0};
    std::optional<SocketListener> listener;  // last: its thread stops before the rest goes

    void receiveOne() {
        Wire wire{};
        iovec iov{&wire, sizeof wire};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // Waits here for the next datagram; the listener's stop ends the wait with nothing.
        const ssize_t n = ::recvmsg(listener->fd(), &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 || listener->stopping()) {
            return;
        }
        const auto cred = credentialsOf(msg);
        if (!cred || cred->uid != uid || n != static_cast<ssize_t>(sizeof wire) ||
            (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || wire.magic != kMagic) {
            ++dropped;
            return;
        }
        receiver({wire.message, static_cast<intptr_t>(wire.wParam),
                  static_cast<intptr_t>(wire.lParam), cred->uid, cred->pid});
    }
};

WindowInbox::WindowInbox(std::unique_ptr<State> state) : state_(std::move(state)) {}
WindowInbox::~WindowInbox() = default;
WindowInbox::WindowInbox(WindowInbox&&) noexcept = default;
WindowInbox& WindowInbox::operator=(WindowInbox&&) noexcept = default;

std::optional<WindowInbox> WindowInbox::open(WindowHandle window, Receiver receiver) {
    const std::string folder = runtimeFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    clearLeftBehind(folder);
    const auto addr = inboxAddress(folder, window);
    if (!addr) {
        return std::nullopt;
    }
    File socket = datagramSocket();
    if (!socket.valid()) {
        return std::nullopt;
    }
    const int on = 1;
    if (::setsockopt(socket.fd(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    if (::bind(socket.fd(), asSockaddr(*addr), sizeof *addr) != 0) {
        if (errno != EADDRINUSE) {
            setLastErrorFromErrno();
            return std::nullopt;
        }
        if (!removeIfLeftBehind(folder, *addr)) {
            setLastError(err::kAlreadyExists);
            return std::nullopt;
        }
        if (::bind(socket.fd(), asSockaddr(*addr), sizeof *addr) != 0) {
            setLastErrorFromErrno();
            return std::nullopt;
        }
    }
    ::chmod(addr->sun_path, 0600);
    auto state = std::make_unique<State>();
    state->window = window;
    state->receiver = std::move(receiver);
    state->listener.emplace(std::move(socket), addr->sun_path);
    State* raw = state.get();
    if (!state->listener->start([raw] { raw->receiveOne(); }, SocketListener::Wait::InStep)) {
        return std::nullopt;
    }
    return WindowInbox(std::move(state));
}

WindowHandle WindowInbox::window() const {
    return state_->window;
}

uint64_t WindowInbox::dropped() const {
    return state_->dropped.load();
}

bool postWindowMessage(WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    const Wire wire{kMagic, message, static_cast<int64_t>(wParam), static_cast<int64_t>(lParam)};
    if (window == 0 || !posts().post(window, wire)) {
        setLastError(err::kInvalidWindowHandle);
        return false;
    }
    return true;
}

bool windowInboxOpen(WindowHandle window) {
    if (window == 0) {
        return false;
    }
    PostFolder& folder = posts().folder();
    const auto addr = folder.address(window);
    if (addr && someoneListens(*addr)) {
        return true;
    }
    if (!addr || !noInboxThere(errno) || !folder.renewed()) {
        return false;
    }
    const auto again = folder.address(window);
    return again && someoneListens(*again);
}

}  // namespace qm::os
