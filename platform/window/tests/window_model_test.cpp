// The window model: controls by label and number, hide and disable reaching a group's
// children, tabs and sheets, entries with pictures, keys, and lists reading a queue in place.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "platform/window/window.hpp"
#include "testkit/labels.hpp"
#include "testkit/window_events.hpp"

namespace qm::win {
namespace {

// A mistyped label is reported with its window, whatever it was used for; asking whether a
// control is there is not a use.
TEST(Window, EveryUseOfAnUnknownLabelIsReportedWithItsWindow) {
    struct Use {
        const char* what;
        std::function<void(Window&)> use;
    };
    const std::vector<Use> uses = {
        {"id", [](Window& w) { (void)w.id("?TYPO"); }},
        {"set text", [](Window& w) { w.setText("?TYPO", "x"); }},
        {"read value", [](Window& w) { (void)w.value("?TYPO"); }},
        {"hide", [](Window& w) { w.hide("?TYPO"); }},
        {"shown", [](Window& w) { (void)w.shown("?TYPO"); }},
        {"post", [](Window& w) { w.post(events::Accepted, "?TYPO"); }},
        {"select", [](Window& w) { w.select("?TYPO"); }},
        {"parent", [](Window& w) { w.add({.kind = ControlKind::Check, .parent = "?TYPO"}); }},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.what);
        std::vector<std::string> told;
        const UnknownLabelHook before =
            setUnknownLabelHook([&](const std::string& window, const std::string& label) {
                told.push_back(window + " " + label);
            });
        Window w("Zone Chart");
        w.add({.kind = ControlKind::Entry, .label = "?ZIP"});
        EXPECT_TRUE(w.exists("?zip"));
        EXPECT_FALSE(w.exists("?TYPO"));
        EXPECT_EQ(told, std::vector<std::string>{});
        u.use(w);
        EXPECT_EQ(told, std::vector<std::string>{"Zone Chart ?TYPO"});
        (void)w.id("?ZIP");
        EXPECT_EQ(told.size(), 1u);
        setUnknownLabelHook(before);
    }
}

TEST(Window, ControlsAreNumberedByTheirPlaceAndFoundByLabelIgnoringCase) {
    testkit::AllowUnknownLabels unknown;
    Window w("Test");
    const ControlId a = w.add({.kind = ControlKind::Prompt, .label = "?PROMPT:A", .text = "A"});
    const ControlId b = w.add({.kind = ControlKind::Entry, .label = "?B"});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(w.id("?prompt:a"), 1);
    EXPECT_EQ(w.id("?NOSUCH"), kNoControl);
    EXPECT_EQ(w.id(3), kNoControl);
    EXPECT_EQ(w.text(1), "A");
    // Operations on an unknown control change nothing and read as empty.
    w.setText("?NOSUCH", "x");
    EXPECT_EQ(w.text("?NOSUCH"), "");
    EXPECT_EQ(unknown.used(), (std::vector<std::string>{"?NOSUCH", "?NOSUCH", "?NOSUCH"}));
    const ControlId made = w.create(ControlKind::Panel);
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(w.hidden(made));  // created hidden
    EXPECT_EQ(w.control(made).cell.row, -1);
    // Made at a place of its parent's grid: over the control of that cell.
    const ControlId over = w.create(ControlKind::Prompt, made, {.row = 1, .column = 2});
    EXPECT_EQ(w.parent(over), made);
    EXPECT_EQ(w.control(over).cell.row, 1);
    EXPECT_EQ(w.control(over).cell.column, 2);
}

class GroupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w.add({
            {.kind = ControlKind::Group, .label = "?GRP:DIMENSIONS", .text = "Dimensions"},
            {.kind = ControlKind::Entry, .label = "?DIM:LENGTH", .parent = "?GRP:DIMENSIONS"},
            {.kind = ControlKind::Group, .label = "?INNER", .parent = "?GRP:DIMENSIONS"},
            {.kind = ControlKind::Button, .label = "?INNERBTN", .parent = "?INNER"},
            {.kind = ControlKind::Button, .label = "?OUTSIDE"},
        });
    }
    Window w{"Groups"};
};

