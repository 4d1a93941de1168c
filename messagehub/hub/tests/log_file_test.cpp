/*
 * Checks the rolling log through real files in a temporary folder. The tests initialise a LogFile,
 * add or preload lines, and then compare its rows, the file's exact bytes, or what a second
 * LogFile loads from the same path. A second object matters wherever the file and the memory may
 * differ, as with the line limit or a killed writer. The cases cover creation, numbering, limits,
 * reset, two threads and interrupted writes.
 */
#include "messagehub/hub/src/log_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/runtime/dates.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;
using qm::hub::LogFile;
using qm::hub::LogRow;

using qm::testkit::readFile;
using qm::testkit::writeFile;

namespace {

class Log : public ::testing::Test {
  protected:
    // Must stay declared before path, whose initialiser uses it: members are initialised in order
    // of declaration.
    qm::testkit::TempFolder folder;
    std::string path = folder.file("HubActivity.Mlg");
};

TEST_F(Log, AMissingFileIsCreatedEmptyAndBlankTextsAddNothing) {
    LogFile log;
    ASSERT_TRUE(log.init(path, 500));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    // With the file removed, any write would bring it back, so its absence afterwards proves that
    // the blank text caused none.
    fs::remove(path);
    log.addLine("   ");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(log.firstLine().has_value());
}

TEST_F(Log, ALogThatCannotBeCreatedStaysNotReady) {
    LogFile log;
    // The parent folders do not exist and init does not make them, which is a simple way to force
    // a failure.
    EXPECT_FALSE(log.init(folder.file("no/such/dir/x.Mlg"), 500));
    EXPECT_FALSE(log.inBusiness());
    log.addLine("lost");
    EXPECT_FALSE(log.firstLine().has_value());
    EXPECT_EQ(log.path(), "");
}

TEST_F(Log, LinesAreWrittenNewestFirstWithSeparatorsOnTheNextLine) {
    // Holds the clock still so that the file can be compared byte for byte.
    qm::rt::FixedNow now(qm::rt::date(10, 27, 2014), qm::rt::timeOf(13, 5, 9));
    LogFile log;
    ASSERT_TRUE(log.init(path, 500));
    log.addSeparator();  // an empty log takes no separator
    log.addLine("STARTUP -- UseTestServer=0 EnableDebugging=0   ");
    log.addSeparator();
    const int32_t d = qm::rt::date(10, 27, 2014);
    const int32_t t = qm::rt::timeOf(13, 5, 9);
    const std::string first = "SeqNo=1 " + std::to_string(d) + " " + std::to_string(t) +
                              " STARTUP -- UseTestServer=0 EnableDebugging=0";
    // The separator added last is not in the file yet: it waits in memory and is written together
    // with the next line. The trailing blanks of the text are gone as well.
    EXPECT_EQ(readFile(path), first);
    log.addLine("SHUTDOWN");
    // The separator carries number 0 and uses none up, so the line after number 1 is number 2.
    EXPECT_EQ(readFile(path), "SeqNo=2 " + std::to_string(d) + " " + std::to_string(t) +
                                  " SHUTDOWN\r\nSeqNo=0 " + std::to_string(d) + " " +
                                  std::to_string(t) + " ____________________\r\n" + first);
    const auto row = log.firstLine();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->dateTimeText, "2014/10/27 at 13:05:09");
    EXPECT_EQ(row->text, "SHUTDOWN");
    EXPECT_EQ(row->seqNo, 2);
    EXPECT_TRUE(log.nextLine()->separator);
    EXPECT_EQ(log.nextLine()->seqNo, 1);
    EXPECT_FALSE(log.nextLine().has_value());
}

// Of the 12 rows, 2 are separators, so the other 10 are numbered from the bottom up: the last row
// gets 1 and the first gets 10. The 77 in the file is ignored, and the next line added gets 11.
TEST_F(Log, LoadingRenumbersFromTheOldestAndSeparatorsKeepZero) {
    std::string text;
    for (int i = 0; i < 12; ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += (i == 3 || i == 8) ? "SeqNo=0 80000 100 ____________________"
                                   : "SeqNo=77 80000 100 line  " + std::to_string(i);
    }
    writeFile(path, text);
    LogFile log;
    ASSERT_TRUE(log.init(path, 500));
    const auto rows = log.rows();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front().seqNo, 10);
    EXPECT_EQ(rows.back().seqNo, 1);
    EXPECT_EQ(rows[3].seqNo, 0);
    EXPECT_TRUE(rows[8].separator);
    EXPECT_EQ(rows[0].text, "line 0");  // two spaces become one
    log.addLine("next");
    EXPECT_EQ(log.firstLine()->seqNo, 11);
}

