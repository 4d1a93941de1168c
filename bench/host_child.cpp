// The child of bench_host_start: a host program that links nothing of the suite and not SQLite,
// so that what it loads is what it times. Each run prints one line:
//
//   host --engine LIBRARY QUERIES
//                                dlopen of the engine and its first rating, of the file's first
//                                query: total ms, dlopen ms, resident kB added
//   host --load LIBRARY          dlopen of a library alone: ms
//   host --sqlite FILE           sqlite3_open of the file and one lookup: ms, 1 when found
//   host --families LIBRARY QUERIES
//                                dlopen of the engine and a rating of each query of the file
//                                (one of every family): resident kB added in all, then of it
//                                the anonymous memory (malloc heap, the file's copy, the frozen
//                                rows) and the pages of the engine's library, of the platform's
//                                and of SQLite's, from /proc/self/smaps
//
// It runs from a folder of its own that holds a copy of the shipped Schedula.Tps (a library
// reads its data file beside the program that loads it). A query file holds queries as the
// parent wrote them (see Query), read before anything is timed; each must rate as recorded.

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/resident.hpp"
#include "tariffcore/rate_groups.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Resident kB of the whole process (VmRSS) and of its mappings by what they hold.
struct Resident {
    long total = 0;
    long anonymous = 0;
    long engine = 0;    // libTariffCore.so
    long platform = 0;  // libqm_platform.so
    long sqlite = 0;    // libsqlite3.so
};

Resident resident() {
    Resident r;
    r.total = qm::bench::residentKb();
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    long* owner = nullptr;
    while (std::getline(smaps, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            if (owner != nullptr) {
                *owner += std::strtol(line.c_str() + 4, nullptr, 10);
            }
            continue;
        }
        // A mapping's first line: address range, perms, offset, device, inode, path.
        if (line.empty() || line.find(':') < line.find(' ')) {
            continue;
        }
        const size_t path = line.find('/');
        const std::string name = path == std::string::npos ? std::string() : line.substr(path);
        const bool anonymous =
            path == std::string::npos && line.find("[vdso]") == std::string::npos &&
            line.find("[vvar]") == std::string::npos && line.find("[stack]") == std::string::npos;
        owner = anonymous                                             ? &r.anonymous
                : name.find("libTariffCore.so") != std::string::npos  ? &r.engine
                : name.find("libqm_platform.so") != std::string::npos ? &r.platform
                : name.find("libsqlite3.so") != std::string::npos     ? &r.sqlite
                                                                      : nullptr;
    }
    return r;
}

using ComputeRate = uint8_t (*)(TYPRTQUERYDATA*, uint8_t);
using ComputePeriodicals = uint8_t (*)(TYPPERIODQUERYDATA*, int32_t);

void* openEngine(const char* library) {
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
    }
    return lib;
}

// The queries file: for each query its kind (1 rate, 2 periodicals), the extras flag, the
// recorded result, its size in four bytes and its bytes.
struct Query {
    uint8_t kind = 0;
    uint8_t extras = 0;
    uint8_t result = 0;
    std::vector<unsigned char> bytes;
};

std::vector<Query> readQueries(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<Query> out;
    for (;;) {
        Query q;
        uint32_t size = 0;
        if (!f.read(reinterpret_cast<char*>(&q.kind), 1) ||
            !f.read(reinterpret_cast<char*>(&q.extras), 1) ||
            !f.read(reinterpret_cast<char*>(&q.result), 1) ||
            !f.read(reinterpret_cast<char*>(&size), sizeof size)) {
            return out;
        }
        q.bytes.resize(size);
        if (!f.read(reinterpret_cast<char*>(q.bytes.data()), size)) {
            return {};
        }
        out.push_back(std::move(q));
    }
}

// Rates the query through the library's entry of its kind; true when it ends as recorded.
bool rated(void* lib, Query& q) {
    if (q.kind == 1) {
        auto rate = reinterpret_cast<ComputeRate>(dlsym(lib, "TARIFF_COMPUTERATE"));
        return rate != nullptr &&
               rate(reinterpret_cast<TYPRTQUERYDATA*>(q.bytes.data()), q.extras) == q.result;
    }
    auto periodicals =
        reinterpret_cast<ComputePeriodicals>(dlsym(lib, "TARIFF_COMPUTEPERIODICALS"));
    return periodicals != nullptr &&
           periodicals(reinterpret_cast<TYPPERIODQUERYDATA*>(q.bytes.data()),
                       static_cast<int32_t>(q.bytes.size())) == q.result;
}

int loadChild(const char* library) {
    const auto t0 = Clock::now();
    if (openEngine(library) == nullptr) {
        return 1;
    }
    std::printf("%.3f\n", msSince(t0));
    return 0;
}

int engineChild(const char* library, const char* queriesFile) {
    std::vector<Query> queries = readQueries(queriesFile);
    if (queries.empty()) {
        std::fprintf(stderr, "no queries in %s\n", queriesFile);
        return 1;
    }
    const long before = qm::bench::residentKb();
    const auto t0 = Clock::now();
    void* lib = openEngine(library);
    if (lib == nullptr) {
        return 1;
    }
    const double loaded = msSince(t0);
    if (!rated(lib, queries.front())) {
        std::fprintf(stderr, "the piece did not rate as recorded\n");
        return 1;
    }
    const double total = msSince(t0);
    std::printf("%.3f %.3f %ld\n", total, loaded, qm::bench::residentKb() - before);
    return 0;
}

int familiesChild(const char* library, const char* queriesFile) {
    std::vector<Query> queries = readQueries(queriesFile);
    if (queries.empty()) {
        std::fprintf(stderr, "no queries in %s\n", queriesFile);
        return 1;
    }
    const Resident before = resident();
    void* lib = openEngine(library);
    if (lib == nullptr) {
        return 1;
    }
    for (Query& q : queries) {
        if (!rated(lib, q)) {
            std::fprintf(stderr, "a query rated otherwise than recorded\n");
            return 1;
        }
    }
    const Resident after = resident();
    std::printf("%ld %ld %ld %ld %ld %zu\n", after.total - before.total,
                after.anonymous - before.anonymous, after.engine - before.engine,
                after.platform - before.platform, after.sqlite - before.sqlite, queries.size());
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--engine") == 0) {
        return engineChild(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        return loadChild(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--sqlite") == 0) {
        return sqliteChild(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--families") == 0) {
        return familiesChild(argv[2], argv[3]);
    }
    std::fprintf(stderr,
                 "usage: %s --engine LIBRARY FILE | --load LIBRARY | --sqlite FILE | --families "
                 "LIBRARY FILE\n",
                 argv[0]);
    return 2;
}
