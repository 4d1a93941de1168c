// Building a rate table through TARIFF_MAKERTTBLQUEUE on the shipped rate data file (build/bin,
// target rate_data): the table with the most rows of every designator and rate case, found
// before the timing, then built again and again into the same queue.
// Target: under 20 ms a table.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/queue.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/display/rate_table_choices.hpp"
#include "tariffcore/tariffcore.h"

namespace {

std::string shippedDataFile() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "bin" / "Schedula.Tps").string();
}

TYPRTQUERYDATA ratedQuery(const qm::tariff::display::TableChoice& c, int rateCase, uint32_t queue) {
    TYPRTQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    q.H_EFFECTIVEDATE = qm::tariff::EffectiveDateOfRateCase(qm::tariff::rateCaseId(rateCase)) + 21;
    q.I_MAILPREPARATION = c.preparation.empty() ? std::string_view("401") : c.preparation;
    q.W_TPSRATETABLEDESIGNATION = c.designator;
    q.O_RATECASEUSED = qm::tariff::rateCaseId(rateCase);
    q.O_RATETBLQUEUEREF = queue;
    return q;
}

void BuildLargestRateTable(benchmark::State& state) {
    const std::string file = shippedDataFile();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("build the rate_data target first (build/bin/Schedula.Tps)");
        return;
    }
    qm::tariff::Engine::instance().startWith(file);
    const qm::rt::ScopedMessageHook quiet(
        [](const qm::rt::MessageRequest&) { return qm::rt::Button::Ok; });
    qm::rt::RegisteredQueue<RTTBL_QUEUE> rows;
    const auto handle = static_cast<uint32_t>(rows.handle());
    TYPRTQUERYDATA largest{};
    size_t most = 0;
    for (const qm::tariff::display::TableChoice& c : qm::tariff::display::tableChoices()) {
        for (int rc = qm::tariff::kFirstRateCase; rc <= qm::tariff::kLastRateCase; ++rc) {
            TYPRTQUERYDATA q = ratedQuery(c, rc, handle);
            if (TARIFF_MAKERTTBLQUEUE(&q) == 1 && rows.queue().count() > most) {
                most = rows.queue().count();
                largest = ratedQuery(c, rc, handle);
            }
        }
    }
    for (auto _ : state) {
        TYPRTQUERYDATA q = largest;
        benchmark::DoNotOptimize(TARIFF_MAKERTTBLQUEUE(&q));
    }
    state.counters["rows"] = static_cast<double>(most);
    state.counters["designator"] = largest.W_TPSRATETABLEDESIGNATION;
    state.SetLabel(std::string(largest.O_RATECASEUSED.view()));
}
BENCHMARK(BuildLargestRateTable)->Unit(benchmark::kMillisecond);

}  // namespace
