// The layout rules every backend follows: which grid rows take extra height, how much room an
// entry needs for its picture, and how a window fits the screen.

#include "platform/window/layout_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <tuple>

namespace qm::win::layout {
namespace {

using K = ControlKind;

// Fills in the fields most cases need and leaves the rest at their defaults. An empty parent puts
// the control in the window itself, and a cell left out has no row number, so the control takes
// the row after its predecessor in the same container.
ControlDef def(K kind, const char* label, const char* parent = "", Cell cell = {}) {
    return {.kind = kind, .label = label, .parent = parent, .cell = cell};
}

// In rows, 1 marks a row that takes extra height and 0 one that keeps its own. The list is one
// longer than the grid has rows, because of the spare row.
struct StretchCase {
    const char* name;
    std::vector<ControlDef> defs;
    const char* container;  // "" for the window's own grid
    std::vector<int> rows;  // the spare row below the last is the last entry
};

// When no real row can use the extra height the spare row takes it, which keeps a plain form
// together at the top. As soon as one row stretches, the spare row's entry is 0.
TEST(LayoutRules, ExtraHeightGoesOnlyToRowsWithAControlThatUsesIt) {
    // Sets a height and nothing else, so the list still belongs to the grid but cannot grow. The
    // placed list below has a full rectangle and leaves the grid altogether, which is why its case
    // expects one row fewer.
    ControlDef fixedList = def(K::List, "?L", "", {1, 0});
    fixedList.at.height = 40;
    ControlDef placedList = def(K::List, "?L");
    placedList.at = {10, 10, 100, 50};
    ControlDef hiddenList = def(K::List, "?L", "", {1, 0});
    hiddenList.hidden = true;
    // In the four-row case the list covers rows 0 to 3 and just row 3 stretches, giving 0, 0, 0, 1
    // and 0 for the spare row. Stretching an earlier row would pull apart the options standing
    // beside it.
    const StretchCase cases[] = {
        {"a form of prompts and entries keeps its rows together",
         {def(K::Prompt, "?P1", "", {0, 0}), def(K::Entry, "?E1", "", {0, 1}),
          def(K::Prompt, "?P2", "", {1, 0}), def(K::Entry, "?E2", "", {1, 1})},
         "",
         {0, 0, 1}},
        {"a list takes the extra height of its row",
         {def(K::Entry, "?E", "", {0, 0}), def(K::List, "?L", "", {1, 0}),
          def(K::Button, "?B", "", {2, 0})},
         "",
         {0, 1, 0, 0}},
        {"a group with a list in it takes it, and its list inside",
         {def(K::Button, "?B", "", {0, 0}), def(K::Group, "?G", "", {1, 0}),
          def(K::Check, "?C", "?G", {0, 0}), def(K::Text, "?T", "?G", {1, 0})},
         "",
         {0, 1, 0}},
        {"inside that group, the text's row",
         {def(K::Button, "?B", "", {0, 0}), def(K::Group, "?G", "", {1, 0}),
          def(K::Check, "?C", "?G", {0, 0}), def(K::Text, "?T", "?G", {1, 0})},
         "?G",
         {0, 1, 0}},
        {"a group of radios keeps them together",
         {def(K::Option, "?O", "", {0, 0}), def(K::Radio, "?R1", "?O"), def(K::Radio, "?R2", "?O"),
          def(K::Radio, "?R3", "?O")},
         "?O",
         {0, 0, 0, 1}},
        {"a hidden list takes nothing",
         {def(K::Entry, "?E", "", {0, 0}), hiddenList},
         "",
         {0, 0, 1}},
        {"a list of fixed height takes nothing",
         {def(K::Entry, "?E", "", {0, 0}), fixedList},
         "",
         {0, 0, 1}},
        {"a list at coordinates is in no grid",
         {def(K::Entry, "?E", "", {0, 0}), placedList},
         "",
         {0, 1}},
        {"a list over four rows stretches the last, the options beside it stay together",
         {def(K::List, "?L", "", {0, 0, 4, 1}), def(K::Option, "?O1", "", {0, 1}),
          def(K::Option, "?O2", "", {1, 1}), def(K::Option, "?O3", "", {2, 1}),
          def(K::Option, "?O4", "", {3, 1})},
         "",
         {0, 0, 0, 1, 0}},
        {"a sheet whose tab holds a text takes it",
         {def(K::Entry, "?E", "", {0, 0}), def(K::Sheet, "?S", "", {1, 0}),
          def(K::Tab, "?T1", "?S"), def(K::Tab, "?T2", "?S"), def(K::Text, "?X", "?T2")},
         "",
         {0, 1, 0}},
        {"a sheet whose only text is on a hidden tab takes nothing",
         {def(K::Entry, "?E", "", {0, 0}),
          def(K::Sheet, "?S", "", {1, 0}),
          {.kind = K::Tab, .label = "?T1", .parent = "?S", .hidden = true},
          def(K::Text, "?X", "?T1")},
         "",
         {0, 0, 1}},
        {"rows without a number follow one another, whatever lies between",
         {def(K::Check, "?C1"), def(K::Check, "?C2"), def(K::Menu, "?M"), def(K::Item, "?I", "?M"),
          def(K::Check, "?C3"), def(K::List, "?L")},
         "",
         {0, 0, 0, 1, 0}},
        {"a frameless area's children go into its own grid, not the window's",
         {def(K::Group, "?A", "", {0, 0}), def(K::Prompt, "?P", "?A"), def(K::List, "?L", "?A"),
          def(K::Button, "?B", "", {1, 0})},
         "?A",
         {0, 1, 0}},
    };
    for (const StretchCase& c : cases) {
        // Each case gets a window of its own, since the cases use the same labels again.
        Window w;
        w.add(c.defs);
        const ControlId container = *c.container == '\0' ? kWindowGrid : w.id(c.container);
        EXPECT_EQ(gridStretch(w, container).rows, c.rows) << c.name;
    }
}

// A box of lines to read stands its rows without gaps: only texts in it, one of several lines
// among them; a box with an entry or a check, or of prompts alone, keeps its gaps.
TEST(LayoutRules, AGridOfTextsToReadStandsAsTheLinesOfOneText) {
    Window w;
    w.add({def(K::Group, "?RATING"), def(K::Text, "?ITEM", "?RATING"),
           def(K::String, "?WEIGHT", "?RATING"), def(K::Prompt, "?BANNER", "?RATING"),
           def(K::Group, "?INPUTS"), def(K::Text, "?NOTE", "?INPUTS"),
           def(K::Entry, "?ZONE", "?INPUTS"), def(K::Group, "?LEGEND"),
           def(K::Prompt, "?A", "?LEGEND"), def(K::String, "?B", "?LEGEND"), def(K::Text, "?TOP")});
    // ?INPUTS drops out because of its entry ?ZONE, and ?LEGEND because it has a prompt and a
    // string but no K::Text. ?TOP sits in the window's own grid next to the groups, and that grid
    // is not in the result either.
    EXPECT_EQ(gridsOfLines(w), (std::set<ControlId>{w.id("?RATING")}));
}

// Hiding does not remove the row: the result has three entries before and after. While the list is
// hidden the spare row takes the height, and once it is shown again row 1 does.
TEST(LayoutRules, AHiddenListGivesItsRowBackAndTakesItAgainWhenShown) {
    Window w;
    w.add({def(K::Prompt, "?P", "", {0, 0}), def(K::List, "?L", "", {1, 0})});
    EXPECT_TRUE(growsTall(w, w.id("?L")));
    w.hide("?L");
    EXPECT_EQ(gridStretch(w, kWindowGrid).rows, (std::vector<int>{0, 0, 1}));
    w.unhide("?L");
    EXPECT_EQ(gridStretch(w, kWindowGrid).rows, (std::vector<int>{0, 1, 0}));
}

// Each container counts its own rows, even when the table mixes children of several. ?C follows ?B
// at row 4 and gets 5, while ?D follows ?X, which starts at row 3 and spans two, so 3 + 2 = 5.
TEST(LayoutRules, CellsWithoutARowFollowThePreviousChildOfTheirContainer) {
    Window w;
    w.add({def(K::Group, "?G", "", {0, 0}), def(K::Check, "?A", "?G"),
           def(K::Prompt, "?X", "", {3, 0, 2, 1}), def(K::Check, "?B", "?G", {.row = 4}),
           def(K::Check, "?C", "?G"), def(K::Button, "?D")});
    EXPECT_EQ(gridCell(w, w.id("?A")).row, 0);
    EXPECT_EQ(gridCell(w, w.id("?B")).row, 4);
    EXPECT_EQ(gridCell(w, w.id("?C")).row, 5) << "after ?B in the group";
    EXPECT_EQ(gridCell(w, w.id("?D")).row, 5) << "after ?X's two rows in the window";
    EXPECT_EQ(gridOf(w, w.id("?C")), w.id("?G"));
    // The whole table at once gives every control the same cell.
    const std::vector<Cell> all = gridCells(w);
    ASSERT_EQ(all.size(), w.count());
    // Control ids start at 1 and the table of cells at 0, hence the id - 1 below. Comparing both
    // ways for each control keeps gridCells and gridCell from drifting apart.
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const Cell one = gridCell(w, id);
        const Cell& cell = all[static_cast<size_t>(id - 1)];
        EXPECT_EQ(std::tie(cell.row, cell.column, cell.rowSpan, cell.columnSpan),
                  std::tie(one.row, one.column, one.rowSpan, one.columnSpan))
            << "control " << id;
    }
}

// The row is an index into the window's own grid, counted from 0.
struct ButtonRowCase {
    const char* name;
    std::vector<ControlDef> defs;
    int row;  // kNoButtonRow when the window keeps no row of buttons apart
};

TEST(LayoutRules, TheLastRowOfButtonsOfTheWindowsOwnGridStandsApart) {
    // A button in the last row is not enough. An entry in that row, or a list spanning rows 0 and
    // 1 when the last button is in row 1, makes it part of the content. Prompts may share the row,
    // as the first case shows with its note.
    const ButtonRowCase cases[] = {
        {"a form with Save and Cancel beside a note",
         {def(K::Prompt, "?P", "", {0, 0}), def(K::Entry, "?E", "", {0, 1}),
          def(K::Prompt, "?N", "", {1, 0}), def(K::Button, "?OK", "", {1, 1}),
          def(K::Button, "?CANCEL", "", {1, 2})},
         1},
        {"Close under a tab sheet, its row taken from the table",
         {def(K::Sheet, "?S", "", {0, 0}), def(K::Tab, "?T", "?S"), def(K::List, "?L", "?T"),
          def(K::Button, "?CLOSE")},
         1},
        {"the buttons of a container are its own",
         {def(K::Entry, "?E", "", {0, 0}), def(K::Group, "?G", "", {1, 0}),
          def(K::Button, "?OK", "?G", {0, 0})},
         kNoButtonRow},
        {"an entry in the last row keeps it in the content",
         {def(K::Entry, "?E", "", {0, 0}), def(K::Entry, "?F", "", {1, 0}),
          def(K::Button, "?OK", "", {1, 1})},
         kNoButtonRow},
        {"a list reaching down into the buttons' row",
         {def(K::List, "?L", "", {0, 0, 2, 1}), def(K::Button, "?OK", "", {0, 1}),
          def(K::Button, "?CANCEL", "", {1, 1})},
         kNoButtonRow},
        {"a last row of texts without a button",
         {def(K::Entry, "?E", "", {0, 0}), def(K::String, "?S", "", {1, 0})},
         kNoButtonRow},
        {"a window of one row of buttons has nothing above them to scroll",
         {def(K::Button, "?OK", "", {0, 0}), def(K::Button, "?CANCEL", "", {0, 1})},
         kNoButtonRow},
    };
    for (const ButtonRowCase& c : cases) {
        Window w;
        w.add(c.defs);
        EXPECT_EQ(buttonRow(w), c.row) << c.name;
    }
    // Uses the controls of the first case, which gave row 1, so the frame flag alone accounts for
    // the different answer.
    Window frame;
    frame.add(cases[0].defs);
    frame.setFrame(true);
    EXPECT_EQ(buttonRow(frame), kNoButtonRow) << "a frame's area holds its children";
}

// Up to twelve radios stay in one column. From thirteen on the left column takes the larger half:
// 13 gives 7 and 6, so index 7 starts the right column at row 0 and index 12 ends it at row 5.
TEST(LayoutRules, ALongOptionsRadiosStandInTwoColumnsTheFirstHalfOnTheLeft) {
    struct Case {
        int index, count, row, column;
    };
    for (const Case& c : {Case{0, 1, 0, 0}, Case{11, 12, 11, 0},  // twelve: one column
                          Case{6, 13, 6, 0}, Case{7, 13, 0, 1}, Case{12, 13, 5, 1},
                          Case{9, 20, 9, 0}, Case{10, 20, 0, 1}}) {
        const Cell cell = radioCell(c.index, c.count);
        EXPECT_EQ(cell.row, c.row) << c.index << " of " << c.count;
        EXPECT_EQ(cell.column, c.column) << c.index << " of " << c.count;
    }
}

// The row limit settles how many columns are needed, and the radios are then shared out evenly
// instead of filling each column to the limit. Six radios with at most four rows need two columns,
// so each gets three and index 3 heads the second.
TEST(LayoutRules, AnOptionKeptLowStandsInEvenColumnsFilledOneAfterAnother) {
    struct Case {
        int index, count, mostRows, row, column;
    };
    // Thirteen radios at four to a column need four columns, and index 12 is alone in the last, at
    // row 0 of column 3. A limit of 0 means no limit, not zero rows.
    for (const Case& c : {Case{2, 3, 4, 2, 0},                          // short: one column
                          Case{3, 8, 4, 3, 0}, Case{4, 8, 4, 0, 1},     // two columns of four
                          Case{3, 7, 4, 3, 0}, Case{6, 7, 4, 2, 1},     // four, then three
                          Case{3, 13, 4, 3, 0}, Case{12, 13, 4, 0, 3},  // four columns
                          Case{2, 6, 4, 2, 0}, Case{3, 6, 4, 0, 1},     // even: three and three
                          Case{1, 2, 0, 1, 0}}) {                       // no limit: one column
        const Cell cell = radioCell(c.index, c.count, c.mostRows);
        EXPECT_EQ(cell.row, c.row) << c.index << " of " << c.count << " in " << c.mostRows;
        EXPECT_EQ(cell.column, c.column) << c.index << " of " << c.count << " in " << c.mostRows;
    }
}

// ?O holds just a radio and ?S a tab without a list or text, so neither has a use for extra height
// and both stand at the top. ?G holds a list and fills its cell. The entry, prompt and list are
// not containers, so the answer for them is false.
TEST(LayoutRules, ContainersAtTheirNaturalHeightStandAtTheTopOfTheirCell) {
    Window w;
    w.add({def(K::Option, "?O", "", {0, 0}), def(K::Radio, "?R", "?O"),
           def(K::Group, "?G", "", {0, 1}), def(K::List, "?L", "?G"),
           def(K::Sheet, "?S", "", {1, 0}), def(K::Tab, "?T", "?S"),
           def(K::Entry, "?E", "", {1, 1}), def(K::Prompt, "?P", "", {2, 0})});
    struct Case {
        const char* label;
        bool top;
    };
    for (const Case c : {Case{"?O", true}, Case{"?G", false}, Case{"?S", true}, Case{"?E", false},
                         Case{"?P", false}, Case{"?L", false}}) {
        EXPECT_EQ(standsAtTop(w, w.id(c.label)), c.top) << c.label;
    }
}

// The field texts is the exact number of candidates, while mustHold names just some of them. The
// field characters is for pictures measured by a count of characters instead of sample texts.
struct RoomCase {
    K kind;
    const char* picture;
    std::vector<std::string> mustHold;  // among the widest texts
    size_t texts;
    int characters;
};

TEST(LayoutRules, AnEntryHasRoomForTheWidestTextOfItsPicture) {
    // Numbers give one text of zeros as long as the picture's width. Dates give twelve, one for
    // each month with day 28, because month names and digits differ in width. A string picture
    // gives a character count, capped at kMostCharacters, and a K::String control gets neither
    // even with a number picture.
    const RoomCase cases[] = {
        {K::Entry, "@n9.4", {"000000000"}, 1, 0},
        {K::Spin, "@n2", {"00"}, 1, 0},
        {K::Entry, "@n$10.2", {"0000000000"}, 1, 0},
        {K::Entry, "@d1", {"12/28/88", "05/28/88"}, 12, 0},
        {K::Entry, "@d2", {"09/28/2088"}, 12, 0},
        {K::Entry, "@D3", {"May 28, 2088", "Sep 28, 2088"}, 12, 0},
        {K::Entry, "@t3", {"10:58AM", "10:58PM", "12:58PM"}, 4, 0},
        {K::Entry, "@s20", {}, 0, 20},
        {K::Entry, "@s500", {}, 0, kMostCharacters},
        {K::Entry, "", {}, 0, 0},
        {K::String, "@n9.4", {}, 0, 0},
    };
    for (const RoomCase& c : cases) {
        // Built without a window, so the answers depend on kind and picture while the other fields
        // keep their defaults.
        Control control;
        control.kind = c.kind;
        control.picture = c.picture;
        const std::vector<std::string> texts = widestTexts(control);
        EXPECT_EQ(texts.size(), c.texts) << c.picture;
        for (const std::string& t : c.mustHold) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end())
                << c.picture << " lacks " << t;
        }
        EXPECT_EQ(roomInCharacters(control), c.characters) << c.picture;
    }
}

