/*
 * Runs the builder from text to finished file and opens the result again through the table layer,
 * so that writing and reading are checked together. Sources come from strings in most tests and
 * from files in a temporary folder in the others. Refused builds are judged by the file, line and
 * reason of their problems and by what is left at the output path. Most tests switch off the
 * demands for complete tables, columns and rows so that a few lines are enough; others use the
 * defaults or switch one demand back on.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "tools/ratebuild/rate_build.hpp"

namespace qm::ratebuild {
namespace {

namespace fs = std::filesystem;

// The values go by position: every_table, every_column, rows_required. A member added to Options
// later would keep its default here, so one that is on by default would also apply to these
// fixtures.
const Options kFixture{false, false, false};

// Names every field of the letter table, so it would also satisfy every_column. Rows appended to
// it need four cells.
const std::string kLetterHeader = "RTTBLCODE\tWEIGHT\tPOSTAGE:STAMPED\tPOSTAGE:METERED\n";

// The name must be in the catalogue, since the lookup result is dereferenced unchecked. A failed
// open is not reported here; the caller looks at isOpen().
qm::tps::Table openTable(const fs::path& file, const std::string& name) {
    qm::tps::Table t(*qm::tariff::findRateTable(name));
    t.open(qm::tps::makeAddress(file.string(), name));
    return t;
}

TEST(RateBuild, FixtureReadsBackThroughTheFileLayer) {
    qm::testkit::TempFolder dir;
    const auto out = dir.path() / "Schedula.Tps";
    // The rows for RATE028 stand with weight 3.5 before weight 1, out of key order on purpose for
    // the checks below. The second source names its columns in an order of its own.
    const auto outcome = build({{"FCM$RetlLetter", "letters.tsv",
                                 kLetterHeader + "RATE027\t1\t0.58\t0.53\n"
                                                 "RATE028\t3.5\t1.2\t1.1\n"
                                                 "RATE028\t1\t0.6\t0.57\n"},
                                {"STDM$MktP$NProf", "nprof.tsv",
                                 "WEIGHTCODE\tENTRY\tRTTBLCODE\tPOSTAGE::SCF\n"
                                 "996\t603\tRATE028\t0.812\n"}},
                               out.string(), kFixture);
    // An unsuccessful outcome has either problems or a failed write, so the message picks
    // whichever is there.
    ASSERT_TRUE(outcome.ok()) << (outcome.problems.empty() ? outcome.write.detail
                                                           : describe(outcome.problems[0]));
    EXPECT_EQ(outcome.tables, 2);
    // Three letter rows and one row of the second table.
    EXPECT_EQ(outcome.rows, 4);

    auto letters = openTable(out, "FCM$RetlLetter");
    ASSERT_TRUE(letters.isOpen()) << letters.errorDetail();
    // fetch looks up the row by the key fields set in the record, so each field of the key is set
    // first.
    letters.record().setString("RTTBLCODE", "RATE028");
    letters.record().setReal("WEIGHT", 1.0);
    ASSERT_TRUE(letters.fetch());
    EXPECT_DOUBLE_EQ(letters.record().getReal("POSTAGE:STAMPED"), 0.6);
    EXPECT_DOUBLE_EQ(letters.record().getReal("POSTAGE:METERED"), 0.57);
    // The last row in key order is the newest rate case at its heaviest step.
    ASSERT_TRUE(letters.setToEnd());
    // The end lies behind the last row, so one step back reaches it. Weight 3.5 here, although
    // weight 1 comes last in the source, shows that the order is that of the key.
    ASSERT_TRUE(letters.previous());
    EXPECT_EQ(letters.record().getString("RTTBLCODE"), "RATE028");
    EXPECT_DOUBLE_EQ(letters.record().getReal("WEIGHT"), 3.5);

    // Columns may come in any order; a field without a column is zero.
    auto nprof = openTable(out, "STDM$MktP$NProf");
    ASSERT_TRUE(nprof.isOpen());
    nprof.record().setString("RTTBLCODE", "RATE028");
    nprof.record().setLong("ENTRY", 603);
    nprof.record().setLong("WEIGHTCODE", 996);
    ASSERT_TRUE(nprof.fetch());
    EXPECT_DOUBLE_EQ(nprof.record().getReal("POSTAGE::SCF"), 0.812);
    EXPECT_DOUBLE_EQ(nprof.record().getReal("POSTAGE::5DIG"), 0.0);

    // A fixture holds only the tables it was given.
    auto other = openTable(out, "Media");
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(other.errorCode(), 2);
}

TEST(RateBuild, TextCellsKeepTheirTextAndCrLfLinesReadAlike) {
    qm::testkit::TempFolder dir;
    const auto out = dir.path() / "Schedula.Tps";
    // The CR must go from the header too, or its last column would be "XREF\r" and unknown. In the
    // row, the two blanks before the CR become trailing blanks once it is removed, and are not
    // stored.
    const auto outcome =
        build({{"Residual$SinglePc", "res.tsv",
                "RTTBLCODE\tWEIGHT\tPOSTAGE\tXREF\r\nRATE014\t3.3\t1.1\tblended letters  \r\n"}},
              out.string(), kFixture);
    ASSERT_TRUE(outcome.ok());
    auto t = openTable(out, "Residual$SinglePc");
    t.record().setString("RTTBLCODE", "RATE014");
    // 3.3 has no exact binary form; the lookup works because the cell's text and this literal
    // round to the same double.
    t.record().setReal("WEIGHT", 3.3);
    ASSERT_TRUE(t.fetch());
    EXPECT_EQ(t.record().getString("XREF"), "blended letters");
    EXPECT_DOUBLE_EQ(t.record().getReal("POSTAGE"), 1.1);
}

// One refused source. line and reason describe the first problem it must give; further problems
// are not looked at.
struct BadCase {
    const char* what;
    const char* table;
    std::string text;
    int line;
    const char* reason;  // a part of the reason
};

TEST(RateBuild, BadSourcesAreRefusedWithFileAndLineAndNothingIsWritten) {
    const BadCase cases[] = {
        {"unknown column", "FCM$RetlLetter", "RTTBLCODE\tWEIGHT\tPOSTAGE:STAMPT\nRATE028\t1\t0.6\n",
         1, "unknown column"},
        {"column twice", "FCM$RetlLetter", "RTTBLCODE\tWEIGHT\tWEIGHT\n", 1, "named twice"},
        {"key field missing", "STDM$MktP$Comm", "RTTBLCODE\tENTRY\tPOSTAGE::SCF\n", 1,
         "key field \"WEIGHTCODE\""},
        {"duplicate key", "FCM$RetlLetter",
         kLetterHeader + "RATE028\t1\t0.6\t0.57\nRATE028\t2\t0.8\t0.77\nRATE028\t1.0\t0.6\t0.5\n",
         4, "duplicate key (RATE028, 1), first given on line 2"},
        {"duplicate code key", "Priority$CommP$PMOD",
         "RTTBLCODE\tENTRY\tITEMCODE\nRATE028\t613\t323\nRATE028\t604\t323\nRATE028\t613\t323\n", 4,
         "duplicate key"},
        {"text too long", "Residual$SinglePc",
         "RTTBLCODE\tWEIGHT\tPOSTAGE\tXREF\nRATE028\t1\t0.5\t" + std::string(31, 'x') + "\n", 2,
         "longer than the field's 30"},
        {"rate case too long", "FCM$RetlLetter", kLetterHeader + "RATE0281\t1\t0.6\t0.5\n", 2,
         "longer than the field's 7"},
        {"word in a REAL", "FCM$RetlLetter", kLetterHeader + "RATE028\t1\tsixty\t0.57\n", 2,
         "\"sixty\" is not a number"},
        {"comma in a REAL", "FCM$RetlLetter", kLetterHeader + "RATE028\t1\t0,6\t0.57\n", 2,
         "is not a number"},
        {"infinite REAL", "FCM$RetlLetter", kLetterHeader + "RATE028\t1\tinf\t0.57\n", 2,
         "is not a number"},
        {"empty REAL", "FCM$RetlLetter", kLetterHeader + "RATE028\t1\t\t0.57\n", 2,
         "is not a number"},
        {"fraction in a LONG", "Priority$CommP$RegBox", "RTTBLCODE\tBOXES\nRATE028\t313.5\n", 2,
         "is not a whole number"},
        {"word in a LONG", "Priority$CommP$RegBox", "RTTBLCODE\tBOXES\nRATE028\tbox A\n", 2,
         "is not a whole number"},
        {"LONG too large", "Priority$CommP$RegBox", "RTTBLCODE\tBOXES\nRATE028\t2147483648\n", 2,
         "does not fit"},
        {"rate case before the table's", "FCM$026$CommLtr",
         "RTTBLCODE\tWEIGHT\nRATE026\t1\nRATE025\t1\n", 3,
         "rate case RATE025 is outside the rate cases of FCM$026$CommLtr (RATE026 to RATE028)"},
        {"rate case after the table's", "PERIOD$PerBundle", "RTTBLCODE\tPRESORT\nRATE019\t509\n", 2,
         "outside the rate cases of PERIOD$PerBundle (RATE018 to RATE018)"},
        {"no such rate case", "Media", "RTTBLCODE\tWEIGHT\nRATE029\t1\n", 2, "is no rate case"},
        {"rate case in lower case", "Media", "RTTBLCODE\tWEIGHT\nrate028\t1\n", 2,
         "is no rate case"},
        {"too few cells", "FCM$RetlLetter", kLetterHeader + "RATE028\t1\t0.6\n", 2,
         "3 cells where the header names 4 columns"},
        {"empty line inside", "FCM$RetlLetter",
         kLetterHeader + "RATE028\t1\t0.6\t0.5\n\nRATE028\t2\t0.8\t0.7\n", 3, "empty line"},
        {"negative price", "FCM$RetlLetter", kLetterHeader + "RATE028\t1\t-4.32\t0.57\n", 2,
         "column POSTAGE:STAMPED: price -4.32 is outside 0 to 10000"},
        {"absurd price", "FCM$RetlLetter", kLetterHeader + "RATE028\t1\t0.6\t1e300\n", 2,
         "column POSTAGE:METERED: price 1e300 is outside 0 to 10000"},
        {"price just above the limit", "Media",
         "RTTBLCODE\tWEIGHT\tSINGLEPIECE\nRATE028\t1\t10000.01\n", 2, "outside 0 to 10000"},
        {"no header", "FCM$RetlLetter", "", 0, "header line is missing"},
        {"no such table", "FCM$RetailLetter", kLetterHeader, 0, "no table of the rate data file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qm::testkit::TempFolder dir;
        const auto out = dir.path() / "Schedula.Tps";
        // With a file already in place, the last check of the loop shows that a refused build
        // neither replaces nor empties it.
        qm::testkit::writeFile(out, "the old file");
        const auto outcome = build({{c.table, "src.tsv", c.text}}, out.string(), kFixture);
        EXPECT_FALSE(outcome.ok());
        ASSERT_FALSE(outcome.problems.empty());
        // Safe to take only because the ASSERT above has ended the test when the list is empty.
        const auto& p = outcome.problems.front();
        EXPECT_EQ(p.file, "src.tsv");
        EXPECT_EQ(p.line, c.line);
        EXPECT_NE(p.reason.find(c.reason), std::string::npos) << describe(p);
        EXPECT_EQ(qm::testkit::readFile(out), "the old file");
    }
}

TEST(RateBuild, OneBadSourceStopsTheWholeBuildAndEveryProblemIsListed) {
    qm::testkit::TempFolder dir;
    const auto out = dir.path() / "Schedula.Tps";
    const std::vector<Source> sources{
        {"FCM$RetlLetter", "good.tsv", kLetterHeader + "RATE028\t1\t0.6\t0.57\n"},
        {"Media", "media.tsv", "RTTBLCODE\tWEIGHT\nRATE028\t1\nRATE028\tx\n"},
        {"Library", "library.tsv", "RTTBLCODE\tWEIGHT\tSHELF\nRATE028\t1\t2\n"},
    };
    const auto outcome = build(sources, out.string(), kFixture);
    // Content problems follow the catalogue's order of tables and not that of the sources, so the
    // indexes below rely on Media standing before Library there.
    ASSERT_EQ(outcome.problems.size(), 2u);
    EXPECT_EQ(describe(outcome.problems[0]), "media.tsv:3: column WEIGHT: \"x\" is not a number");
    EXPECT_EQ(outcome.problems[1].file, "library.tsv");
    // The sound letter table is not written on its own either.
    EXPECT_FALSE(fs::exists(out));

    // A sound build over an older file replaces it.
    qm::testkit::writeFile(out, "the old file");
    ASSERT_TRUE(build({sources[0]}, out.string(), kFixture).ok());
    auto t = openTable(out, "FCM$RetlLetter");
    EXPECT_TRUE(t.isOpen());
}

TEST(RateBuild, TheShippedBuildWantsEveryTableAndEveryColumn) {
    qm::testkit::TempFolder dir;
    const auto out = dir.path() / "Schedula.Tps";
    // Lacks only POSTAGE:METERED. It has a row, so the demand for rows adds no problem to the
    // count.
    const std::string partial = "RTTBLCODE\tWEIGHT\tPOSTAGE:STAMPED\nRATE028\t1\t0.6\n";
    // No options are given, so all three demands are on.
    const auto outcome = build({{"FCM$RetlLetter", "letters.tsv", partial}}, out.string());
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(fs::exists(out));
    // One problem for the missing column, one for each of the other 75 tables.
    ASSERT_EQ(outcome.problems.size(), 76u);
    // Missing sources are reported during the walk through the catalogue, so the first problem
    // belongs to its first table. The file named is the one a folder build would expect.
    EXPECT_EQ(describe(outcome.problems[0]),
              "PERIOD_InCountyPerPiece.tsv: no source for table PERIOD$InCountyPerPiece");
    // Searched for instead of indexed, as its place in the list depends on where the letter table
    // stands in the catalogue.
    bool column_named = false;
    for (const auto& p : outcome.problems) {
        column_named |= p.file == "letters.tsv" && p.line == 1 &&
                        p.reason == "the field \"POSTAGE:METERED\" has no column";
    }
    EXPECT_TRUE(column_named);

    // The first source keeps the table and the second is refused. Header-only sources pass with
    // these options, so the repeated table is the only problem.
    const auto twice = build(
        {{"Media", "a.tsv", "RTTBLCODE\tWEIGHT\n"}, {"Media", "b.tsv", "RTTBLCODE\tWEIGHT\n"}},
        out.string(), kFixture);
    ASSERT_EQ(twice.problems.size(), 1u);
    EXPECT_EQ(describe(twice.problems[0]),
              "b.tsv: a second source for table Media (the first "
              "is a.tsv)");
}

TEST(RateBuild, PricesAtTheLimitsAndKeysBeyondThemAreTaken) {
    qm::testkit::TempFolder dir;
    const auto out = dir.path() / "Schedula.Tps";
    // 0 is the file's mark for "no price"; a weight key is no price.
    const std::string text = kLetterHeader + "RATE028\t1\t0\t10000\nRATE028\t20000\t0.6\t0.5\n";
    const auto outcome = build({{"FCM$RetlLetter", "src.tsv", text}}, out.string(), kFixture);
    EXPECT_TRUE(outcome.ok()) << (outcome.problems.empty() ? "" : describe(outcome.problems[0]));
    EXPECT_EQ(openTable(out, "FCM$RetlLetter").records(), 2);
}

TEST(RateBuild, TheShippedBuildWantsRowsInEveryTable) {
    qm::testkit::TempFolder dir;
    const auto out = dir.path() / "Schedula.Tps";
    // Only the demand for rows is switched back on, so the 75 tables without a source stay silent
    // and exactly one problem is left.
    Options shipped = kFixture;
    shipped.rows_required = true;
    const auto outcome =
        build({{"Media", "media.tsv", "RTTBLCODE\tWEIGHT\n"}}, out.string(), shipped);
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_EQ(describe(outcome.problems[0]), "media.tsv: the table has a header but no rows");
    EXPECT_FALSE(fs::exists(out));
    // The same source builds once the demand is off, so the refusal above came from that option
    // alone.
    EXPECT_TRUE(
        build({{"Media", "media.tsv", "RTTBLCODE\tWEIGHT\n"}}, out.string(), kFixture).ok());
}

TEST(RateBuild, SourcesThatAreNoRegularFilesOrTooLargeAreRefused) {
    qm::testkit::TempFolder dir;
    const auto src = dir.path() / "rates";
    fs::create_directory(src);
    // It has the right extension and a table's name, so it is picked up like a source and refused
    // only when its kind is checked.
    fs::create_directory(src / "Media.tsv");               // a folder
    // The check follows the link and sees a device, so the file is refused before a byte is read.
    fs::create_symlink("/dev/zero", src / "Library.tsv");  // never ends
    {
        // The inner block closes the stream, so the header is on disk before the file is resized.
        std::ofstream big(src / "FCM_RetlLetter.tsv", std::ios::binary);
        big << kLetterHeader;
    }
    // Growing the file fills it with zero bytes, one byte past the limit. A file of exactly the
    // limit would still be read.
    fs::resize_file(src / "FCM_RetlLetter.tsv", kLargestSourceBytes + 1);
    const auto out = dir.path() / "Schedula.Tps";
    // With every_table on, each refused file would also give a "no source" problem under the same
    // file name, and that reason would replace the first one in the map below.
    const auto outcome = buildFolder(src, out.string(), kFixture);
    std::map<std::string, std::string> reasons;
    for (const auto& p : outcome.problems) {
        reasons[fs::path(p.file).filename().string()] = p.reason;
    }
    // A file that gave no problem would read as an empty reason here and fail the comparison.
    EXPECT_EQ(reasons["Media.tsv"], "not a regular file");
    EXPECT_EQ(reasons["Library.tsv"], "not a regular file");
    EXPECT_EQ(reasons["FCM_RetlLetter.tsv"], "larger than the 64 MiB a source may hold");
    EXPECT_FALSE(fs::exists(out));
}

TEST(RateBuild, SourceFilesAreNamedAfterTheirTables) {
    EXPECT_EQ(sourceFileName("FCM$RetlLetter"), "FCM_RetlLetter.tsv");
    EXPECT_EQ(sourceFileName("Media"), "Media.tsv");
    // Two tables with the same file name would clash in readSourceFolder, where the second would
    // find its name taken and be dropped from the lookup. Without '_' in any table name, changing
    // '$' to '_' cannot make two names equal; the set checks the result directly.
    std::set<std::string> names;
    for (const auto& t : qm::tariff::rateTables()) {
        EXPECT_EQ(t.schema.name.find('_'), std::string::npos) << t.schema.name;
        EXPECT_TRUE(names.insert(sourceFileName(t.schema.name)).second) << t.schema.name;
    }
}

TEST(RateBuild, FolderSourcesAreFoundByFileName) {
    qm::testkit::TempFolder dir;
    const auto src = dir.path() / "rates";
    fs::create_directory(src);
    qm::testkit::writeFile(src / "FCM_RetlLetter.tsv", kLetterHeader + "RATE028\t1\t0.6\t0.57\n");
    // Has another extension, so it is passed over without a problem.
    qm::testkit::writeFile(src / "README.md", "not a source");
    const auto out = dir.path() / "Schedula.Tps";
    ASSERT_TRUE(buildFolder(src, out.string(), kFixture).ok());
    auto t = openTable(out, "FCM$RetlLetter");
    EXPECT_EQ(t.records(), 1);

    // A source file that belongs to no table is refused, and the old file stays.
    qm::testkit::writeFile(src / "FCM$RetlLetter.tsv", kLetterHeader);
    // Taken from the finished build above, so the last check compares the whole contents of a real
    // output file and not only that it exists.
    const std::string before = qm::testkit::readFile(out);
    const auto outcome = buildFolder(src, out.string(), kFixture);
    // The sound letter file is still in the folder and adds no problem, yet the stray file alone
    // stops the build.
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_EQ(outcome.problems[0].file, (src / "FCM$RetlLetter.tsv").string());
    EXPECT_EQ(outcome.problems[0].reason, "the file belongs to no table");
    EXPECT_EQ(qm::testkit::readFile(out), before);
}

}  // namespace
}  // namespace qm::ratebuild