TEST_F(GroupTest, HideAndDisableOfAGroupReachItsChildrenAndGrandchildren) {
    for (const char* c : {"?DIM:LENGTH", "?INNERBTN", "?OUTSIDE"}) {
        EXPECT_TRUE(w.reachable(c)) << c;
    }
    w.hide("?GRP:DIMENSIONS");
    EXPECT_FALSE(w.shown("?DIM:LENGTH"));
    EXPECT_FALSE(w.shown("?INNERBTN"));
    EXPECT_TRUE(w.shown("?OUTSIDE"));
    EXPECT_FALSE(w.hidden("?INNERBTN"));  // its own flag stays as it was
    EXPECT_FALSE(user::click(w, "?INNERBTN"));
    EXPECT_FALSE(user::type(w, "?DIM:LENGTH", "12"));
    EXPECT_FALSE(w.hasEvents());

    w.unhide("?GRP:DIMENSIONS");
    w.disable("?GRP:DIMENSIONS");
    EXPECT_TRUE(w.shown("?INNERBTN"));
    EXPECT_FALSE(w.enabled("?INNERBTN"));
    EXPECT_FALSE(w.enabled("?DIM:LENGTH"));
    EXPECT_FALSE(user::click(w, "?INNERBTN"));
    EXPECT_TRUE(user::click(w, "?OUTSIDE"));

    w.enable("?GRP:DIMENSIONS");
    w.hide("?INNER");  // a child hidden on its own stays hidden when the group shows
    EXPECT_FALSE(w.shown("?INNERBTN"));
    EXPECT_TRUE(w.reachable("?DIM:LENGTH"));
}

TEST(Window, AMenuShowsOnlyWhileItHasSomethingToChoose) {
    Window w{"Menus"};
    w.add({
        {.kind = ControlKind::Menu, .label = "?HELP", .text = "&Help"},
        {.kind = ControlKind::Menu, .label = "?UPDATE", .text = "&Update", .parent = "?HELP"},
        {.kind = ControlKind::Item, .label = "?FULL", .text = "&Full", .parent = "?UPDATE"},
        {.kind = ControlKind::Separator, .label = "?LINE", .parent = "?HELP"},
        {.kind = ControlKind::Menu, .label = "?EMPTY", .text = "&Empty"},
        {.kind = ControlKind::Menu, .label = "?WINDOWS", .text = "&Window", .windowList = true},
    });
    EXPECT_TRUE(w.shown("?HELP"));
    EXPECT_FALSE(w.shown("?EMPTY"));
    EXPECT_FALSE(w.hidden("?EMPTY"));  // its own flag stays as it was
    EXPECT_TRUE(w.shown("?WINDOWS"));  // it lists the frame's child windows
    // The last item hidden empties its submenu and the menu above it: a separator is no choice.
    w.hide("?FULL");
    EXPECT_FALSE(w.shown("?UPDATE"));
    EXPECT_FALSE(w.shown("?HELP"));
    EXPECT_FALSE(w.reachable("?HELP"));
    w.unhide("?FULL");
    EXPECT_TRUE(w.reachable("?UPDATE"));
    EXPECT_TRUE(w.reachable("?FULL"));
}

