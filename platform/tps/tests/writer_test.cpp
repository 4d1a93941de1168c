/*
 * Checks the files that FileBuilder and writeFile produce, and what remains when a build does not
 * finish. The stored form is read back with plain SQL and the contents through Table handles. The
 * failure tests keep the bytes of a good file, break a build by a bad row, a repeated table, a
 * missing commit or a kill, and then compare the file and the folder's entries with what was there
 * before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "platform/tps/tests/fixture.hpp"
#include "testkit/process.hpp"

namespace qm::tps {
namespace {

using namespace fixture;
using testkit::TempFolder;

TEST(Writer, StoresTheDesignedForm) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    // SQLite keeps the text of a CREATE statement in sqlite_schema, so column order, types and key
    // order are compared as one string; a change in spacing or quoting fails here too.
    EXPECT_EQ(query(path, "SELECT sql FROM sqlite_schema WHERE name = 'FCM$RetlLetter'"),
              std::vector<std::string>{
                  "CREATE TABLE \"FCM$RetlLetter\" (\"RTTBLCODE\" TEXT, \"WEIGHT\" REAL, "
                  "\"POSTAGE:STAMPED\" REAL, \"POSTAGE:METERED\" REAL, PRIMARY KEY "
                  "(\"RTTBLCODE\", \"WEIGHT\")) WITHOUT ROWID"});
    // Key in key order although the record holds WEIGHTCODE first.
    EXPECT_EQ(query(path, "SELECT sql FROM sqlite_schema WHERE name = 'STDM$MktP$NProf'"),
              std::vector<std::string>{
                  "CREATE TABLE \"STDM$MktP$NProf\" (\"RTTBLCODE\" TEXT, \"WEIGHTCODE\" INTEGER, "
                  "\"ENTRY\" INTEGER, \"POSTAGE::5DIG\" REAL, PRIMARY KEY (\"RTTBLCODE\", "
                  "\"ENTRY\", \"WEIGHTCODE\")) WITHOUT ROWID"});
    EXPECT_EQ(query(path,
                    "SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = "
                    "'ZControl'"),
              std::vector<std::string>{
                  "CREATE INDEX \"ZControl:KEY\" ON \"ZControl\" (\"STARTDATE\" DESC)"});
    // Texts without trailing blanks, numbers as numbers.
    EXPECT_EQ(query(path,
                    "SELECT DISTINCT typeof(RTTBLCODE) || ':' || length(RTTBLCODE) || ':' "
                    "|| typeof(WEIGHT) FROM \"FCM$RetlLetter\""),
              std::vector<std::string>{"text:7:real"});
    EXPECT_EQ(query(path, "SELECT typeof(ENTRY) FROM \"STDM$MktP$NProf\" LIMIT 1"),
              std::vector<std::string>{"integer"});
    EXPECT_EQ(dir.entries(), std::set<std::string>{"Schedula.Tps"}) << "no temporary left";
}

TEST(Writer, GroupsAndHeldBesideFieldsAreBlobs) {
    TempFolder dir;
    TableSchema chart{"ZoneChartMain",
                      "ZCM",
                      {shrt("SETID"), str("ZIP3", 3), blob("CHART", 6)},
                      {"SETID", "ZIP3"}};
    TableSchema blobs{"ExceptionBlob", "BLO", {str("BFILENAME", 512), varblob("BFILE")}, {}};
    Record row(chart);
    row.setLong("SETID", 1);
    row.setString("ZIP3", "005");
    // The explicit length of 6 is needed because the value contains zero bytes; a string made from
    // the bare literal would end at the first of them.
    row.setBytes("CHART", std::string("\x01\x00\x02\x05\x09\x00", 6));
    Record file(blobs);
    file.setString("BFILENAME", "ZcExceptions.txt");
    std::string text;
    // 5000 pieces of 17 bytes make 85000 bytes, which must come back unchanged.
    for (int i = 0; i < 5000; ++i) {
        text += "Set01\r\n0050000599";
    }
    file.setBytes("BFILE", text);
    const std::string path = dir.file("ZoneChart.tps");
    ASSERT_TRUE(writeFile(path, {{chart, {row}}, {blobs, {file}}}).ok());
    EXPECT_EQ(query(path, "SELECT typeof(CHART) || length(CHART) FROM ZoneChartMain"),
              std::vector<std::string>{"blob6"});

    Table c(chart);
    ASSERT_TRUE(c.open(makeAddress(path, "ZoneChartMain")));
    c.record().setLong("SETID", 1);
    c.record().setString("ZIP3", "005");
    ASSERT_TRUE(c.fetch());
    EXPECT_EQ(c.record().getBytes("CHART"), std::string("\x01\x00\x02\x05\x09\x00", 6));
    Table b(blobs);
    ASSERT_TRUE(b.open(makeAddress(path, "ExceptionBlob")));
    ASSERT_TRUE(b.setToStart());
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.record().getBytes("BFILE"), text);
    EXPECT_EQ(b.record().getString("BFILENAME"), "ZcExceptions.txt");
}

TEST(Writer, AFailedBuildLeavesTheOldFileAsItWas) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    const std::string before = testkit::readFile(path);

    std::vector<TableRows> dup = sampleTables();
    dup[0].rows.push_back(letterRow("RATE027", 2.0, 9.0, 9.0));  // key already there
    const Status st = writeFile(path, dup);
    EXPECT_EQ(st.code, 40);
    EXPECT_EQ(st.text, "Creates Duplicate Key");

    std::vector<TableRows> stranger = sampleTables();
    TableSchema wider = letterSchema();
    wider.fields.push_back(real("POSTAGE:KEYID"));
    Record odd(wider);  // same table name, another layout
    odd.setString("RTTBLCODE", "RATE028");
    odd.setReal("WEIGHT", 9.0);
    // The row goes in with the second table's rows, but add looks up the table by the row's own
    // schema name. It finds the letters table, added just before, and refuses the row because the
    // layouts differ.
    stranger[1].rows.push_back(odd);
    EXPECT_EQ(writeFile(path, stranger).code, 47);

    {
        FileBuilder b(path);
        ASSERT_TRUE(b.addTable(letterSchema()));
        ASSERT_TRUE(b.add(letterRow("RATE028", 1.0, 5, 5)));
        // never committed
    }
    {
        FileBuilder b(path);
        ASSERT_TRUE(b.addTable(letterSchema()));
        // The repeated name fails the builder for good: commit returns false as well, and status
        // still tells the first failure.
        EXPECT_FALSE(b.addTable(letterSchema()));
        EXPECT_FALSE(b.commit());
        EXPECT_EQ(b.status().code, 47);
    }

    // None of the four broken builds may have changed a byte of the file or left another entry in
    // the folder.
    EXPECT_TRUE(testkit::readFile(path) == before);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"Schedula.Tps"});
    Table t(letterSchema());
    ASSERT_TRUE(t.open(makeAddress(path, "FCM$RetlLetter")));
    EXPECT_EQ(t.records(), 8);
}

TEST(Writer, ReplacesAWholeFileAndCreatesAMissingOne) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    ASSERT_TRUE(writeFile(path, {{letterSchema(), {letterRow("RATE028", 1.0, 0.73, 0.69)}}}).ok());
    Table codes(codeSchema());
    // The new file holds the letters table alone. Tables are not merged with those of the file it
    // replaces, so opening the codes table gives code 2.
    EXPECT_FALSE(codes.open(makeAddress(path, codes.schema().name)));
    EXPECT_EQ(codes.errorCode(), 2) << "the old file's other tables are gone";
    Table letters(letterSchema());
    ASSERT_TRUE(letters.open(makeAddress(path, letters.schema().name)));
    EXPECT_EQ(letters.records(), 1);

    // The new file is made beside its target, so a missing folder already fails the constructor,
    // and writeFile returns that failure.
    EXPECT_EQ(writeFile(dir.file("no/such/folder/x.tps"), sampleTables()).code, 2);
    struct stat sb {};
    ASSERT_EQ(::stat(path.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0644u);
    const std::string secret = dir.file("CustInfo.Tps");
    ASSERT_TRUE(writeFile(secret, {{moduleSchema(), {}}}, 0600).ok());
    ASSERT_EQ(::stat(secret.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
}

// The build stops after 20000 rows with distinct weights and no commit. ready is called only if
// all of them went in, so a failed add cannot pass for a finished build. seen starts out empty, so
// the check on it also fails if the folder was not listed during the build.
TEST(Writer, ABuilderKilledHalfwayLeavesTheOldFileAndNoTemporary) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    const std::string before = testkit::readFile(path);
    std::set<std::string> seen;
    ASSERT_TRUE(testkit::killWhenReady(
        [&](const std::function<void()>& ready) {
            FileBuilder b(path);
            bool ok = b.addTable(letterSchema());
            for (int i = 0; ok && i < 20000; ++i) {
                ok = b.add(letterRow("RATE028", 1.0 + i, 5, 5));
            }
            if (ok) {
                ready();
            }
        },
        [&] { seen = dir.entries(); }));
    EXPECT_EQ(seen, std::set<std::string>{"Schedula.Tps"}) << "nothing to see while it builds";
    EXPECT_EQ(dir.entries(), std::set<std::string>{"Schedula.Tps"});
    EXPECT_TRUE(testkit::readFile(path) == before);
}

}  // namespace
}  // namespace qm::tps
