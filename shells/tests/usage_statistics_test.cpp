// The usage statistics file: the first press starts a period, later presses move its end and
// count per button, a period that runs backwards (the clock set back) is removed at the next
// timer tick, and damaged values count as 0.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/text.hpp"
#include "shells/kit/usage_statistics.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells {
namespace {

// Each test drives UsageStatistics through an INI file in a temporary folder and then reads that
// file back, so what is checked is the stored result and not the object's state. Presses go in
// through count and the timer tick is played by calling checkPeriod directly, both under a
// FixedNow that supplies the date and time to be recorded. The folder has to be declared before
// the statistics, which take their path from it.
class UsageStatisticsTest : public ::testing::Test {
  protected:
    std::string get(std::string_view section, std::string_view key) const {
        // The default "-" keeps a missing key apart from a stored 0.
        return profile::QMINI_GET({.section = section, .key = key, .file = stats.path()}, "-");
    }
    testkit::TempFolder folder;
    UsageStatistics stats{concierge(), folder.path().string()};
    const int32_t day = rt::date(3, 14, 2022);
};

TEST_F(UsageStatisticsTest, TheFirstPressStartsThePeriodAndLaterPressesCountPerButton) {
    EXPECT_EQ(stats.path(), folder.file("ConciergeStatistics.Ini"));
    {
        rt::FixedNow now(day, 360000);
        stats.count("BtnDomRatesCalc");
    }
    EXPECT_EQ(get("Period", "StartDate"), std::to_string(day));
    EXPECT_EQ(get("Period", "StartTime"), "360000");
    EXPECT_EQ(get("Period", "EndDate"), std::to_string(day));
    EXPECT_EQ(get("Period", "EndTime"), "360000");
    EXPECT_EQ(get("INT_CONCIERGE_BtnDomRatesCalc", "BtnCount"), "1");
    {
        // Two days on, only the end may move. The tick in this block must leave the file alone,
        // since its period runs forwards.
        rt::FixedNow now(day + 2, 720000);
        stats.count("BtnDomRatesCalc");
        stats.count("BtnPieceCount");
        stats.checkPeriod();
    }
    EXPECT_EQ(get("Period", "StartDate"), std::to_string(day));
    EXPECT_EQ(get("Period", "StartTime"), "360000");
    EXPECT_EQ(get("Period", "EndDate"), std::to_string(day + 2));
    EXPECT_EQ(get("Period", "EndTime"), "720000");
    EXPECT_EQ(get("INT_CONCIERGE_BtnDomRatesCalc", "BtnCount"), "2");
    EXPECT_EQ(get("INT_CONCIERGE_BtnPieceCount", "BtnCount"), "1");
}

TEST_F(UsageStatisticsTest, APeriodThatRunsBackwardsGoesAtTheNextTickAndANewOneStarts) {
    {
        rt::FixedNow now(day, 100);
        stats.count("BtnSteelyard");
    }
    {
        // This press writes an end three days before the stored start. The press itself leaves the
        // file in place; only checkPeriod removes it.
        rt::FixedNow setBack(day - 3, 200);
        stats.count("BtnSteelyard");
        ASSERT_TRUE(std::filesystem::exists(stats.path()));
        stats.checkPeriod();
        EXPECT_FALSE(std::filesystem::exists(stats.path()));
        stats.checkPeriod();  // no file: nothing to do
        stats.count("BtnSteelyard");
    }
    EXPECT_EQ(get("Period", "StartDate"), std::to_string(day - 3));
    // 1 and not 3: the two earlier presses went with the removed file.
    EXPECT_EQ(get("INT_CONCIERGE_BtnSteelyard", "BtnCount"), "1");
}

TEST_F(UsageStatisticsTest, DamagedOrMissingValuesReadAsZero) {
    struct Case {
        std::string content;
        bool kept;
    };
    // Only a start later than a non-zero end removes the file: 80000 against 70000 goes, while a
    // missing start reads as 0 and stays. An end of 0 is no end at all, so 80000 against 0 is
    // kept, and "seventy" behaves the same.
    const Case cases[] = {
        {"[Period]\nStartDate=80000\nEndDate=70000\n", false},
        {"[Period]\nEndDate=70000\n", true},
        {"[Period]\nStartDate=80000\nEndDate=0\n", true},
        {"[Period]\nStartDate=80000\nEndDate=seventy\n", true},
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        testkit::writeFile(stats.path(), c.content);
        stats.checkPeriod();
        EXPECT_EQ(std::filesystem::exists(stats.path()), c.kept);
    }
    // "1x2" is not read as 1: the press counts from 0 and stores 1. The start of 1 is already
    // there, so the press keeps it.
    testkit::writeFile(stats.path(),
                       "[Period]\nStartDate=1\n[INT_CONCIERGE_BtnCrateway]\nBtnCount=1x2\n");
    stats.count("BtnCrateway");
    EXPECT_EQ(get("INT_CONCIERGE_BtnCrateway", "BtnCount"), "1");
    EXPECT_EQ(get("Period", "StartDate"), "1");
}

// A press changes the period's end and the button's count together: a program killed at any
// moment leaves the file of one press, whole.
TEST_F(UsageStatisticsTest, APressIsOneReplacementOfTheFile) {
    for (int steps = 1; steps <= 12; ++steps) {
        std::filesystem::remove(stats.path());
        int press = 0;
        ASSERT_TRUE(testkit::killDuringSteps(
            [&] {
                ++press;
                // Press n writes day + n, n * 100 and count n, so the three values can be checked
                // against each other.
                rt::FixedNow now(day + press, press * 100);
                stats.count("BtnSteelyard");
            },
            steps));
        SCOPED_TRACE("after " + std::to_string(steps) + " presses");
        const int32_t count = rt::toLong(get("INT_CONCIERGE_BtnSteelyard", "BtnCount"));
        // The program may get further than the steps asked for, so the count found sets what the
        // end must be: a count of 5 needs day + 5 and 500. A half-written press would break that
        // match.
        ASSERT_GE(count, steps);
        EXPECT_EQ(get("Period", "StartDate"), std::to_string(day + 1));
        EXPECT_EQ(get("Period", "EndDate"), std::to_string(day + count));
        EXPECT_EQ(get("Period", "EndTime"), std::to_string(count * 100));
    }
}

TEST_F(UsageStatisticsTest, SectionsAreCutAtFortyCharactersAndEachShellHasItsOwnFile) {
    const std::string name = "BtnAVeryLongStatisticsNameThatGoesOnAndOn";
    stats.count(name);
    // The limit covers the prefix too: its 14 characters leave room for 26 of the name's 41.
    const std::string section = ("INT_CONCIERGE_" + name).substr(0, 40);
    EXPECT_EQ(section.size(), 40u);
    EXPECT_EQ(get(section, "BtnCount"), "1");

    const UsageStatistics almanacStats(almanac(), folder.path().string());
    EXPECT_EQ(almanacStats.path(), folder.file("AlmanacStatistics.Ini"));
    almanacStats.count("BtnDmmPdf");
    // The fixture's get reads the Concierge file, so this one is named directly.
    EXPECT_EQ(
        profile::QMINI_GET(
            {.section = "INT_ALMANAC_BtnDmmPdf", .key = "BtnCount", .file = almanacStats.path()}),
        "1");

    const UsageStatistics nowhere(concierge(), "");
    EXPECT_EQ(nowhere.path(), "");
    nowhere.count("BtnDomRatesCalc");
    nowhere.checkPeriod();
}

}  // namespace
}  // namespace qm::shells
