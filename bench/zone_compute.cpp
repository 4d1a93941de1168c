// Zone computations on the zone data file the build ships, loaded as a host program's load
// would load it, over random pairs of ZIP Codes, beside a plain array lookup of the same ZIP
// texts in the same run. Targets: a
// zone within 5 times the array lookup, and a whole chart for one origin in under 5 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/queue.hpp"
#include "sectorgrid/src/zone_chart.hpp"
#include "sectorgrid/src/zone_library.hpp"

namespace {

using qm::sectorgrid::ZoneLibrary;

// The build's program folder, where the shipped ZoneChart.tps lies: bin beside bench/.
std::string binFolder() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin")
               .string() +
           "/";
}

ZoneLibrary& shippedLibrary() {
    static const qm::rt::ScopedDebugHook quiet([](const std::string&) {});
    static std::unique_ptr<ZoneLibrary> lib = [] {
        auto l = std::make_unique<ZoneLibrary>(qm::sectorgrid::Folders{binFolder(), ""});
        l->setup(qm::rt::CommandLine());
        return l;
    }();
    return *lib;
}

TYPZCQUERY query(const char* from, const char* to) {
    TYPZCQUERY q = qm::sectorgrid::clearedZoneQuery();
    q.EFFECTIVEDATE = qm::rt::date(3, 1, 2022);
    q.FROMZIP5 = from;
    q.TOZIP5 = to;
    return q;
}

// Random pairs of ZIP Codes whose zone the shipped chart computes (a fixed seed, so that every
// run times the same pairs), more of them than the caches hold of the matrices' rows.
constexpr size_t kPairCount = 1 << 14;

std::vector<TYPZCQUERY> pairQueries() {
    static const std::vector<TYPZCQUERY> queries = [] {
        std::vector<TYPZCQUERY> out;
        std::mt19937 random(20221);
        std::uniform_int_distribution<int> zip(500, 99999);
        ZoneLibrary& lib = shippedLibrary();
        for (int tries = 0; out.size() < kPairCount && tries < 100 * static_cast<int>(kPairCount);
             ++tries) {
            char from[6];
            char to[6];
            std::snprintf(from, sizeof from, "%05d", zip(random));
            std::snprintf(to, sizeof to, "%05d", zip(random));
            TYPZCQUERY q = query(from, to);
            if (lib.computeZone(q) == 1) {
                out.push_back(query(from, to));
            }
        }
        return out;
    }();
    return queries;
}

void BM_ComputeZone(benchmark::State& state) {
    ZoneLibrary& lib = shippedLibrary();
    std::vector<TYPZCQUERY> queries = pairQueries();
    if (queries.size() < kPairCount) {
        state.SkipWithError("the shipped chart computes too few pairs");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.computeZone(queries[i % kPairCount]));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    if (TYPZCQUERY q = query("60601", "90001"); lib.computeZone(q) != 1) {
        state.SkipWithError("the shipped zone data file did not compute");
    }
}

// The anchor: the same ZIP texts read as numbers (digits only, as the library reads them) and
// their prefixes' zone taken from a plain array.
int prefixOf(const qm::rt::FixedText<5>& zip) {
    int n = 0;
    for (const char c : zip.view()) {
        if (c < '0' || c > '9') {
            return -1;
        }
        n = n * 10 + (c - '0');
    }
    return n / 100;
}

void BM_ArrayLookup(benchmark::State& state) {
    static const std::vector<int16_t> zones(1000 * 1000, 4);
    const std::vector<TYPZCQUERY> queries = pairQueries();
    size_t i = 0;
    for (auto _ : state) {
        const TYPZCQUERY& q = queries[i % queries.size()];  // the same pairs, in the same order
        const int from = prefixOf(q.FROMZIP5);
        const int to = prefixOf(q.TOZIP5);
        benchmark::DoNotOptimize(from < 0 || to < 0 ? int16_t{-1}
                                                    : zones[static_cast<size_t>(from * 1000 + to)]);
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ArrayLookup);

// Four threads at once as well: a host may compute on several, and none should wait for another.
BENCHMARK(BM_ComputeZone)->Threads(1)->Threads(4);

void BM_WholeChart(benchmark::State& state) {
    ZoneLibrary& lib = shippedLibrary();
    qm::rt::Queue<ZCCHARTROW> rows;
    std::string header;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            qm::sectorgrid::makeChart(lib, qm::rt::date(3, 1, 2022), 60601, header, rows));
    }
    if (rows.count() == 0) {
        state.SkipWithError("the chart is empty");
    }
}
BENCHMARK(BM_WholeChart)->Unit(benchmark::kMillisecond);

}  // namespace
