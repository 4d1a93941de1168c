#pragma once
// STRING(n): a fixed-length, space-padded text as it sits in a packed group or record.
// Never NUL-terminated; trailing blanks do not count when reading or comparing.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qm::rt {

// The text without trailing blanks (and without trailing NULs, which a zero-filled group
// holds before anyone cleared it).
//
// Fields are mostly blank tails (a description of 128 bytes holds a few words), so the tail is
// read eight bytes at a time: a byte is a blank or a NUL exactly when it has no bit outside
// 0x20, and the last byte of a word in memory is its highest on a little-endian machine.
inline std::string_view clipView(std::string_view s) {
    size_t n = s.size();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kNotBlank = 0xDFDFDFDFDFDFDFDFull;
        const auto kept = [&](size_t at) {
            uint64_t word;
            std::memcpy(&word, s.data() + at, 8);
            return word & kNotBlank;
        };
        // Through the blank tail sixteen bytes at a time, then the last words one by one.
        while (n >= 16 && (kept(n - 16) | kept(n - 8)) == 0) {
            n -= 16;
        }
        while (n >= 8) {
            if (const uint64_t last = kept(n - 8); last != 0) {
                return s.substr(0, n - 8 + static_cast<size_t>(8 - std::countl_zero(last) / 8));
            }
            n -= 8;
        }
    }
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) {
        --n;
    }
    return s.substr(0, n);
}
inline std::string clip(std::string_view s) {
    return std::string(clipView(s));
}

// Writes v into the n bytes at dst, cut at n or padded with blanks.
inline void putPadded(char* dst, size_t n, std::string_view v) {
    const size_t k = std::min(n, v.size());
    if (k > 0) {  // an empty view may carry a null pointer, which memcpy must never get
        std::memcpy(dst, v.data(), k);
    }
    std::memset(dst + k, ' ', n - k);
}

template <size_t N>
class FixedText {
  public:
    static_assert(N > 0);
    static constexpr size_t size = N;

    FixedText() { clear(); }
    FixedText(std::string_view v) { set(v); }  // NOLINT: implicit like the runtime's assignment

    void clear() { std::memset(bytes_, ' ', N); }
    void set(std::string_view v) { putPadded(bytes_, N, v); }
    FixedText& operator=(std::string_view v) {
        set(v);
        return *this;
    }

    // All N bytes as stored.
    std::string_view raw() const { return {bytes_, N}; }
    // The text without trailing blanks.
    std::string_view view() const { return clipView(raw()); }
    std::string str() const { return std::string(view()); }
    bool blank() const { return view().empty(); }

    char* data() { return bytes_; }
    const char* data() const { return bytes_; }

    friend bool operator==(const FixedText& a, std::string_view b) {
        return a.view() == clipView(b);
    }
    template <size_t M>
    friend bool operator==(const FixedText& a, const FixedText<M>& b) {
        return a.view() == b.view();
    }

  private:
    char bytes_[N];
};

static_assert(sizeof(FixedText<7>) == 7 && alignof(FixedText<7>) == 1);

}  // namespace qm::rt
