#pragma once
// A control's value through its picture: the number, date and time pictures of the runtime,
// and the text picture "@s<width>" (the text cut to the width). An empty or unknown picture
// shows the value's own text.

#include <optional>
#include <string>
#include <string_view>

#include "platform/window/control.hpp"
#include "platform/window/value.hpp"

namespace qm::win {

// The width of a text picture ("@s20", "S20": 20), or nullopt for any other picture.
std::optional<size_t> textPictureWidth(std::string_view picture);

std::string showValue(std::string_view picture, const Value& value);
// What an entry or spin box holds for the user to edit: the value through the picture without
// the blanks that pad it to the picture's width (" 0" is "0"), so that the field takes every
// character its picture allows wherever the caret stands. A text keeps its leading blanks.
std::string editText(std::string_view picture, const Value& value);

// What the user typed into a field, read through its picture and range: the value it stands
// for, or why it is refused, in words that quote what was typed. This is the one reader of
// typed input: every entry and spin box reads through it.
//   number picture  digits with at most one decimal point; thousands commas only where the
//                   picture itself would put them ("1,234.5"; "1,5" is refused); a dollar
//                   sign where the picture shows one; a sign (leading or trailing '-', parentheses)
//                   only in a signed picture. The value is rounded to the picture's places, so the
//                   field shows the value that is used; more whole digits than the picture shows
//                   are refused.
//   date, time      what reads as a date or time in the picture's form.
//   text picture    the text cut to the picture's width.
//   none            the text as typed.
// A blank number, date or time reads as 0 (nothing typed). A range that is set refuses a
// number, date or time outside it.
//
//   const Typed t = readTyped("@n9.4", "1,5");   // !t.ok(): "1,5" is not a number ...
struct Typed {
    Value value;
    std::string refusal;
    bool ok() const { return refusal.empty(); }
};
Typed readTyped(std::string_view picture, std::string_view text, const Range& range = {});

// The most characters a field with the picture holds (0: no limit), and whether it takes a
// character at all (a date picture takes no letters; a number picture takes letters, and
// readTyped refuses by its text what does not read as a number, but no plus sign, nor a
// dollar sign unless the picture shows one). A number picture sets no
// limit: a leading zero or a blank typed beside the digits is no digit more, and the reader
// refuses a number with more digits than the picture shows, by its text.
size_t pictureLength(std::string_view picture);
bool pictureTakes(std::string_view picture, char c);

}  // namespace qm::win
