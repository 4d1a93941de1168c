/*
 * Plays the scale's end of a serial line on one background thread. For the command models, bytes
 * read from the pseudo-terminal collect until a CR completes a command, and the answer is the next
 * scripted one or else is built from the protocol, the state and the command. For R358 the same
 * thread sends frames on a timer instead. One mutex guards what callers share with the thread, and
 * it is released before anything is written to the line. The thread has to be joined before the
 * line is hung up or the object goes away.
 */
#include "tools/scalesim/scale_sim.hpp"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace qm::scalesim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kEot = 0x04;
constexpr char kLf = 0x0A;
constexpr char kCr = 0x0D;
// Holds no CR, ETX or EOT, so a reader waiting for the end of a reply does not find one. The blank
// after \x80 ends the escape; a hex digit there would become part of it.
constexpr std::string_view kGarbage = "#~%&*\xFF\x80 garbled <>";

struct Named {
    std::string_view name;
    int value;
};
constexpr Named kProtocols[] = {
    {"ktp9", int(Protocol::Ktp9)},         {"r465", int(Protocol::R465)},
    {"grisdale", int(Protocol::Grisdale)}, {"varnholt", int(Protocol::Varnholt)},
    {"r358", int(Protocol::R358)},
};
constexpr Named kConditions[] = {
    {"weight", int(Condition::Weight)},
    {"zero", int(Condition::Zero)},
    {"overcapacity", int(Condition::OverCapacity)},
    {"negative", int(Condition::Negative)},
    {"unstable", int(Condition::Unstable)},
    {"hardware", int(Condition::HardwareError)},
    {"silent", int(Condition::Silent)},
    {"garbage", int(Condition::Garbage)},
};

std::optional<int> lookUp(std::span<const Named> table, std::string_view name) {
    for (const auto& n : table) {
        if (n.name == name) {
            return n.value;
        }
    }
    return std::nullopt;
}

std::string format(const char* pattern, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

double shownPounds(const ScaleState& s) {
    switch (s.condition) {
        case Condition::Zero:
            return 0;
        case Condition::Negative:
            // With no load there is nothing to make negative, so 0.3 stands in. Loads of 2.5 and
            // -2.5 both show as -2.5.
            return -std::abs(s.pounds == 0 ? 0.3 : s.pounds);
        default:
            return s.pounds;
    }
}

// "1.25LB" or "2LB 4.0OZ"; negative weights keep their sign in front.
std::string poundsText(const ScaleState& s) {
    const double p = shownPounds(s);
    if (!s.poundsAndOunces) {
        return format("%.2f", p) + "LB";
    }
    // trunc rounds toward zero, so the sign stays with the pounds and the ounces are positive:
    // -1.25 gives -1 and 0.25 * 16, "-1LB 4.0OZ". Below one pound the negative zero still prints
    // its sign: -0.3 gives "-0LB 4.8OZ".
    const double whole = std::trunc(p);
    return format("%.0f", whole) + "LB " + format("%.1f", std::abs(p - whole) * 16) + "OZ";
}

// ---- KTP-9 and R465 ----

std::string ktpStatus(const ScaleState& s) {
    switch (s.condition) {
        case Condition::Zero:
            return "20";  // zero flag
        case Condition::OverCapacity:
            return "02";
        case Condition::Negative:
            return "01";
        case Condition::Unstable:
            return "10";
        case Condition::HardwareError:
            return "008";  // initial zero error in the third byte
        default:
            return "00";
    }
}

// A weight reply is a weight line followed by the status block, with a single ETX closing both. At
// 1.25 pounds, W gives LF, two blanks, "1.25LB", CR, LF, "00", CR, ETX.
std::string ktpReply(Protocol p, const ScaleState& s, std::string_view command) {
    const std::string status = std::string(1, kLf) + ktpStatus(s) + kCr + kEtx;
    if (command == "W\r" || command == "H\r") {
        return std::string(1, kLf) + "  " + poundsText(s) + kCr + status;
    }
    if (command == "S\r") {
        return status;
    }
    // No reply; the zeroing itself is done by applyCommand(), which answer() calls afterwards.
    if (command == "Z\r") {
        return {};
    }
    // The KTP-9 does not know this command and falls through to the "?" reply.
    if (command == "A\r" && p == Protocol::R465) {
        return std::string(1, kLf) + "R465 v2.1" + kLf + "KG9T" + "000465" + kCr + kEtx;
    }
    return std::string(1, kLf) + "?" + kCr + kEtx;
}

// ---- Grisdale and Varnholt ----

std::string grisdaleReply(const ScaleState& s) {
    // The EOT that ends a normal reply comes alone here, with no weight before it.
    if (s.condition == Condition::OverCapacity) {
        return std::string(1, kEot);
    }
    // The format pads to seven characters and resize holds the field there: 1.25 gives "   1.25",
    // and the line reads "   1.25 LB GR  " before CR, LF, EOT.
    std::string weight = format("%7.2f", shownPounds(s));
    weight.resize(7, ' ');
    const char* marker = s.condition == Condition::Unstable ? " gr" : " GR";
    return weight + " LB" + marker + "  " + kCr + kLf + kEot;
}

std::string varnholtReply(const ScaleState& s, std::string_view command) {
    if (command == "Z\r") {
        return {};
    }
    const auto statusAnswer = [](char byte) { return std::string(1, kStx) + "?" + byte + kCr; };
    // A condition replaces the weight by a status byte. Silent and Garbage were dealt with in
    // replyTo(), so only Weight goes on to the text below, where 1.25 becomes "1.250" without a
    // unit.
    switch (s.condition) {
        case Condition::OverCapacity:
            return statusAnswer(0x62);
        case Condition::Negative:
            return statusAnswer(0x64);
        case Condition::Unstable:
            return statusAnswer(0x61);
        case Condition::Zero:
            return statusAnswer(0x70);
        case Condition::HardwareError:
            return statusAnswer(0x68);
        default:
            break;
    }
    const std::string text = s.poundsAndOunces ? poundsText(s) : format("%.3f", s.pounds);
    return std::string(1, kStx) + text + kCr;
}

}  // namespace