// The minimum is the size the content needs, and available is what the screen has to give. Fit
// holds the resulting size, the resulting minimum, and whether to scroll across and down.
struct FitCase {
    const char* name;
    Size wanted;
    Size minimum;
    Size available;
    Fit expected;
};

TEST(LayoutRules, AWindowFitsTheScreenAndScrollsWhatDoesNot) {
    const Size screen{1366, 740};
    // Scrolling depends on the minimum, not on the size asked for. Content needing 3048 in a
    // height of 740 is cut to 740 and scrolls down, while a wish for 1600 x 900 with content of
    // 300 x 200 is cut to the screen without scrolling. A minimum equal to the screen does not
    // scroll.
    const FitCase cases[] = {
        {"fits as asked", {400, 300}, {200, 100}, screen, {{400, 300}, {200, 100}, false, false}},
        {"taller than the screen",
         {856, 3048},
         {670, 3048},
         screen,
         {{856, 740}, {670, 740}, false, true}},
        {"asked smaller than its content", {100, 50}, {200, 120}, screen, {{200, 120}, {200, 120}}},
        {"wider than the screen",
         {2000, 300},
         {1500, 200},
         screen,
         {{1366, 300}, {1366, 200}, true, false}},
        {"asked larger than the screen, content small",
         {1600, 900},
         {300, 200},
         screen,
         {{1366, 740}, {300, 200}, false, false}},
        {"exactly the screen", {1366, 740}, {1366, 740}, screen, {{1366, 740}, {1366, 740}}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fit(c.wanted, c.minimum, c.available), c.expected) << c.name;
    }
}