TEST(Window, OptionChoiceAndRadios) {
    Window w;
    w.add({
        {.kind = ControlKind::Option, .label = "?OPTWEIGHT"},
        {.kind = ControlKind::Radio,
         .label = "?OPTWEIGHT:LBS",
         .text = "Lbs",
         .parent = "?OPTWEIGHT"},
        {.kind = ControlKind::Radio,
         .label = "?OPTWEIGHT:OZ",
         .text = "Oz",
         .parent = "?OPTWEIGHT"},
        {.kind = ControlKind::Radio, .label = "?OPTWEIGHT:NONE", .parent = "?OPTWEIGHT"},
    });
    w.setChoice("?OPTWEIGHT", 4);  // "choice 4 of 3": no radio chosen
    EXPECT_EQ(w.chosen("?OPTWEIGHT"), kNoControl);
    EXPECT_TRUE(user::click(w, "?OPTWEIGHT:OZ"));
    EXPECT_EQ(w.choice("?OPTWEIGHT"), 2);
    EXPECT_EQ(w.chosen("?OPTWEIGHT"), w.id("?OPTWEIGHT:OZ"));
    Event e;
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.code, events::Accepted);
    EXPECT_EQ(e.control, w.id("?OPTWEIGHT"));  // the option is accepted, not the radio
    // A disabled radio cannot be chosen; the chosen radio clicked again changes nothing.
    w.disable("?OPTWEIGHT:LBS");
    EXPECT_FALSE(user::click(w, "?OPTWEIGHT:LBS"));
    EXPECT_TRUE(user::click(w, "?OPTWEIGHT:OZ"));
    EXPECT_FALSE(w.hasEvents());
}

TEST(Window, NestedSheetsListEveryTabWithSheetAndParent) {
    Window w;
    w.add({
        {.kind = ControlKind::Sheet, .label = "?SHEETGENERAL"},
        {.kind = ControlKind::Tab, .label = "?TAB1", .text = "Retail", .parent = "?SHEETGENERAL"},
        {.kind = ControlKind::Tab,
         .label = "?TAB8",
         .text = "Commercial",
         .parent = "?SHEETGENERAL"},
        {.kind = ControlKind::Sheet, .label = "?SHEETCOMMERCIAL", .parent = "?TAB8"},
        {.kind = ControlKind::Tab,
         .label = "?TAB_C_EX",
         .text = "Express",
         .parent = "?SHEETCOMMERCIAL"},
        {.kind = ControlKind::Tab,
         .label = "?TAB_C_PM",
         .text = "Priority",
         .parent = "?SHEETCOMMERCIAL"},
        {.kind = ControlKind::Check, .label = "?CHCK_C_PM:BALLOON", .parent = "?TAB_C_PM"},
    });
    const std::vector<TabInfo> tabs = w.tabs();
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0].sheet, w.id("?SHEETGENERAL"));
    EXPECT_EQ(tabs[0].sheetParent, kNoControl);
    EXPECT_EQ(tabs[2].tab, w.id("?TAB_C_EX"));
    EXPECT_EQ(tabs[2].sheet, w.id("?SHEETCOMMERCIAL"));
    EXPECT_EQ(tabs[2].sheetParent, w.id("?TAB8"));
    EXPECT_EQ(tabs[3].caption, "Priority");

    // A sheet shows its first tab; a control on a tab behind is out of reach.
    EXPECT_EQ(w.choice("?SHEETGENERAL"), 1);
    EXPECT_FALSE(w.reachable("?CHCK_C_PM:BALLOON"));
    EXPECT_FALSE(user::click(w, "?CHCK_C_PM:BALLOON"));
    // Selecting the control brings both of its tabs to the front.
    w.select("?CHCK_C_PM:BALLOON");
    EXPECT_EQ(w.choice("?SHEETGENERAL"), 2);
    EXPECT_EQ(w.choice("?SHEETCOMMERCIAL"), 2);
    EXPECT_TRUE(w.reachable("?CHCK_C_PM:BALLOON"));
    EXPECT_EQ(w.focus(), w.id("?CHCK_C_PM:BALLOON"));
    EXPECT_TRUE(user::click(w, "?CHCK_C_PM:BALLOON"));
    EXPECT_EQ(w.value("?CHCK_C_PM:BALLOON").real(), 1);

    // The user's tab change is a NewSelection of the sheet; a disabled tab cannot be chosen.
    w.discardEvents();
    w.disable("?TAB_C_EX");
    EXPECT_FALSE(user::chooseTab(w, "?SHEETCOMMERCIAL", 1));
    EXPECT_TRUE(user::chooseTab(w, "?SHEETGENERAL", 1));
    Event e;
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.code, events::NewSelection);
    EXPECT_EQ(e.control, w.id("?SHEETGENERAL"));
}

