#pragma once
// A text of at most N characters built in place, without the heap, for a FixedText<N>: what
// goes beyond N is cut, as storing a longer text cuts it.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"

namespace qm::rt {

template <size_t N>
class TextBuffer {
  public:
    TextBuffer& append(std::string_view v) {
        const size_t k = std::min(v.size(), N - size_);
        if (k > 0) {  // an empty view may carry a null pointer
            std::memcpy(bytes_ + size_, v.data(), k);
            size_ += k;
        }
        return *this;
    }
    TextBuffer& append(char c) {
        if (size_ < N) {
            bytes_[size_++] = c;
        }
        return *this;
    }
    // A fixed text without its trailing blanks. Its whole width is copied where there is room
    // (a copy of a known size, which needs no call): what lies past its text is not kept.
    template <size_t W>
    TextBuffer& append(const FixedText<W>& t) {
        if (N - size_ < W) {
            return append(t.view());
        }
        std::memcpy(bytes_ + size_, t.data(), W);
        size_ += t.view().size();
        return *this;
    }
    // The decimal digits of v, with a minus sign when negative (std::to_string's text).
    TextBuffer& appendNumber(int64_t v) {
        if (v >= 0 && v <= 9) {  // most indicators, zones and codes: one digit, no conversion
            return append(static_cast<char>('0' + v));
        }
        constexpr size_t kWidest = 20;  // "-9223372036854775808"
        if (N - size_ >= kWidest) {
            size_ = static_cast<size_t>(std::to_chars(bytes_ + size_, bytes_ + N, v).ptr - bytes_);
            return *this;
        }
        char digits[kWidest];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
        return append({digits, static_cast<size_t>(r.ptr - digits)});
    }
    // Drops the trailing blanks and NULs, as reading the stored text back does.
    void clip() { size_ = clipView(view()).size(); }

    std::string_view view() const { return {bytes_, size_}; }

  private:
    char bytes_[N];
    size_t size_ = 0;
};

}  // namespace qm::rt
