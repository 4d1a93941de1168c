// The zone builder: the chart's ranges become matrix rows, every prefix gets a name record,
// bad rows are refused with their line, and a written file reads back through the file layer.

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "testkit/temp_folder.hpp"
#include "tools/zonebuild/zone_build.hpp"

namespace qm::zonebuild {
namespace {

constexpr const char* kHeader = "origin_zip,dest_zip_start,dest_zip_end,zone\n";

TEST(ZoneChartCsv, RangesBecomeMatrixEntriesWithIndicatorZero) {
    const auto out = chartFromCsv(std::string(kHeader) +
                                  "005,005,005,1\r\n"
                                  "005,006,009,7\r\n"
                                  "606,005,009,5\n"
                                  "606,606,606,1\n");
    ASSERT_TRUE(out.problems.empty()) << out.problems.front().reason;
    EXPECT_EQ(out.origins, 2);
    // One pair for each destination in each range: 1 + 4 + 5 + 1.
    EXPECT_EQ(out.pairs, 11);
    ASSERT_EQ(out.data.matrices.size(), 2u);
    const MatrixRow& first = out.data.matrices[0];
    EXPECT_EQ(first.zip3, "005");
    // Element p - 1 holds prefix p, so 005 is at 4 and 009 at 8. The plus sign turns the byte into
    // an int, which a failed check then prints as a number and not as a character.
    EXPECT_EQ(+first.chart[4].ZONE, 1);
    EXPECT_EQ(+first.chart[8].ZONE, 7);
    EXPECT_EQ(+first.chart[9].ZONE, 0);  // 010 is not in this chart
    for (const auto& e : first.chart) {
        EXPECT_EQ(e.INTRABMC, 0);
    }
    EXPECT_EQ(out.data.matrices[1].zip3, "606");
    EXPECT_EQ(+out.data.matrices[1].chart[605].ZONE, 1);
}

TEST(ZoneChartCsv, EveryPrefixHasANameRecordAndOnlyChartPrefixesAreInUse) {
    const auto out = chartFromCsv(std::string(kHeader) + "005,606,606,4\n");
    ASSERT_TRUE(out.problems.empty());
    // Names run from 000 to 999 without gaps, so the index is the prefix itself, unlike the
    // matrix, which starts at 001. Here 005 is in use as an origin and 606 as a destination; 006
    // is neither and stays blank.
    ASSERT_EQ(out.data.names.size(), 1000u);
    EXPECT_EQ(out.data.names[5].zip3, "005");
    EXPECT_EQ(out.data.names[5].name, "ZIP 005");
    EXPECT_EQ(out.data.names[606].name, "ZIP 606");
    EXPECT_EQ(out.data.names[606].state, "");
    EXPECT_EQ(out.data.names[6].name, "");
    EXPECT_EQ(out.data.names[0].zip3, "000");
    ASSERT_EQ(out.data.publications.size(), 1u);
    EXPECT_EQ(out.data.publications[0].start, rt::date(8, 1, 2019));
    EXPECT_EQ(out.data.publications[0].matrixSet, 1);
    EXPECT_EQ(out.data.publications[0].exceptionSet, 1);
    ASSERT_EQ(out.data.storedExceptions.size(), 1u);
    EXPECT_EQ(out.data.storedExceptions[0].fileName, "ZcExceptions.txt");
    EXPECT_EQ(out.data.storedExceptions[0].bytes, shippedExceptionsText());
}

TEST(ZoneChartCsv, BadRowsAreRefusedWithTheirLine) {
    struct Case {
        std::string row;
        std::string reason;
    } cases[] = {
        {"005,006,4", "expected 4 columns"},   {"05,006,006,4", "not three digits"},
        {"005,00a,006,4", "not three digits"}, {"005,009,006,4", "not a range"},
        {"005,000,006,4", "not a range"},      {"005,006,006,0", "not 1 to 9"},
        {"005,006,006,10", "not 1 to 9"},      {"005,006,006,", "not 1 to 9"},
    };
    for (const Case& c : cases) {
        const auto out = chartFromCsv(std::string(kHeader) + "005,005,005,1\n" + c.row + "\n");
        ASSERT_EQ(out.problems.size(), 1u) << c.row;
        EXPECT_EQ(out.problems[0].line, 3) << c.row;
        EXPECT_NE(out.problems[0].reason.find(c.reason), std::string::npos)
            << c.row << ": " << out.problems[0].reason;
    }
}

TEST(ZoneChartCsv, AWrongHeaderAnOverlapAndAnEmptyChartAreProblems) {
    // at(0) throws if no problem was found, which fails the test instead of reading past an empty
    // vector.
    EXPECT_EQ(chartFromCsv("origin,dest,zone\n005,005,005,1\n").problems.at(0).line, 1);
    const auto overlap = chartFromCsv(std::string(kHeader) + "005,005,009,1\n005,009,010,2\n");
    // Both ranges hold 009. The second row stops there, so 010 is not looked at and the row brings
    // one problem.
    ASSERT_EQ(overlap.problems.size(), 1u);
    EXPECT_NE(overlap.problems[0].reason.find("009 is given twice"), std::string::npos);
    EXPECT_FALSE(chartFromCsv("").problems.empty());
}

TEST(ZoneDataFile, WrittenTablesReadBackByKey) {
    testkit::TempFolder dir;
    ZoneData data;
    MatrixRow row{2, "606", {}};
    row.put(5, 8, 3);
    data.matrices.push_back(row);
    data.names.push_back({1, "606", 4, "CHICAGO", "IL"});
    // The older start is given first, while the control table below must hand out the one from
    // July first: the order of reading does not come from the order of writing.
    data.publications = {{1, 1, 1, rt::date(1, 1, 2022)}, {2, 1, 3, rt::date(7, 1, 2022)}};
    data.storedExceptions.push_back({"ZcExceptions.txt", "Set 3\r\n"});
    const std::string path = dir.file("ZoneChart.tps");
    ASSERT_TRUE(writeZoneFile(path, data).ok());

    tps::Table matrix(zones::zoneChartMainSchema());
    ASSERT_TRUE(matrix.open(tps::makeAddress(path, "ZoneChartMain")));
    // Both fields of the key are set before fetch, which looks the row up by them.
    matrix.record().setLong("SETID", 2);
    matrix.record().setString("ZIP3", "606");
    ASSERT_TRUE(matrix.fetch());
    zones::ZoneChartMainRecord rec{};
    ASSERT_TRUE(matrix.record().copyTo(rec));
    EXPECT_EQ(+rec.CHART[4].ZONE, 8);
    EXPECT_EQ(rec.CHART[4].INTRABMC, 3);

    tps::Table control(zones::controlSchema());
    ASSERT_TRUE(control.open(tps::makeAddress(path, "ZControl")));
    ASSERT_TRUE(control.setToStart());
    ASSERT_TRUE(control.next());
    EXPECT_EQ(control.record().getLong("STARTDATE"), rt::date(7, 1, 2022));  // newest first

    tps::Table blob(zones::exceptionBlobSchema());
    ASSERT_TRUE(blob.open(tps::makeAddress(path, "ExceptionBlob")));
    ASSERT_TRUE(blob.next());
    // Stored as bytes, so the CR LF must come back unchanged.
    EXPECT_EQ(blob.record().getBytes("BFILE"), "Set 3\r\n");
}

TEST(ShippedZoneChart, BuildsFromTheChartInTheDataFolder) {
    std::string csv;
    ASSERT_EQ(rt::readWholeFile(QM_ZONE_CHART_CSV, csv), rt::ReadResult::Ok);
    const auto out = chartFromCsv(csv);
    ASSERT_TRUE(out.problems.empty()) << out.problems.front().reason;
    EXPECT_EQ(out.origins, 930);
    // 864900 is 930 * 930, as many pairs as a full square of the origins would give.
    EXPECT_EQ(out.pairs, 864900);
}

}  // namespace
}  // namespace qm::zonebuild
