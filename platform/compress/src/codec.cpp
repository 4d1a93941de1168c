/*
 * Packs bytes into a length-prefixed zlib stream and unpacks them again. Packing compresses
 * straight into the space behind the prefix, then writes the length and trims the buffer.
 * Unpacking checks the stated length against the caps first, then inflates in growing steps and
 * accepts the result only if stream and prefix agree. No state is kept between calls.
 */
#include "platform/compress/codec.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace qm::compress {

namespace {

// Lowest byte first whatever the machine's byte order: 1000 (0x3E8) is stored as E8 03 00 00.
void putLength(uint8_t* at, uint32_t n) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(n >> (8 * i));
    }
}

uint32_t getLength(const uint8_t* at) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        n |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return n;
}

// Inflates into out, which already has room for `expected` bytes; true when the stream ends
// exactly there with all of its input used.
bool inflateAll(std::span<const uint8_t> stream, Bytes& out, uint32_t expected) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    size_t produced = 0;
    int rc = Z_OK;
    // One byte more than stated, so that a stream that yields more is caught; the buffer grows
    // in steps so that the memory taken follows what the stream really yields.
    const size_t cap = size_t{expected} + 1;
    // With 1,000,000 bytes stated and a 10,000-byte stream, room starts at 65536 and doubles up to
    // 1,000,001.
    size_t room = std::min<size_t>(cap, std::max<size_t>(stream.size() * 4, 1 << 16));
    while (rc == Z_OK) {
        if (produced == room) {
            if (room == cap) {
                break;
            }
            room = std::min<size_t>(cap, room * 2);
        }
        try {
            out.resize(room);
        } catch (const std::bad_alloc&) {
            // rc is still Z_OK here, so the check after the loop fails and inflateEnd still runs.
            break;
        }
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(room - produced);
        rc = inflate(&z, Z_NO_FLUSH);
        produced = room - z.avail_out;
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            break;  // stream cut short
        }
        if (rc == Z_BUF_ERROR) {
            rc = Z_OK;
        }
    }
    // Reaching the extra byte, ending early or leaving input behind the stream's end each fail
    // here.
    const bool ok = rc == Z_STREAM_END && produced == expected && z.avail_in == 0;
    inflateEnd(&z);
    out.resize(produced);
    return ok;
}

}  // namespace

std::optional<Bytes> pack(std::span<const uint8_t> original, int level) {
    if (original.size() > kMaxOriginalSize) {
        return std::nullopt;
    }
    const auto n = static_cast<uLong>(original.size());
    // room goes into compress2 as the capacity and comes back as the compressed length, which the
    // final resize uses.
    uLongf room = compressBound(n);
    Bytes body;
    try {
        body.resize(kLengthPrefix + room);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (compress2(body.data() + kLengthPrefix, &room, original.data(), n, level) != Z_OK) {
        return std::nullopt;
    }
    putLength(body.data(), static_cast<uint32_t>(n));
    body.resize(kLengthPrefix + room);
    return body;
}

size_t packedBound(size_t n) {
    return kLengthPrefix + compressBound(static_cast<uLong>(n));
}

// An empty original also gives 0, so 0 alone does not tell a bad body from an empty one.
uint32_t originalSize(std::span<const uint8_t> body) {
    if (body.size() < kLengthPrefix) {
        return 0;
    }
    const uint32_t n = getLength(body.data());
    return n > kMaxOriginalSize ? 0 : n;
}

std::optional<Bytes> unpack(std::span<const uint8_t> body, uint32_t maxOriginal) {
    // Even an empty original has a stream, so a bare prefix is refused; the upper limit keeps the
    // size within zlib's uInt input count.
    if (body.size() <= kLengthPrefix ||
        body.size() - kLengthPrefix > std::numeric_limits<uInt>::max()) {
        return std::nullopt;
    }
    const uint32_t n = getLength(body.data());
    if (n > std::min(maxOriginal, kMaxOriginalSize)) {
        return std::nullopt;
    }
    Bytes out;
    if (!inflateAll(body.subspan(kLengthPrefix), out, n)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace qm::compress
