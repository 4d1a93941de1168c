// How long a user waits for a program's first window: from the start of its process to the
// X server's map of its first window, for every program of the build that opens one, beside
// its anchor, a new process that shows a bare Qt window. Rounds of all of them run in turn on
// one X server, so that they meet the machine alike; the medians, each program's ratio to the
// bare window and the load average are printed, for first starts and for second starts. Goal:
// every program within 2 times the bare window, at its first start and at its second.
//
//   build/bench/bench_first_map [rounds [display [program ...]]]
//
// The display is a number for an Xvfb of the program's own to take ("61"), or an X server that
// runs already (":61"); without one (or with "-") Xvfb takes the first free number. Program
// names after it measure only those programs beside the bare window:
//
//   build/bench/bench_first_map 7 61 Concierge Almanac
//
// The programs run from the build's bin folder as a user starts them (no argument). In each
// round every program starts twice in a home and a runtime folder made for that round: the
// first start meets a new user (the shells show the customer window, settings and caches are
// made), the second the same user again, whose shells show their customer window too, as
// nothing was entered there. A program is ended (SIGTERM, its orderly close-down) and waited
// for with what it started before the next one starts. The bare window is this program run
// with --bare.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/xvfb.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPatience = 30s;

// The programs with a window of their own at start.
const char* const kPrograms[] = {"TariffDesk",  "GazetteDesk", "SectorDesk", "OverseasDesk",
                                 "PointVerify", "PieceTally",  "MassMatch",  "MassReckoner",
                                 "UnitSwap",    "Concierge",   "Almanac"};

int bareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare window");
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one;
}

// The X server's word that a top-level window was mapped, as a window manager hears it.
class MapWatch {
  public:
    explicit MapWatch(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_) != 0) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        ok_ = true;
    }
    ~MapWatch() { xcb_disconnect(c_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool ok() const { return ok_; }

    // Drops the events that came before.
    void forget() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            std::free(e);
        }
    }

    // When the next window that is not override-redirect (a menu, a tip) is mapped; none
    // within the limit or when the process ended before.
    std::optional<Clock::time_point> nextMap(pid_t child, Clock::time_point limit) {
        const int fd = xcb_get_file_descriptor(c_);
        while (Clock::now() < limit) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const bool mapped =
                    (e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                    reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect == 0;
                std::free(e);
                if (mapped) {
                    return Clock::now();
                }
            }
            if (::waitpid(child, nullptr, WNOHANG) == child) {
                return std::nullopt;
            }
            fd_set read;
            FD_ZERO(&read);
            FD_SET(fd, &read);
            timeval tick{0, 2000};
            ::select(fd + 1, &read, nullptr, nullptr, &tick);
        }
        return std::nullopt;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    bool ok_ = false;
};

struct Subject {
    std::string name;
    std::string program;
    fs::path homes;  // a home of each round below it
    std::vector<double> firstMs;
    std::vector<double> secondMs;
};

// A new user's home for a round: empty but for the runtime folder the session makes.
fs::path newHome(const Subject& s, int round) {
    const fs::path home = s.homes / ("round" + std::to_string(round));
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    return home;
}

