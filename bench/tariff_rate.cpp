// Media Mail ratings through TARIFF_COMPUTERATE on the shipped rate data file (build/bin,
// target rate_data): the whole path of a rating, from the group checks to the table read.
// Target: at least 100,000 ratings per second on one core.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>

#include "platform/runtime/dates.hpp"
#include "tariffcore/core/engine.hpp"
#include "tariffcore/tariffcore.h"

namespace {

std::string shippedDataFile() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "bin" / "Schedula.Tps").string();
}

TYPRTQUERYDATA mediaParcel(double pounds) {
    TYPRTQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    q.H_EFFECTIVEDATE = qm::rt::date(3, 1, 2023);
    q.H_PRICETYPE = "101";
    q.I_MAILCLASS = "209";
    q.I_MAILPIECE = "304";
    q.I_MAILPREPARATION = "401";
    q.I_MAILSORT = "506";
    q.I_MAILENTRY = "601";
    q.I_WEIGHT = pounds;
    q.I_WEIGHTCODE = 3;
    return q;
}

void MediaMailComputeRate(benchmark::State& state) {
    const std::string file = shippedDataFile();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("build the rate_data target first (build/bin/Schedula.Tps)");
        return;
    }
    qm::tariff::Engine::instance().startWith(file);
    std::array<TYPRTQUERYDATA, 8> pieces{};
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i] = mediaParcel(0.4 + 8.7 * static_cast<double>(i));  // 1 to 62 pounds
    }
    size_t i = 0;
    for (auto _ : state) {
        TYPRTQUERYDATA q = pieces[i++ % pieces.size()];
        benchmark::DoNotOptimize(TARIFF_COMPUTERATE(&q, 0));
        if (q.H_COMPLETIONCODE != 1) {
            state.SkipWithError(q.H_ERRORDIAGNOSTIC.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(q.O_POSTAGE);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(MediaMailComputeRate);

}  // namespace
