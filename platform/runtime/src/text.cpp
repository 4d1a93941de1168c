#include "platform/runtime/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/runtime/decimal.hpp"
#include "platform/runtime/decimal_text.hpp"

namespace qm::rt {

namespace {

std::string_view trimBlanks(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') {
        ++b;
    }
    size_t e = s.size();
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) {
        --e;
    }
    return s.substr(b, e - b);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// |value| to fifteen significant digits, the form of printf's "%.14e", without the printf
// machinery: the digits without the point, and the decimal exponent of the first.
struct Significant {
    std::array<char, 15> digits;
    int exponent;
};

Significant significantOf(double value) {
    char buf[32];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    // buf: d.dddddddddddddde[+-]XX
    Significant s{};
    s.digits[0] = buf[0];
    std::memcpy(s.digits.data() + 1, buf + 2, 14);
    const char* e = std::find(buf, r.ptr, 'e') + 1;
    std::from_chars(*e == '+' ? e + 1 : e, r.ptr, s.exponent);
    return s;
}

// The digits of |value| * 10^decimals, rounded half away from zero from the value's
// 15-significant-digit decimal form. Never empty; may carry leading zeros.
std::string scaledDigits(const Significant& sig, int decimals) {
    const std::string_view digits(sig.digits.data(), sig.digits.size());
    const int exponent = sig.exponent;
    const long keep = static_cast<long>(exponent) + 1 + decimals;  // digits before the cut
    if (keep < 0) {
        return "0";
    }
    if (keep == 0) {
        return digits[0] >= '5' ? "1" : "0";
    }
    std::string out;
    if (keep >= static_cast<long>(digits.size())) {
        out = std::string(digits);
        out.append(static_cast<size_t>(keep) - digits.size(), '0');
        return out;
    }
    out = digits.substr(0, static_cast<size_t>(keep));
    if (digits[static_cast<size_t>(keep)] >= '5') {
        size_t i = out.size();
        while (i > 0) {
            --i;
            if (out[i] == '9') {
                out[i] = '0';
            } else {
                ++out[i];
                return out;
            }
        }
        out.insert(out.begin(), '1');
    }
    return out;
}

std::string placePoint(std::string digits, int decimals, bool negative) {
    if (digits.size() < static_cast<size_t>(decimals) + 1) {
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    }
    // Leading zeros beyond the one before the point go.
    size_t lead = 0;
    while (lead + 1 + static_cast<size_t>(decimals) < digits.size() && digits[lead] == '0') {
        ++lead;
    }
    digits.erase(0, lead);
    if (decimals > 0) {
        digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
    }
    const bool allZero = digits.find_first_not_of("0.") == std::string::npos;
    if (negative && !allZero) {
        digits.insert(digits.begin(), '-');
    }
    return digits;
}

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10'000, 100'000, 1'000'000};

// The value as a whole number of millionths when it is the double nearest to such a number of
// at most fifteen digits (prices, weights, anything taken to six decimals). Its fifteen
// significant digits are then exactly that number's digits: the double is within 2^-53 of the
// number, far less than half a unit of the fifteenth digit.
std::optional<int64_t> exactMicros(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 1e9) {
        return static_cast<int64_t>(value) * kMicrosPerUnit;  // whole: no rounding to do
    }
    const std::optional<int64_t> micros = toMicros(value);
    if (!micros || *micros <= -kMicrosTextExact || *micros >= kMicrosTextExact ||
        fromMicros(*micros) != value) {
        return std::nullopt;
    }
    return micros;
}

uint64_t magnitudeOf(int64_t v) {
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// magnitude / 10^places with all its places ("0.050" of 50 at 3), and a minus sign before it
// unless it is zero.
std::string placedText(uint64_t magnitude, int places, bool negative) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, magnitude);
    const size_t n = static_cast<size_t>(r.ptr - digits);
    const size_t fraction = static_cast<size_t>(places);
    char out[48];  // sign, 20 digits, point and the zeros of a fraction of at most six places
    size_t k = 0;
    auto put = [&](const char* from, size_t count) {
        std::memcpy(out + k, from, count);
        k += count;
    };
    if (negative && magnitude != 0) {
        out[k++] = '-';
    }
    if (n <= fraction) {
        out[k++] = '0';
    } else {
        put(digits, n - fraction);
    }
    if (fraction > 0) {
        out[k++] = '.';
        for (size_t z = n; z < fraction; ++z) {
            out[k++] = '0';
        }
        const size_t shown = std::min(n, fraction);
        put(digits + n - shown, shown);
    }
    return std::string(out, k);
}

}  // namespace