std::optional<Protocol> protocolNamed(std::string_view name) {
    const auto v = lookUp(kProtocols, name);
    return v ? std::optional(static_cast<Protocol>(*v)) : std::nullopt;
}

std::optional<Condition> conditionNamed(std::string_view name) {
    const auto v = lookUp(kConditions, name);
    return v ? std::optional(static_cast<Condition>(*v)) : std::nullopt;
}

std::string conditionNames() {
    std::string names;
    for (const auto& c : kConditions) {
        names += (names.empty() ? "" : " ") + std::string(c.name);
    }
    return names;
}

std::string replyTo(Protocol p, const ScaleState& s, std::string_view command) {
    // These two come before the choice of protocol, so they override whatever command came in.
    if (s.condition == Condition::Silent) {
        return {};
    }
    if (s.condition == Condition::Garbage) {
        return std::string(kGarbage);
    }
    switch (p) {
        case Protocol::Ktp9:
        case Protocol::R465:
            return ktpReply(p, s, command);
        case Protocol::Grisdale:
            // The only command here is a CR by itself; anything before the CR makes it another
            // command, which gets no answer.
            return command == "\r" ? grisdaleReply(s) : std::string();
        case Protocol::Varnholt:
            return varnholtReply(s, command);
        case Protocol::R358:
            return {};
    }
    return {};
}

// A frame is ten bytes: STX, the state, two NULs, five digits, CR.
std::string r358Frame(const ScaleState& s) {
    if (s.condition == Condition::Silent) {
        return {};
    }
    if (s.condition == Condition::Garbage) {
        return std::string(kGarbage);
    }
    char state = 0x30;  // settled, pounds and tenths of ounces
    switch (s.condition) {
        case Condition::OverCapacity:
            state = 0x35;
            break;
        case Condition::Negative:
            state = 0x37;
            break;
        case Condition::Unstable:
            state = 0x33;
            break;
        case Condition::HardwareError:
            state = 0x36;
            break;
        default:
            break;
    }
    // The digits have no place for a sign; the Negative condition shows in the state byte alone.
    const double p = s.condition == Condition::Zero ? 0 : std::abs(s.pounds);
    const int pounds = static_cast<int>(p);
    // A pound has 160 tenths of an ounce: 1.25 gives 1 pound and 0.25 * 160 = 40 tenths, digits
    // "01040".
    const int tenths = static_cast<int>(std::lround((p - pounds) * 160));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%03d", pounds % 100, tenths % 1000);
    // Built from a std::string one char at a time, so the NULs are added as bytes and do not end
    // the text.
    return std::string(1, kStx) + state + '\0' + '\0' + std::string(digits, 5) + kCr;
}

