// The path table: a child's path looked up by its parent and name is the same shared text as
// the one looked up whole, whichever names share a lookup slot and whatever parents went.
#include "markupstore/src/path_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::markup {
namespace {

TEST(PathTable, ChildPathsAreTheWholePathsSharedText) {
    PathTable table;
    const SharedPath root = table.Intern("r");
    // Names of one length, first and last letter (the lookup's cheap traits) and many more
    // than the lookup keeps, asked for twice over in an order that evicts.
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        names.push_back("a" + std::to_string(1000 + i) + "z");
    }
    for (int round = 0; round < 2; ++round) {
        for (const auto& name : names) {
            const SharedPath child = table.Intern(root, name);
            ASSERT_EQ(*child, "r\\" + name);
            EXPECT_EQ(child, table.Intern("r\\" + name)) << name;
        }
    }
    EXPECT_EQ(*table.Intern(root, ""), "r\\");
    EXPECT_EQ(*table.Intern(nullptr, "x"), "\\x");
}

TEST(PathTable, AParentOfAnotherTableOrGoneStillGivesItsOwnText) {
    PathTable table;
    for (int i = 0; i < 200; ++i) {
        // A parent text made and dropped each time: a new one may take the old address.
        const SharedPath parent = PathTable::Own("p" + std::to_string(i));
        EXPECT_EQ(*table.Intern(parent, "c"), "p" + std::to_string(i) + "\\c");
    }
    const SharedPath kept = table.Intern(PathTable::Own("q"), "c");
    table.Clear();
    EXPECT_EQ(*kept, "q\\c") << "a path outlives the table's rows";
    EXPECT_EQ(*table.Intern(table.Intern("q"), "c"), "q\\c");
}

}  // namespace
}  // namespace qm::markup
