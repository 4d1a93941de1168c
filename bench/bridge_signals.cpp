// The bridge between two processes: a signal's round trip (this process signals a second
// one, which answers with a signal of its own), alone and with four more programs polling the
// bridge without pause (their next signal, whether a program runs, the scale area), and the
// scale area's downloads. Both programs take each signal with BRIDGE_GETNEXTSIGNAL either on
// their window threads, woken by their window events (BM_SignalRoundTrip), or on the threads
// that received them, as a program does whose answer needs no window
// (BM_SignalRoundTripOnReceivingThreads). The anchor is the same round trip of a byte between
// two processes over a pipe (BM_PipeRoundTrip). Targets: a round trip within 3 times the
// pipe's at the median, under one millisecond at the 99th percentile with the four pollers;
// 100,000 downloads a second.
//
// All processes load libSwitchboard.so as the programs do; the others are this program
// started again with --echo, --echo-window, --poll or --pipe.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/window_port.hpp"
#include "switchboard/switchboard.h"

extern char** environ;

namespace {

constexpr int32_t kBenchCode = 1005;
constexpr int32_t kEchoCode = 1004;
constexpr int32_t kFirstPollerCode = 1010;

void* library() {
    static void* lib = [] {
        const auto bin =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
        return ::dlopen((bin / "libSwitchboard.so").c_str(), RTLD_NOW);
    }();
    return lib;
}

template <class F>
F* call(const char* name) {
    return reinterpret_cast<F*>(::dlsym(library(), name));
}

// A signed-on program whose window events wake a waiting thread, or run a handler on the
// thread that received the signal.
class Program {
  public:
    using Handler = std::function<void()>;

    explicit Program(int32_t code, Handler onReceivingThread = {})
        : windows_(std::make_shared<qm::os::HeadlessWindows>()) {
        qm::os::setWindowPort(windows_);
        window_ = windows_->create({0, 0, 100, 100});
        windows_->setPostedReceiver(window_, [this, handler = std::move(onReceivingThread)](
                                                 const qm::os::HeadlessWindows::Posted&) {
            if (handler) {
                handler();
                return;
            }
            {
                std::lock_guard lock(m_);
                ++events_;
            }
            cv_.notify_one();
        });
        GBS g{};
        g.VERSIONNO = 1;
        g.GROUPSIZE = 275;
        g.MYCOMPLETEEXEPATH = "/opt/quillmark/Bench";
        g.MYAPPLICATIONCODE = code;
        g.MYMAINWINDOWHANDLE = window_;
        g.MYDESIGNATEDEVENT = 1024;
        g.MYBINARYINDICATORSA = 1 | 32 | 64;
        signedOn_ = call<int32_t(GBS*, uint8_t)>("BRIDGE_SIGNON")(&g, 0) == 0;
    }
    ~Program() { call<int32_t()>("BRIDGE_SIGNOFF")(); }

    bool signedOn() const { return signedOn_; }
    qm::os::WindowHandle window() const { return window_; }

    // Waits for a wake-up and takes the signal; false after the time-out.
    bool takeSignal(std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
        std::unique_lock lock(m_);
        if (!cv_.wait_for(lock, limit, [this] { return events_ > 0; })) {
            return false;
        }
        --events_;
        lock.unlock();
        MSG1 m{};
        return call<int32_t(MSG1*)>("BRIDGE_GETNEXTSIGNAL")(&m) == 401;
    }

