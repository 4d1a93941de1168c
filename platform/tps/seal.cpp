#include "platform/tps/seal.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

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

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * kMul;
    return h ^ (h >> 29);
}

// The eight bytes at `at` (fewer at the end, as zeros), with the seal's own words taken as 0.
uint64_t load(const unsigned char* image, std::size_t size, std::size_t at) {
    uint64_t w = 0;
    for (std::size_t i = 0; i < 8 && at + i < size; ++i) {
        const std::size_t p = at + i;
        const bool sealWord = (p >= kUserVersion && p < kUserVersion + 4) ||
                              (p >= kApplicationId && p < kApplicationId + 4);
        w |= uint64_t{sealWord ? 0u : image[p]} << (8 * i);
    }
    return w;
}

bool asBuilt(const unsigned char* image) {
    return word(image + kChangeCounter) == 0 && word(image + kVersionValidFor) == 0;
}

bool sealedAsBuilt(const unsigned char* image, std::size_t size) {
    return size >= kHeaderSize && asBuilt(image) &&
           (word(image + kUserVersion) != 0 || word(image + kApplicationId) != 0);
}

}  // namespace

// A 64-bit digest of the image with the seal's own words taken as 0, made as the image comes
// in. Four lanes of eight bytes, each multiplied and folded on its own, so that a file of a few
// megabytes costs well under a millisecond; every bit of the input reaches every bit of the
// result.
SealCheck::SealCheck(std::size_t size)
    : size_(size),
      lane_{kMul ^ size, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull} {}

void SealCheck::advance(const unsigned char* image, std::size_t inPlace) {
    const std::size_t ready = std::min(inPlace, size_);
    if (header_ == Header::Unread && (ready >= kHeaderSize || ready == size_)) {
        header_ = sealedAsBuilt(image, size_) ? Header::Sealed : Header::Unsealed;
    }
    if (header_ == Header::Unsealed) {
        return;  // nothing to check it against
    }
    // The header word by word with the seal's words cleared, then the rest at full speed.
    for (; at_ < kHeaderSize + 4 && at_ < size_ && (at_ + 8 <= ready || ready == size_); at_ += 8) {
        lane_[(at_ / 8) % 4] = mix(lane_[(at_ / 8) % 4], load(image, size_, at_));
    }
    if (at_ < kHeaderSize + 4 && at_ < size_) {
        return;
    }
    // The lanes and the place in locals: the image's bytes could alias the members.
    uint64_t lane[4] = {lane_[0], lane_[1], lane_[2], lane_[3]};
    std::size_t at = at_;
    for (; at + 32 <= ready; at += 32) {
        for (int i = 0; i < 4; ++i) {
            uint64_t w = 0;
            std::memcpy(&w, image + at + 8 * static_cast<std::size_t>(i), sizeof w);
            lane[i] = mix(lane[i], w);
        }
    }
    std::copy(std::begin(lane), std::end(lane), lane_);
    at_ = at;
}

uint64_t SealCheck::digest(const unsigned char* image) {
    header_ = Header::Sealed;
    advance(image, size_);
    for (; at_ < size_; at_ += 8) {
        lane_[0] = mix(lane_[0], load(image, size_, at_));
    }
    uint64_t h = lane_[0];
    for (int i = 1; i < 4; ++i) {
        h = mix(h, lane_[i]);
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h == 0 ? 1 : h;  // 0 in both words is no seal
}

Seal SealCheck::result(const unsigned char* image) {
    if (!sealedAsBuilt(image, size_)) {
        return Seal::None;
    }
    const uint64_t stored =
        uint64_t{word(image + kUserVersion)} << 32 | word(image + kApplicationId);
    return digest(image) == stored ? Seal::Sound : Seal::Broken;
}

void sealImage(unsigned char* image, std::size_t size) {
    if (size < kHeaderSize) {
        return;
    }
    putWord(image + kChangeCounter, 0);
    putWord(image + kVersionValidFor, 0);
    const uint64_t d = SealCheck(size).digest(image);
    putWord(image + kUserVersion, static_cast<uint32_t>(d >> 32));
    putWord(image + kApplicationId, static_cast<uint32_t>(d));
}

Seal sealOf(const unsigned char* image, std::size_t size) {
    SealCheck check(size);
    return check.result(image);
}

}  // namespace qm::tps
