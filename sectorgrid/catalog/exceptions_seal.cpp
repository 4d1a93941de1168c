/*
 * Puts a digest line in front of a text and, when reading, recomputes the digest over everything
 * after that line. Both directions share digestOf and hexOf, so a change to either stops files
 * sealed earlier from matching. The reader returns a view into the caller's buffer, not a copy, so
 * that buffer has to outlive the result.
 */
#include "sectorgrid/catalog/exceptions_seal.hpp"

#include <cstdint>

namespace qm::zones {

namespace {

constexpr std::string_view kMark = "#Seal ";
constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kDigits = 16;
constexpr std::string_view kHex = "0123456789abcdef";

// A 64-bit digest in which every byte and the length reach every bit.
uint64_t digestOf(std::string_view text) {
    uint64_t h = 0xCBF29CE484222325ull ^ text.size();
    for (const char c : text) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::string hexOf(uint64_t v) {
    std::string out(kDigits, '0');
    // Fills from the last digit backwards, so small values keep their leading zeros: 0x1F gives
    // fourteen zeros and then "1f".
    for (size_t i = kDigits; i-- > 0; v >>= 4) {
        out[i] = kHex[v & 0xF];
    }
    return out;
}

}  // namespace

std::string sealExceptions(std::string_view text) {
    std::string out(kMark);
    out += hexOf(digestOf(text));
    out += kLineEnd;
    out += text;
    return out;
}

rt::Result<std::string_view> exceptionsUnderSeal(std::string_view file) {
    if (!file.starts_with(kMark.front())) {
        return rt::Failure{.text = "is not as its builder made it: its first line is no seal"};
    }
    const rt::Failure damaged{.text = "is damaged: its content differs from what its builder made"};
    const size_t lineSize = kMark.size() + kDigits + kLineEnd.size();
    // The size test comes first because substr throws when its start lies past the end.
    if (file.size() < lineSize || !file.starts_with(kMark) ||
        file.substr(kMark.size() + kDigits, kLineEnd.size()) != kLineEnd) {
        return damaged;
    }
    const std::string_view text = file.substr(lineSize);
    if (file.substr(kMark.size(), kDigits) != hexOf(digestOf(text))) {
        return damaged;
    }
    return text;
}

}  // namespace qm::zones
