// The engine's start as a host program meets it: a new process loads libTariffCore.so with
// dlopen and rates one piece, beside its anchor, a new process that opens the rate data file
// with SQLite and looks up one row. Pairs of the two are run in turn, so that both meet the
// machine alike; the medians, their ratio and the resident memory the engine added are
// printed with the load average. Goal: the engine's start within 3 times the anchor.
//
//   build/bench/bench_host_start [pairs]
//
// The program runs itself as each child, from a folder of its own that holds a copy of the
// shipped Schedula.Tps (a library reads its data file beside the program that loads it). It
// links nothing of the suite and not SQLite, so that each child loads what it times.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tariffcore/rate_groups.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// The runtime's day number (1 is 28 December 1800).
int32_t dayNumber(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    const sys_days d = std::chrono::year(year) / month / day;
    const sys_days base = std::chrono::year(1800) / December / 28;
    return static_cast<int32_t>((d - base).count()) + 1;
}

// A Media Mail piece of 1 lb on 1 March 2023, as a calculator hands it over.
TYPRTQUERYDATA mediaPiece() {
    TYPRTQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    q.H_EFFECTIVEDATE = dayNumber(2023, 3, 1);
    q.H_PRICETYPE = "101";
    q.I_MAILCLASS = "209";
    q.I_MAILPIECE = "304";
    q.I_MAILPREPARATION = "401";
    q.I_MAILSORT = "506";
    q.I_MAILENTRY = "601";
    q.I_WEIGHT = 1.0;
    q.I_WEIGHTCODE = 3;
    return q;
}

int engineChild(const char* library) {
    const long before = residentKb();
    const auto t0 = Clock::now();
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using Compute = uint8_t (*)(TYPRTQUERYDATA*, uint8_t);
    auto compute = reinterpret_cast<Compute>(dlsym(lib, "TARIFF_COMPUTERATE"));
    const double loaded = msSince(t0);
    TYPRTQUERYDATA q = mediaPiece();
    if (compute == nullptr || compute(&q, 0) != 1) {
        std::fprintf(stderr, "the piece did not rate\n");
        return 1;
    }
    std::printf("%.3f %.3f %ld\n", msSince(t0), loaded, residentKb() - before);
    return 0;
}

int sqliteChild(const char* file) {
    // Loaded before the clock: the anchor is the open and the lookup.
    void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        return 1;
    }
    using Open = int (*)(const char*, void**, int, const char*);
    using Prepare = int (*)(void*, const char*, int, void**, const char**);
    using Step = int (*)(void*);
    using Done = int (*)(void*);
    auto open = reinterpret_cast<Open>(dlsym(lib, "sqlite3_open_v2"));
    auto prepare = reinterpret_cast<Prepare>(dlsym(lib, "sqlite3_prepare_v2"));
    auto step = reinterpret_cast<Step>(dlsym(lib, "sqlite3_step"));
    auto finalize = reinterpret_cast<Done>(dlsym(lib, "sqlite3_finalize"));
    auto close = reinterpret_cast<Done>(dlsym(lib, "sqlite3_close"));
    const auto t0 = Clock::now();
    void* db = nullptr;
    void* st = nullptr;
    constexpr int kReadOnly = 1;
    if (open(file, &db, kReadOnly, nullptr) != 0 ||
        prepare(db,
                "SELECT * FROM \"Media\" WHERE \"RTTBLCODE\" = 'RATE026' AND "
                "\"WEIGHT\" = 1.0",
                -1, &st, nullptr) != 0) {
        std::fprintf(stderr, "the anchor's lookup could not be made\n");
        return 1;
    }
    constexpr int kRow = 100;
    const bool found = step(st) == kRow;
    finalize(st);
    close(db);
    std::printf("%.3f %d\n", msSince(t0), found ? 1 : 0);
    return 0;
}

// Runs this program as a child and returns the first line it printed.
std::string runChild(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--engine") == 0) {
        return engineChild(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--sqlite") == 0) {
        return sqliteChild(argv[2]);
    }
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
    std::string t = (fs::temp_directory_path() / "qm-host-start-XXXXXX").string();
    const fs::path folder = mkdtemp(t.data());
    fs::copy_file("/proc/self/exe", folder / "host");
    fs::permissions(folder / "host", fs::perms::owner_all);
    fs::copy_file(bin / "Schedula.Tps", folder / "Schedula.Tps");
    const std::string host = (folder / "host").string();
    const std::string library = (bin / "libTariffCore.so").string();
    const std::string data = (folder / "Schedula.Tps").string();
    std::vector<double> engine, loads, anchor, resident;
    for (int i = 0; i < pairs; ++i) {
        double total = 0, load = 0, added = 0, open = 0;
        int found = 0;
        const std::string e = runChild({host, "--engine", library});
        const std::string s = runChild({host, "--sqlite", data});
        if (std::sscanf(e.c_str(), "%lf %lf %lf", &total, &load, &added) != 3 ||
            std::sscanf(s.c_str(), "%lf %d", &open, &found) != 2 || found != 1) {
            std::fprintf(stderr, "a child failed\n");
            fs::remove_all(folder);
            return 1;
        }
        engine.push_back(total);
        loads.push_back(load);
        anchor.push_back(open);
        resident.push_back(added / 1024.0);
    }
    fs::remove_all(folder);
    const auto [eMin, eMax] = std::minmax_element(engine.begin(), engine.end());
    const auto [aMin, aMax] = std::minmax_element(anchor.begin(), anchor.end());
    std::printf("host start, %d pairs in turn (load average %s)\n", pairs, loadAverage().c_str());
    std::printf(
        "new process, dlopen of libTariffCore.so and first rating: %.2f ms median "
        "(%.2f-%.2f; dlopen alone %.2f)\n",
        median(engine), *eMin, *eMax, median(loads));
    std::printf(
        "new process, sqlite3_open and one lookup of the same file: %.2f ms median "
        "(%.2f-%.2f)\n",
        median(anchor), *aMin, *aMax);
    std::printf("ratio: %.2f (goal <= 3)\n",
                median(anchor) > 0 ? median(engine) / median(anchor) : 0.0);
    std::printf("resident memory added by the engine after its first rating: %.1f MB\n",
                median(resident));
    return 0;
}
