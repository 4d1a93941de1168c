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

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.hpp"

namespace qm::win {

// The letters the menus of the window's bar take, upper-cased: a child window's controls leave
// them to its frame's menus.
std::string barLetters(const Window& w);

// The letter a caption marks, upper-cased ("&Port": 'P'), or 0 when it marks none.
char markedLetter(std::string_view caption);
// The caption as shown with its mark dropped: "&Port" is "Port", "&&" stays "&&".
std::string withoutMark(std::string_view caption);
// The caption with its mark before the first of the letter (any case) and none elsewhere,
// "&&" an ampersand; its own mark where it marks that letter; no mark for 0 or a letter it
// does not hold.
std::string withLetter(std::string_view caption, char letter);
// A caption's text where it is shown as plain text (a line of a rating, a message): its mark
// dropped and each "&&" the one ampersand it stands for ("Keys && IDs": "Keys & IDs").
std::string plainCaption(std::string_view caption);

//
// Every captioned control takes a letter (buttons, check boxes, radios, groups, tabs, the
// prompt that labels an entry, menus and their items): one its caption marks and keeps, else
// the first letter of its caption that no control in front with it holds: buttons and tabs
// first, then prompts, check boxes and groups, the radios last. Where none is free the
// controls that took its letters move to others of their own where they can. Menus of the bar share
// their letters with the window's controls; the items of one menu among themselves. A control all
// of whose caption's letters are held goes without.
//
//   const Mnemonics m(w);
//   m.shown(id);  // "&Reset Group" for "Reset Group", "Re&set Group" for the second one
class Mnemonics {
  public:
    // A child window's controls stand in front with the menus of its frame's bar: none takes
    // a letter of theirs unless its caption marks it.
    explicit Mnemonics(const Window& w);
    // The control's caption marks a letter that another control of the window keeps.
    bool loses(ControlId id) const;
    // The controls that lose their letters, in the window's order.
    const std::vector<ControlId>& losers() const { return losers_; }
    // The letter the control takes, upper-cased; 0 for none.
    char letter(ControlId id) const;
    // Its caption with the mark before that letter and none elsewhere ("&&" an ampersand).
    std::string shown(ControlId id) const;
    // A radio without a letter of its own that its group's letter, or the letter of a radio
    // beside it, reaches: the arrow keys go on from there.
    bool reachedBeside(ControlId id) const;
    // The captioned controls that take no letter and that no letter beside them reaches, in
    // the window's order.
    std::vector<ControlId> without() const;

  private:
    void markKept(const Window& w);
    void reserveFrameMenus(const Window& frame);
    void assignFree(const Window& w);
    // The controls in front with the control that hold the letter.
    std::vector<ControlId> holders(const Window& w, ControlId id, char l) const;
    bool takeFree(const Window& w, ControlId id);
    bool takeFromAnother(const Window& w, ControlId id, std::vector<ControlId>& asked);
    bool free(const Window& w, ControlId id, char l) const;
    const Window& w_;
    std::string reserved_;  // the frame's menus' letters
    std::vector<ControlId> losers_;
    std::vector<char> letters_;  // by control id - 1
};

// True for the kinds whose caption takes an Alt letter in the window.
bool takesLetter(ControlKind kind);
// True for a prompt that labels the entry, spin box, drop list or list right after it.
bool labelsEntry(const Window& w, ControlId id);
// True for a radio of a group whose caption takes a letter: the group's letter puts the
// keyboard on its radios and the arrow keys go from one to the next, so where the letters of
// a window run out the radio goes without one of its own.
bool reachedByItsGroup(const Window& w, ControlId id);
// True for a control whose caption takes a letter: a captioned control of a kind that takes
// one, a prompt that labels the entry after it, a menu or menu item.
bool takesLetter(const Window& w, ControlId id);

}  // namespace qm::win
