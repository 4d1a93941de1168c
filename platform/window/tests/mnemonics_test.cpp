// Alt letters: one control of a window for each letter, whatever its captions mark.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/mnemonics.hpp"
#include "platform/window/window.hpp"

namespace qm::win {
namespace {

// A single ampersand before a letter or digit marks it, and the letter is reported in upper case:
// "Pho&ne:" gives N. A pair, one before a blank and one at the end mark nothing. withoutMark takes
// out only the mark, so "A&&B &Go" keeps its pair and becomes "A&&B Go".
TEST(Mnemonics, ACaptionMarksOneLetterAndAnAmpersandMarksNone) {
    struct Case {
        const char* caption;
        // 0 where the caption marks no letter.
        char letter;
        const char* unmarked;
    };
    const std::vector<Case> cases = {
        {"&Port:", 'P', "Port:"},     {"Pho&ne:", 'N', "Phone:"}, {"Keys & IDs", 0, "Keys & IDs"},
        {"A&&B &Go", 'G', "A&&B Go"}, {"&&Save", 0, "&&Save"},    {"Total&", 0, "Total&"},
        {"&7 Days", '7', "7 Days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(markedLetter(c.caption), c.letter);
        EXPECT_EQ(withoutMark(c.caption), c.unmarked);
    }
}

// Where a caption is shown as plain text, "&&" is the ampersand it stands for and the mark
// is gone; an ampersand alone stays.
TEST(Mnemonics, ACaptionShownAsPlainTextHasOneAmpersandForTwo) {
    // Pairs are read from the left, so four ampersands become two. Unlike withoutMark,
    // plainCaption gives text fit to show as it stands, so its result must not be read as a
    // caption again.
    const struct {
        const char* caption;
        const char* plain;
    } cases[] = {
        {"First-Class Mail Retail: Keys && IDs", "First-Class Mail Retail: Keys & IDs"},
        {"Keys & IDs", "Keys & IDs"},
        {"&Port:", "Port:"},
        {"A&&B &Go", "A&B Go"},
        {"&&&&", "&&"},
        {"Total&", "Total&"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(plainCaption(c.caption), c.plain);
    }
}

// The windows whose letters sent typing into the wrong field, and the ones that keep theirs.
TEST(Mnemonics, ALetterMarkedTwiceStaysWithOneControl) {
    struct Case {
        const char* what;
        std::vector<ControlDef> defs;
        // The labels of the controls that lose their marked letter, in the order losers() gives
        // them; the vectors are compared whole, so order counts.
        std::vector<std::string> losers;
    };
    const auto prompt = [](const char* label, const char* text, const char* parent = "") {
        return ControlDef{
            .kind = ControlKind::Prompt, .label = label, .text = text, .parent = parent};
    };
    const auto button = [](const char* label, const char* text, const char* parent = "") {
        return ControlDef{
            .kind = ControlKind::Button, .label = label, .text = text, .parent = parent};
    };
    // Two controls clash only if both can be in front at once. ?A and ?B mark N on different tabs
    // and would not disturb each other, but the button ?NEXT lies outside the tabs, is in front
    // with either and beats prompts, so both lose. ?P1 in the hidden group carries no hidden flag
    // of its own: it yields to the later ?P2 because its parent is hidden.
    const std::vector<Case> cases = {
        {"the later prompt loses",
         {prompt("?P1", "&Password:"),
          {.kind = ControlKind::Entry, .label = "?PASSWORD"},
          prompt("?P2", "&Port:"),
          {.kind = ControlKind::Entry, .label = "?PORT"}},
         {"?P2"}},
        {"a button keeps its letter from an earlier prompt",
         {prompt("?P1", "&Company:"), button("?OK", "&OK"), button("?CANCEL", "&Cancel")},
         {"?P1"}},
        {"of two buttons the first keeps it",
         {button("?SAVE", "&Close"), button("?CANCEL", "&Cancel")},
         {"?CANCEL"}},
        {"a later prompt yields to an earlier button",
         {button("?CANCEL", "&Cancel"), prompt("?P1", "&Country:")},
         {"?P1"}},
        {"different tabs of one sheet are never in front together",
         {{.kind = ControlKind::Sheet, .label = "?SHEET"},
          {.kind = ControlKind::Tab, .label = "?T1", .text = "&First", .parent = "?SHEET"},
          {.kind = ControlKind::Tab, .label = "?T2", .text = "&Second", .parent = "?SHEET"},
          prompt("?A", "&Name:", "?T1"),
          prompt("?B", "&Number:", "?T2"),
          button("?NEXT", "&Next")},
         {"?A", "?B"}},
        {"a hidden control's mark yields to a shown one's",
         {{.kind = ControlKind::Group, .label = "?POSTMASTER", .hidden = true},
          prompt("?P1", "Pho&ne:", "?POSTMASTER"),
          {.kind = ControlKind::Entry, .label = "?PHONE1", .parent = "?POSTMASTER"},
          prompt("?P2", "Pho&ne:"),
          {.kind = ControlKind::Entry, .label = "?PHONE2"}},
         {"?P1"}},
        {"menus have letters of their own",
         {{.kind = ControlKind::Menu, .label = "?FILE", .text = "&File"},
          {.kind = ControlKind::Item, .label = "?FIND", .text = "&Find", .parent = "?FILE"},
          button("?FETCH", "&Fetch")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, since the cases use the same labels again.
        Window w;
        w.add(c.defs);
        std::vector<std::string> losers;
        // Built after add, because the letters are worked out from the controls the window holds.
        const Mnemonics letters(w);
        for (const ControlId id : letters.losers()) {
            losers.push_back(w.label(id));
        }
        EXPECT_EQ(losers, c.losers);
    }
}

// Every captioned control shows a letter of its own caption that no control in front with it
// shows; the captions as the toolkit takes them, label by label ("" where none is left).
TEST(Mnemonics, EveryCaptionedControlTakesAFreeLetterOfItsCaption) {
    using K = ControlKind;
    // One window and the letters expected in it. Here controls without a mark are given a letter
    // too, where the test above looks only at the marks that clash.
    struct Case {
        const char* what;
        std::vector<ControlDef> defs;
        // Pairs of label and caption as the toolkit takes it: a single ampersand before the chosen
        // letter, and each ampersand meant to be seen doubled, so "Keys & IDs" is shown as "&Keys
        // && IDs".
        std::vector<std::pair<std::string, std::string>> shown;
        // The controls that should have had a letter and found none. Notes and the radios of a
        // captioned group may go without and are not listed, so their cases leave this empty.
        std::vector<std::string> without{};
    };
    // Has no parameter for hidden, so the case with a hidden control writes its definition out.
    const auto def = [](K kind, const char* label, const char* text, const char* parent = "") {
        return ControlDef{.kind = kind, .label = label, .text = text, .parent = parent};
    };
    // A control takes the first free letter of its caption from the left: two "Reset Group"
    // buttons get R and e, and "Reset All" is left with s. Marked letters are set aside first, so
    // "Ok" takes k because "Cl&ose" holds O. Rank goes before position: "Print" stands last but
    // lies outside the tabs, so it gets P, and "Post" on either page falls back to o, which the
    // two pages can share. Likewise the later "Quit" gets Q ahead of the hidden "Quick".
    const std::vector<Case> cases = {
        {"two buttons of one caption",
         {def(K::Button, "?R1", "Reset Group"), def(K::Button, "?R2", "Reset Group"),
          def(K::Button, "?ALL", "Reset All")},
         {{"?R1", "&Reset Group"}, {"?R2", "R&eset Group"}, {"?ALL", "Re&set All"}}},
        {"a marked letter stays where its caption puts it; the others go round it",
         {def(K::Button, "?C", "Cl&ose"), def(K::Button, "?CO", "Copy"),
          def(K::Check, "?OK", "Ok")},
         {{"?C", "Cl&ose"}, {"?CO", "&Copy"}, {"?OK", "O&k"}}},
        {"the controls outside the tabs choose first; the pages share the rest",
         {def(K::Sheet, "?S", ""), def(K::Tab, "?T1", "Alpha", "?S"),
          def(K::Tab, "?T2", "Beta", "?S"), def(K::Radio, "?X", "Post", "?T1"),
          def(K::Radio, "?Y", "Post", "?T2"), def(K::Button, "?P", "Print")},
         {{"?T1", "&Alpha"}, {"?T2", "&Beta"}, {"?X", "P&ost"}, {"?Y", "P&ost"}, {"?P", "&Print"}}},
        {"a prompt takes one when it labels an entry, a note never",
         {def(K::Prompt, "?NOTE", "Date of mailing"), def(K::Prompt, "?LBL", "Declared Value"),
          def(K::Entry, "?VALUE", "")},
         {{"?NOTE", "Date of mailing"}, {"?LBL", "&Declared Value"}}},
        {"menus of the bar and controls differ; items differ within their menu",
         {def(K::Menu, "?HELP", "Help"), def(K::Item, "?GUIDE", "User's Guide", "?HELP"),
          def(K::Item, "?UPDATE", "&Update Program", "?HELP"),
          def(K::Item, "?CHECK", "Check for Updates", "?HELP"),
          def(K::Item, "?SUGGEST", "Make a Suggestion", "?HELP"), def(K::Button, "?HOLD", "Hold")},
         {{"?HELP", "&Help"},
          {"?GUIDE", "U&ser's Guide"},
          {"?UPDATE", "&Update Program"},
          {"?CHECK", "&Check for Updates"},
          {"?SUGGEST", "&Make a Suggestion"},
          {"?HOLD", "H&old"}}},
        {"an ampersand shows as itself beside the letter",
         {def(K::Radio, "?K", "Keys & IDs")},
         {{"?K", "&Keys && IDs"}}},
        {"a hidden control chooses after the shown ones",
         {{.kind = K::Button, .label = "?Q", .text = "Quick", .hidden = true},
          def(K::Button, "?QU", "Quit")},
         {{"?Q", "Q&uick"}, {"?QU", "&Quit"}}},
        {"the radios of a captioned group choose after the buttons and go without where "
         "the letters run out",
         {def(K::Option, "?G", "Rate"), def(K::Radio, "?R1", "Pa", "?G"),
          def(K::Radio, "?R2", "Ap", "?G"), def(K::Button, "?PA", "Pa"),
          def(K::Button, "?AP", "Ap")},
         {{"?G", "&Rate"}, {"?R1", "Pa"}, {"?R2", "Ap"}, {"?PA", "&Pa"}, {"?AP", "&Ap"}}},
        {"the controls that took a letter move along for one that finds none free",
         {def(K::Option, "?G", "Rate"), def(K::Radio, "?R1", "Post", "?G"),
          def(K::Radio, "?R2", "Pa", "?G"), def(K::Button, "?PO", "Po"),
          def(K::Button, "?PA", "Pa")},
         {{"?G", "&Rate"}, {"?R1", "Po&st"}, {"?R2", "&Pa"}, {"?PO", "P&o"}, {"?PA", "P&a"}}},
        {"a group without a caption: its first radio stands for it, before the radios beside",
         {def(K::Option, "?G", ""), def(K::Radio, "?R1", "Post", "?G"),
          def(K::Radio, "?R2", "Pack", "?G"), def(K::Check, "?A", "Pa"),
          def(K::Button, "?PO", "Po")},
         {{"?PO", "&Po"}, {"?A", "P&a"}, {"?R1", "P&ost"}, {"?R2", "Pa&ck"}}},
        {"a control without a free letter takes one from a control that can move",
         {def(K::Button, "?AB", "Ab"), def(K::Button, "?A", "A")},
         {{"?AB", "A&b"}, {"?A", "&A"}}},
        {"a letter its caption marks does not move",
         {def(K::Button, "?AB", "&Ab"), def(K::Button, "?A", "A")},
         {{"?AB", "&Ab"}, {"?A", "A"}},
         {"?A"}},
        {"a caption whose letters are all held goes without",
         {def(K::Button, "?A", "Ab"), def(K::Button, "?B", "Ba"), def(K::Button, "?AB", "AB")},
         {{"?A", "&Ab"}, {"?B", "&Ba"}, {"?AB", "AB"}},
         {"?AB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w.add(c.defs);
        // A letter taken early is not final, as a control that finds none free can push others
        // along. With "Po", "Pa", "Post" and the radio "Pa", the radio ends up with P, "Po" moves
        // to o and "Post" gives up o for s. A marked letter never moves: beside "&Ab" the button
        // "A" goes without, while beside an unmarked "Ab" it gets A and the other moves to b.
        const Mnemonics m(w);
        for (const auto& [label, shown] : c.shown) {
            // The label goes into the message because the trace names only the case.
            EXPECT_EQ(m.shown(w.id(label)), shown) << label;
        }
        // Turned into labels, since ids say nothing in a failed comparison.
        std::vector<std::string> without;
        for (const ControlId id : m.without()) {
            without.push_back(w.label(id));
        }
        EXPECT_EQ(without, c.without);
    }
}

// A child window's letters work in its frame's window: its controls leave the frame's menus
// their letters, unless a caption of its own marks one (the menu takes another then).
TEST(Mnemonics, AChildWindowLeavesItsFramesMenusTheirLetters) {
    Window frame;
    frame.add({{.kind = ControlKind::Menu, .label = "?FILE", .text = "&File"},
               {.kind = ControlKind::Menu, .label = "?CALC", .text = "Calculator"},
               {.kind = ControlKind::Item, .label = "?SETUP", .text = "Setup", .parent = "?CALC"}});
    // The bar's letters in the order of its menus: F is marked, C is the first free letter of
    // "Calculator". The item Setup belongs to its menu and adds none.
    EXPECT_EQ(barLetters(frame), "FC");
    // The entry after the prompt matters: a prompt that labels no entry would be given no letter
    // at all.
    Window child;
    child.add({{.kind = ControlKind::Prompt, .label = "?P1", .text = "Country:"},
               {.kind = ControlKind::Entry, .label = "?COUNTRY"},
               {.kind = ControlKind::Button, .label = "?FETCH", .text = "&Fetch"},
               {.kind = ControlKind::Button, .label = "?SET", .text = "Setup"}});
    // Without a host the frame does not count, so the prompt gets its first letter.
    EXPECT_EQ(Mnemonics(child).shown(child.id("?P1")), "&Country:");
    child.setHost(&frame);
    // Worked out anew now that the child has a host. C belongs to ?CALC in the frame, so
    // "Country:" moves on to o.
    const Mnemonics m(child);
    EXPECT_EQ(m.shown(child.id("?P1")), "C&ountry:");
    // The child's own mark wins although the frame's ?FILE marks F as well.
    EXPECT_EQ(m.shown(child.id("?FETCH")), "&Fetch");
    EXPECT_EQ(m.shown(child.id("?SET")), "&Setup");  // the frame's items are its menus' own
    // A child that marks a menu's letter keeps it; the menu takes its next free letter, which
    // the child's other controls leave to it.
    Window marking;
    marking.add({{.kind = ControlKind::Button, .label = "?CHECK", .text = "&Check"},
                 {.kind = ControlKind::Prompt, .label = "?P1", .text = "Amount:"},
                 {.kind = ControlKind::Entry, .label = "?AMOUNT"}});
    marking.setHost(&frame);
    const Mnemonics n(marking);
    EXPECT_EQ(n.shown(marking.id("?CHECK")), "&Check");
    // ?CHECK marks C, so "Calculator" falls back to its a. That leaves "Amount:" without its A,
    // and it takes m.
    EXPECT_EQ(n.shown(marking.id("?P1")), "A&mount:");
}

}  // namespace
}  // namespace qm::win