TEST(Window, EntriesReadAndShowThroughTheirPictures) {
    Window w;
    w.add({
        {.kind = ControlKind::Entry, .label = "?NWEIGHTINPUT", .picture = "@n7.2"},
        {.kind = ControlKind::Spin,
         .label = "?GOTO",
         .picture = "@d2",
         .range = {.low = 1, .high = 109211, .step = 1}},
        {.kind = ControlKind::Entry, .label = "?NAME", .picture = "@s5"},
        {.kind = ControlKind::String, .label = "?SHOW", .text = "N/A"},
    });
    EXPECT_TRUE(user::type(w, "?NWEIGHTINPUT", " 1,234.5"));
    EXPECT_DOUBLE_EQ(w.value("?NWEIGHTINPUT").real(), 1234.5);
    EXPECT_EQ(w.displayText("?NWEIGHTINPUT"), "1234.50");
    // A typed date beyond the spin box's range is refused; the arrows stop at its end.
    EXPECT_TRUE(user::type(w, "?GOTO", "12/30/2099"));
    EXPECT_TRUE(user::type(w, "?GOTO", "01/01/2100"));
    EXPECT_EQ(w.value("?GOTO").toLong(), 109210);
    EXPECT_EQ(w.displayText("?GOTO"), "01/01/2100");
    EXPECT_EQ(w.refusal("?GOTO"), "\"01/01/2100\" is later than 12/31/2099.");
    EXPECT_TRUE(user::spin(w, "?GOTO", 5));
    EXPECT_EQ(w.value("?GOTO").toLong(), 109211);
    EXPECT_TRUE(user::spin(w, "?GOTO", -2));
    EXPECT_EQ(w.displayText("?GOTO"), "12/29/2099");
    EXPECT_TRUE(user::type(w, "?NAME", "Cuthbert"));
    EXPECT_EQ(w.displayText("?NAME"), "Cuthb");
    EXPECT_EQ(w.displayText("?SHOW"), "N/A");
    // Typing into a display string is not possible.
    EXPECT_FALSE(user::type(w, "?SHOW", "x"));
}

TEST(Window, AnImmediateFieldReportsEveryEditAsANewSelection) {
    Window w;
    w.add({
        {.kind = ControlKind::Spin, .label = "?NZONE", .immediate = true},
        {.kind = ControlKind::Entry, .label = "?NAME"},
    });
    EXPECT_TRUE(user::type(w, "?NZONE", "5"));
    EXPECT_TRUE(user::type(w, "?NAME", "x"));
    Event e;
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.code, events::NewSelection);
    EXPECT_EQ(e.control, w.id("?NZONE"));
    EXPECT_FALSE(w.takeEvent(e));  // the plain entry waits for its Accepted
    EXPECT_TRUE(user::enter(w, "?NAME", "y"));
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.code, events::Accepted);
}

// Enter presses the button in hand; elsewhere (a list, a field taken) the default button.
TEST(Window, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    Window w;
    const Key enter{KeyCode::Enter, NoModifier};
    w.add({
        {.kind = ControlKind::DropList, .label = "?LIST"},
        {.kind = ControlKind::Button, .label = "?RETRY"},
        {.kind = ControlKind::Button, .label = "?OK", .key = enter},
    });
    Event e;
    ASSERT_TRUE(user::focus(w, "?RETRY"));
    while (w.takeEvent(e)) {
    }
    EXPECT_TRUE(user::press(w, enter));
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.code, events::Accepted);
    EXPECT_EQ(e.control, w.id("?RETRY"));
    ASSERT_TRUE(user::focus(w, "?LIST"));
    while (w.takeEvent(e)) {
    }
    EXPECT_TRUE(user::press(w, enter));
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.control, w.id("?OK"));
}

