// Building a rate table through TARIFF_MAKERTTBLQUEUE on the shipped rate data file (build/bin,
// target rate_data): the table with the most rows of every designator and rate case, found
// before the timing, then built again and again into the same queue.
// Target: under 20 ms a table.
//
// Beside it, in the same run, the walk of the same rows through a read-only handle of the
// keyed-file layer (one statement step a row), the way the table was once read: the build
// reads them from the engine's in-memory copy of the table, which the ratings read, instead.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/shipped_rates.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/display/rate_table_choices.hpp"
#include "tariffcore/src/display/row_builders.hpp"
#include "tariffcore/tariffcore.h"

namespace {

using qm::bench::shippedDataFile;
using qm::bench::startEngine;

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

// The query of the table with the most rows, built once into `rows`; its row count in `most`.
TYPRTQUERYDATA largestTable(qm::rt::RegisteredQueue<RTTBL_QUEUE>& rows, size_t& most) {
    const auto handle = static_cast<uint32_t>(rows.handle());
    TYPRTQUERYDATA largest{};
    most = 0;
    for (const qm::tariff::display::TableChoice& c : qm::tariff::display::tableChoices()) {
        for (int rc = qm::tariff::kFirstRateCase; rc <= qm::tariff::kLastRateCase; ++rc) {
            TYPRTQUERYDATA q = ratedQuery(c, rc, handle);
            if (TARIFF_MAKERTTBLQUEUE(&q) == 1 && rows.queue().count() > most) {
                most = rows.queue().count();
                largest = ratedQuery(c, rc, handle);
            }
        }
    }
    return largest;
}

void BuildLargestRateTable(benchmark::State& state) {
    if (!startEngine(state)) {
        return;
    }
    const qm::rt::ScopedMessageHook quiet(
        [](const qm::rt::MessageRequest&) { return qm::rt::Button::Ok; });
    qm::rt::RegisteredQueue<RTTBL_QUEUE> rows;
    size_t most = 0;
    const TYPRTQUERYDATA largest = largestTable(rows, most);
    for (auto _ : state) {
        TYPRTQUERYDATA q = largest;
        benchmark::DoNotOptimize(TARIFF_MAKERTTBLQUEUE(&q));
    }
    state.counters["rows"] = static_cast<double>(most);
    state.counters["designator"] = largest.W_TPSRATETABLEDESIGNATION;
    state.SetLabel(std::string(largest.O_RATECASEUSED.view()));
}
BENCHMARK(BuildLargestRateTable)->Unit(benchmark::kMicrosecond);

// The rows of the largest table's rate case walked through a read-only handle, row by row.
void WalkItsRowsThroughAHandle(benchmark::State& state) {
    if (!startEngine(state)) {
        return;
    }
    const qm::rt::ScopedMessageHook quiet(
        [](const qm::rt::MessageRequest&) { return qm::rt::Button::Ok; });
    qm::rt::RegisteredQueue<RTTBL_QUEUE> rows;
    size_t most = 0;
    TYPRTQUERYDATA largest = largestTable(rows, most);
    TARIFF_MAKERTTBLQUEUE(&largest);  // the rate case the table shows
    const auto* choice = qm::tariff::display::chooseTable(largest);
    const auto* builder =
        choice == nullptr ? nullptr : qm::tariff::display::findBuilder(choice->builder);
    const qm::tps::TableSchema* schema =
        builder == nullptr ? nullptr : qm::tariff::findRateTable(builder->table());
    qm::tps::Table table(schema == nullptr ? qm::tps::TableSchema{} : *schema);
    if (schema == nullptr || !table.open(qm::tps::makeAddress(shippedDataFile(), schema->name))) {
        state.SkipWithError("the largest table cannot be opened");
        return;
    }
    const std::string rateCase(largest.O_RATECASEUSED.view());
    size_t walked = 0;
    for (auto _ : state) {
        walked = 0;
        table.record().clear();
        table.record().setString("RTTBLCODE", rateCase);
        table.setToKey(1);
        while (table.next() && table.record().getString("RTTBLCODE") == rateCase) {
            benchmark::DoNotOptimize(table.record().data());
            ++walked;
        }
    }
    state.counters["rows"] = static_cast<double>(walked);
    state.SetLabel(std::string(schema->name) + " " + rateCase);
}
BENCHMARK(WalkItsRowsThroughAHandle)->Unit(benchmark::kMicrosecond);

}  // namespace
