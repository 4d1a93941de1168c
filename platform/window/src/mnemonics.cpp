#include "platform/window/mnemonics.hpp"

#include <algorithm>
#include <cctype>

namespace qm::win {

namespace {

bool marks(std::string_view caption, size_t at) {
    return caption[at] == '&' && at + 1 < caption.size() &&
           std::isalnum(static_cast<unsigned char>(caption[at + 1])) != 0;
}

// The tab of each sheet that holds the control, from the control outwards. A tab's own
// caption stands in its sheet's tab strip, in front with the sheet whichever page is.
std::vector<std::pair<ControlId, ControlId>> tabsAround(const Window& w, ControlId id) {
    std::vector<std::pair<ControlId, ControlId>> out;
    const ControlId from = w.kind(id) == ControlKind::Tab ? w.parent(id) : id;
    for (ControlId at = from; at != kNoControl; at = w.parent(at)) {
        if (w.kind(at) == ControlKind::Tab) {
            out.emplace_back(w.parent(at), at);
        }
    }
    return out;
}

// The control or a group, tab or sheet that holds it is hidden.
bool hiddenIn(const Window& w, ControlId id) {
    for (ControlId at = id; at != kNoControl; at = w.parent(at)) {
        if (w.control(at).hidden) {
            return true;
        }
    }
    return false;
}

// Both can stand in front at once: no sheet shows one on a tab and the other on another.
bool together(const Window& w, ControlId a, ControlId b) {
    const auto aroundA = tabsAround(w, a);
    for (const auto& [sheet, tab] : tabsAround(w, b)) {
        for (const auto& [otherSheet, otherTab] : aroundA) {
            if (sheet == otherSheet && tab != otherTab) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

char markedLetter(std::string_view caption) {
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
            ++i;
        } else if (marks(caption, i)) {
            return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
        }
    }
    return 0;
}

std::string withoutMark(std::string_view caption) {
    std::string out;
    bool dropped = false;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
            out += "&&";
            ++i;
        } else if (!dropped && marks(caption, i)) {
            dropped = true;
        } else {
            out += caption[i];
        }
    }
    return out;
}

std::string plainCaption(std::string_view caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (!marks(caption, i)) {
            out += caption[i];
        }
    }
    return out;
}

bool takesLetter(ControlKind kind) {
    switch (kind) {
        case ControlKind::Prompt:
        case ControlKind::Button:
        case ControlKind::Check:
        case ControlKind::Radio:
        case ControlKind::Group:
        case ControlKind::Option:
        case ControlKind::Tab:
            return true;
        default:
            return false;
    }
}

bool labelsEntry(const Window& w, ControlId id) {
    if (static_cast<size_t>(id) >= w.count()) {
        return false;
    }
    switch (w.kind(static_cast<ControlId>(id + 1))) {
        case ControlKind::Entry:
        case ControlKind::Spin:
        case ControlKind::DropList:
        case ControlKind::List:
            return true;
        default:
            return false;
    }
}

namespace {

// Where a letter must be one of a kind: the items of one menu among themselves (the menu's
// id); the window's controls (0), and with them the menus of the bar (-1) when letters are
// given out. The letters the captions mark are shared between the bar and the controls as
// their captions have them.
constexpr ControlId kBar = -1;
ControlId scopeOf(const Window& w, ControlId id, bool marked) {
    const ControlKind k = w.kind(id);
    if (k == ControlKind::Item || (k == ControlKind::Menu && w.parent(id) != kNoControl)) {
        return w.parent(id);
    }
    return k == ControlKind::Menu && marked ? kBar : kNoControl;
}

bool meet(const Window& w, ControlId a, ControlId b, bool marked) {
    const ControlId scope = scopeOf(w, a, marked);
    return scope == scopeOf(w, b, marked) && (scope != kNoControl || together(w, a, b));
}

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isLetter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool reachedByItsGroup(const Window& w, ControlId id) {
    const ControlId group = w.parent(id);
    return w.kind(id) == ControlKind::Radio && group != kNoControl &&
           (w.kind(group) == ControlKind::Option || w.kind(group) == ControlKind::Group) &&
           takesLetter(w, group);
}

bool takesLetter(const Window& w, ControlId id) {
    const Control& c = w.control(id);
    const std::string text = plainCaption(c.text);
    if (std::none_of(text.begin(), text.end(), isLetter)) {
        return false;
    }
    if (c.kind == ControlKind::Menu || c.kind == ControlKind::Item) {
        return true;
    }
    if (c.kind == ControlKind::Prompt) {
        return markedLetter(c.text) != 0 || labelsEntry(w, id);
    }
    return takesLetter(c.kind);
}

Mnemonics::Mnemonics(const Window& w) : w_(w), letters_(w.count(), 0) {
    markKept(w);
    if (w.host() != nullptr) {
        reserveFrameMenus(*w.host());
    }
    assignFree(w);
    std::sort(losers_.begin(), losers_.end());
}

// The letters the captions mark: of two controls in front together the later loses its
// letter, unless it is a button and the earlier one is not.
void Mnemonics::markKept(const Window& w) {
    const auto isButton = [&w](ControlId id) { return w.kind(id) == ControlKind::Button; };
    const auto hidden = [&w](ControlId id) { return hiddenIn(w, id); };
    // A hidden control (the postmaster's phone where the user is no postmaster) is not in
    // front: the shown controls' marks come first.
    std::vector<ControlId> order;
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        order.push_back(id);
    }
    std::stable_partition(order.begin(), order.end(), [&](ControlId id) { return !hidden(id); });
    for (const ControlId id : order) {
        const char letter = takesLetter(w, id) ? markedLetter(w.control(id).text) : 0;
        if (letter == 0) {
            continue;
        }
        bool yields = false;
        std::vector<ControlId> beaten;
        for (ControlId held = 1; static_cast<size_t>(held) <= w.count(); ++held) {
            if (letters_[static_cast<size_t>(held - 1)] != letter || !meet(w, held, id, true)) {
                continue;
            }
            if ((hidden(id) && !hidden(held)) || isButton(held) || !isButton(id)) {
                yields = true;
            } else {
                beaten.push_back(held);
            }
        }
        if (yields) {
            losers_.push_back(id);
            continue;
        }
        for (ControlId b : beaten) {
            letters_[static_cast<size_t>(b - 1)] = 0;
            losers_.push_back(b);
        }
        letters_[static_cast<size_t>(id - 1)] = letter;
    }
}

