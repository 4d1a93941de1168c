// Zone computations on the zone data file the build ships, loaded as a host program's load
// would load it. Targets: at least 1,000,000 computations a second on one core, and a whole
// chart for one origin in under 5 ms.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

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

void BM_ComputeZone(benchmark::State& state) {
    ZoneLibrary& lib = shippedLibrary();
    const char* pairs[][2] = {
        {"60601", "90001"}, {"10001", "33101"}, {"98101", "04101"}, {"75201", "60601"}};
    size_t i = 0;
    for (auto _ : state) {
        TYPZCQUERY q = query(pairs[i % 4][0], pairs[i % 4][1]);
        benchmark::DoNotOptimize(lib.computeZone(q));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    if (TYPZCQUERY q = query("60601", "90001"); lib.computeZone(q) != 1) {
        state.SkipWithError("the shipped zone data file did not compute");
    }
}
BENCHMARK(BM_ComputeZone);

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
