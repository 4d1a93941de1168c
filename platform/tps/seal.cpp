#include "platform/tps/seal.hpp"

#include <cstring>

namespace qm::tps {

namespace {

// Offsets in the SQLite header (its file format's own).
constexpr std::size_t kChangeCounter = 24;
constexpr std::size_t kUserVersion = 60;
constexpr std::size_t kApplicationId = 68;
constexpr std::size_t kVersionValidFor = 92;
constexpr std::size_t kHeaderSize = 100;

uint32_t word(const unsigned char* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

void putWord(unsigned char* at, uint32_t v) {
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
}

// A 64-bit digest of the image with the seal's own words taken as 0. Four lanes of eight
// bytes, each multiplied and folded on its own, so that a file of a few megabytes costs well
// under a millisecond; every bit of the input reaches every bit of the result.
uint64_t digestOf(const unsigned char* image, std::size_t size) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {kMul ^ size, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                        0x27D4EB2F165667C5ull};
    const auto mix = [](uint64_t h, uint64_t w) {
        h = (h ^ w) * kMul;
        return h ^ (h >> 29);
    };
    const auto load = [image, size](std::size_t at) {
        uint64_t w = 0;
        for (std::size_t i = 0; i < 8 && at + i < size; ++i) {
            const std::size_t p = at + i;
            const bool sealWord = (p >= kUserVersion && p < kUserVersion + 4) ||
                                  (p >= kApplicationId && p < kApplicationId + 4);
            w |= uint64_t{sealWord ? 0u : image[p]} << (8 * i);
        }
        return w;
    };
    std::size_t at = 0;
    // The header, word by word with the seal's words cleared; then the rest at full speed.
    for (; at < kHeaderSize + 4 && at < size; at += 8) {
        lane[(at / 8) % 4] = mix(lane[(at / 8) % 4], load(at));
    }
    for (; at + 32 <= size; at += 32) {
        for (int i = 0; i < 4; ++i) {
            uint64_t w = 0;
            std::memcpy(&w, image + at + 8 * static_cast<std::size_t>(i), sizeof w);
            lane[i] = mix(lane[i], w);
        }
    }
    for (; at < size; at += 8) {
        lane[0] = mix(lane[0], load(at));
    }
    uint64_t h = lane[0];
    for (int i = 1; i < 4; ++i) {
        h = mix(h, lane[i]);
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

bool asBuilt(const unsigned char* image) {
    return word(image + kChangeCounter) == 0 && word(image + kVersionValidFor) == 0;
}

}  // namespace

void sealImage(unsigned char* image, std::size_t size) {
    if (size < kHeaderSize) {
        return;
    }
    putWord(image + kChangeCounter, 0);
    putWord(image + kVersionValidFor, 0);
    uint64_t d = digestOf(image, size);
    if (d == 0) {
        d = 1;  // 0 in both words is no seal
    }
    putWord(image + kUserVersion, static_cast<uint32_t>(d >> 32));
    putWord(image + kApplicationId, static_cast<uint32_t>(d));
}

Seal sealOf(const unsigned char* image, std::size_t size) {
    if (size < kHeaderSize || !asBuilt(image)) {
        return Seal::None;
    }
    const uint64_t stored =
        uint64_t{word(image + kUserVersion)} << 32 | word(image + kApplicationId);
    if (stored == 0) {
        return Seal::None;
    }
    uint64_t d = digestOf(image, size);
    if (d == 0) {
        d = 1;
    }
    return d == stored ? Seal::Sound : Seal::Broken;
}

}  // namespace qm::tps
