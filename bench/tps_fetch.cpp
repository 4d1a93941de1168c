// A fetch by full key on a warm table: the look-up every rating makes. Target: at least
// 300,000 fetches a second on one core.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "platform/tps/writer.hpp"

namespace {

using namespace qm::tps;

// A zoned weight table of fifteen rate cases, 70 weight steps each.
TableSchema zonedSchema() {
    // Field order counts here: RTTBLCODE is field 0 and WEIGHT field 1, so the constructor's loop
    // from field 2 reaches the postage fields alone.
    return {"Priority$Retail",
            "PRIRETAIL",
            {str("RTTBLCODE", 7), real("WEIGHT"), real("POSTAGE:ZONESL12"), real("POSTAGE:ZONE3"),
             real("POSTAGE:ZONE4"), real("POSTAGE:ZONE5"), real("POSTAGE:ZONE6"),
             real("POSTAGE:ZONE7"), real("POSTAGE:ZONE8"), real("POSTAGE:ZONE9")},
            {"RTTBLCODE", "WEIGHT"}};
}

// Gives RATE014 for 0 up to RATE028 for 14, so each code fills the seven characters of RTTBLCODE.
std::string rateCase(int n) {
    return "RATE0" + std::to_string(14 + n);
}

class WarmTable {
  public:
    WarmTable() {
        // mkdtemp writes the folder's real name over the six X's, so it needs a named, writable
        // string.
        std::string t = (std::filesystem::temp_directory_path() / "h3-bench-XXXXXX").string();
        dir_ = ::mkdtemp(t.data());
        const std::string path = (dir_ / "Schedula.Tps").string();
        TableRows rows{zonedSchema(), {}};
        for (int rc = 0; rc < 15; ++rc) {
            for (int w = 1; w <= 70; ++w) {
                Record r(zonedSchema());
                r.setString("RTTBLCODE", rateCase(rc));
                r.setReal("WEIGHT", w);
                for (int z = 2; z < r.fieldCount(); ++z) {
                    // Each cell gets a value from its row and column: weight 10 in field 3 holds 7
                    // + 5 + 3 = 15.
                    r.setReal(z, 7.0 + w * 0.5 + z);
                }
                rows.rows.push_back(std::move(r));
            }
        }
        // The table is opened only if the file was written; either failure leaves ok_ false, which
        // both benchmarks check first.
        ok_ = writeFile(path, {rows}).ok() && table_.open(makeAddress(path, "Priority$Retail"));
    }
    ~WarmTable() { std::filesystem::remove_all(dir_); }

    bool ok() const { return ok_; }
    Table& table() { return table_; }

  private:
    std::filesystem::path dir_;
    Table table_{zonedSchema()};
    bool ok_ = false;
};

void BM_FetchByFullKey(benchmark::State& state) {
    WarmTable warm;
    if (!warm.ok()) {
        // SkipWithError does not leave the function, so the return must follow it.
        state.SkipWithError("could not build the table");
        return;
    }
    Table& t = warm.table();
    // The codes are built before the timed loop, so that no string formatting counts as fetch
    // time.
    std::vector<std::string> cases;
    for (int rc = 0; rc < 15; ++rc) {
        cases.push_back(rateCase(rc));
    }
    const int zone3 = t.record().index("POSTAGE:ZONE3");
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        t.record().setString("RTTBLCODE", cases[i % 15]);
        // The weight stays within the 1 to 70 the table holds: i = 11 gives 77 % 70 = 7, so weight
        // 8, beside case 11, RATE025.
        t.record().setReal("WEIGHT", static_cast<double>(1 + (i * 7) % 70));
        if (!t.fetch()) {
            state.SkipWithError("fetch failed");
            break;
        }
        // Summing a field of the fetched row, and handing the sum to DoNotOptimize below, keeps
        // the compiler from dropping the reads.
        sum += t.record().getReal(zone3);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FetchByFullKey);

void BM_MissingRow(benchmark::State& state) {
    WarmTable warm;
    if (!warm.ok()) {
        state.SkipWithError("could not build the table");
        return;
    }
    Table& t = warm.table();
    t.record().setString("RTTBLCODE", "RATE028");
    // RATE028 is the last rate case, so the code is found; the weight lies between steps 2 and 3,
    // so no row has the full key.
    t.record().setReal("WEIGHT", 2.4999999);
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.fetch());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MissingRow);

}  // namespace