TEST(Window, KeysAcceptTheirControlOnlyWithinReach) {
    Window w;
    const Key pgUp{KeyCode::PageUp, NoModifier};
    const Key ctrlPgUp{KeyCode::PageUp, Ctrl};
    w.add({
        {.kind = ControlKind::Button, .label = "?PREVMONTH", .key = pgUp},
        {.kind = ControlKind::Button, .label = "?PREVYEAR", .key = ctrlPgUp},
    });
    EXPECT_TRUE(user::press(w, ctrlPgUp));
    Event e;
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.control, w.id("?PREVYEAR"));
    w.disable("?PREVMONTH");
    EXPECT_FALSE(user::press(w, pgUp));
    w.alert(pgUp);  // an alerted key no control takes raises AlertKey
    EXPECT_TRUE(user::press(w, pgUp));
    ASSERT_TRUE(w.takeEvent(e));
    EXPECT_EQ(e.code, events::AlertKey);
    EXPECT_EQ(e.key, pgUp);
    EXPECT_EQ(keyName(ctrlPgUp), "Ctrl-PgUp");
}

// A row like a rate-table row: numbers and fixed texts.
struct Row {
    double price = 0;
    rt::FixedText<10> code;
};

TEST(Window, ListCellsTakeTheStyleTheirRowNames) {
    struct Styled {
        std::string text;
        int32_t style = 0;
    };
    rt::Queue<Styled> q;
    for (const int32_t style : {1, 2, 0, 3}) {
        q.add(Styled{"row", style});
    }
    const ListStyle first{.font = {.face = "Arial", .points = 8},
                          .text = rgb(0, 0, 128),
                          .background = rgb(255, 255, 219),
                          .selectedText = rgb(255, 255, 219),
                          .selectedBackground = rgb(0, 0, 128)};
    const ListStyle second{.text = colours::Black, .background = rgb(139, 207, 136)};
    Window w;
    w.add({.kind = ControlKind::List,
           .label = "?LIST1",
           .format = {.columns = {{.field = 1, .styleField = 2}, {.field = 1}},
                      .styles = {first, second}}});
    w.setSource("?LIST1", queueSource<Styled>(q, {field(&Styled::text), field(&Styled::style)}));
    struct Case {
        size_t row;
        int column;
        const ListStyle* style;
    };
    const Case cases[] = {
        {1, 1, &first},  {2, 1, &second}, {3, 1, nullptr},  // style 0: the list's own look
        {4, 1, nullptr},                                    // a number without a style
        {1, 2, nullptr},                                    // a column without a style field
        {5, 1, nullptr},                                    // no such row
    };
    for (const Case& c : cases) {
        const ListStyle* got = w.cellStyle("?LIST1", c.row, c.column);
        if (c.style == nullptr) {
            EXPECT_EQ(got, nullptr) << c.row << "," << c.column;
        } else {
            ASSERT_NE(got, nullptr) << c.row << "," << c.column;
            EXPECT_EQ(*got, *c.style) << c.row << "," << c.column;
        }
    }
    q.get(1)->style = 2;  // read in place, like the texts
    ASSERT_NE(w.cellStyle("?LIST1", 1, 1), nullptr);
    EXPECT_EQ(*w.cellStyle("?LIST1", 1, 1), second);
}

TEST(Window, ListReadsTheCallersQueueInPlaceAsItChanges) {
    rt::Queue<Row> q;
    q.add(Row{1.5, rt::FixedText<10>("LTR")});
    Window w;
    w.add({.kind = ControlKind::List,
           .label = "?LIST1",
           .format = {
               .columns = {
                   {.field = 2, .heading = "Code"},
                   {.field = 1, .heading = "Zone 1", .align = Align::Right, .picture = "@n6.2b"},
                   {.field = 0, .constant = "+"}}}});
    w.setSource("?LIST1", queueSource<Row>(q, {field(&Row::price), field(&Row::code)}));
    ASSERT_EQ(w.rows("?LIST1"), 1u);
    EXPECT_EQ(w.cell("?LIST1", 1, 1), "LTR");
    EXPECT_EQ(w.cell("?LIST1", 1, 2), "  1.50");
    EXPECT_EQ(w.cell("?LIST1", 1, 3), "+");

    q.add(Row{0, rt::FixedText<10>("FLAT")});
    q.get(1)->price = 12.25;
    EXPECT_EQ(w.rows("?LIST1"), 2u);
    EXPECT_EQ(w.cell("?LIST1", 1, 2), " 12.25");
    EXPECT_EQ(w.cell("?LIST1", 2, 2), "      ");  // blank when zero
    EXPECT_EQ(w.cell("?LIST1", 3, 1), "");        // no such row

    EXPECT_TRUE(user::selectRow(w, "?LIST1", 2));
    EXPECT_EQ(w.selectedRow("?LIST1"), 2);
    q.remove(2);
    w.refresh("?LIST1");  // the selection follows the queue's new end
    EXPECT_EQ(w.selectedRow("?LIST1"), 1);
    q.free();
    w.refresh("?LIST1");
    EXPECT_EQ(w.selectedRow("?LIST1"), 0);
    w.setSelectedRow("?LIST1", 1);  // selecting the first row of an empty list does nothing
    EXPECT_EQ(w.selectedRow("?LIST1"), 0);
    EXPECT_FALSE(user::selectRow(w, "?LIST1", 1));
}

