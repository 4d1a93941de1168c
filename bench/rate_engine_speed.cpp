// The rate engine's speed on the shipped rate data, with the priced queries of the golden
// corpus (tariffcore/golden): ratings per second for each family on one core, beside raw SQLite
// point lookups of exactly the rows those ratings read (statements prepared once, on the same
// file read into memory); a mixed workload of every family, beside the rows of the same
// ratings looked up in a std::unordered_map by their key; the mixed workload on 1, 2, 4 and 8
// threads; the same on a data file ten times larger; the cold start (opening the data file to
// the first rating) and the memory the open engine holds. The table at the end puts the ratios
// side by side, with the load average of the machine at the time.
//
// Figures per core are in CPU time, those of the threads in real time (the machine may be
// shared: read them with the load average printed beside them).
//
// Goals: every family at least as fast as the raw lookups of its rows; 600,000 ratings per
// second per core across the families; 8 threads at least 3 times one thread; cold start under
// 15 ms; memory under 10 MB; the larger file at most a third more per rating.
//
//   build/bench/bench_rate_engine_speed [--benchmark_min_time=0.2]

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "bench/resident.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/golden/golden_ratings.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"

namespace {

using qm::tariff::Engine;
using qm::tariff::RowRead;
using qm::tariff::golden::GoldenRating;
using qm::tariff::golden::Kind;

std::string shippedDataFile() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "bin" / "Schedula.Tps").string();
}

// ---- the raw SQLite side -----------------------------------------------------------------

// One connection to a copy of the file in memory, with a prepared statement per table and key.
class RawReader {
  public:
    explicit RawReader(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(f), {}};
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        std::memcpy(copy, bytes.data(), bytes.size());
        sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        const auto n = static_cast<sqlite3_int64>(bytes.size());
        sqlite3_deserialize(db_, "main", copy, n, n,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    }
    ~RawReader() {
        for (auto& [sql, st] : statements_) {
            sqlite3_finalize(st);
        }
        sqlite3_close(db_);
    }
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;

    struct Lookup {
        sqlite3_stmt* statement;
        RowRead read;
    };

    Lookup lookupOf(const RowRead& r) {
        std::string sql = "SELECT * FROM \"" + r.table + "\" WHERE \"RTTBLCODE\" = ?1";
        for (size_t i = 0; i < r.key.size(); ++i) {
            sql += " AND \"" + std::string(r.key[i].field) + "\" = ?" + std::to_string(i + 2);
        }
        sqlite3_stmt*& st = statements_[sql];
        if (st == nullptr) {
            sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        }
        return {st, r};
    }

    // Binds, steps, reads every column of the row and resets: what a reader of the row does.
    static double run(const Lookup& l) {
        double sum = 0;
        forEachColumn(l, [&sum](double v) { sum += v; });
        return sum;
    }

    // The row's columns as run() reads them (a text stands in by its length).
    std::vector<double> columnsOf(const RowRead& r) {
        std::vector<double> out;
        forEachColumn(lookupOf(r), [&out](double v) { out.push_back(v); });
        return out;
    }

  private:
    template <class Column>
    static void forEachColumn(const Lookup& l, Column&& column) {
        sqlite3_stmt* st = l.statement;
        sqlite3_bind_text(st, 1, l.read.rateCase.data(), static_cast<int>(l.read.rateCase.size()),
                          SQLITE_STATIC);
        for (size_t i = 0; i < l.read.key.size(); ++i) {
            const auto& v = l.read.key[i].value;
            const int p = static_cast<int>(i) + 2;
            if (const double* d = std::get_if<double>(&v)) {
                sqlite3_bind_double(st, p, *d);
            } else {
                sqlite3_bind_int(st, p, std::get<int32_t>(v));
            }
        }
        if (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                column(sqlite3_column_type(st, c) == SQLITE_TEXT
                           ? static_cast<double>(sqlite3_column_bytes(st, c))
                           : sqlite3_column_double(st, c));
            }
        }
        sqlite3_reset(st);
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// ---- the hash side -----------------------------------------------------------------------

// The rows the ratings read, each held as its columns in a std::unordered_map under a text of
// its table, rate case and key values: the least a reader of those rows can do per rating.
class HashReader {
  public:
    explicit HashReader(const std::vector<std::vector<RowRead>>& readsPerRating) {
        RawReader raw(shippedDataFile());
        for (const auto& reads : readsPerRating) {
            std::vector<std::string> keys;
            for (const RowRead& r : reads) {
                std::string key = keyOf(r);
                if (!rows_.contains(key)) {
                    rows_.emplace(key, raw.columnsOf(r));
                }
                keys.push_back(std::move(key));
            }
            keysPerRating_.push_back(std::move(keys));
        }
    }

    size_t ratings() const { return keysPerRating_.size(); }

