#pragma once
// A scale on a pseudo-terminal: it answers as one serial scale model does (the KTP-9 and R465
// command protocols, the Grisdale and Varnholt line protocols, or the R358 frame stream), so
// that the drivers can be run without hardware. The weight and the scale's condition can be
// changed while it runs; answers can be scripted (each command, or each frame of a stream,
// takes the next scripted answer instead); replies can be sent in two parts; a stream can
// send a backlog of old frames at once; a command scale can hold its next answer back until
// it is told to go on (a slow scale).
//
//   qm::scalesim::Simulator sim(qm::scalesim::Protocol::Ktp9);
//   sim.set({.pounds = 2.5});
//   port.open(sim.portPath());   // the driver's side

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "platform/serial/pty.hpp"

namespace qm::scalesim {

enum class Protocol { Ktp9, R465, Grisdale, Varnholt, R358 };
enum class Condition {
    Weight,
    Zero,
    OverCapacity,
    Negative,
    Unstable,
    HardwareError,
    Silent,
    Garbage
};

struct ScaleState {
    double pounds = 1.25;
    Condition condition = Condition::Weight;
    // Weights in pounds and ounces where the protocol has that form.
    bool poundsAndOunces = false;
    // Replies in two parts with a pause between them.
    bool splitReplies = false;
    int splitPauseMs = 60;
    // R358: frames sent a second apart ... then this many frames at once, once.
    int backlogFrames = 0;
    int frameIntervalMs = 20;
};

// Names for the command line and texts: "ktp9", "overcapacity" ...
std::optional<Protocol> protocolNamed(std::string_view name);
std::optional<Condition> conditionNamed(std::string_view name);
// The names conditionNamed takes, blank-separated: "weight zero overcapacity ...".
std::string conditionNames();

// The reply of a command protocol to one command (empty: no answer).
std::string replyTo(Protocol protocol, const ScaleState& state, std::string_view command);
// One frame of the R358 stream.
std::string r358Frame(const ScaleState& state);
// What a command does to the scale (zeroing takes the weight off).
void applyCommand(Protocol protocol, ScaleState& state, std::string_view command);

class Simulator {
  public:
    explicit Simulator(Protocol protocol, ScaleState state = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool valid() const { return pty_.valid(); }
    const std::string& portPath() const { return pty_.portPath(); }

    void set(const ScaleState& state);
    ScaleState state() const;
    // The next answers, in order, before the scale answers for itself again. A stream sends
    // its frames whether or not anyone reads, so on a stream this returns once the answer has
    // been written (or after a few seconds): a read that follows finds it whole, however late
    // the simulator's thread ran.
    void script(std::string answer);
    // A command scale holds back its answer to the next command until release(). Once the
    // command is in, waitHeld() answers true, so a test knows the reader is waiting on it
    // without guessing at times.
    void holdNext();
    bool waitHeld(std::chrono::milliseconds within);
    void release();
    // The scale goes away for good: the simulator stops and the port side sees the line hang
    // up (a pulled cable, an unplugged adapter, a simulator that ended).
    void hangUp();
    // Everything the port side sent so far.
    std::string received() const;
    // Commands answered so far.
    int commands() const { return commands_.load(); }

  private:
    void run();
    void answer(std::string_view command);
    // Takes the command as the one held back when a hold was asked for.
    bool hold(const std::string& command);
    bool holding() const;
    void answerHeld();
    void streamFrame();
    void send(const std::string& bytes, const ScaleState& state);

    Protocol protocol_;
    serial::PseudoTerminal pty_;
    mutable std::mutex lock_;
    ScaleState state_;
    std::deque<std::string> script_;
    uint64_t scripted_ = 0;    // answers ever scripted
    uint64_t scriptSent_ = 0;  // of those, sent by the stream
    std::condition_variable sent_;
    bool holdNext_ = false;
    std::optional<std::string> held_;  // the command whose answer is held back
    bool released_ = false;
    std::condition_variable heldChanged_;
    std::string received_;
    std::string pending_;
    bool backlogSent_ = false;
    std::atomic<int> commands_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qm::scalesim
