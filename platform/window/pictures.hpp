#pragma once
// A control's value through its picture: the number, date and time pictures of the runtime,
// and the text picture "@s<width>" (the text cut to the width). An empty or unknown picture
// shows the value's own text.

#include <optional>
#include <string>
#include <string_view>

#include "platform/window/value.hpp"

namespace qm::win {

// The width of a text picture ("@s20", "S20": 20), or nullopt for any other picture.
std::optional<size_t> textPictureWidth(std::string_view picture);

std::string showValue(std::string_view picture, const Value& value);
// What the user typed, read back through the picture: a number for number, date and time
// pictures (0 when the text does not read), the text itself otherwise.
Value readValue(std::string_view picture, std::string_view text);

}  // namespace qm::win
