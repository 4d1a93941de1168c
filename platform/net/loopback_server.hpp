#pragma once
// A small HTTP/1.1 server on the loopback interface only, for the stand-ins of outside
// services that the tests (and users without an account) talk to. Requests are bounded: the
// head and the body have size limits and a request must arrive within its time-out, else the
// connection gets 400 or 413 and is closed. One thread per connection, at most a few at once;
// every answer closes its connection.
//
//   qm::net::LoopbackServer server([](const qm::net::ServedRequest& r) {
//       return qm::net::Reply{.body = "<ok/>"};
//   });
//   std::string url = server.url("/shippingAPI.dll");
//
// The handler runs on the connection's thread; it may be called on several threads at once.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/http.hpp"

namespace qm::net {

struct ServedRequest {
    std::string method;
    std::string path;   // the target before "?"
    std::string query;  // after "?", as sent
    std::vector<Header> headers;
    std::string body;

    // The first header of that name (case ignored), empty when none.
    std::string header(std::string_view name) const;
};

struct Reply {
    int status = 200;
    std::string reason = "OK";
    std::string contentType = "text/xml";
    std::string body{};
    std::vector<Header> headers{};  // written after the standard ones
    // Waited before the answer is written (a slow service); cut short when the server stops.
    std::chrono::milliseconds delay{0};
};

struct ServerBounds {
    size_t maxHeadBytes = 16 * 1024;
    size_t maxBodyBytes = 256 * 1024;
    std::chrono::milliseconds requestTimeout{5000};
    int maxConnections = 8;  // connections beyond these wait to be accepted
};

class LoopbackServer {
  public:
    using Handler = std::function<Reply(const ServedRequest&)>;

    // Listens on 127.0.0.1 at the port (0: any free port). Throws std::runtime_error when the
    // port cannot be had.
    explicit LoopbackServer(Handler handler, ServerBounds bounds = {}, uint16_t port = 0);
    ~LoopbackServer();  // stops listening, ends slow answers and waits for every connection
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:port" + path.
    std::string url(std::string_view path = "/") const;
    // Requests answered so far (refused ones included).
    int served() const { return served_.load(); }

  private:
    void acceptLoop();
    void serve(int fd);
    bool waitOrStop(std::chrono::milliseconds d);

    Handler handler_;
    ServerBounds bounds_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> served_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    int active_ = 0;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapFinished();
    std::vector<Worker> workers_;
    std::thread acceptor_;
};

// For a stand-in program that serves until it is interrupted: the interrupt and termination
// signals are held back from every thread started after this (the server's), and the calling
// thread waits for one of them.
//   const qm::net::Interrupts interrupts;   // before the server starts
//   auto server = start(); ...; interrupts.wait();
class Interrupts {
  public:
    Interrupts();
    // Returns once SIGINT or SIGTERM has come.
    void wait() const;

  private:
    sigset_t set_{};
};

// A stand-in program's life after its arguments are read: holds back the interrupts, starts
// the server, lets announce say where it listens, and serves until SIGINT or SIGTERM. A
// server that cannot start is reported on standard error. Returns the program's exit code: 0,
// or 1 when the server did not start.
//   return qm::net::serveUntilInterrupted([&] { return start(port); },
//                                         [](const LoopbackServer& s) { print(s.port()); });
int serveUntilInterrupted(const std::function<std::unique_ptr<LoopbackServer>()>& start,
                          const std::function<void(const LoopbackServer&)>& announce);

// A stand-in's port argument: a whole number from 0 (any free port) to 65535, else none.
std::optional<uint16_t> portArgument(std::string_view text);

// A loopback port on which nothing listens now (taken and let go), for refused connections.
uint16_t unusedLoopbackPort();

}  // namespace qm::net
