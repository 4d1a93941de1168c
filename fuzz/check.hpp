#pragma once
// What a fuzz target asserts about a parser's result beyond "no crash": a broken promise
// aborts with its text, which the fuzzer and the corpus replay both report as a failure.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::fuzz {

inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

inline std::string_view textOf(const uint8_t* data, size_t size) {
    return size == 0 ? std::string_view()
                     : std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace qm::fuzz
