#include "platform/net/loopback_server.hpp"

#include "platform/runtime/fd.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace qm::net {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

using rt::Fd;

using Clock = std::chrono::steady_clock;

// Reads more bytes into `into` before the deadline; false on close, error or time-out.
bool readMore(int fd, std::string& into, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
        return false;
    }
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
        return false;
    }
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
        return false;
    }
    into.append(buf, static_cast<size_t>(n));
    return true;
}

void writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

std::string statusLine(const Reply& r) {
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const Header& h : r.headers) {
        head += h.name + ": " + h.value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    return head;
}

Reply refusal(int status, std::string reason) {
    return Reply{
        .status = status, .reason = std::move(reason), .contentType = "text/plain", .body = {}};
}

// Splits the head into the request line's parts and the headers; false when it is malformed.
bool parseHead(std::string_view head, ServedRequest& r) {
    const size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const size_t a = line.find(' ');
    const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (b == std::string_view::npos) {
        return false;
    }
    r.method = std::string(line.substr(0, a));
    const std::string_view target = line.substr(a + 1, b - a - 1);
    const size_t q = target.find('?');
    r.path = std::string(target.substr(0, q));
    r.query = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));
    size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string_view::npos) {
            end = head.size();
        }
        const std::string_view h = head.substr(at, end - at);
        const size_t colon = h.find(':');
        if (colon != std::string_view::npos) {
            std::string_view v = h.substr(colon + 1);
            while (!v.empty() && v.front() == ' ') {
                v.remove_prefix(1);
            }
            r.headers.push_back({std::string(h.substr(0, colon)), std::string(v)});
        }
        at = end + 2;
    }
    return true;
}

}  // namespace

std::string ServedRequest::header(std::string_view name) const {
    for (const Header& h : headers) {
        if (equalNoCase(h.name, name)) {
            return h.value;
        }
    }
    return {};
}

LoopbackServer::LoopbackServer(Handler handler, ServerBounds bounds, uint16_t port)
    : handler_(std::move(handler)), bounds_(bounds) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        throw std::runtime_error("socket() failed");
    }
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("the loopback port " + std::to_string(port) +
                                 " cannot be listened on");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    acceptor_.join();
    for (Worker& w : workers_) {
        w.thread.join();
    }
    ::close(listenFd_);
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool LoopbackServer::waitOrStop(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !changed_.wait_for(lock, d, [this] { return stopping_.load(); });
}

void LoopbackServer::acceptLoop() {
    while (!stopping_) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || active_ < bounds_.maxConnections; });
            if (stopping_) {
                return;
            }
        }
        pollfd p{.fd = listenFd_, .events = POLLIN, .revents = 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        reapFinished();
        std::lock_guard<std::mutex> lock(mutex_);
        ++active_;
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, fd, done] {
                                serve(fd);
                                {
                                    std::lock_guard<std::mutex> l(mutex_);
                                    --active_;
                                }
                                *done = true;
                                changed_.notify_all();
                            }),
                            done});
    }
}

// A stand-in may run for days: threads of finished connections are joined as it goes.
void LoopbackServer::reapFinished() {
    std::erase_if(workers_, [](Worker& w) {
        if (!*w.done) {
            return false;
        }
        w.thread.join();
        return true;
    });
}

void LoopbackServer::serve(int raw) {
    const Fd fd(raw);
    const Clock::time_point deadline = Clock::now() + bounds_.requestTimeout;
    std::string data;
    size_t headEnd = std::string::npos;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > bounds_.maxHeadBytes) {
            ++served_;
            return writeAll(fd.get(), statusLine(refusal(431, "Request Header Fields Too Large")));
        }
        if (!readMore(fd.get(), data, deadline)) {
            ++served_;
            return writeAll(fd.get(), statusLine(refusal(400, "Bad Request")));
        }
    }
    if (headEnd > bounds_.maxHeadBytes) {
        ++served_;
        return writeAll(fd.get(), statusLine(refusal(431, "Request Header Fields Too Large")));
    }
    ServedRequest request;
    if (!parseHead(std::string_view(data).substr(0, headEnd), request)) {
        ++served_;
        return writeAll(fd.get(), statusLine(refusal(400, "Bad Request")));
    }
    const std::string length = request.header("Content-Length");
    size_t want = 0;
    try {
        want = length.empty() ? 0 : std::stoul(length);
    } catch (const std::exception&) {
        ++served_;
        return writeAll(fd.get(), statusLine(refusal(400, "Bad Request")));
    }
    if (want > bounds_.maxBodyBytes) {
        ++served_;
        return writeAll(fd.get(), statusLine(refusal(413, "Payload Too Large")));
    }
    std::string body = data.substr(headEnd + 4);
    while (body.size() < want) {
        if (!readMore(fd.get(), body, deadline)) {
            ++served_;
            return writeAll(fd.get(), statusLine(refusal(400, "Bad Request")));
        }
    }
    body.resize(want);
    request.body = std::move(body);
    const Reply reply = handler_(request);
    ++served_;
    if (reply.delay.count() > 0 && !waitOrStop(reply.delay)) {
        return;
    }
    writeAll(fd.get(), statusLine(reply) + reply.body);
}

uint16_t unusedLoopbackPort() {
    const Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

Interrupts::Interrupts() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

void Interrupts::wait() const {
    int signal = 0;
    sigwait(&set_, &signal);
}

int serveUntilInterrupted(const std::function<std::unique_ptr<LoopbackServer>()>& start,
                          const std::function<void(const LoopbackServer&)>& announce) {
    const Interrupts interrupts;  // before the server's threads start
    try {
        const std::unique_ptr<LoopbackServer> server = start();
        announce(*server);
        std::fflush(stdout);
        interrupts.wait();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

std::optional<uint16_t> portArgument(std::string_view text) {
    uint32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(port);
}

}  // namespace qm::net
