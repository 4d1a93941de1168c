/*
 * Escapes the value part of a request text and reverses such escaping. Encoder and decoder
 * recognise an existing escape through the same startsEscape test, which is what keeps encoding
 * repeatable.
 */
#include "webtools/exchange/query_encoding.hpp"

#include <cctype>

namespace qm::webtools {

namespace {

bool unreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

bool startsEscape(std::string_view s, size_t i) {
    // Both digits must lie inside the text, so a "%2" at the end is no escape and its "%" is
    // written as "%25".
    return s[i] == '%' && i + 2 < s.size() &&
           std::isxdigit(static_cast<unsigned char>(s[i + 1])) != 0 &&
           std::isxdigit(static_cast<unsigned char>(s[i + 2])) != 0;
}

// Expects a hex digit, which startsEscape has checked.
int hexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0
               ? c - '0'
               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

}  // namespace

std::string encodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // Only the "%" of an existing escape needs the second test; its two digits are unreserved
        // anyway.
        if (unreserved(c) || startsEscape(value, i)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string formBody(std::string_view query) {
    const size_t xml = query.find("&XML=");
    // With "&XML=" the position is already past the marker; otherwise it is the "=" itself and
    // moves on by one below. The first match counts in both cases.
    size_t at = xml != std::string_view::npos ? xml + 5 : query.find('=');
    if (at == std::string_view::npos) {
        return encodeQueryValue(query);
    }
    if (xml == std::string_view::npos) {
        ++at;
    }
    return std::string(query.substr(0, at)) + encodeQueryValue(query.substr(at));
}

std::string decodeQueryValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (startsEscape(value, i)) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i] == '+' ? ' ' : value[i];
        }
    }
    return out;
}

}  // namespace qm::webtools