// Columns that end the first line of a row stand over the column after them; the others make
// the row's last line, and groups are counted there.
TEST(ListFormat, ColumnsThatEndTheFirstLineStandOverTheNextColumn) {
    const auto column = [](int field, bool endsLine = false) {
        return ListColumn{.field = field, .endsLine = endsLine};
    };
    const ListFormat oneLine{.columns = {column(1), column(2)}};
    const RowLines plain = rowLines(oneLine);
    EXPECT_EQ(plain.lines, 1);
    EXPECT_EQ(plain.columns, (std::vector<int>{1, 2}));
    EXPECT_EQ(plain.over, (std::vector<int>{0, 0}));

    // [first-line field, A, B] [first-line field, C]: two groups of three and two columns.
    const ListFormat twoLines{
        .columns = {column(14, true), column(1), column(2), column(14, true), column(3)},
        .groups = {{.heading = "Retail", .firstColumn = 1, .columns = 3},
                   {.heading = "Commercial", .firstColumn = 4, .columns = 2}}};
    const RowLines r = rowLines(twoLines);
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(r.columns, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(r.over, (std::vector<int>{1, 0, 4}));
    const ListGroup retail = r.onLastLine(twoLines.groups[0]);
    EXPECT_EQ(retail.heading, "Retail");
    EXPECT_EQ(retail.firstColumn, 1);
    EXPECT_EQ(retail.columns, 2);
    const ListGroup commercial = r.onLastLine(twoLines.groups[1]);
    EXPECT_EQ(commercial.firstColumn, 3);
    EXPECT_EQ(commercial.columns, 1);
    // A group of first-line fields alone has nothing on the last line.
    EXPECT_EQ(r.onLastLine({.heading = "x", .firstColumn = 4, .columns = 1}).columns, 0);
}

// A row edited in place: opened by the program (selected, within the rows), ended by the user
// with the texts of its columns or dropped; an edit not open cannot be ended.
TEST(Window, ARowEditedInPlaceEndsWithTheTypedTextsOrIsDropped) {
    struct Row {
        std::string name;
        std::string code;
    };
    rt::Queue<Row> q;
    q.add(Row{"Canada", "CA"});
    q.add(Row{"Mexico", "MX"});
    Window w;
    w.add({.kind = ControlKind::List,
           .label = "?LIST",
           .format = {.columns = {{.field = 1}, {.field = 0, .constant = "+"}, {.field = 2}}}});
    w.setSource("?LIST", queueSource<Row>(q, {field(&Row::name), field(&Row::code)}));
    EXPECT_FALSE(user::completeEdit(w, "?LIST", {"x"}));
    EXPECT_FALSE(user::cancelEdit(w, "?LIST"));
    w.editRow("?LIST", 3);  // past the end: nothing opens
    EXPECT_EQ(w.editingRow("?LIST"), 0);

    w.editRow("?LIST", 2);
    EXPECT_EQ(w.editingRow("?LIST"), 2);
    EXPECT_EQ(w.selectedRow("?LIST"), 2);
    ASSERT_TRUE(user::completeEdit(w, "?LIST", {"Brazil", "", "BR"}));
    EXPECT_EQ(w.editingRow("?LIST"), 0);
    EXPECT_EQ(w.editedTexts("?LIST"), (std::vector<std::string>{"Brazil", "", "BR"}));
    auto events = testkit::drain(w);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, events::EditCompleted);
    EXPECT_EQ(events[0].control, w.id("?LIST"));

    // Fewer texts than columns: the others are empty.
    w.editRow("?LIST", 1);
    ASSERT_TRUE(user::completeEdit(w, "?LIST", {"Peru"}));
    EXPECT_EQ(w.editedTexts("?LIST"), (std::vector<std::string>{"Peru", "", ""}));
    testkit::drain(w);

    w.editRow("?LIST", 1);
    ASSERT_TRUE(user::cancelEdit(w, "?LIST"));
    EXPECT_EQ(w.editingRow("?LIST"), 0);
    events = testkit::drain(w);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, events::EditCancelled);

    // A hidden list is out of the user's reach.
    w.editRow("?LIST", 1);
    w.hide("?LIST");
    EXPECT_FALSE(user::completeEdit(w, "?LIST", {"x"}));
}