// Runs after the reply is made, so a reply shows the state before the command. Zeroing also clears
// a condition such as OverCapacity, but a Silent or Garbage scale ignores it.
void applyCommand(Protocol p, ScaleState& s, std::string_view command) {
    const bool zeroes =
        (p == Protocol::Ktp9 || p == Protocol::R465 || p == Protocol::Varnholt) && command == "Z\r";
    if (zeroes && s.condition != Condition::Silent && s.condition != Condition::Garbage) {
        s.pounds = 0;
        s.condition = Condition::Zero;
    }
}

Simulator::Simulator(Protocol protocol, ScaleState state) : protocol_(protocol), state_(state) {
    // Without a pseudo-terminal no thread starts, which is why the other methods test joinable().
    if (pty_.valid()) {
        thread_ = std::thread([this] { run(); });
    }
}

// run() uses the members, so it has to end before they are destroyed. After hangUp() the thread is
// already joined and the second join is skipped.
Simulator::~Simulator() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Simulator::hangUp() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    // Only after the join, since the thread polls, reads and writes this line.
    pty_.hangUp();
}

void Simulator::set(const ScaleState& state) {
    std::lock_guard guard(lock_);
    state_ = state;
    // A new state makes its backlog due again.
    backlogSent_ = false;
}

ScaleState Simulator::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

void Simulator::script(std::string answer) {
    std::unique_lock guard(lock_);
    script_.push_back(std::move(answer));
    // Answers leave in order, so once scriptSent_ reaches this number, this answer has been
    // written too. Without a thread nothing would be sent, hence the joinable() test before
    // waiting.
    const uint64_t mine = ++scripted_;
    if (protocol_ == Protocol::R358 && thread_.joinable()) {
        // The wait gives up lock_ meanwhile; streamFrame() needs it to take the answer.
        sent_.wait_for(guard, std::chrono::seconds(5), [&] { return scriptSent_ >= mine; });
    }
}

void Simulator::holdNext() {
    std::lock_guard guard(lock_);
    holdNext_ = true;
}

bool Simulator::waitHeld(std::chrono::milliseconds within) {
    std::unique_lock guard(lock_);
    // False means that the time ran out with no command held.
    return heldChanged_.wait_for(guard, within, [&] { return held_.has_value(); });
}

void Simulator::release() {
    std::lock_guard guard(lock_);
    // Only sets a flag; the thread does the sending, so all writes come from one thread. hold()
    // clears the flag, so a release before the command is in does not count.
    released_ = true;
}

std::string Simulator::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

void Simulator::send(const std::string& bytes, const ScaleState& s) {
    if (bytes.empty()) {
        return;
    }
    const int fd = pty_.farFd();
    // A single byte, such as a lone EOT, cannot be split. Otherwise nine bytes go as four and then
    // five.
    if (!s.splitReplies || bytes.size() < 2) {
        (void)!::write(fd, bytes.data(), bytes.size());
        return;
    }
    const size_t half = bytes.size() / 2;
    (void)!::write(fd, bytes.data(), half);
    std::this_thread::sleep_for(std::chrono::milliseconds(s.splitPauseMs));
    (void)!::write(fd, bytes.data() + half, bytes.size() - half);
}

