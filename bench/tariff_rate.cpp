// Ratings through TARIFF_COMPUTERATE on the shipped rate data file (build/bin, target
// rate_data): the whole path of a rating, from the group checks to the table read.
// Targets on one core: Media Mail at least 100,000 ratings per second, Marketing Mail letters
// and flats at least 200,000.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>

#include "platform/runtime/dates.hpp"
#include "tariffcore/src/core/engine.hpp"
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

// Marketing Mail: a letter or a flat by its preparation and sort, priced by the piece up to the
// piece-price limit and by the piece and the pound above it.
TYPRTQUERYDATA marketingPiece(const char* piece, const char* preparation, const char* sort,
                              const char* entry, double ounces) {
    TYPRTQUERYDATA q = mediaParcel(0.0);
    q.H_PRICETYPE = "102";
    q.I_MAILCLASS = "205";
    q.I_MAILPIECE = piece;
    q.I_MAILPREPARATION = preparation;
    q.I_MAILSORT = sort;
    q.I_MAILENTRY = entry;
    q.I_WEIGHT = ounces;
    q.I_WEIGHTCODE = 2;
    return q;
}

// Rates the pieces in turn; a rating that fails ends the run with its diagnostic.
void ratePieces(benchmark::State& state, const std::array<TYPRTQUERYDATA, 8>& pieces) {
    const std::string file = shippedDataFile();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("build the rate_data target first (build/bin/Schedula.Tps)");
        return;
    }
    qm::tariff::Engine::instance().startWith(file);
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

void MediaMailComputeRate(benchmark::State& state) {
    std::array<TYPRTQUERYDATA, 8> pieces{};
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i] = mediaParcel(0.4 + 8.7 * static_cast<double>(i));  // 1 to 62 pounds
    }
    ratePieces(state, pieces);
}
BENCHMARK(MediaMailComputeRate);

void MarketingMailLettersComputeRate(benchmark::State& state) {
    ratePieces(state, {marketingPiece("301", "402", "509", "601", 3.0),
                       marketingPiece("301", "402", "501", "603", 2.0),
                       marketingPiece("301", "404", "511", "602", 3.9),
                       marketingPiece("301", "405", "514", "603", 6.5),
                       marketingPiece("301", "405", "510", "601", 12.0),
                       marketingPiece("301", "404", "502", "604", 9.0),
                       marketingPiece("301", "402", "512", "602", 1.0),
                       marketingPiece("301", "405", "522", "601", 3.0)});
}
BENCHMARK(MarketingMailLettersComputeRate);

void MarketingMailFlatsComputeRate(benchmark::State& state) {
    ratePieces(state, {marketingPiece("305", "402", "509", "602", 3.9),
                       marketingPiece("305", "402", "509", "602", 4.5),
                       marketingPiece("305", "403", "501", "604", 2.0),
                       marketingPiece("305", "403", "510", "601", 8.0),
                       marketingPiece("305", "402", "513", "603", 15.0),
                       marketingPiece("305", "402", "522", "601", 3.0),
                       marketingPiece("305", "403", "514", "602", 6.0),
                       marketingPiece("305", "402", "503", "603", 10.0)});
}
BENCHMARK(MarketingMailFlatsComputeRate);

}  // namespace
