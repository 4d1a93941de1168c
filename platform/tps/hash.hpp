#pragma once
// A hash of a few bytes (a key of a few fields, a table name), read eight bytes at a time: a
// look-up in memory costs little more than its hash, so the hash must cost little.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm::tps {

inline uint64_t hashBytes(const char* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    const auto mix = [&h](uint64_t word) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;  // so that the next word cannot undo this one's high bits
    };
    // Every bit into the low ones, which choose the slot: keys often differ only in their high
    // bits (a weight's exponent).
    const auto finish = [&h] {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    };
    uint64_t word = 0;
    if (n < 8) {
        for (size_t i = 0; i < n; ++i) {
            word = (word << 8) | static_cast<unsigned char>(p[i]);
        }
        mix(word);
        return finish();
    }
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(&word, p + i, sizeof word);
        mix(word);
    }
    if (i < n) {  // the last eight bytes, overlapping the word before: no load of a variable size
        std::memcpy(&word, p + n - 8, sizeof word);
        mix(word);
    }
    return finish();
}

}  // namespace qm::tps