  private:
    std::shared_ptr<qm::os::HeadlessWindows> windows_;
    qm::os::WindowHandle window_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    int events_ = 0;
    bool signedOn_ = false;
};

// A program that polls the bridge as fast as it can until it is told to close.
int pollBridge(int32_t code) {
    Program program(code);
    if (!program.signedOn()) {
        return 1;
    }
    auto next = call<int32_t(MSG1*)>("BRIDGE_GETNEXTSIGNAL");
    auto running = call<uint8_t(int32_t, int32_t*)>("BRIDGE_ISAPPLICATIONRUNNING");
    auto download = call<void(char*, uint8_t*)>("BRIDGE_USER_DOWNLOADSCALEREADING");
    char out[100];
    uint8_t present = 0;
    MSG1 m{};
    int32_t window = 0;
    for (;;) {
        next(&m);
        if (call<uint8_t()>("BRIDGE_WASCLOSESIGNAL")() != 0) {
            return 0;
        }
        running(kBenchCode, &window);
        download(out, &present);
    }
}

int echoOnWindowThread() {
    Program program(kEchoCode);
    if (!program.signedOn()) {
        return 1;
    }
    auto signal = call<uint8_t(int32_t, int32_t)>("BRIDGE_SIGNALTOAPPLICATION");
    while (program.takeSignal(std::chrono::milliseconds(5000))) {
        signal(kBenchCode, 401);
    }
    return 0;
}

// Answers each signal on the thread that received it; ends with the close signal.
int echoOnReceivingThread() {
    auto signal = call<uint8_t(int32_t, int32_t)>("BRIDGE_SIGNALTOAPPLICATION");
    auto next = call<int32_t(MSG1*)>("BRIDGE_GETNEXTSIGNAL");
    auto wasClose = call<uint8_t()>("BRIDGE_WASCLOSESIGNAL");
    std::mutex m;
    std::condition_variable closed;
    bool done = false;
    Program program(kEchoCode, [&] {
        MSG1 msg{};
        if (next(&msg) == 401) {
            signal(kBenchCode, 401);
        } else if (wasClose() != 0) {
            std::lock_guard lock(m);
            done = true;
            closed.notify_one();
        }
    });
    if (!program.signedOn()) {
        return 1;
    }
    std::unique_lock lock(m);
    return closed.wait_for(lock, std::chrono::minutes(10), [&] { return done; }) ? 0 : 1;
}

// Gives back each byte of its standard input on its standard output.
int pipeEcho() {
    char c = 0;
    while (::read(0, &c, 1) == 1) {
        if (::write(1, &c, 1) != 1) {
            return 1;
        }
    }
    return 0;
}

pid_t startSelf(const char* mode, int32_t code = 0,
                const posix_spawn_file_actions_t* actions = nullptr) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string c = std::to_string(code);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(mode),
                    const_cast<char*>(c.c_str()), nullptr};
    pid_t child = 0;
    return posix_spawn(&child, self.c_str(), actions, nullptr, argv, environ) == 0 ? child : 0;
}

void counters(benchmark::State& state, std::vector<double>& micros) {
    if (!micros.empty()) {
        std::ranges::sort(micros);
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["max_us"] = micros.back();
    }
}

template <class RoundTrip>
void timeRoundTrips(benchmark::State& state, RoundTrip roundTrip) {
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!roundTrip()) {
            state.SkipWithError("the answer did not come back");
            break;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    counters(state, micros);
}

