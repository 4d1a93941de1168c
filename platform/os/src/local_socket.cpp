/*
 * Exchanges one line for one line between processes of the same user over a Unix stream socket.
 * Server and client both turn the name into a path with socketAddress, so they meet without any
 * other arrangement. LocalServer::listen binds that path and has its listener run answerOne, which
 * accepts a connection, reads a line and sends back what the handler returns; sendLocalMessage
 * connects, sends and waits for the reply. Each side checks the other's user before exchanging
 * text. A line end closes a message, so neither request nor reply may contain one.
 */
#include "platform/os/local_socket.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/os/error.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/named_objects.hpp"
#include "platform/os/src/socket_listener.hpp"

namespace qm::os {

namespace {

constexpr size_t kMaxLine = 4096;
constexpr auto kPeerTimeout = std::chrono::milliseconds(2000);

// Must give the same path for the same name in every process, or client and server miss each
// other. Empty, with the last error set, when there is no runtime folder or no path fits.
std::optional<sockaddr_un> socketAddress(std::string_view name) {
    const std::string folder = runtimeFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    std::string file = "sock." + encodeObjectName(name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = joinPath(folder, file);
    // The terminating zero needs a byte as well: with Linux's 108-byte sun_path a path of 107
    // characters fits and one of 108 does not.
    if (path.size() >= sizeof addr.sun_path) {
        // Too long for a socket address: a stable digest of the name stands in for it.
        uint64_t h = 1469598103934665603ull;
        for (const char c : name) {
            // The cast keeps the digest independent of whether char is signed.
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        path = joinPath(folder, std::string("sock.#") + hex);
        // The digest name always has 22 characters, so only the folder can be too long now: 84
        // characters plus the slash and 22 make 107, which fits, while 85 do not.
        if (path.size() >= sizeof addr.sun_path) {
            setLastError(err::kFilenameTooLong);
            return std::nullopt;
        }
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// The remaining time is worked out afresh each round, so signals cannot stretch the wait. It is
// cut to whole milliseconds, and less than one counts as a timeout. A hang-up or socket error also
// returns true and shows in the recv that follows.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            setLastError(err::kTimeout);
            return false;
        }
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r > 0) {
            return true;
        }
        if (r < 0 && errno != EINTR) {
            setLastErrorFromErrno();
            return false;
        }
    }
}

// Reads up to the first line end; the line without it.
std::optional<std::string> readLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    char buf[512];
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline)) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            setLastErrorFromErrno();
            return std::nullopt;
        }
        // The peer closed before ending its line; the part received so far is dropped.
        if (n == 0) {
            setLastError(err::kBrokenPipe);
            return std::nullopt;
        }
        line.append(buf, static_cast<size_t>(n));
        const auto nl = line.find('\n');
        if (nl != std::string::npos) {
            // Anything received after the line end is discarded, which suits one message per
            // direction.
            line.resize(nl);
            return line;
        }
        // Bounds the memory a peer can make us use; it is no exact limit. It is tested only when a
        // chunk brings no line end, so with 4096 bytes buffered a last chunk can still complete a
        // line of 4607.
        if (line.size() > kMaxLine) {
            setLastError(err::kInvalidData);
            return std::nullopt;
        }
    }
}

bool sendLine(int fd, std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    size_t done = 0;
    while (done < line.size()) {
        // send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return, where SIGPIPE would by default end the process.
        const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            setLastErrorFromErrno();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The kernel supplies these credentials, so the peer cannot choose them. A failed query counts as
// a stranger.
bool peerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

}  // namespace

struct LocalServer::State {
    Handler handler;
    std::optional<SocketListener> listener;  // last: its thread stops before the rest goes

    // Handles one connection from accept to reply. A peer of another user is dropped without an
    // answer.
    void answerOne() {
        File peer(::accept4(listener->fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer.valid() || !peerIsUs(peer.fd())) {
            return;
        }
        // One deadline covers the whole request line, so a client that connects and stays silent,
        // or sends byte by byte, holds up the caller for two seconds at most.
        const auto deadline = std::chrono::steady_clock::now() + kPeerTimeout;
        if (auto line = readLine(peer.fd(), deadline)) {
            sendLine(peer.fd(), handler(*line));
        }
    }
};

LocalServer::LocalServer(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is complete, because the unique_ptr must be able to delete it.
LocalServer::~LocalServer() = default;
LocalServer::LocalServer(LocalServer&&) noexcept = default;
LocalServer& LocalServer::operator=(LocalServer&&) noexcept = default;

std::optional<LocalServer> LocalServer::listen(std::string_view name, Handler handler) {
    const auto addr = socketAddress(name);
    if (!addr) {
        return std::nullopt;
    }
    File socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    ::unlink(addr->sun_path);
    // bind refuses a path that already exists, so a socket file left by an earlier run has to be
    // unlinked first.
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    auto state = std::make_unique<State>();
    state->handler = std::move(handler);
    // The socket has moved into the listener, so the calls below must use the listener's
    // descriptor.
    state->listener.emplace(std::move(socket), addr->sun_path);
    if (::listen(state->listener->fd(), 8) != 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    ::chmod(addr->sun_path, 0600);
    // State lives on the heap and keeps its address when the LocalServer is moved, so the callback
    // can hold a plain pointer to it. Capturing the LocalServer itself would break on the return
    // below.
    State* raw = state.get();
    if (!state->listener->start([raw] { raw->answerOne(); })) {
        return std::nullopt;
    }
    return LocalServer(std::move(state));
}

// Returns the reply without its line end. An empty reply is an empty string, distinct from the
// empty optional that means failure.
std::optional<std::string> sendLocalMessage(std::string_view name, std::string_view message,
                                            std::chrono::milliseconds timeout) {
    const auto addr = socketAddress(name);
    if (!addr) {
        return std::nullopt;
    }
    File s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valid()) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    // Checked before sending, so the message never reaches a process of another user that listens
    // under this path.
    if (!peerIsUs(s.fd())) {
        setLastError(err::kAccessDenied);
        return std::nullopt;
    }
    if (!sendLine(s.fd(), message)) {
        return std::nullopt;
    }
    // The timeout starts here and covers only the wait for the reply, not the connect and send
    // before it.
    return readLine(s.fd(), std::chrono::steady_clock::now() + timeout);
}

}  // namespace qm::os
