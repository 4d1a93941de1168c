// The statistics scan: program codes and short names read from upload file names, and the
// listing of the upload folder (only ordinary *.Qmz files, sorted by path, dated by the file,
// the files left as they were).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "messagehub/control/messagehub_control.h"
#include "messagehub/program/products.hpp"
#include "messagehub/program/stats_scan.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;
using qm::hub::StatsScan;

namespace {

// The name the control library gives a statistics file of that program.
std::string uploadName(int32_t program, int32_t window) {
    const int32_t group[4] = {1, 16, window, program};
    HUB_INITIALIZE(group);  // a second call refuses, yet its group names the files
    char name[45];
    HUB_MAKEUPLOADFILENAME(name, 1);
    return qm::rt::clip(std::string_view(name, sizeof name));
}

// A file time at a local date and time.
void stamp(const std::string& path, int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(ProgramCodeOfName, SixPartsGiveTheFifthOthersNothing) {
    const struct {
        const char* name;
        int32_t code;
    } cases[] = {
        {"STATS-83456-4523100-1-12-3344", 12},
        {"STATS-83456-4523100-1-25--3344", 25},  // a negative window handle
        {"SFTP-83456-4523100-2-5-1", 5},
        {"STATS-83456-4523100-1-12", 0},          // five parts
        {"STATS-83456-4523100-1-12-3344-x", 0},   // seven parts
        {"STATS-83456-4523100-1-12-3344-2", 12},  // the counter of a second name
        {"A-B-C-D-E-F", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::hub::extractAppNoFromFileName(c.name), c.code) << c.name;
    }
}

TEST(ProgramCodeOfName, ShortNamesByCode) {
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {{12, "ALMANAC"},  {5, "CONCIERGE"}, {3, "Ledgerwise"}, {21, "Balancia"},
                 {25, "UnDef=25"}, {20, "UnDef=20"}, {0, "UnDef=0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(qm::hub::appAbbreviatedName(c.code), c.name) << c.code;
    }
}

class Scan : public ::testing::Test {
  protected:
    void put(const std::string& name, const std::string& content = "QMZ") {
        qm::testkit::writeFile(folder.file(name), content);
    }
    qm::testkit::TempFolder folder;
    StatsScan scan;
};

TEST_F(Scan, ListsTheStatisticsFilesWithTheirProductAndDate) {
    const std::string almanac = uploadName(12, 4711) + ".Qmz";
    const std::string hub = uploadName(25, -3) + ".Qmz";
    put(almanac);
    put(hub);
    put("odd-name.Qmz");
    put("notes.txt");
    put(".hidden-1-2-1-12-3.Qmz");
    fs::create_directory(folder.file("folder-1-2-1-12-3.Qmz"));
    stamp(folder.file(almanac), 2014, 10, 27, 13, 5, 9);

    scan.markPending();
    scan.load(folder.path().string());
    ASSERT_EQ(scan.rows().size(), 3u);
    EXPECT_FALSE(scan.pending());
    std::vector<std::string> paths;
    for (const auto& r : scan.rows()) {
        paths.push_back(r.path);
        EXPECT_EQ(r.uploadFailCount, 0);
        EXPECT_EQ(r.uploadFailedOnDate, 0);
    }
    EXPECT_TRUE(std::ranges::is_sorted(paths));
    auto row = [&](const std::string& name) {
        return *std::ranges::find(scan.rows(), folder.file(name), &qm::hub::PendingUpload::path);
    };
    EXPECT_EQ(row(almanac).productCode, 12);
    EXPECT_EQ(row(almanac).productAbbrevName, "ALMANAC");
    EXPECT_EQ(row(almanac).dateCreated, qm::rt::date(10, 27, 2014));
    EXPECT_EQ(row(almanac).timeCreated, qm::rt::timeOf(13, 5, 9));
    EXPECT_EQ(row(hub).productCode, 25);
    EXPECT_EQ(row(hub).productAbbrevName, "UnDef=25");
    EXPECT_EQ(row("odd-name.Qmz").productCode, 0);
    EXPECT_EQ(row("odd-name.Qmz").productAbbrevName, "UnDef=0");
    EXPECT_TRUE(scan.isAlreadyInQueue(folder.file(hub) + "   "));
}

TEST_F(Scan, LeavesTheFilesAsTheyWereAndListsOnlyWhenPending) {
    put("STATS-1-2-1-4-5.Qmz", "the statistics");
    const auto before = fs::last_write_time(folder.file("STATS-1-2-1-4-5.Qmz"));
    scan.load(folder.path().string());
    EXPECT_TRUE(scan.rows().empty()) << "not pending: nothing listed";
    scan.markPending();
    scan.load(folder.path().string());
    scan.markPending();
    scan.load(folder.path().string());
    ASSERT_EQ(scan.rows().size(), 1u) << "a file already listed is not listed again";
    EXPECT_EQ(scan.rows()[0].productAbbrevName, "Crateway");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"STATS-1-2-1-4-5.Qmz"});
    EXPECT_EQ(qm::testkit::readFile(folder.file("STATS-1-2-1-4-5.Qmz")), "the statistics");
    EXPECT_EQ(fs::last_write_time(folder.file("STATS-1-2-1-4-5.Qmz")), before);
}

TEST_F(Scan, AnEmptyMissingOrBlankFolderListsNothing) {
    for (const std::string& f : {folder.path().string(), folder.file("missing"), std::string()}) {
        StatsScan s;
        s.markPending();
        s.load(f);
        EXPECT_TRUE(s.rows().empty()) << f;
        EXPECT_FALSE(s.pending());
    }
}
