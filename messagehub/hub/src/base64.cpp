/*
 * Turns bytes into padded Base64 text and back. Both directions use the same alphabet: encoding
 * indexes it directly, decoding goes through a reverse table built from it at compile time.
 * Decoding skips white space and gives no partial result for malformed text.
 */
#include "messagehub/hub/src/base64.hpp"

#include <array>
#include <cstdint>

namespace qm::hub {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> decodeTable() {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) {
            // Absent bytes count as zero. A lone "M" (77) gives 77 << 16, whose first two groups
            // of six bits are 19 and 16, so the result is "TQ==".
            v = v << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        }
        for (size_t k = 0; k < 4; ++k) {
            out += k <= n ? kAlphabet[v >> (18 - 6 * k) & 63] : '=';
        }
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    static constexpr auto table = decodeTable();
    std::string out;
    uint32_t v = 0;
    int bits = 0;
    size_t symbols = 0;
    size_t padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            continue;
        }
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        const int8_t d = table[static_cast<uint8_t>(c)];
        // Refuses foreign characters, and also any symbol after a padding sign.
        if (d < 0 || padding > 0) {
            return std::nullopt;
        }
        ++symbols;
        // Old bits run out at the top of v, which is harmless: at most the lowest 12 are still
        // needed.
        v = v << 6 | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(v >> bits & 0xFF);
        }
    }
    if (symbols % 4 != 0 || padding > 2) {
        return std::nullopt;
    }
    return out;
}

}  // namespace qm::hub