void waitUntilRunning(int32_t code) {
    auto running = call<uint8_t(int32_t, int32_t*)>("BRIDGE_ISAPPLICATIONRUNNING");
    for (int32_t w = 0; w == 0;) {
        running(code, &w);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The echo and the polling programs of one run, started, signed on and ended with the object.
class Peers {
  public:
    Peers(bool echoOnWindowThread, int32_t pollers) : pollers_(pollers) {
        children_.push_back(startSelf(echoOnWindowThread ? "--echo-window" : "--echo"));
        for (int32_t i = 0; i < pollers; ++i) {
            children_.push_back(startSelf("--poll", kFirstPollerCode + i));
        }
        if (std::ranges::count(children_, 0) != 0) {
            return;
        }
        waitUntilRunning(kEchoCode);
        for (int32_t i = 0; i < pollers; ++i) {
            waitUntilRunning(kFirstPollerCode + i);
        }
        ok_ = true;
    }
    ~Peers() {
        auto signal = call<uint8_t(int32_t, int32_t)>("BRIDGE_SIGNALTOAPPLICATION");
        signal(kEchoCode, 101);
        for (int32_t i = 0; i < pollers_; ++i) {
            signal(kFirstPollerCode + i, 101);
        }
        for (const pid_t child : children_) {
            int status = 0;
            if (child != 0) {
                ::kill(child, SIGTERM);
                ::waitpid(child, &status, 0);
            }
        }
    }
    Peers(const Peers&) = delete;
    Peers& operator=(const Peers&) = delete;
    bool ok() const { return ok_; }

  private:
    int32_t pollers_;
    std::vector<pid_t> children_;
    bool ok_ = false;
};

// Both programs take the signal on their window threads, woken by their window events.
void BM_SignalRoundTrip(benchmark::State& state) {
    Program program(kBenchCode);
    const Peers peers(true, static_cast<int32_t>(state.range(0)));
    if (!program.signedOn() || !peers.ok()) {
        state.SkipWithError("no sign-on or no echo process");
        return;
    }
    auto signal = call<uint8_t(int32_t, int32_t)>("BRIDGE_SIGNALTOAPPLICATION");
    timeRoundTrips(state, [&] { return signal(kEchoCode, 401) != 0 && program.takeSignal(); });
}
BENCHMARK(BM_SignalRoundTrip)->Arg(0)->Arg(4)->ArgName("pollers")->Iterations(5000)->UseRealTime();

// Both programs take the signal on the thread that received it, and this one sends the next
// signal from there: the bridge's own round trip, as the pipe's is its processes' own. The
// round trips run within one iteration, whose time is their mean.
void BM_SignalRoundTripOnReceivingThreads(benchmark::State& state) {
    constexpr size_t kRoundTrips = 5000;
    auto signal = call<uint8_t(int32_t, int32_t)>("BRIDGE_SIGNALTOAPPLICATION");
    auto next = call<int32_t(MSG1*)>("BRIDGE_GETNEXTSIGNAL");
    std::mutex m;
    std::condition_variable finished;
    std::vector<double> micros;
    micros.reserve(kRoundTrips);
    bool done = false;
    auto sent = std::chrono::steady_clock::now();
    const auto finish = [&] {
        std::lock_guard lock(m);
        done = true;
        finished.notify_one();
    };
    Program program(kBenchCode, [&] {
        MSG1 msg{};
        if (next(&msg) != 401) {
            return;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
                .count());
        sent = std::chrono::steady_clock::now();
        if (micros.size() == kRoundTrips || signal(kEchoCode, 401) == 0) {
            finish();
        }
    });
    const Peers peers(false, static_cast<int32_t>(state.range(0)));
    if (!program.signedOn() || !peers.ok()) {
        state.SkipWithError("no sign-on or no echo process");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sent = start;
        std::unique_lock lock(m);
        if (signal(kEchoCode, 401) == 0 ||
            !finished.wait_for(lock, std::chrono::seconds(60), [&] { return done; }) ||
            micros.size() != kRoundTrips) {
            state.SkipWithError("the answers did not come back");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
            kRoundTrips);
    }
    counters(state, micros);
}
BENCHMARK(BM_SignalRoundTripOnReceivingThreads)
    ->Arg(0)
    ->Arg(4)
    ->ArgName("pollers")
    ->Iterations(1)
    ->UseManualTime();

// The anchor: a byte to a second process over one pipe and back over another.
void BM_PipeRoundTrip(benchmark::State& state) {
    int there[2];
    int back[2];
    if (::pipe2(there, O_CLOEXEC) != 0 || ::pipe2(back, O_CLOEXEC) != 0) {
        state.SkipWithError("no pipes");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, there[0], 0);
    posix_spawn_file_actions_adddup2(&actions, back[1], 1);
    const pid_t child = startSelf("--pipe", 0, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(there[0]);
    ::close(back[1]);
    if (child == 0) {
        state.SkipWithError("no echo process");
    } else {
        timeRoundTrips(state, [&] {
            char c = 'x';
            return ::write(there[1], &c, 1) == 1 && ::read(back[0], &c, 1) == 1;
        });
    }
    ::close(there[1]);
    ::close(back[0]);
    if (child != 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
}
BENCHMARK(BM_PipeRoundTrip)->Iterations(5000)->UseRealTime();

void BM_ScaleAreaDownload(benchmark::State& state) {
    Program program(kBenchCode);
    SCA area{};
    std::memset(static_cast<void*>(&area), 0, sizeof area);
    area.STEELYARDSHWND = program.window();
    area.SCALEREADINGS[0].ISCONNECTEDSCALE = 1;
    call<void(const SCA*)>("BRIDGE_SERVER_UPLOADNEWSCALEINFO")(&area);
    auto download = call<void(char*, uint8_t*)>("BRIDGE_USER_DOWNLOADSCALEREADING");
    auto reading = call<uint8_t(uint8_t, SCALEREADING*)>("BRIDGE_USER_GETSPECIFICSCALEREADING");
    char out[100];
    uint8_t present = 0;
    SCALEREADING r{};
    for (auto _ : state) {
        download(out, &present);
        benchmark::DoNotOptimize(reading(1, &r));
    }
    state.SetItemsProcessed(state.iterations());
    if (present == 0) {
        state.SkipWithError("nothing published");
    }
}
BENCHMARK(BM_ScaleAreaDownload)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A private runtime folder, so that the benchmark never meets the user's programs.
    const std::string run = (std::filesystem::temp_directory_path() / "qm-bridge-bench").string();
    if (argc > 1 && std::strcmp(argv[1], "--pipe") == 0) {
        return pipeEcho();
    }
    if (argc > 1 && std::strcmp(argv[1], "--echo") == 0) {
        return library() != nullptr ? echoOnReceivingThread() : 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "--echo-window") == 0) {
        return library() != nullptr ? echoOnWindowThread() : 2;
    }
    if (argc > 2 && std::strcmp(argv[1], "--poll") == 0) {
        return library() != nullptr ? pollBridge(std::atoi(argv[2])) : 2;
    }
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", run.c_str(), 1);
    if (library() == nullptr) {
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(run);
    return 0;
}
