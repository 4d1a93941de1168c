// Drop lists, toolbars and progress bars in the model: what the user can pick, what the
// program sets, and how a toolbar's hide and disable reach what it holds.

#include <gtest/gtest.h>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/window/user.hpp"
#include "platform/window/window.hpp"
#include "testkit/window_events.hpp"

namespace qm::win {
namespace {

using testkit::drain;

TEST(DropList, FixedChoicesArePickedByRowOrTextAndAcceptTheDropList) {
    Window w;
    // The bars in from separate the choices, so this list has three rows, and rows count from 1.
    w.add({.kind = ControlKind::DropList,
           .label = "?POSTAGETYPE",
           .from = "Envelope|Package|Postcards or Aerogrammes"});
    ASSERT_EQ(w.rows("?POSTAGETYPE"), 3u);
    EXPECT_EQ(w.choiceText("?POSTAGETYPE", 3), "Postcards or Aerogrammes");
    // 0 stands for no row chosen, which is the state before the first pick.
    EXPECT_EQ(w.selectedRow("?POSTAGETYPE"), 0);

    EXPECT_TRUE(user::choose(w, "?POSTAGETYPE", 2));
    EXPECT_EQ(w.value("?POSTAGETYPE").text(), "Package");
    EXPECT_EQ(w.selectedRow("?POSTAGETYPE"), 2);
    std::vector<Event> events = drain(w);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, events::Accepted);
    EXPECT_EQ(events[0].control, w.id("?POSTAGETYPE"));

    EXPECT_TRUE(user::choose(w, "?POSTAGETYPE", 2));  // already chosen: nothing happens
    EXPECT_TRUE(drain(w).empty());
    // Trailing blanks do not count when a choice is looked up by its text, so this finds row 1.
    EXPECT_TRUE(user::choose(w, "?POSTAGETYPE", "Envelope   "));
    EXPECT_EQ(w.selectedRow("?POSTAGETYPE"), 1);
    EXPECT_EQ(drain(w).size(), 1u);