// Starts the program in a process group of its own (what it starts goes with it).
pid_t start(const Subject& s, const fs::path& home, const std::string& display, bool bare) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string kv = *e;
        if (kv.rfind("DISPLAY=", 0) != 0 && kv.rfind("HOME=", 0) != 0 && kv.rfind("XDG_", 0) != 0 &&
            kv.rfind("QT_", 0) != 0) {
            env.push_back(kv);
        }
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp;
    for (std::string& kv : env) {
        envp.push_back(kv.data());
    }
    envp.push_back(nullptr);
    std::string program = s.program;
    std::string flag = "--bare";
    std::vector<char*> argv = {program.data()};
    if (bare) {
        argv.push_back(flag.data());
    }
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Ends the program's process group in order, and by force what is left after a while.
void end(pid_t pid) {
    ::kill(-pid, SIGTERM);
    const auto limit = Clock::now() + 10s;
    while (Clock::now() < limit) {
        ::waitpid(pid, nullptr, WNOHANG);
        if (::kill(-pid, 0) != 0) {
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        return bareWindow(argc, argv);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path bin = self.parent_path().parent_path() / "bin";
    const fs::path homes =
        fs::temp_directory_path() / ("bench_first_map." + std::to_string(getpid()));

    const std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
    for (const std::string& name : only) {
        if (std::find(std::begin(kPrograms), std::end(kPrograms), name) == std::end(kPrograms)) {
            std::fprintf(stderr, "%s is not a program with a window at start\n", name.c_str());
            return 1;
        }
    }
    std::vector<Subject> subjects = {{"bare Qt window", self.string(), homes / "bare", {}, {}}};
    for (const char* name : kPrograms) {
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) {
            continue;
        }
        if (fs::exists(bin / name)) {
            subjects.push_back({name, (bin / name).string(), homes / name, {}, {}});
        } else {
            std::printf("%s is not built: left out\n", name);
        }
    }
    // A display given with its colon is an X server that runs already; a number, one for Xvfb.
    const std::string given = argc > 2 && std::strcmp(argv[2], "-") != 0 ? argv[2] : "";
    const bool running = !given.empty() && given.front() == ':';
    std::optional<qm::testkit::Xvfb> xvfb;
    if (!running) {
        xvfb.emplace(qm::testkit::Xvfb::Options{.width = 1366,
                                                .height = 768,
                                                .access = qm::testkit::Xvfb::Access::ThisAccount,
                                                .display = given,
                                                .quiet = true});
        if (xvfb->display().empty()) {
            std::fprintf(stderr, "%s\n", xvfb->problem().c_str());
            return 1;
        }
    }
    const std::string display = running ? given : xvfb->display();
    MapWatch watch(display);
    if (!watch.ok()) {
        std::fprintf(stderr, "no connection to %s\n", display.c_str());
        return 1;
    }
    int failed = 0;
    const auto timeStart = [&](Subject& s, const fs::path& home, bool bare,
                               std::vector<double>& ms) {
        watch.forget();
        const auto t0 = Clock::now();
        const pid_t pid = start(s, home, display, bare);
        if (pid < 0) {
            std::fprintf(stderr, "%s did not start\n", s.name.c_str());
            std::exit(1);
        }
        const std::optional<Clock::time_point> mapped = watch.nextMap(pid, t0 + kPatience);
        if (mapped) {
            ms.push_back(std::chrono::duration<double, std::milli>(*mapped - t0).count());
        } else {
            std::fprintf(stderr, "%s mapped no window\n", s.name.c_str());
            ++failed;
        }
        end(pid);
    };
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < subjects.size(); ++i) {
            Subject& s = subjects[i];
            const fs::path home = newHome(s, round);
            timeStart(s, home, i == 0, s.firstMs);
            timeStart(s, home, i == 0, s.secondMs);
        }
    }
    const auto table = [&](const char* which, std::vector<double> Subject::*ms) {
        const double bare = median(subjects.front().*ms);
        std::printf(
            "Time to the first map of the first window at a %s start (median of %d "
            "rounds, %s %s)\n",
            which, rounds, running ? "X server" : "Xvfb", display.c_str());
        std::printf("%-16s %10s %8s %10s %10s\n", "program", "median ms", "x bare", "min ms",
                    "max ms");
        for (const Subject& s : subjects) {
            const std::vector<double>& v = s.*ms;
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            const double m = median(v);
            std::printf("%-16s %10.1f %8.2f %10.1f %10.1f%s\n", s.name.c_str(), m,
                        bare > 0 ? m / bare : 0.0, v.empty() ? 0.0 : *lo, v.empty() ? 0.0 : *hi,
                        bare > 0 && m > 2 * bare ? "  over 2x" : "");
        }
    };
    table("first", &Subject::firstMs);
    table("second", &Subject::secondMs);
    std::printf("Load average %s on %u cores\n", loadAverage().c_str(),
                std::thread::hardware_concurrency());
    std::error_code ec;
    fs::remove_all(homes, ec);
    return failed == 0 ? 0 : 1;
}
