// The bridge between two processes: a signal's round trip (this process signals a second
// one, which answers with a signal of its own, each woken by its window event and taking the
// signal with BRIDGE_GETNEXTSIGNAL), alone and with four more programs polling the bridge
// without pause (their next signal, whether a program runs, the scale area), and the scale
// area's downloads. Targets: a round trip under 50 microseconds at the median and under one
// millisecond at the 99th percentile with the four pollers; 100,000 downloads a second.
//
// All processes load libSwitchboard.so as the programs do; the others are this program
// started again with --echo or --poll.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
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

// A signed-on program whose window events wake a waiting thread.
class Program {
  public:
    explicit Program(int32_t code) : windows_(std::make_shared<qm::os::HeadlessWindows>()) {
        qm::os::setWindowPort(windows_);
        window_ = windows_->create({0, 0, 100, 100});
        windows_->setPostedReceiver(window_, [this](const qm::os::HeadlessWindows::Posted&) {
            std::lock_guard lock(m_);
            ++events_;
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

int echo() {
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

pid_t startSelf(const char* mode, int32_t code = 0) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string c = std::to_string(code);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(mode),
                    const_cast<char*>(c.c_str()), nullptr};
    pid_t child = 0;
    return posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) == 0 ? child : 0;
}

void waitUntilRunning(int32_t code) {
    auto running = call<uint8_t(int32_t, int32_t*)>("BRIDGE_ISAPPLICATIONRUNNING");
    for (int32_t w = 0; w == 0;) {
        running(code, &w);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void BM_SignalRoundTrip(benchmark::State& state) {
    Program program(kBenchCode);
    const auto pollers = static_cast<int32_t>(state.range(0));
    std::vector<pid_t> children{startSelf("--echo")};
    for (int32_t i = 0; i < pollers; ++i) {
        children.push_back(startSelf("--poll", kFirstPollerCode + i));
    }
    if (!program.signedOn() || std::ranges::count(children, 0) != 0) {
        state.SkipWithError("no sign-on or no echo process");
        return;
    }
    waitUntilRunning(kEchoCode);
    for (int32_t i = 0; i < pollers; ++i) {
        waitUntilRunning(kFirstPollerCode + i);
    }
    auto signal = call<uint8_t(int32_t, int32_t)>("BRIDGE_SIGNALTOAPPLICATION");
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (signal(kEchoCode, 401) == 0 || !program.takeSignal()) {
            state.SkipWithError("the signal did not come back");
            break;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (!micros.empty()) {
        std::ranges::sort(micros);
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["max_us"] = micros.back();
    }
    signal(kEchoCode, 101);
    for (int32_t i = 0; i < pollers; ++i) {
        signal(kFirstPollerCode + i, 101);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::kill(child, SIGTERM);
        ::waitpid(child, &status, 0);
    }
}
BENCHMARK(BM_SignalRoundTrip)->Arg(0)->Arg(4)->ArgName("pollers")->Iterations(5000)->UseRealTime();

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
    if (argc > 1 && std::strcmp(argv[1], "--echo") == 0) {
        return library() != nullptr ? echo() : 2;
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