TEST_F(Log, AFileWithoutNumbersLoadsAsZeroAndCountsOnFromOne) {
    // Two rows survive: the empty line and the one without date and time are dropped. Bare LF and
    // CR LF endings are mixed on purpose, since both must load.
    writeFile(path, "80000 100 old one\n80000 99 old two\n\nshort line\r\n");
    LogFile log;
    ASSERT_TRUE(log.init(path, 500));
    auto rows = log.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].seqNo, 0);
    EXPECT_EQ(rows[1].text, "old two");
    EXPECT_EQ(rows[1].time, 99);
    log.addLine("new");
    EXPECT_EQ(log.firstLine()->seqNo, 1);
}

TEST_F(Log, TheFileKeepsTheNewest500WhileMemoryKeepsAll) {
    LogFile log;
    // A limit of 100 is below the minimum and is raised to 500.
    ASSERT_TRUE(log.init(path, 100));
    EXPECT_EQ(log.maxLineCount(), 500);
    for (int i = 1; i <= 600; ++i) {
        log.addLine("line " + std::to_string(i));
    }
    EXPECT_EQ(log.rows().size(), 600u);
    LogFile again;
    ASSERT_TRUE(again.init(path, 500));
    const auto rows = again.rows();
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front().text, "line 600");
    EXPECT_EQ(rows.back().text, "line 101");
    EXPECT_EQ(again.sequenceNumber(), 500);
}

TEST_F(Log, ResetEmptiesTheLogAndItsFile) {
    LogFile log;
    ASSERT_TRUE(log.init(path, 500));
    log.addLine("a");
    log.resetLog();
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_FALSE(log.firstLine());
    log.addLine("b");
    // The reset also restarts the numbering; otherwise this line would be number 2.
    EXPECT_EQ(log.firstLine()->seqNo, 1);
}

TEST_F(Log, LongTextsAreCutAndLongFileLinesDoNotOverflow) {
    // The preloaded line is far longer than the 256 characters a row may hold. It must load as one
    // cut row, neither rejected nor split.
    writeFile(path, "SeqNo=1 80000 100 " + std::string(3000, 'y'));
    LogFile log;
    ASSERT_TRUE(log.init(path, 500));
    ASSERT_EQ(log.rows().size(), 1u);
    EXPECT_EQ(log.rows().front().text.size(), 256u);
    log.addLine(std::string(400, 'z'));
    EXPECT_EQ(log.firstLine()->text.size(), 256u);
}

TEST_F(Log, AWriterAndAReaderOnTwoThreadsLoseNoLine) {
    LogFile log;
    ASSERT_TRUE(log.init(path, 500));
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            log.addLine("w " + std::to_string(i));
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < 300; ++i) {
            const auto rows = log.rows();
            for (size_t k = 1; k < rows.size(); ++k) {
                // Rows are newest first and no separators are added, so neighbours in a consistent
                // copy differ by exactly 1. A copy taken in the middle of an insertion could break
                // that.
                ASSERT_EQ(rows[k - 1].seqNo, rows[k].seqNo + 1);
            }
        }
    });
    writer.join();
    reader.join();
    // Counted after both joins, when the writer is done. 300 lines stay under the 500 limit, so
    // the file must hold them all too.
    EXPECT_EQ(log.rows().size(), 300u);
    LogFile again;
    ASSERT_TRUE(again.init(path, 500));
    EXPECT_EQ(again.rows().size(), 300u);
}

// A log may name the customer: it is readable by its owner only, and every write replaces it
// whole, so that a program killed while it logs leaves every line of the log it had, or the
// log with the new line as well.
TEST_F(Log, ALogIsTheUsersOwnAndAKilledWriterLeavesItWhole) {
    {
        // Kept in its own block so that this object is gone before the rounds below open the same
        // file.
        LogFile log;
        ASSERT_TRUE(log.init(path, 500));
        EXPECT_EQ(qm::testkit::fileMode(path), 0600u);
    }
    size_t before = 0;
    // Round n must add at least n rows to those found before, so at least 55 are there after the
    // tenth. More are accepted, because the kill may come after a further line was stored.
    for (int steps = 1; steps <= 10; ++steps) {
        LogFile log;
        ASSERT_TRUE(log.init(path, 500));
        ASSERT_TRUE(qm::testkit::killDuringSteps(
            [&] { log.addLine("a line of the activity log " + std::string(200, 'x')); }, steps));
        // A fresh object sees only what reached the disk, which is what a restart after the kill
        // would find.
        LogFile after;
        ASSERT_TRUE(after.init(path, 500));
        const auto rows = after.rows();
        EXPECT_GE(rows.size(), before + static_cast<size_t>(steps)) << "after " << steps;
        for (const LogRow& row : rows) {
            // The text is 227 characters long, under the 256 limit, so a shorter row can only come
            // from a torn write.
            EXPECT_EQ(row.text, "a line of the activity log " + std::string(200, 'x'));
        }
        before = rows.size();
        // Writes replace the file, so the owner-only mode has to hold for the replacement and not
        // just for the file first created.
        EXPECT_EQ(qm::testkit::fileMode(path), 0600u);
    }
}

}  // namespace