void Simulator::answer(std::string_view command) {
    std::string reply;
    ScaleState s;
    {
        std::lock_guard guard(lock_);
        // Copied before the command takes effect, so that send() can use the split settings
        // without the lock, even through its pause.
        s = state_;
        if (!script_.empty()) {
            reply = std::move(script_.front());
            script_.pop_front();
        } else {
            reply = replyTo(protocol_, state_, command);
        }
        // Also done when the answer was scripted, so a Z still zeroes the scale.
        applyCommand(protocol_, state_, command);
    }
    // Counted before the write, so whoever has read the reply finds it in commands(). Commands
    // that get no reply count as well.
    ++commands_;
    send(reply, s);
}

bool Simulator::holding() const {
    std::lock_guard guard(lock_);
    return held_.has_value();
}

// Takes one command for each holdNext(); false tells run() to answer it right away.
bool Simulator::hold(const std::string& command) {
    {
        std::lock_guard guard(lock_);
        if (!holdNext_) {
            return false;
        }
        holdNext_ = false;
        released_ = false;
        held_ = command;
    }
    heldChanged_.notify_all();
    return true;
}

void Simulator::answerHeld() {
    std::string command;
    {
        std::lock_guard guard(lock_);
        if (!held_ || !released_) {
            return;
        }
        command = std::move(*held_);
        held_.reset();
        released_ = false;
    }
    // Outside the block above, because answer() takes lock_ again and a std::mutex cannot be
    // locked twice by one thread. The reply shows the state at this moment, not when the command
    // came in.
    answer(command);
}

void Simulator::streamFrame() {
    std::string bytes;
    ScaleState s;
    bool scripted = false;
    {
        std::lock_guard guard(lock_);
        s = state_;
        // A scripted answer takes the place of one frame and leaves a waiting backlog for the
        // next.
        if (!script_.empty()) {
            bytes = std::move(script_.front());
            script_.pop_front();
            scripted = true;
        } else if (s.backlogFrames > 0 && !backlogSent_) {
            for (int i = 0; i < s.backlogFrames; ++i) {
                bytes += r358Frame(s);
            }
            backlogSent_ = true;
            // Changes only the local copy: the old frames are to leave in one write, while later
            // frames are split again.
            s.splitReplies = false;
        } else {
            bytes = r358Frame(s);
        }
    }
    send(bytes, s);
    if (scripted) {
        {
            // Counted after send(), so script() returns only once the bytes are written.
            std::lock_guard guard(lock_);
            ++scriptSent_;
        }
        sent_.notify_all();
    }
}

void Simulator::run() {
    auto nextFrame = Clock::now();
    while (!stop_) {
        pollfd pf{pty_.farFd(), POLLIN, 0};
        // The 5 ms limit lets the loop notice a stop, a release or a due frame while the line is
        // quiet.
        if (::poll(&pf, 1, 5) > 0 && (pf.revents & POLLIN) != 0) {
            char buf[256];
            const ssize_t n = ::read(pty_.farFd(), buf, sizeof buf);
            if (n > 0) {
                std::lock_guard guard(lock_);
                received_.append(buf, static_cast<size_t>(n));
                // received_ keeps everything for the caller; pending_ is used by this thread alone
                // and loses each command as it is taken.
                pending_.append(buf, static_cast<size_t>(n));
            }
        }
        // Before the pending commands, as the held one came first; while it is held the loop below
        // takes no others.
        answerHeld();
        // Each command ends with its CR; the Grisdale command is a CR alone.
        for (size_t cr; !holding() && (cr = pending_.find(kCr)) != std::string::npos;) {
            // Bytes after the last CR wait for the next read: from W, CR, S the command W goes out
            // now and the S stays.
            const std::string command = pending_.substr(0, cr + 1);
            pending_.erase(0, cr + 1);
            // R358 commands are taken out and dropped, which keeps pending_ from growing.
            if (protocol_ != Protocol::R358 && !hold(command)) {
                answer(command);
            }
        }
        if (protocol_ == Protocol::R358 && Clock::now() >= nextFrame) {
            streamFrame();
            // Counted from the end of the send, so a split pause does not make frames pile up. The
            // interval is read each time, so a set() counts from the next frame on.
            nextFrame = Clock::now() + std::chrono::milliseconds(state().frameIntervalMs);
        }
    }
}

}  // namespace qm::scalesim
