#include "platform/window/mnemonics.hpp"

#include <algorithm>
#include <cctype>

namespace qm::win {

namespace {

bool marks(std::string_view caption, size_t at) {
    return caption[at] == '&' && at + 1 < caption.size() &&
           std::isalnum(static_cast<unsigned char>(caption[at + 1])) != 0;
}

// The tab of each sheet that holds the control, from the control outwards.
std::vector<std::pair<ControlId, ControlId>> tabsAround(const Window& w, ControlId id) {
    std::vector<std::pair<ControlId, ControlId>> out;
    for (ControlId at = id; at != kNoControl; at = w.parent(at)) {
        if (w.kind(at) == ControlKind::Tab) {
            out.emplace_back(w.parent(at), at);
        }
    }
    return out;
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

Mnemonics::Mnemonics(const Window& w) {
    struct Holder {
        ControlId id;
        char letter;
        bool button;
    };
    std::vector<Holder> kept;
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const Control& c = w.control(id);
        const char letter = takesLetter(c.kind) ? markedLetter(c.text) : 0;
        if (letter == 0) {
            continue;
        }
        const Holder mine{id, letter, c.kind == ControlKind::Button};
        const auto meets = [&](const Holder& h) {
            return h.letter == letter && together(w, h.id, id);
        };
        const bool yields = std::any_of(kept.begin(), kept.end(), [&](const Holder& h) {
            return meets(h) && (h.button || !mine.button);
        });
        if (yields) {
            losers_.push_back(id);
            continue;
        }
        // A button takes the letter from the earlier controls that are not buttons.
        for (auto it = kept.begin(); it != kept.end();) {
            if (meets(*it)) {
                losers_.push_back(it->id);
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
        kept.push_back(mine);
    }
    std::sort(losers_.begin(), losers_.end());
}

bool Mnemonics::loses(ControlId id) const {
    return std::binary_search(losers_.begin(), losers_.end(), id);
}

}  // namespace qm::win
