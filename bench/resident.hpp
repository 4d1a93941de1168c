// The resident memory of the running process (VmRSS), for the benchmarks that tell what the
// engine holds. Header only: the host child links nothing of the suite.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace qm::bench {

inline long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

}  // namespace qm::bench