std::string left(std::string_view s) {
    return left(s, s.size());
}

std::string left(std::string_view s, size_t width) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') {
        ++b;
    }
    std::string out(s.substr(b, std::min(width, s.size() - b)));
    out.resize(width, ' ');
    return out;
}

std::string right(std::string_view s) {
    return right(s, s.size());
}

std::string right(std::string_view s, size_t width) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') {
        --e;
    }
    const std::string_view body = s.substr(0, e);
    if (body.size() >= width) {
        return std::string(body.substr(body.size() - width));
    }
    return std::string(width - body.size(), ' ') + std::string(body);
}

std::string sub(std::string_view s, int64_t start, int64_t length) {
    if (length <= 0) {
        return {};
    }
    // Wide arithmetic: start and length may be anything a caller computed.
    const __int128 size = static_cast<__int128>(s.size());
    const __int128 first = std::max<__int128>(start, 1);
    const __int128 last = std::min<__int128>(size, static_cast<__int128>(start) + length - 1);
    if (first > last) {
        return {};
    }
    return std::string(
        s.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
}

int32_t instring(std::string_view needle, std::string_view haystack, int64_t start) {
    if (needle.empty()) {
        return 0;
    }
    const int64_t from = std::max<int64_t>(start, 1) - 1;
    if (from >= static_cast<int64_t>(haystack.size())) {
        return 0;
    }
    const size_t at = haystack.find(needle, static_cast<size_t>(from));
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

char upperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), upperChar);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

std::optional<double> parseNumber(std::string_view text) {
    std::string_view t = trimBlanks(text);
    if (t.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Check the shape ourselves: from_chars would also take "inf", "nan" and hex forms.
    size_t i = 0;
    size_t mantissaDigits = 0;
    while (i < t.size() && isDigit(t[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    bool negativeExponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
            negativeExponent = t[j] == '-';
            ++j;
        }
        const size_t expStart = j;
        while (j < t.size() && isDigit(t[j])) {
            ++j;
        }
        if (j == expStart) {
            return std::nullopt;
        }
        i = j;
    }
    if (i != t.size()) {
        return std::nullopt;
    }
    if (mantissaDigits == t.size() && t.size() <= 15) {
        // Plain digits, as codes are: the whole number, exactly what from_chars would read.
        int64_t whole = 0;
        for (const char c : t) {
            whole = whole * 10 + (c - '0');
        }
        const double value = static_cast<double>(whole);
        return negative ? -value : value;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // A value too small to hold reads as 0; one too large is not a number we can hold.
        if (!negativeExponent) {
            return std::nullopt;
        }
        value = 0.0;
    } else if (ec != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double toNumber(std::string_view text) {
    return parseNumber(text).value_or(0.0);
}

int32_t toLong(std::string_view text) {
    const double v = std::trunc(toNumber(text));
    if (v < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        v > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    return static_cast<int32_t>(v);
}

std::string fixedText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    if (const std::optional<int64_t> micros = exactMicros(value)) {
        const int kept = std::min(decimals, kDecimalPlaces);
        const uint64_t unit = kPowersOfTen[kDecimalPlaces - kept];
        const uint64_t magnitude = magnitudeOf(*micros);
        const uint64_t rounded = magnitude / unit + (magnitude % unit * 2 >= unit ? 1 : 0);
        std::string s = placedText(rounded, kept, std::signbit(value));
        return s.append(static_cast<size_t>(decimals - kept), '0');
    }
    return placePoint(scaledDigits(significantOf(value), decimals), decimals, std::signbit(value));
}

std::string numberText(double value) {
    if (!std::isfinite(value) || value == 0.0) {
        return "0";
    }
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<int64_t>(value));  // whole: its own digits
    }
    if (const std::optional<int64_t> micros = exactMicros(value)) {
        char text[kMicrosTextWidth];
        return std::string(text, microsText(*micros, text));
    }
    // Fifteen significant digits, as many of them after the point as the magnitude leaves.
    const Significant sig = significantOf(value);
    const int decimals = std::max(0, 14 - sig.exponent);
    std::string s = placePoint(scaledDigits(sig, decimals), decimals, std::signbit(value));
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    return s == "-0" ? "0" : s;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

std::string numberText(int64_t value) {
    return std::to_string(value);
}

}  // namespace qm::rt