namespace {

// Which controls choose first where letters are few: those whose letter presses or opens what
// the user came for (menus, buttons, tabs), then the fields and choices, the radios last, which
// their group's letter or a radio beside them reaches. The first radio of a group without a caption
// stands for its group.
size_t rankOf(const Window& w, ControlId id) {
    switch (w.kind(id)) {
        case ControlKind::Menu:
        case ControlKind::Item:
        case ControlKind::Button:
            return 0;
        case ControlKind::Tab:
            return 1;
        case ControlKind::Prompt:
            return 2;
        case ControlKind::Check:
            return 3;
        case ControlKind::Radio: {
            if (reachedByItsGroup(w, id)) {
                return 6;
            }
            const ControlId group = w.parent(id);
            for (ControlId before = id - 1; group != kNoControl && before > group; --before) {
                if (w.kind(before) == ControlKind::Radio && w.parent(before) == group) {
                    return 5;  // a radio beside it stands for the group
                }
            }
            return 4;
        }
        default:
            return 4;
    }
}

}  // namespace

// Each captioned control still without a letter takes the first of its caption that no
// control in front with it holds, in the order of rankOf; within a rank the controls always in
// front choose first, then those of the tabs, outer sheets before inner ones: a page's letters
// are free again on the page beside it, a letter taken by a control outside them is lost to
// every page. Where a control finds none free, a control that took one of its letters gives
// it up for another of its own caption that is free to it. A control shown or hidden can move
// the letters of those after it.
void Mnemonics::assignFree(const Window& w) {
    // Hidden controls (a debug display, a button shown for one unit only) choose last.
    std::vector<std::pair<size_t, ControlId>> order;
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const size_t hidden = hiddenIn(w, id) ? 1000 : 0;
        order.emplace_back(hidden + 10 * rankOf(w, id) + tabsAround(w, id).size(), id);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rank, id] : order) {
        if (letters_[static_cast<size_t>(id - 1)] == 0 && takesLetter(w, id) && !takeFree(w, id)) {
            std::vector<ControlId> asked;
            takeFromAnother(w, id, asked);
        }
    }
}

std::vector<ControlId> Mnemonics::holders(const Window& w, ControlId id, char l) const {
    std::vector<ControlId> out;
    for (ControlId other = 1; static_cast<size_t>(other) <= w.count(); ++other) {
        if (other != id && letters_[static_cast<size_t>(other - 1)] == l &&
            meet(w, other, id, false)) {
            out.push_back(other);
        }
    }
    return out;
}

bool Mnemonics::free(const Window& w, ControlId id, char l) const {
    return holders(w, id, l).empty() &&
           (scopeOf(w, id, false) != kNoControl || reserved_.find(l) == std::string::npos);
}

bool Mnemonics::takeFree(const Window& w, ControlId id) {
    for (char c : plainCaption(w.control(id).text)) {
        if (isLetter(c) && free(w, id, upper(c))) {
            letters_[static_cast<size_t>(id - 1)] = upper(c);
            return true;
        }
    }
    return false;
}

