// What a log viewer lists, and where the Window menu puts the viewers.
#include <gtest/gtest.h>

#include <filesystem>

#include "messagehub/program/hub.hpp"
#include "messagehub/program/tests/hub_fixture.hpp"
#include "messagehub/program/windows/log_viewers.hpp"
#include "testkit/temp_folder.hpp"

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

// Without a base data folder the logs are not set up, each said so, and no log file is made in
// the folder the program was started from; with one, the four files are made there.
TEST(HubLogs, AreMadeInTheBaseDataFolderAndNeverInTheFolderStartedFrom) {
    const qm::testkit::TempFolder started;
    const qm::testkit::TempFolder data;
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(started.path());
    {
        qm::hub::HubLogs none;
        EXPECT_EQ(none.init("").size(), qm::hub::kLogKinds.size());
        EXPECT_TRUE(started.entries().empty());
        EXPECT_FALSE(none.activity().inBusiness());
        qm::hub::HubLogs logs;
        EXPECT_TRUE(logs.init(data.path().string()).empty());
        EXPECT_EQ(data.entries().size(), qm::hub::kLogKinds.size());
        EXPECT_TRUE(started.entries().empty());
    }
    std::filesystem::current_path(was);
}
