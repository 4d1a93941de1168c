/*
 * Makes key values from characters and spells keys as names such as "Ctrl-Shift-F5". Both rely on
 * a character key being coded as KeyCode::Char plus the character.
 */
#include "platform/window/types.hpp"

namespace qm::win {

Key Key::character(char c, int32_t modifiers) {
    // 'a' and 'A' give the same key; only the modifiers tell them apart.
    const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return Key{static_cast<KeyCode>(static_cast<int32_t>(KeyCode::Char) + u), modifiers};
}

std::string keyName(Key key) {
    // Indexed by the key code's number, so the order must follow KeyCode. A code outside the table
    // adds no name.
    static const char* const names[] = {"",    "Enter", "Esc",   "Tab", "PgUp", "PgDn", "Home",
                                        "End", "Left",  "Right", "Up",  "Down", "Del",  "F1",
                                        "F2",  "F3",    "F4",    "F5",  "F6",   "F7",   "F8",
                                        "F9",  "F10",   "F11",   "F12"};
    std::string out;
    if ((key.modifiers & Ctrl) != 0) {
        out += "Ctrl-";
    }
    if ((key.modifiers & Alt) != 0) {
        out += "Alt-";
    }
    if ((key.modifiers & Shift) != 0) {
        out += "Shift-";
    }
    const auto code = static_cast<int32_t>(key.code);
    if (code >= static_cast<int32_t>(KeyCode::Char)) {
        out += static_cast<char>(code - static_cast<int32_t>(KeyCode::Char));
    } else if (code >= 0 && static_cast<size_t>(code) < std::size(names)) {
        out += names[code];
    }
    return out;
}

}  // namespace qm::win
