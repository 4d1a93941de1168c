#include "platform/window/pictures.hpp"

#include <optional>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"

namespace qm::win {

std::optional<size_t> textPictureWidth(std::string_view picture) {
    if (!picture.empty() && picture.front() == '@') {
        picture.remove_prefix(1);
    }
    if (picture.size() < 2 || (picture.front() != 's' && picture.front() != 'S')) {
        return std::nullopt;
    }
    size_t width = 0;
    for (const char c : picture.substr(1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        width = width * 10 + static_cast<size_t>(c - '0');
    }
    return width;
}

std::string showValue(std::string_view picture, const Value& value) {
    if (const auto width = textPictureWidth(picture)) {
        const std::string t = value.text();
        return t.substr(0, std::min(t.size(), *width));
    }
    if (const auto p = rt::Picture::parse(picture)) {
        return p->format(value.real());
    }
    return value.text();
}

Value readValue(std::string_view picture, std::string_view text) {
    if (textPictureWidth(picture)) {
        return Value(text);
    }
    if (const auto p = rt::Picture::parse(picture)) {
        return Value(p->deformat(text));
    }
    return Value(text);
}

}  // namespace qm::win