    // Looks up every row rating `i` reads and reads each of its columns.
    double run(size_t i) const {
        double sum = 0;
        for (const std::string& key : keysPerRating_[i]) {
            const auto it = rows_.find(key);
            for (const double v : it->second) {
                sum += v;
            }
        }
        return sum;
    }

  private:
    static std::string keyOf(const RowRead& r) {
        std::string key = r.table;
        key += '\0';
        key += r.rateCase;
        for (const auto& part : r.key) {
            key += '\0';
            key += part.field;
            key += '=';
            std::visit([&key](auto v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); },
                       part.value);
        }
        return key;
    }

    std::unordered_map<std::string, std::vector<double>> rows_;
    std::vector<std::vector<std::string>> keysPerRating_;
};

// ---- the workloads -----------------------------------------------------------------------

struct Workloads {
    std::map<std::string, std::vector<GoldenRating>> byFamily;
    std::map<std::string, std::vector<std::vector<RowRead>>> readsByFamily;
    std::vector<GoldenRating> mixed;
    std::vector<std::vector<RowRead>> readsMixed;  // the rows each of `mixed` reads
};

Workloads& workloads() {
    static Workloads w;
    return w;
}

void loadWorkloads(const std::string& dataFile) {
    Workloads& w = workloads();
    const auto corpus = qm::tariff::golden::readGolden(QM_GOLDEN_FILE);
    if (!corpus) {
        return;
    }
    Engine::instance().startWith(dataFile);
    std::vector<std::pair<GoldenRating, std::vector<RowRead>>> mixed;
    for (const GoldenRating& g : *corpus) {
        const std::string family = qm::tariff::golden::familyOf(g);
        if (g.result != 1 || family.empty()) {
            continue;
        }
        GoldenRating now = g;
        std::vector<RowRead> reads;
        Engine::watchReads(&reads);
        qm::tariff::golden::rate(now);
        Engine::watchReads(nullptr);
        w.byFamily[family].push_back(g);
        w.readsByFamily[family].push_back(reads);
        mixed.emplace_back(g, std::move(reads));
    }
    std::shuffle(mixed.begin(), mixed.end(), std::mt19937(7));
    for (auto& [g, reads] : mixed) {
        w.mixed.push_back(std::move(g));
        w.readsMixed.push_back(std::move(reads));
    }
}

