#pragma once
// Looking for a short text in a long one, as the reader, the intake and the scanner do on
// every line and span of a document, and trimming the blanks around a text. memchr passes
// over the text far faster than a search by character; a text of two or more characters is
// looked for by its second one, which for the markup searched here ('/' of an end tag, '?' or
// '!' after '<') is rarer than the first.

#include <cstring>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

// Index of the first occurrence of what in text; npos when none. An empty what is found at 0.
inline size_t findText(std::string_view text, std::string_view what) {
    if (what.empty()) {
        return 0;
    }
    if (text.size() < what.size()) {
        return std::string_view::npos;
    }
    const char* const base = text.data();
    if (what.size() == 1) {
        // A span often begins with the character looked for ('<' of a child's start tag).
        if (base[0] == what.front()) {
            return 0;
        }
        const void* hit = std::memchr(base, what.front(), text.size());
        return hit == nullptr ? std::string_view::npos
                              : static_cast<size_t>(static_cast<const char*>(hit) - base);
    }
    const char* p = base + 1;
    const char* const stop = base + text.size() - what.size() + 2;  // past the last second char
    while (p < stop) {
        const auto* hit = static_cast<const char*>(std::memchr(p, what[1], stop - p));
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        // Most hits are other end tags: their first letter already tells them apart.
        if (hit[-1] == what[0] &&
            (what.size() == 2 ||
             (hit[1] == what[2] && std::memcmp(hit + 2, what.data() + 3, what.size() - 3) == 0))) {
            return static_cast<size_t>(hit - 1 - base);
        }
        p = hit + 1;
    }
    return std::string_view::npos;
}

inline bool containsText(std::string_view text, std::string_view what) {
    return findText(text, what) != std::string_view::npos;
}

// The text without its leading blanks; every line and value passes here, so by a plain loop.
inline std::string_view trimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') {
        ++b;
    }
    return s.substr(b);
}

// Without leading blanks, and without trailing blanks and NULs.
inline std::string_view trimmed(std::string_view s) {
    return trimLeft(rt::clipView(s));
}

}  // namespace qm::markup
