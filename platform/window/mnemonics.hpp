#pragma once
// Alt letters: within one window a letter belongs to one control. A caption marks its letter
// with "&" before a letter or digit ("&Port"); "&&" is an ampersand and marks nothing, and so
// does any other "&" ("Keys & IDs"). Where the captions of a window mark a letter twice, the
// later control in the window's order loses it, unless it is a button and the earlier one is
// not: the button keeps the letter of its action. Two controls on different tabs of one sheet
// are never in front together and keep their letters. Menus and their items have letters of
// their own (the menu bar's, the open menu's) and are not counted.
//
//   const Mnemonics m(w);
//   if (m.loses(id)) { /* show the caption without its mark */ }

#include <string_view>
#include <vector>

#include "platform/window/window.hpp"

namespace qm::win {

// The letter a caption marks, upper-cased ("&Port": 'P'), or 0 when it marks none.
char markedLetter(std::string_view caption);
// The caption as shown with its mark dropped: "&Port" is "Port", "&&" stays "&&".
std::string withoutMark(std::string_view caption);
// A caption's text where it is shown as plain text (a line of a rating, a message): its mark
// dropped and each "&&" the one ampersand it stands for ("Keys && IDs": "Keys & IDs").
std::string plainCaption(std::string_view caption);

class Mnemonics {
  public:
    explicit Mnemonics(const Window& w);
    // The control's caption marks a letter that another control of the window keeps.
    bool loses(ControlId id) const;
    // The controls that lose their letters, in the window's order.
    const std::vector<ControlId>& losers() const { return losers_; }

  private:
    std::vector<ControlId> losers_;
};

// True for the kinds whose caption takes an Alt letter in the window.
bool takesLetter(ControlKind kind);

}  // namespace qm::win
