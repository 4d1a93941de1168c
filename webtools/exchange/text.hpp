#pragma once
// The small text rules the web-tools code shares: trailing blanks that do not count, values
// cut to their width, comparisons that ignore case, and markup characters escaped in values
// sent to the service.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace qm::webtools {

inline std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

inline std::string cut(std::string_view s, size_t width) {
    return std::string(s.substr(0, std::min(width, s.size())));
}

inline bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

inline std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// "&", "<", ">" and '"' as entities; with ampersands false the "&" is left to a rule of the
// caller's own (the address check writes it "%26amp;").
inline std::string escapeXml(std::string_view s, bool ampersands = true) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += ampersands ? "&amp;" : "&";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace qm::webtools
