#pragma once
// The memory compressor behind the XML library's two compressed forms, over zlib.
//
// A packed body is the original length as 4 bytes little-endian, then the zlib stream of the
// bytes at level 9. The length comes first because a reader asks for the original size before
// it inflates (and sizes its buffer from it). This layout is a file format: bodies written by
// one installation are read by every other, so it never changes.
//
//   auto body = qm::compress::pack(bytes);          // empty optional: out of memory
//   auto back = qm::compress::unpack(*body);        // empty optional: not a good body
//
// Every function is safe to call from any thread at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::compress {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kLengthPrefix = 4;
// Larger original sizes are refused: the library's sizes are LONG, and a corrupt prefix must
// not make a reader allocate without bound. A reader whose use needs far less passes its own
// cap to unpack().
inline constexpr uint32_t kMaxOriginalSize = 0x40000000u;  // 1 GiB

// The packed body of the bytes; empty when they exceed kMaxOriginalSize or memory runs out.
std::optional<Bytes> pack(std::span<const uint8_t> original, int level = 9);

// The largest body that pack() can make of n bytes.
size_t packedBound(size_t n);

// The original length a body states; 0 when the body is shorter than its prefix or states a
// size above kMaxOriginalSize.
uint32_t originalSize(std::span<const uint8_t> body);

// The original bytes; empty when the body is damaged: a bad stream, or one that inflates to
// another length than its prefix states. The buffer grows with the inflated data, never
// beyond the stated size, so a forged prefix cannot claim memory that the stream does not fill.
// Empty too when the body states more than maxOriginal bytes (at most kMaxOriginalSize): it
// is refused before anything is inflated.
std::optional<Bytes> unpack(std::span<const uint8_t> body, uint32_t maxOriginal = kMaxOriginalSize);

}  // namespace qm::compress
