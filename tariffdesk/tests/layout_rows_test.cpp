// The layout rows' radio edits: each reaches the one radio it names, and a radio the table
// does not hold is a mistake that shows at once instead of quietly changing another row.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tariffdesk/windows/layout_rows.hpp"

namespace qm::tariffdesk {
namespace {

struct RadioEdit {
    std::function<void(LayoutRows&, int)> edit;
    std::string label;  // of radio 2 after the edit
    bool hidden;
    bool disabled;
};

TEST(LayoutRows, ARadioEditReachesOnlyItsRadioAndAMissingOneThrows) {
    const RadioEdit cases[] = {
        {[](LayoutRows& r, int n) { r.nameRadio("?OPT", n, "?RENAMED"); }, "?RENAMED", false,
         false},
        {[](LayoutRows& r, int n) { r.hideRadio("?OPT", n); }, "?OPT:2", true, true},
        {[](LayoutRows& r, int n) { r.disableRadio("?OPT", n); }, "?OPT:2", false, true},
    };
    for (const RadioEdit& c : cases) {
        SCOPED_TRACE(c.label + (c.hidden ? " hidden" : "") + (c.disabled ? " disabled" : ""));
        LayoutRows r;
        r.option("?OPT", "?TAB", {"One", "Two"}).check("?OPT:3", "Not a radio", "?TAB");
        EXPECT_THROW(c.edit(r, 3), std::logic_error);
        EXPECT_THROW(c.edit(r, 0), std::logic_error);
        c.edit(r, 2);
        const std::vector<win::ControlDef> rows = r.take();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[1].label, "?OPT:1");
        EXPECT_FALSE(rows[1].hidden || rows[1].disabled);
        EXPECT_EQ(rows[2].label, c.label);
        EXPECT_EQ(rows[2].hidden, c.hidden);
        EXPECT_EQ(rows[2].disabled, c.disabled);
        EXPECT_FALSE(rows[3].hidden || rows[3].disabled);
    }
}

// What a row of the table says of its place: "label in parent at row,column".
std::vector<std::string> places(const std::vector<win::ControlDef>& rows) {
    std::vector<std::string> out;
    for (const win::ControlDef& d : rows) {
        out.push_back(d.label + " in " + d.parent + " at " + std::to_string(d.cell.row) + "," +
                      std::to_string(d.cell.column));
    }
    return out;
}

TEST(LayoutRows, OptionsOfOneParentStandInColumnsAsHighAsTheHighestOption) {
    LayoutRows r;
    r.option("?OPT:WEIGHT", "?AREA", {"Lbs"})
        .prompt("?PRMP", "No Weight", "?AREA")
        .option("?OPT:PIECE", "?TAB", {"Flat"})
        .check("?CHK:A", "Machinable", "?TAB")
        .put(rows::prompt("?PLACED", "Placed", "?TAB", {5, 3}))
        .option("?OPT:AUTOM", "?TAB", {"Automation"})
        .option("?OPT:SORT", "?TAB", {"Basic", "5-Digit", "3-Digit", "Mixed"})
        .check("?CHK:B", "Carrier Route", "?TAB");
    const std::vector<std::string> want = {
        // one option: its parent's rows one under another, as they were
        "?OPT:WEIGHT in ?AREA at 0,0",
        "?OPT:WEIGHT:1 in ?OPT:WEIGHT at 0,0",
        "?PRMP in ?AREA at 1,0",
        // more: columns as high as the sort's four radios and frame, each made before its
        // first row
        "?TAB:COLUMN1 in ?TAB at 0,0",
        "?OPT:PIECE in ?TAB:COLUMN1 at 0,0",
        "?OPT:PIECE:1 in ?OPT:PIECE at 0,0",
        "?CHK:A in ?TAB:COLUMN1 at 1,0",
        "?PLACED in ?TAB at 5,3",             // a row at its own cell stays there
        "?OPT:AUTOM in ?TAB:COLUMN1 at 2,0",  // fits under the piece and the check
        "?OPT:AUTOM:1 in ?OPT:AUTOM at 0,0",
        "?TAB:COLUMN2 in ?TAB at 0,1",
        "?OPT:SORT in ?TAB:COLUMN2 at 0,0",
        "?OPT:SORT:1 in ?OPT:SORT at 0,0",
        "?OPT:SORT:2 in ?OPT:SORT at 1,0",
        "?OPT:SORT:3 in ?OPT:SORT at 2,0",
        "?OPT:SORT:4 in ?OPT:SORT at 3,0",
        "?CHK:B in ?TAB:COLUMN2 at 1,0",
    };
    EXPECT_EQ(places(r.take()), want);
}

TEST(LayoutRows, ALongOptionStandsInTwoColumnsOfRadios) {
    LayoutRows r;
    r.option("?OPT", "?TAB", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"});
    const std::vector<win::ControlDef> rows = r.take();
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[7].cell.row, 6);  // radio 7 ends the left column
    EXPECT_EQ(rows[7].cell.column, 0);
    EXPECT_EQ(rows[8].cell.row, 0);
    EXPECT_EQ(rows[8].cell.column, 1);
    EXPECT_EQ(rows[13].cell.row, 5);
}

}  // namespace
}  // namespace qm::tariffdesk