// Captions that do not fit stand in rows as even as they go, in their order; a caption wider
// than the whole room stands alone.
TEST(LayoutRules, ATabStripsCaptionsStandInEvenRowsWhenTheyDoNotFit) {
    // Each number in rows is how many captions stand in that row. Four captions of 100 in a room
    // of 300 need two rows and split 2 and 2, not 3 and 1. With 60, 60, 200, 60 in 260 the second
    // row is 200 + 60 = 260, which just fits.
    const struct {
        const char* name;
        std::vector<int> widths;
        int room;
        std::vector<int> rows;
    } cases[] = {
        {"no captions", {}, 300, {}},
        {"they fit", {100, 100, 100}, 300, {3}},
        {"one too many", {100, 100, 100, 100}, 300, {2, 2}},
        {"even rather than full and short", {100, 100, 100, 100, 100, 100}, 500, {3, 3}},
        {"three rows", {100, 100, 100, 100, 100, 100, 100, 100, 100}, 400, {3, 3, 3}},
        {"a wide caption keeps its order", {60, 60, 200, 60}, 260, {2, 2}},
        {"one caption wider than the room", {50, 400, 50}, 300, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stripRows(c.widths, c.room), c.rows) << c.name;
    }
}

}  // namespace
}  // namespace qm::win::layout

