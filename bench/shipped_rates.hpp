// The shipped rate data file that the benchmarks of the rate engine run on, beside the programs
// in the build's bin folder.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tariffcore/src/core/engine.hpp"

namespace qm::bench {

inline std::string shippedDataFile() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "bin" / "Schedula.Tps").string();
}

// Starts the engine on the shipped file; without it the benchmark is skipped with the reason.
inline bool startEngine(benchmark::State& state) {
    const std::string file = shippedDataFile();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("build the rate_data target first (build/bin/Schedula.Tps)");
        return false;
    }
    qm::tariff::Engine::instance().startWith(file);
    return true;
}

}  // namespace qm::bench
