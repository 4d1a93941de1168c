#pragma once
// The lines of a text as a reader reads them in a column of a given width: a line breaks at a
// blank, never inside a word ("5-Digit" stays whole, a hyphen is no place to break); the
// text's own line breaks stay, empty lines too. A word wider than the whole column, which no
// blank can help, breaks after the last '+', '/', ',' or ';' that fits ("103+204+...+601"),
// or else at the last character that fits: no part of the text is ever left out.
//
//   const auto lines = wrapLines(text, room, [&fm](std::string_view s) { return width(s); });

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::win {

// The width of a piece of the text, in the caller's units (pixels).
using TextAdvance = std::function<int(std::string_view)>;

// The text's lines within `width`. Blanks at a break are dropped; the blanks before a
// paragraph's first word (an indent) and between words on one line stay as written. A UTF-8
// character is never split.
std::vector<std::string> wrapLines(std::string_view text, int width, const TextAdvance& advance);

}  // namespace qm::win
