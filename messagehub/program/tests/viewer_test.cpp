// What a log viewer lists, and where the Window menu puts the viewers.
#include <gtest/gtest.h>

#include "messagehub/program/tests/hub_fixture.hpp"
#include "messagehub/program/windows/log_viewers.hpp"

namespace qm::hub {
namespace {

using win::Rect;

TEST(LogViewRows, NewestFirstWithASeparatorAsDotsWithoutADate) {
    testkit::TempFolder folder;
    LogFile log;
    ASSERT_TRUE(log.init(folder.file("HubActivity.Mlg"), 500));
    log.addLine("first");
    log.addSeparator();
    log.addLine("second");
    const std::vector<LogViewRow> rows = logViewRows(log);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "second");
    EXPECT_EQ(rows[0].dateTime, log.rows()[0].dateTimeText);
    EXPECT_FALSE(rows[0].dateTime.empty());
    EXPECT_EQ(rows[1], (LogViewRow{"", std::string(63, '.')}));
    EXPECT_EQ(rows[2].text, "first");
}

TEST(Arrangement, TilesAndCascadeInsideTheArea) {
    const Rect area{10, 20, 300, 200};
    EXPECT_EQ(arrangedRects(Arrangement::TileVertically, area, 3),
              (std::vector<Rect>{{10, 20, 100, 200}, {110, 20, 100, 200}, {210, 20, 100, 200}}));
    EXPECT_EQ(arrangedRects(Arrangement::TileHorizontally, area, 2),
              (std::vector<Rect>{{10, 20, 300, 100}, {10, 120, 300, 100}}));
    EXPECT_EQ(arrangedRects(Arrangement::Cascade, area, 2),
              (std::vector<Rect>{{10, 20, 200, 133}, {24, 34, 200, 133}}));
    EXPECT_TRUE(arrangedRects(Arrangement::TileVertically, area, 0).empty());
}

}  // namespace
}  // namespace qm::hub