TEST(Window, PropertiesReachTheBackend) {
    HeadlessUi ui(false);
    Window w;
    w.add({.kind = ControlKind::Prompt, .label = "?P"});
    w.attach(&ui);
    const size_t before = ui.changes();
    w.setText("?P", "x");
    w.setFontColour("?P", colours::Blue);
    w.setCaption("c");
    EXPECT_EQ(ui.changes(), before + 3);
    EXPECT_EQ(w.fontColour("?P"), colours::Blue);
    w.attach(nullptr);
}

// A handler that sets what a control already shows (the rate-type routines set every caption
// and colour on each rating) costs the backend nothing; a real change still reaches it.
TEST(Window, ASettingThatChangesNothingIsNotPassedOn) {
    HeadlessUi ui(false);
    Window w;
    w.add({.kind = ControlKind::Prompt, .label = "?P", .text = "x"});
    w.attach(&ui);
    const std::vector<std::pair<const char*, std::function<void()>>> sameAgain = {
        {"text", [&] { w.setText("?P", "x"); }},
        {"hide", [&] { w.unhide("?P"); }},
        {"disable", [&] { w.enable("?P"); }},
        {"background", [&] { w.setBackground("?P", kNoColour); }},
        {"fill", [&] { w.setFill("?P", kNoColour); }},
        {"line colour", [&] { w.setLineColour("?P", kNoColour); }},
        {"font colour", [&] { w.setFontColour("?P", kNoColour); }},
        {"font", [&] { w.setFont("?P", Font()); }},
        {"font weight", [&] { w.setFontWeight("?P", kWeightRegular); }},
    };
    for (const auto& [what, set] : sameAgain) {
        const size_t before = ui.changes();
        set();
        EXPECT_EQ(ui.changes(), before) << what;
    }
    const size_t before = ui.changes();
    w.setText("?P", "y");
    w.hide("?P");
    w.setBackground("?P", colours::Red);
    w.setFontWeight("?P", kWeightBold);
    EXPECT_EQ(ui.changes(), before + 4);
    EXPECT_TRUE(w.hidden("?P"));
    EXPECT_TRUE(w.font("?P").bold());
    w.attach(nullptr);
}

TEST(Colour, WindowsColourValues) {
    EXPECT_EQ(rgb(255, 248, 248), 0x00F8F8FF);
    EXPECT_EQ(rgb(0, 0, 192), 0x00C00000);
    EXPECT_EQ(redOf(rgb(218, 165, 32)), 218);
    EXPECT_EQ(blueOf(rgb(218, 165, 32)), 32);
    EXPECT_TRUE(isSystemColour(colours::ButtonFace));
    EXPECT_FALSE(isSystemColour(colours::White));
    EXPECT_FALSE(isSystemColour(kNoColour));
}

}  // namespace
}  // namespace qm::win
