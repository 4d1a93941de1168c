#pragma once
// One-line messages between the processes of one user over a local (Unix domain) socket in
// the runtime folder. A server answers every message with one line of its own; peers of
// another user are refused.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm::os {

class LocalServer {
  public:
    // The answer to a message; runs on the server's own thread, one message at a time.
    using Handler = std::function<std::string(const std::string& message)>;

    ~LocalServer();
    LocalServer(LocalServer&&) noexcept;
    LocalServer& operator=(LocalServer&&) noexcept;
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Listens under the name. A socket file left by a server that ended is replaced, so the
    // caller must hold whatever makes it the one server of that name (a named mutex).
    static std::optional<LocalServer> listen(std::string_view name, Handler handler);

  private:
    struct State;
    explicit LocalServer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Sends one line (without its line end) to the server of that name and returns its answer;
// empty optional when there is no server or it did not answer in time.
std::optional<std::string> sendLocalMessage(std::string_view name, std::string_view message,
                                            std::chrono::milliseconds timeout);

}  // namespace qm::os
