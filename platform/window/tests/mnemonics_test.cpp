// Alt letters: one control of a window for each letter, whatever its captions mark.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/mnemonics.hpp"
#include "platform/window/window.hpp"

namespace qm::win {
namespace {

TEST(Mnemonics, ACaptionMarksOneLetterAndAnAmpersandMarksNone) {
    struct Case {
        const char* caption;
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
        {"menus have letters of their own",
         {{.kind = ControlKind::Menu, .label = "?FILE", .text = "&File"},
          {.kind = ControlKind::Item, .label = "?FIND", .text = "&Find", .parent = "?FILE"},
          button("?FETCH", "&Fetch")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w.add(c.defs);
        std::vector<std::string> losers;
        const Mnemonics letters(w);
        for (const ControlId id : letters.losers()) {
            losers.push_back(w.label(id));
        }
        EXPECT_EQ(losers, c.losers);
    }
}

}  // namespace
}  // namespace qm::win