    // A refused pick changes nothing: the drain at the end finds no event and the value is still
    // "Envelope".
    EXPECT_FALSE(user::choose(w, "?POSTAGETYPE", 4)) << "past the end";
    EXPECT_FALSE(user::choose(w, "?POSTAGETYPE", 0)) << "no row";
    EXPECT_FALSE(user::choose(w, "?POSTAGETYPE", "Parcel")) << "no such text";
    w.disable("?POSTAGETYPE");
    // Row 3 exists and is not the current one, so only the disabled state can refuse it.
    EXPECT_FALSE(user::choose(w, "?POSTAGETYPE", 3)) << "disabled";
    EXPECT_TRUE(drain(w).empty());
    EXPECT_EQ(w.value("?POSTAGETYPE").text(), "Envelope");
}

TEST(DropList, AValueFromTheProgramChoosesTheRowThatShowsIt) {
    Window w;
    w.add({.kind = ControlKind::DropList, .label = "?D", .from = "Envelope|Package"});
    struct Case {
        Value value;
        int row;
    };
    // Row 0 is expected where no choice shows the value; trailing blanks are ignored here as well.
    const Case cases[] = {{"Package", 2}, {"Envelope    ", 1}, {"Flat", 0}, {"", 0}};
    for (const Case& c : cases) {
        // The same window serves all cases, so "Flat" is set while row 1 is selected and must
        // clear that selection.
        w.setValue("?D", c.value);
        EXPECT_EQ(w.selectedRow("?D"), c.row) << c.value.text();
    }
    EXPECT_TRUE(drain(w).empty());  // the program's changes raise no event
}

// The order in which queueSource is given these members numbers them: code is field 1 and name is
// field 2, the one the list's column shows.
struct Country {
    int32_t code = 0;
    rt::FixedText<30> name;
};

TEST(DropList, ItShowsAQueueInPlaceAndFollowsItsValueWhenTheRowsChange) {
    // Declared before the window that shows it, so it is destroyed after it.
    rt::Queue<Country> countries;
    for (const char* n : {"Albania", "Canada", "Mexico"}) {
        // count() is read before the row goes in, so the codes run 1, 2, 3.
        countries.add(Country{static_cast<int32_t>(countries.count() + 1), rt::FixedText<30>(n)});
    }
    Window w;
    w.add({.kind = ControlKind::DropList,
           .label = "?COU:COUNTRY",
           .format = {.columns = {{.field = 2, .heading = "Country"}}}});
    w.setSource("?COU:COUNTRY",
                queueSource<Country>(countries, {field(&Country::code), field(&Country::name)}));
    EXPECT_TRUE(user::choose(w, "?COU:COUNTRY", "Mexico"));
    EXPECT_EQ(w.selectedRow("?COU:COUNTRY"), 3);
    EXPECT_EQ(w.value("?COU:COUNTRY").text(), "Mexico");  // the shown text, without blanks
    // A country added before it moves the value's row down.
    countries.add(Country{9, rt::FixedText<30>("Belize")}, 2);
    // The list is told of the new row, then finds its value again: "Mexico" stays chosen and its
    // row goes from 3 to 4.
    w.refreshLists();
    EXPECT_EQ(w.selectedRow("?COU:COUNTRY"), 4);
    EXPECT_EQ(w.choiceText("?COU:COUNTRY", 2), "Belize");
}

TEST(Toolbar, HideAndDisableReachWhatItHolds) {
    Window w;
    w.add({
        {.kind = ControlKind::Toolbar, .label = "?TOOLBAR"},
        {.kind = ControlKind::Button, .label = "?BTNCLOSE", .parent = "?TOOLBAR"},
        {.kind = ControlKind::Group, .label = "?GRPTESTBUTTONS", .parent = "?TOOLBAR"},
        {.kind = ControlKind::DropList,
         .label = "?SELECTPRODUCT",
         .parent = "?GRPTESTBUTTONS",
         .from = "All|TariffDesk"},
        {.kind = ControlKind::String, .label = "?SELAPSEDTIME", .parent = "?TOOLBAR"},
    });
    EXPECT_TRUE(user::click(w, "?BTNCLOSE"));
    EXPECT_TRUE(user::choose(w, "?SELECTPRODUCT", 2));
    // Clears the events of the two picks that worked. Both are made first to show that the
    // refusals below come from hide and disable alone.
    drain(w);
    // Hides only the inner group, so the drop list in it refuses a pick while ?BTNCLOSE, directly
    // on the toolbar, still takes a click.
    w.hide("?GRPTESTBUTTONS");
    EXPECT_FALSE(user::choose(w, "?SELECTPRODUCT", 1));
    EXPECT_TRUE(user::click(w, "?BTNCLOSE"));
    w.disable("?TOOLBAR");
    EXPECT_FALSE(user::click(w, "?BTNCLOSE"));
    w.hide("?TOOLBAR");
    // The string was never hidden itself; it is not shown because its toolbar is not.
    EXPECT_FALSE(w.shown("?SELAPSEDTIME"));
    // Only direct children count, hidden or not: the button, the group and the string. The drop
    // list belongs to the group.
    EXPECT_EQ(w.children("?TOOLBAR").size(), 3u);
}

TEST(Progress, RunsFromZeroToAHundredUnlessGivenARange) {
    Window w;
    w.add({
        {.kind = ControlKind::Progress, .label = "?P"},
        {.kind = ControlKind::Progress, .label = "?ROWS", .range = {.low = 1, .high = 21785}},
    });
    // No range was given for ?P, so it has the default of 0 to 100, while ?ROWS keeps its own.
    EXPECT_EQ(w.range("?P").low, 0);
    EXPECT_EQ(w.range("?P").high, 100);
    EXPECT_EQ(w.range("?ROWS").high, 21785);
    w.setValue("?P", 40);
    EXPECT_EQ(w.value("?P").real(), 40);
}

}  // namespace
}  // namespace qm::win
