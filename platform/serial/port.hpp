#pragma once
// One serial port held open by this process alone: a raw terminal line with the line settings
// and read time-outs of line.hpp, writes that return once the bytes have left (tcdrain), and
// the result codes the scale service gives its callers.
//
//   qm::serial::Port port;
//   if (port.open(qm::serial::portNames().device(1)) == qm::serial::kOk) { ... }

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serial/line.hpp"

namespace qm::serial {

// The result codes of a port operation (0 success). The last error (platform/os/error.hpp)
// holds the system's reason for 11, 12 and 20.
using Result = uint8_t;
inline constexpr Result kOk = 0;
inline constexpr Result kBadGroup = 1;          // a settings group with a wrong version or size
inline constexpr Result kOutOfRange = 2;        // a port number or line value not allowed
inline constexpr Result kNotOpen = 3;           // the port is not open
inline constexpr Result kNoSuchPort = 11;       // no device, or a file that is not a terminal
inline constexpr Result kPortInUse = 12;        // held by another program, or access denied
inline constexpr Result kNothingReceived = 13;  // a read that waited and brought no byte
inline constexpr Result kSystemFailure = 20;    // any other failure of the system

class Port {
  public:
    Port() = default;
    ~Port() { close(); }
    Port(Port&& other) noexcept;
    Port& operator=(Port&& other) noexcept;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Opens the terminal at path for reading and writing, exclusively (no second open, from
    // this or another process, succeeds while this one is held), in raw mode. kOk,
    // kNoSuchPort, kPortInUse or kSystemFailure; an open port is closed first.
    Result open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // False (last error set) when the port is closed or the system refuses.
    bool lineSettings(LineSettings& out) const;
    bool setLineSettings(const LineSettings& settings);
    void setTimeouts(const CommTimeouts& timeouts) { timeouts_ = timeouts; }
    const CommTimeouts& timeouts() const { return timeouts_; }

    // Sends all n bytes and waits until they have left the line; the count sent, or nothing
    // (last error set).
    std::optional<size_t> write(const void* data, size_t n);
    // Waits until everything written has left the line.
    bool drain();
    // One read by the time-outs; the count received, or nothing (last error set).
    std::optional<size_t> read(void* buf, size_t n);

  private:
    int fd_ = -1;
    CommTimeouts timeouts_;
};

}  // namespace qm::serial
