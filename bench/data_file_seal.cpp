// What the seal's check costs at start: the digest of each shipped data file's image (the
// check itself) beside the whole read-only open of the file that makes the image (read into
// memory, checked, opened by SQLite).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/runtime/file_replace.hpp"
#include "platform/tps/frozen_table.hpp"
#include "platform/tps/seal.hpp"

namespace {

std::string shipped(const char* name) {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "bin" / name).string();
}

void sealCheck(benchmark::State& state, const char* name) {
    std::string image;
    if (qm::rt::readWholeFile(shipped(name), image) != qm::rt::ReadResult::Ok) {
        state.SkipWithError("build the data files first (build/bin)");
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    if (qm::tps::sealOf(bytes, image.size()) != qm::tps::Seal::Sound) {
        state.SkipWithError("the file carries no sound seal");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::tps::sealOf(bytes, image.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

// The file opened read-only and let go again: each open reads the whole file into memory, checks
// its seal and has SQLite read its header, as a program's start does.
void wholeOpen(benchmark::State& state, const char* name) {
    const std::string path = shipped(name);
    if (!qm::tps::FrozenFile::open(path)) {
        state.SkipWithError("build the data files first (build/bin)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::tps::FrozenFile::open(path));
    }
}

}  // namespace

BENCHMARK_CAPTURE(sealCheck, Schedula, "Schedula.Tps")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sealCheck, ZoneChart, "ZoneChart.tps")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sealCheck, Countries, "COU.TPS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeOpen, Schedula, "Schedula.Tps")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeOpen, ZoneChart, "ZoneChart.tps")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeOpen, Countries, "COU.TPS")->Unit(benchmark::kMillisecond);