// An augmenting path: the control takes a letter its holders can give up, each holder taking
// a free letter of its own or, in turn, one of other holders'; each control is asked once. A
// letter a caption marks stays with it.
bool Mnemonics::takeFromAnother(const Window& w, ControlId id, std::vector<ControlId>& asked) {
    asked.push_back(id);
    const auto markedBy = [&w](ControlId other, char l) {
        return markedLetter(w.control(other).text) == l;
    };
    for (char c : plainCaption(w.control(id).text)) {
        const char l = upper(c);
        const std::vector<ControlId> held =
            isLetter(c) ? holders(w, id, l) : std::vector<ControlId>{};
        const bool stays = std::any_of(held.begin(), held.end(), [&](ControlId other) {
            return markedBy(other, l) ||
                   std::find(asked.begin(), asked.end(), other) != asked.end();
        });
        if (held.empty() || stays ||
            (scopeOf(w, id, false) == kNoControl && reserved_.find(l) != std::string::npos)) {
            continue;
        }
        const std::vector<char> before = letters_;
        for (const ControlId other : held) {
            letters_[static_cast<size_t>(other - 1)] = 0;
        }
        letters_[static_cast<size_t>(id - 1)] = l;
        const bool moved = std::all_of(held.begin(), held.end(), [&](ControlId other) {
            return takeFree(w, other) || takeFromAnother(w, other, asked);
        });
        if (moved) {
            return true;
        }
        letters_ = before;
    }
    return false;
}

// The frame's menus keep their letters, but for one a caption of the child marks: that menu
// takes the first other letter of its caption the child's marks and the other menus leave,
// as the frame gives it (yieldMenuLetters), and the child's controls leave that one too.
void Mnemonics::reserveFrameMenus(const Window& frame) {
    const std::string bar = barLetters(frame);
    std::string marked;
    for (ControlId id = 1; static_cast<size_t>(id) <= w_.count(); ++id) {
        if (scopeOf(w_, id, false) == kNoControl && letter(id) != 0) {
            marked += letter(id);
        }
    }
    const auto held = [&](char l) {
        return marked.find(l) != std::string::npos || bar.find(l) != std::string::npos ||
               reserved_.find(l) != std::string::npos;
    };
    const Mnemonics menus(frame);
    for (ControlId id = 1; static_cast<size_t>(id) <= frame.count(); ++id) {
        const char l = menus.letter(id);
        if (frame.kind(id) != ControlKind::Menu || frame.parent(id) != kNoControl || l == 0) {
            continue;
        }
        if (marked.find(l) == std::string::npos) {
            reserved_ += l;
            continue;
        }
        for (char c : plainCaption(frame.control(id).text)) {
            if (isLetter(c) && !held(upper(c))) {
                reserved_ += upper(c);
                break;
            }
        }
    }
}

std::string barLetters(const Window& w) {
    const Mnemonics m(w);
    std::string out;
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        if (w.kind(id) == ControlKind::Menu && w.parent(id) == kNoControl && m.letter(id) != 0) {
            out += m.letter(id);
        }
    }
    return out;
}

bool Mnemonics::loses(ControlId id) const {
    return std::binary_search(losers_.begin(), losers_.end(), id);
}

char Mnemonics::letter(ControlId id) const {
    if (id < 1 || static_cast<size_t>(id) > letters_.size()) {
        return 0;
    }
    return letters_[static_cast<size_t>(id - 1)];
}

std::string Mnemonics::shown(ControlId id) const {
    return withLetter(w_.control(id).text, letter(id));
}

std::string withLetter(std::string_view caption, char letter) {
    if (letter != 0 && letter == markedLetter(caption)) {
        return std::string(caption);  // its own mark, where its caption puts it
    }
    std::string out;
    bool marked = false;
    for (char c : plainCaption(caption)) {
        if (c == '&') {
            out += "&&";
            continue;
        }
        if (!marked && letter != 0 && upper(c) == upper(letter)) {
            out += '&';
            marked = true;
        }
        out += c;
    }
    return out;
}

bool Mnemonics::reachedBeside(ControlId id) const {
    const ControlId group = w_.parent(id);
    if (w_.kind(id) != ControlKind::Radio || group == kNoControl) {
        return false;
    }
    if (reachedByItsGroup(w_, id)) {
        return letter(group) != 0;
    }
    for (ControlId other = 1; static_cast<size_t>(other) <= w_.count(); ++other) {
        if (other != id && w_.parent(other) == group && w_.kind(other) == ControlKind::Radio &&
            letter(other) != 0) {
            return true;
        }
    }
    return false;
}

std::vector<ControlId> Mnemonics::without() const {
    std::vector<ControlId> out;
    for (ControlId id = 1; static_cast<size_t>(id) <= letters_.size(); ++id) {
        if (letter(id) == 0 && takesLetter(w_, id) && !reachedBeside(id)) {
            out.push_back(id);
        }
    }
    return out;
}

}  // namespace qm::win
