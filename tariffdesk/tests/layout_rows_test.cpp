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

}  // namespace
}  // namespace qm::tariffdesk
