// A rate query group as a host hands it to the rate engine, rated on the shipped rate data
// file. The first byte chooses whether the extras are computed and whether the group's
// version and size are set right (so that the fuzzer gets past the group checks); the rest
// are the group's bytes. A rating that reports success gives a postage that is a price.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "fuzz/check.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fuzz programs lie in the build's fuzz folder, the rate data file in its bin folder.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    qm::tariff::Engine::instance().startWith(
        (exe.parent_path().parent_path() / "bin" / "Schedula.Tps").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qm::fuzz::require;
    if (size == 0) {
        return 0;
    }
    TYPRTQUERYDATA q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    std::memcpy(static_cast<void*>(&q), data + 1, std::min(size - 1, sizeof q));
    if ((data[0] & 2) != 0) {
        q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
        q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    }
    TARIFF_COMPUTERATE(&q, static_cast<uint8_t>(data[0] & 1));
    if (q.H_COMPLETIONCODE == 1) {
        require(std::isfinite(q.O_POSTAGE) && q.O_POSTAGE >= 0, "a postage that is a price");
    }
    return 0;
}