// Rates the queries in turn from `from` on; a rating whose result differs from the recorded
// one ends the run.
void rateInTurn(benchmark::State& state, const std::vector<GoldenRating>& queries, size_t from) {
    if (queries.empty()) {
        state.SkipWithError("no queries: build rate_data and check the golden file");
        return;
    }
    GoldenRating g = queries.front();
    size_t i = from;
    for (auto _ : state) {
        const GoldenRating& src = queries[i++ % queries.size()];
        g.kind = src.kind;
        g.computeExtras = src.computeExtras;
        g.output = src.input;
        if (g.kind == Kind::Rate) {
            g.result = TARIFF_COMPUTERATE(reinterpret_cast<TYPRTQUERYDATA*>(g.output.data()),
                                          g.computeExtras);
        } else {
            g.result =
                TARIFF_COMPUTEPERIODICALS(reinterpret_cast<TYPPERIODQUERYDATA*>(g.output.data()),
                                          static_cast<int32_t>(g.output.size()));
        }
        if (g.result != src.result) {
            state.SkipWithError("a rating gave another result than recorded");
            break;
        }
        benchmark::DoNotOptimize(g.output.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void rateFamily(benchmark::State& state, const std::string& family) {
    Engine::instance().startWith(shippedDataFile());
    rateInTurn(state, workloads().byFamily[family], 0);
}

void rawFamily(benchmark::State& state, const std::string& family) {
    RawReader raw(shippedDataFile());
    std::vector<std::vector<RawReader::Lookup>> lookups;
    for (const auto& reads : workloads().readsByFamily[family]) {
        std::vector<RawReader::Lookup> one;
        for (const RowRead& r : reads) {
            one.push_back(raw.lookupOf(r));
        }
        lookups.push_back(std::move(one));
    }
    if (lookups.empty()) {
        state.SkipWithError("no queries");
        return;
    }
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        for (const RawReader::Lookup& l : lookups[i++ % lookups.size()]) {
            sum += RawReader::run(l);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void Mixed(benchmark::State& state) {
    Engine::instance().startWith(shippedDataFile());
    rateInTurn(state, workloads().mixed, 0);
}

// The anchor of Mixed: the rows of the same ratings, in the same order, from a hash.
void HashLookupMixed(benchmark::State& state) {
    const HashReader hash(workloads().readsMixed);
    if (hash.ratings() == 0) {
        state.SkipWithError("no queries");
        return;
    }
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        sum += hash.run(i++ % hash.ratings());
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void MixedThreads(benchmark::State& state) {
    if (state.thread_index() == 0) {
        Engine::instance().startWith(shippedDataFile());
    }
    const auto& mixed = workloads().mixed;
    rateInTurn(state, mixed, mixed.size() / 8 * static_cast<size_t>(state.thread_index()));
}

// ---- the file ten times larger -------------------------------------------------------------

// The shipped file with nine more copies of every rate-case row under rate-case codes that no
// query names ("Z1TE020" ... "Z9TE020"), so every table is ten times as long.
class TenfoldFile {
  public:
    TenfoldFile() {
        std::string t = (std::filesystem::temp_directory_path() / "qm-tenfold-XXXXXX").string();
        dir_ = ::mkdtemp(t.data());
        path_ = (dir_ / "Schedula.Tps").string();
        std::filesystem::copy_file(shippedDataFile(), path_);
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string& table : tablesWithRateCase(db)) {
            const std::vector<std::string> cols = columnsOf(db, table);
            for (int k = 1; k <= 9; ++k) {
                std::string select;
                for (const std::string& c : cols) {
                    select += select.empty() ? "" : ", ";
                    select += c == "RTTBLCODE"
                                  ? "'Z" + std::to_string(k) + "' || substr(\"RTTBLCODE\", 3)"
                                  : "\"" + c + "\"";
                }
                const std::string sql = "INSERT INTO \"" + table + "\" SELECT " + select +
                                        " FROM \"" + table + "\" WHERE \"RTTBLCODE\" LIKE 'RATE%'";
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~TenfoldFile() { std::filesystem::remove_all(dir_); }
    TenfoldFile(const TenfoldFile&) = delete;
    TenfoldFile& operator=(const TenfoldFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    static std::vector<std::string> tablesWithRateCase(sqlite3* db) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT m.name FROM sqlite_schema m, pragma_table_info(m.name) c "
                           "WHERE m.type = 'table' AND c.name = 'RTTBLCODE'",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    }
    static std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    }

    std::filesystem::path dir_;
    std::string path_;
};

void MixedTenfoldFile(benchmark::State& state) {
    static TenfoldFile big;
    Engine::instance().startWith(big.path());
    rateInTurn(state, workloads().mixed, 0);
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(big.path())) / (1024.0 * 1024.0);
}

// ---- cold start and memory ----------------------------------------------------------------

void ColdStart(benchmark::State& state) {
    const std::string file = shippedDataFile();
    const auto& mixed = workloads().mixed;
    if (mixed.empty()) {
        state.SkipWithError("no queries");
        return;
    }
    for (auto _ : state) {
        Engine::instance().epilogue();
        Engine::instance().startWith(file);
        GoldenRating g = mixed.front();
        qm::tariff::golden::rate(g);
        benchmark::DoNotOptimize(g.output.data());
    }
}

// What the engine, opened again in this process, holds after one rating of every family: the
// frozen rows of the rate cases those ratings read and SQLite's own, as the malloc heap counts
// them, and the resident memory the open added (heap pages; the copy of the file lies in the
// memory of the copy let go of, which stays resident between the two). What a new process
// holds: bench_host_start.
struct EngineMemory {
    double heapMb = 0;
    double residentMb = 0;
};

EngineMemory engineMemory() {
    Engine::instance().epilogue();
    if (!workloads().mixed.empty()) {
        // A thread lets go of the rows it last read at its next read: this one, on closed tables.
        GoldenRating g = workloads().mixed.front();
        qm::tariff::golden::rate(g);
    }
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    const long residentBefore = qm::bench::residentKb();
    Engine::instance().startWith(shippedDataFile());
    for (const auto& [family, queries] : workloads().byFamily) {
        GoldenRating g = queries.front();
        qm::tariff::golden::rate(g);
    }
    const size_t after = mallinfo2().uordblks;
    return {static_cast<double>(after - std::min(after, before)) / (1024.0 * 1024.0),
            static_cast<double>(std::max(0L, qm::bench::residentKb() - residentBefore)) / 1024.0};
}

// ---- the summary -------------------------------------------------------------------------

// The console's form: colour only on a terminal, and not when --benchmark_color turns it off
// (Google Benchmark reads that flag for its own reporter only, never for one it is handed).
// Read before benchmark::Initialize, which takes its flags out of the arguments.
benchmark::ConsoleReporter::OutputOptions consoleOptions(int argc, char** argv) {
    bool colour = isatty(STDOUT_FILENO) != 0;
    constexpr std::string_view kFlag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kFlag.size()) != kFlag) {
            continue;
        }
        std::string value(arg.substr(kFlag.size()));
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* off : {"0", "f", "false", "n", "no", "off"}) {
            colour = colour && value != off;
        }
    }
    return colour ? benchmark::ConsoleReporter::OO_ColorTabular
                  : benchmark::ConsoleReporter::OO_Tabular;
}

class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Run with repetitions, the median of each benchmark's repetitions stands for it.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if ((r.run_type != Run::RT_Iteration && !median) || r.error_occurred) {
                continue;
            }
            Figure& f = figures_[r.run_name.str()];
            if (f.fromMedian && !median) {
                continue;
            }
            f.fromMedian = median;
            if (const auto it = r.counters.find("items_per_second"); it != r.counters.end()) {
                f.perSecond = it->second;
            }
            f.realMs = r.iterations > 0
                           ? r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations)
                           : 0.0;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary(const EngineMemory& memory) const {
        std::printf("\nrate engine speed (load average %s)\n", loadAverage().c_str());
        std::printf("%-20s %14s %14s %8s\n", "family", "ratings/s", "raw rows/s", "ratio");
        double slowest = 1e30;
        for (const auto& [family, queries] : workloads().byFamily) {
            const double engine = perSecond("Rate/" + family);
            const double raw = perSecond("RawSqlite/" + family);
            slowest = std::min(slowest, raw > 0 ? engine / raw : 0.0);
            std::printf("%-20s %14.0f %14.0f %8.2f\n", family.c_str(), engine, raw,
                        raw > 0 ? engine / raw : 0.0);
        }
        const double core = perSecond("Mixed");
        const double one = perSecond("MixedThreads/real_time/threads:1");
        std::printf("lowest family ratio to raw SQLite: %.2f (goal >= 1)\n", slowest);
        std::printf("mixed, one core: %.0f ratings/s (goal >= 600000)\n", core);
        const double hash = perSecond("HashLookupMixed");
        std::printf(
            "the same ratings' rows from a std::unordered_map: %.0f ratings/s, the rating "
            "%.1f x the time\n",
            hash, core > 0 ? hash / core : 0.0);
        std::printf("mixed, 1 thread: %.0f ratings/s in real time\n", one);
        for (const int t : {2, 4, 8}) {
            const double n = perSecond("MixedThreads/real_time/threads:" + std::to_string(t));
            std::printf("mixed, %d threads: %.0f ratings/s, %.2f x one thread\n", t, n,
                        one > 0 ? n / one : 0.0);
        }
        const double big = perSecond("MixedTenfoldFile");
        std::printf(
            "file ten times larger: %.0f ratings/s, %.2f x the time per rating "
            "(goal <= 1.33)\n",
            big, big > 0 ? core / big : 0.0);
        std::printf(
            "re-open of the data file to the first rating, library loaded: %.2f ms (a new "
            "process: bench_host_start)\n",
            realMs("ColdStart"));
        std::printf(
            "engine memory after a rating of every family, opened again in this process: "
            "%.2f MB resident added, %.2f MB malloc heap (a new process: bench_host_start)\n",
            memory.residentMb, memory.heapMb);
    }

  private:
    struct Figure {
        double perSecond = 0;
        double realMs = 0;
        bool fromMedian = false;
    };

    double perSecond(const std::string& name) const {
        const auto it = figures_.find(name);
        return it == figures_.end() ? 0.0 : it->second.perSecond;
    }
    double realMs(const std::string& name) const {
        const auto it = figures_.find(name);
        return it == figures_.end() ? 0.0 : it->second.realMs;
    }
    static std::string loadAverage() {
        std::ifstream f("/proc/loadavg");
        std::string one, five, fifteen;
        f >> one >> five >> fifteen;
        return one + " " + five + " " + fifteen;
    }

    std::map<std::string, Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string file = shippedDataFile();
    if (!std::filesystem::exists(file)) {
        std::fprintf(stderr, "build the rate_data target first (%s)\n", file.c_str());
        return 1;
    }
    loadWorkloads(file);
    // Measured first, in a process whose heap holds no freed pages for the engine to reuse.
    const EngineMemory memory = engineMemory();
    for (const auto& [family, queries] : workloads().byFamily) {
        benchmark::RegisterBenchmark(("Rate/" + family).c_str(), rateFamily, family);
        benchmark::RegisterBenchmark(("RawSqlite/" + family).c_str(), rawFamily, family);
    }
    benchmark::RegisterBenchmark("Mixed", Mixed);
    benchmark::RegisterBenchmark("HashLookupMixed", HashLookupMixed);
    benchmark::RegisterBenchmark("MixedThreads", MixedThreads)
        ->Threads(1)
        ->Threads(2)
        ->Threads(4)
        ->Threads(8)
        ->UseRealTime();
    benchmark::RegisterBenchmark("MixedTenfoldFile", MixedTenfoldFile);
    benchmark::RegisterBenchmark("ColdStart", ColdStart)->Unit(benchmark::kMillisecond);

    SummaryReporter reporter(consoleOptions(argc, argv));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(memory);
    benchmark::Shutdown();
    return 0;
}
