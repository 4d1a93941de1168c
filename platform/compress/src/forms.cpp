/*
 * Turns a body of bytes into a sealed form and back. seal appends a trailer (tag plus length
 * field), XORs body and trailer with a key stream, and adds the end tag in the clear; open undoes
 * this in reverse and gives nothing unless tag and length both match. The stated length covers
 * body and trailer but not the end tag. The key stream restarts with each scramblePass, so a block
 * has to be processed from its first byte in a single call.
 */
#include "platform/compress/forms.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string>

namespace qm::compress {

uint8_t KeyGenerator::next() {
    --state_;
    // The restart comes before the masks, so the value handed out can differ from restart; the
    // masked state is what the next call counts down from.
    if (state_ < k_.lower) {
        state_ = k_.restart;
    }
    state_ |= k_.orMask;
    state_ &= k_.andMask;
    return static_cast<uint8_t>(state_ & 0xFF);
}

void scramblePass(const KeyStream& key, std::span<uint8_t> bytes) {
    KeyGenerator g(key);
    for (auto& b : bytes) {
        b ^= g.next();
    }
}

namespace {

std::string lengthField(const FormLayout& form, size_t length) {
    std::string digits = std::to_string(length);
    if (form.numberFill == '0') {
        // The min keeps the subtraction from wrapping: at width 12, 32 gets ten zeros, while a
        // longer number comes out whole and seal then refuses it by the trailer's size.
        return std::string(form.numberWidth - std::min(form.numberWidth, digits.size()), '0') +
               digits;
    }
    digits.resize(std::max(form.numberWidth, digits.size()), ' ');
    return digits;
}

// The length a trailer states; nullopt when its field is no number of the layout's shape.
std::optional<size_t> statedLength(const FormLayout& form, std::string_view field) {
    if (form.numberFill == ' ') {
        // Without a blank, find gives npos and the min makes the whole field the number. Only
        // blanks may follow the first one, so "26   x" is refused.
        const size_t blank = std::min(field.find(' '), field.size());
        if (field.find_first_not_of(' ', blank) != std::string_view::npos) {
            return std::nullopt;
        }
        field = field.substr(0, blank);
    }
    size_t n = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (ec != std::errc() || end != field.data() + field.size() || field.empty()) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::optional<Bytes> seal(const FormLayout& form, std::span<const uint8_t> body) {
    const size_t sealed = body.size() + form.trailerSize();
    const std::string trailer = std::string(form.tag) + lengthField(form, sealed);
    if (trailer.size() != form.trailerSize()) {
        return std::nullopt;  // a length wider than the field can say
    }
    Bytes out;
    try {
        out.reserve(sealed + form.endTag.size());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    out.assign(body.begin(), body.end());
    out.insert(out.end(), trailer.begin(), trailer.end());
    scramblePass(form.key, out);
    out.insert(out.end(), form.endTag.begin(), form.endTag.end());
    return out;
}

bool hasEndTag(const FormLayout& form, std::span<const uint8_t> bytes) {
    const size_t n = form.endTag.size();
    return bytes.size() >= n &&
           std::memcmp(bytes.data() + bytes.size() - n, form.endTag.data(), n) == 0;
}

std::optional<Bytes> open(const FormLayout& form, std::span<const uint8_t> bytes) {
    if (bytes.size() < form.overhead() || !hasEndTag(form, bytes)) {
        return std::nullopt;
    }
    const size_t sealed = bytes.size() - form.endTag.size();
    Bytes work;
    try {
        work.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sealed));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    scramblePass(form.key, work);
    const size_t body = sealed - form.trailerSize();
    const std::string_view trailer(reinterpret_cast<const char*>(work.data()) + body,
                                   form.trailerSize());
    // A field that is no number gives nullopt, which never equals sealed, so it is refused here
    // too.
    if (trailer.substr(0, form.tag.size()) != form.tag ||
        statedLength(form, trailer.substr(form.tag.size())) != sealed) {
        return std::nullopt;
    }
    work.resize(body);
    return work;
}

}  // namespace qm::compress