namespace qm::win::layout {
namespace {

// Builds a window from the definitions and turns its tab order into labels, leaving out controls
// without one. Containers are listed as well, so the expected orders name groups, sheets and tabs
// ahead of what they hold.
std::vector<std::string> tabLabels(const std::vector<ControlDef>& defs) {
    Window w;
    w.add(defs);
    std::vector<std::string> out;
    for (const ControlId id : tabOrder(w)) {
        if (!w.label(id).empty()) {
            out.push_back(w.label(id));
        }
    }
    return out;
}

// Tab reads the window as the screen shows it, whatever order its table has: TariffDesk's went
// Weight, Zone, the lists, the buttons and only then the class tabs and the date.
TEST(LayoutRules, TabGoesLeftToRightAndTopToBottomAsTheScreenReads) {
    struct Case {
        const char* what;
        std::vector<ControlDef> defs;
        std::vector<std::string> order;
    };
    // In the second case ?RIGHT starts in row 0 like ?DATE, so sorting by row would read it
    // second. It spans all three rows beside the others, though, and is read last as a column.
    // ?CERT comes before ?COD by its column, against the table's order. In the third case ?SAVE at
    // y 100 precedes ?CANCEL at 115.
    const std::vector<Case> cases = {
        {"a form row by row, whatever the table's order",
         {def(K::Entry, "?ZIP", "", {1, 1}), def(K::Prompt, "?P:ZIP", "", {1, 0}),
          def(K::Entry, "?NAME", "", {0, 1}), def(K::Prompt, "?P:NAME", "", {0, 0}),
          def(K::Button, "?OK", "", {2, 1})},
         {"?P:NAME", "?NAME", "?P:ZIP", "?ZIP", "?OK"}},
        {"two halves: the left one's rows, then the right column as tall as the window",
         {def(K::Group, "?RIGHT", "", {0, 3, 3, 1}), def(K::Entry, "?WEIGHT", "?RIGHT", {0, 0}),
          def(K::Spin, "?ZONE", "?RIGHT", {1, 0}), def(K::Button, "?CLOSE", "?RIGHT", {2, 0}),
          def(K::List, "?LIST", "", {2, 0}), def(K::Option, "?DATE", "", {0, 0, 1, 3}),
          def(K::Radio, "?TODAY", "?DATE"), def(K::Radio, "?OTHER", "?DATE"),
          def(K::Sheet, "?CLASSES", "", {1, 0, 1, 3}), def(K::Tab, "?RETAIL", "?CLASSES"),
          def(K::Check, "?COD", "?RETAIL", {0, 1}), def(K::Check, "?CERT", "?RETAIL", {0, 0}),
          def(K::Tab, "?COMMERCIAL", "?CLASSES"), def(K::Check, "?DAL", "?COMMERCIAL")},
         {"?DATE", "?TODAY", "?OTHER", "?CLASSES", "?RETAIL", "?CERT", "?COD", "?COMMERCIAL",
          "?DAL", "?LIST", "?RIGHT", "?WEIGHT", "?ZONE", "?CLOSE"}},
        {"controls at coordinates of their own, by their places",
         {{.kind = K::Button, .label = "?CANCEL", .at = {150, 115, 67, 15}},
          {.kind = K::Button, .label = "?SAVE", .at = {150, 100, 67, 15}},
          {.kind = K::Entry, .label = "?DAY", .at = {8, 40, 19, 10}}},
         {"?DAY", "?SAVE", "?CANCEL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tabLabels(c.defs), c.order);
    }
}

}  // namespace
}  // namespace qm::win::layout

namespace qm::win::layout {
namespace {

// Two halves side by side, the right one's prices and Close moved under the left one's list
// when the screen is narrow, the right half as tall as the window then.
std::vector<ControlDef> twoHalves() {
    // ?RIGHT spans both rows of the left half. ?PRICES is nested in it, with ?PRICE one level
    // deeper, so moving ?PRICES shows whether a moved container keeps its contents.
    return {def(K::Entry, "?DATE", "", {0, 0}),         def(K::List, "?LIST", "", {1, 0}),
            def(K::Group, "?RIGHT", "", {0, 1, 2, 1}),  def(K::Entry, "?WEIGHT", "?RIGHT", {0, 0}),
            def(K::Group, "?PRICES", "?RIGHT", {1, 0}), def(K::Entry, "?PRICE", "?PRICES", {0, 0}),
            def(K::Button, "?CLOSE", "?RIGHT", {2, 0})};
}

NarrowForm pricesUnderTheList() {
    // A move without a parent puts the control in the window's own grid. ?PRICES then takes row 2
    // and ?CLOSE row 3 under the list, and ?RIGHT has to span four rows instead of two to stay as
    // tall as the window.
    return {.below = 500,
            .moves = {{.label = "?RIGHT", .cell = {0, 1, 4, 1}},
                      {.label = "?PRICES", .cell = {2, 0}},
                      {.label = "?CLOSE", .cell = {3, 0}}}};
}

// Reads a window that is already built, so a test can compare the order before and after its form
// changes. Unlike the version taking definitions, it does not skip empty labels.
std::vector<std::string> tabLabels(const Window& w) {
    std::vector<std::string> out;
    for (const ControlId id : tabOrder(w)) {
        out.push_back(w.label(id));
    }
    return out;
}

// The form is chosen by the room the screen gives, once; a window without a narrow form keeps
// its own whatever the screen.
TEST(LayoutRules, AWindowTakesItsNarrowFormOnlyOnAScreenNarrowerThanItsWideForm) {
    struct Case {
        const char* what;
        bool hasForm;
        int room;
        bool narrow;
    };
    // The limit itself still counts as wide enough: with below at 500, a room of 499 takes the
    // narrow form and 500 does not.
    const Case cases[] = {
        {"a screen narrower than the wide form", true, 499, true},
        {"a screen as wide as the wide form needs", true, 500, false},
        {"a wider screen", true, 740, false},
        {"no narrow form, a narrow screen", false, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w.add(twoHalves());
        if (c.hasForm) {
            w.setNarrowForm(pricesUnderTheList());
        }
        // Asking changes nothing in the window. The switch happens in takeNarrowForm, and after it
        // the same room answers false, so a caller that asks again will not move the controls
        // twice.
        EXPECT_EQ(takesNarrowForm(w, c.room), c.narrow);
        if (c.narrow) {
            w.takeNarrowForm();
            EXPECT_TRUE(w.narrow());
            EXPECT_FALSE(takesNarrowForm(w, c.room)) << "taken once";
        }
    }
}

// What moves takes its new container and cell, what it holds goes with it, and Tab follows the
// arrangement the eye reads: the prices under the list now come after the list, before the
// right half that stands beside them.
TEST(LayoutRules, TheNarrowFormMovesItsControlsAndTabReadsThemWhereTheyStand) {
    Window w;
    w.add(twoHalves());
    w.setNarrowForm(pricesUnderTheList());
    // The wide order is checked first, to show that setting a narrow form does not yet move
    // anything.
    EXPECT_EQ(tabLabels(w), (std::vector<std::string>{"?DATE", "?LIST", "?RIGHT", "?WEIGHT",
                                                      "?PRICES", "?PRICE", "?CLOSE"}));
    w.takeNarrowForm();
    // kNoControl as parent means the control now stands directly in the window.
    EXPECT_EQ(w.parent("?PRICES"), kNoControl);
    // ?PRICE is not named in the moves. It stays a child of ?PRICES and so travels with it.
    EXPECT_EQ(w.parent("?PRICE"), w.id("?PRICES"));
    EXPECT_EQ(gridCell(w, w.id("?CLOSE")).row, 3);
    EXPECT_EQ(gridOf(w, w.id("?CLOSE")), kWindowGrid);
    // ?RIGHT now spans all four rows beside the left column, so that column is read to its end,
    // ?CLOSE included, before ?RIGHT and the ?WEIGHT left in it.
    EXPECT_EQ(tabLabels(w), (std::vector<std::string>{"?DATE", "?LIST", "?PRICES", "?PRICE",
                                                      "?CLOSE", "?RIGHT", "?WEIGHT"}));
}

TEST(LayoutRules, ANarrowFormThatNamesNoControlOrALaterParentIsAMistake) {
    // The first names an unknown control and the second an unknown parent. In the third both
    // exist, but ?PRICES comes after ?WEIGHT in the table, and a parent has to come before its
    // children.
    const std::vector<FormMove> wrong[] = {
        {{.label = "?NOSUCH", .cell = {2, 0}}},
        {{.label = "?CLOSE", .parent = "?NOSUCH", .cell = {0, 0}}},
        {{.label = "?WEIGHT", .parent = "?PRICES", .cell = {1, 0}}},
    };
    for (const std::vector<FormMove>& moves : wrong) {
        Window w;
        w.add(twoHalves());
        // Setting the form is outside the expected throw: the names are checked against the
        // window's controls when the form is taken.
        w.setNarrowForm({.below = 500, .moves = moves});
        EXPECT_THROW(w.takeNarrowForm(), std::logic_error) << moves.front().label;
    }
}

}  // namespace
}  // namespace qm::win::layout
