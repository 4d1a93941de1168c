#include "platform/window/types.hpp"
#include "platform/window/control.hpp"

namespace qm::win {

Key Key::character(char c, int32_t modifiers) {
    const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return Key{static_cast<KeyCode>(static_cast<int32_t>(KeyCode::Char) + u), modifiers};
}

std::string keyName(Key key) {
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

const char* kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Prompt:
            return "prompt";
        case ControlKind::String:
            return "string";
        case ControlKind::Text:
            return "text";
        case ControlKind::Entry:
            return "entry";
        case ControlKind::Spin:
            return "spin";
        case ControlKind::Check:
            return "check";
        case ControlKind::Option:
            return "option";
        case ControlKind::Radio:
            return "radio";
        case ControlKind::Button:
            return "button";
        case ControlKind::List:
            return "list";
        case ControlKind::Sheet:
            return "sheet";
        case ControlKind::Tab:
            return "tab";
        case ControlKind::Group:
            return "group";
        case ControlKind::Panel:
            return "panel";
        case ControlKind::Box:
            return "box";
        case ControlKind::Line:
            return "line";
        case ControlKind::Image:
            return "image";
        case ControlKind::Menu:
            return "menu";
        case ControlKind::Item:
            return "item";
        case ControlKind::Separator:
            return "separator";
    }
    return "?";
}

bool holdsValue(ControlKind kind) {
    return kind == ControlKind::Entry || kind == ControlKind::Spin || kind == ControlKind::Check;
}

bool isContainer(ControlKind kind) {
    switch (kind) {
        case ControlKind::Option:
        case ControlKind::Sheet:
        case ControlKind::Tab:
        case ControlKind::Group:
        case ControlKind::Panel:
        case ControlKind::Menu:
            return true;
        default:
            return false;
    }
}

}  // namespace qm::win
