/*
 * Exercises Table handles, and the functions that write, create and remove tables, against real
 * files in a temporary folder. A test makes its file through the fixture or through SQLite
 * directly, opens a handle on an address that joins file path and table name, and then works
 * through the handle's one record: the key fields set there are what fetch looks up, and fetch and
 * next put the row they find into the same record. A failed call returns false and leaves its
 * reason in errorCode, so the code is checked before the next call on that handle replaces it. The
 * sharing tests set handles of one file beside each other and beside a separate SQLite connection,
 * to pin down which version of the data each of them sees.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <type_traits>
#include <utility>

#include "platform/tps/tests/fixture.hpp"
#include "testkit/process.hpp"

namespace qm::tps {
namespace {

using namespace fixture;
using testkit::TempFolder;

// The table name comes from the layout, so a test that edits only fields or key still asks for a
// table the file holds. Tests of a mismatched name build their address by hand instead.
std::string at(const std::string& path, const TableSchema& s) {
    return makeAddress(path, s.name);
}

// A layout's view is taken from a layout that lives on, never from a temporary one.
template <class L>
concept GivesAView = requires(L&& layout) {
    // The forward matters: a named parameter is an lvalue, so without it view() would be asked of
    // an lvalue even for SchemaLayout&&, and the two negative assertions below would test nothing.
    std::forward<L>(layout).view();
};
static_assert(GivesAView<const SchemaLayout&>);
static_assert(!GivesAView<SchemaLayout&&>);
// The const case needs its own check: a const temporary binds to an overload for const lvalues
// unless one for const rvalues rules it out.
static_assert(!GivesAView<const SchemaLayout&&>);
// With neither copy nor move, a layout can only be passed on by reference, and whoever builds it
// has to keep it for as long as its views are used.
static_assert(!std::is_copy_constructible_v<SchemaLayout> &&
              !std::is_move_constructible_v<SchemaLayout>);

TEST(TableOpen, MissingFileIsFileNotFoundAndIsNotCreated) {
    TempFolder dir;
    const std::string path = dir.file("Schedula.Tps");
    for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
        Table t(letterSchema());
        EXPECT_FALSE(t.open(at(path, t.schema()), access));
        EXPECT_EQ(t.errorCode(), 2);
        EXPECT_EQ(t.errorText(), "File Not Found");
        EXPECT_FALSE(t.isOpen());
        // ReadWrite is the telling case, since a SQLite connection opened with leave to create
        // would put a new database at this path.
        EXPECT_FALSE(std::filesystem::exists(path));
        // Every later read fails too, and says why.
        EXPECT_FALSE(t.fetch());
        // The open's code 2 does not stick. Each read on the closed handle sets its own code, so a
        // caller that ignored the failed open still learns that no file is open.
        EXPECT_EQ(t.errorCode(), kFileNotOpen);
        EXPECT_FALSE(t.next());
        EXPECT_EQ(t.errorCode(), kFileNotOpen);
    }
}

TEST(TableOpen, SecondOpenIs52AndTheHandleStaysUsable) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table t(letterSchema());
    ASSERT_TRUE(t.open(at(path, t.schema())));
    EXPECT_EQ(t.errorCode(), 0);
    // The refusal must leave the first open in force: the handle still counts as open, and the
    // fetch below both succeeds and brings the code back from 52 to 0.
    EXPECT_FALSE(t.open(at(path, t.schema())));
    EXPECT_EQ(t.errorCode(), 52);
    EXPECT_EQ(t.errorText(), "File Already Open");
    EXPECT_TRUE(t.isOpen());
    t.record().setString("RTTBLCODE", "RATE028");
    t.record().setReal("WEIGHT", 1.0);
    EXPECT_TRUE(t.fetch());
    EXPECT_EQ(t.errorCode(), 0);
    t.close();
    // A second close does nothing and is no error, so cleanup code may close without asking first.
    // The handle can then be opened again, which an open handle would refuse with 52.
    t.close();
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(t.errorCode(), 0);
    EXPECT_TRUE(t.open(at(path, t.schema())));
}

TEST(TableOpen, FileThatIsNoDataFileIsRefusedWithoutHarm) {
    TempFolder dir;
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::string noise(20000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(gen());
    }
    struct Case {
        std::string bytes;
        int code;
        Access access = Access::ReadOnly;
    };
    // The second case has the text a SQLite file begins with, but the literal's closing zero is
    // not appended, so the sixteenth byte of the header is already noise. The empty file is tried
    // both ways because SQLite itself takes a file of no bytes for a new, empty database; here it
    // has to be refused with kInvalidDataFile.
    const Case cases[] = {
        {noise, kInvalidDataFile},
        {"SQLite format 3" + noise, kInvalidDataFile},
        {"", kInvalidDataFile},  // an empty file is no data file, not a missing one
        {"", kInvalidDataFile, Access::ReadWrite},
        {noise, kInvalidDataFile, Access::ReadWrite},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = dir.file("bad" + std::to_string(i) + ".tps");
        testkit::writeFile(path, cases[i].bytes);
        Table t(letterSchema());
        EXPECT_FALSE(t.open(at(path, t.schema()), cases[i].access)) << i;
        EXPECT_EQ(t.errorCode(), cases[i].code) << i;
        EXPECT_EQ(t.errorText(), errorTextOf(cases[i].code));
        EXPECT_FALSE(t.fetch());
        // Compared for the ReadWrite cases as well: the noise stays byte for byte the same, and
        // the empty file is still empty rather than turned into a database.
        EXPECT_TRUE(testkit::readFile(path) == cases[i].bytes) << "a reader never changes the file";
    }
}

// A writer that dies in the middle of a change, after some of its pages reached the file,
// leaves the old pages in its journal: a reader must see the committed rows, never that
// half-made change.
TEST(TableOpen, AReadOnlyOpenReadsTheCommittedStateOfAFileAKilledWriterLeft) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    constexpr int kAdded = 20000;  // far more pages than the writer may hold in memory
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Outside a transaction the INSERT commits by itself, so these rows belong to the
        // committed state. The recursion counts i from 1 to kAdded and uses it as WEIGHT under
        // RATE029, which gives each added row a key of its own.
        const std::string add =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kAdded) +
            ") INSERT INTO \"FCM$RetlLetter\" SELECT 'RATE029', i, 0.5, 0.5 FROM n";
        EXPECT_EQ(sqlite3_exec(db, add.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The writer has to be a process of its own, because only the death of a process leaves a
    // transaction half done, with its locks released and its journal still on disk.
    const int killed = testkit::inChild([&]() -> int {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // With a cache of ten pages the UPDATE cannot keep its changed pages in memory, so SQLite
        // saves the old ones to the journal and writes new ones into the file before any commit.
        // The child then leaves by _exit; closing the connection would roll the change back and
        // delete the journal, and there would be nothing left to test.
        sqlite3_exec(db,
                     "PRAGMA cache_size = 10; BEGIN; "
                     "UPDATE \"FCM$RetlLetter\" SET \"POSTAGE:STAMPED\" = 9.99",
                     nullptr, nullptr, nullptr);
        ::_exit(0);  // no commit, no rollback, no close
    });
    ASSERT_EQ(killed, 0);
    // Without a journal the checks below would pass on an untouched file and prove nothing.
    ASSERT_TRUE(std::filesystem::exists(path + "-journal")) << "the writer left its journal";

    Table t(letterSchema());
    ASSERT_TRUE(t.open(at(path, t.schema()))) << t.errorText();
    ASSERT_TRUE(t.setToStart());
    int rows = 0;
    int changed = 0;
    while (t.next()) {
        ++rows;
        // The dead writer set this column to 9.99 in its uncommitted UPDATE, so one row with that
        // value means a half-made change was read. Comparing doubles exactly is fine here, as
        // SQLite stores a REAL as the same eight bytes.
        changed += t.record().getReal("POSTAGE:STAMPED") == 9.99 ? 1 : 0;
    }
    // The sample table's 8 rows and the 20000 committed ones, 20008 in all: the rollback may lose
    // none of them.
    EXPECT_EQ(rows, 8 + kAdded);
    EXPECT_EQ(changed, 0);
    t.record().setString("RTTBLCODE", "RATE028");
    t.record().setReal("WEIGHT", 1.0);
    ASSERT_TRUE(t.fetch());
    EXPECT_EQ(t.record().getReal("POSTAGE:STAMPED"), 0.60);
}

TEST(TableOpen, DamagedPagesFailTheReadNotTheProcess) {
    TempFolder dir;
    TableRows big{letterSchema(), {}};
    for (int i = 0; i < 3000; ++i) {
        big.rows.push_back(letterRow("RATE028", i, i * 0.01, i * 0.02));
    }
    const std::string path = dir.file("big.tps");
    ASSERT_TRUE(writeFile(path, {big}).ok());
    std::string bytes = testkit::readFile(path);
    // Makes sure the table reaches past the part left whole below, so that the damage hits pages
    // that hold its data.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    std::mt19937 gen(11);
    // The first 8192 bytes stay as written, with the database header and the start of the schema
    // among them, so the open has a fair chance to succeed and the damage is met by the reads.
    // Everything after that is overwritten.
    for (size_t i = 2 * 4096; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(gen());
    }
    testkit::writeFile(path, bytes);

    Table t(letterSchema());
    // Both outcomes are allowed: an open that notices the damage must give a code, and one that
    // does not leaves it to the reads below to fail.
    if (!t.open(at(path, t.schema()))) {
        EXPECT_NE(t.errorCode(), 0);
        return;
    }
    int failures = 0;
    // Steps of 97 probe the weights 0, 97, 194 and so on up to 2910, which spreads 31 lookups over
    // the whole key range instead of staying within one page.
    for (int w = 0; w < 3000; w += 97) {
        t.record().setString("RTTBLCODE", "RATE028");
        t.record().setReal("WEIGHT", w);
        if (!t.fetch()) {
            ++failures;
            EXPECT_NE(t.errorCode(), 0);
            EXPECT_FALSE(t.errorText().empty());
        }
    }
    EXPECT_GT(failures, 0);
    ASSERT_TRUE(t.setToStart());
    int walked = 0;
    // Damaged page links could lead a walk round in circles, so the count bounds it and the test
    // ends in any case.
    while (t.next() && walked < 10000) {
        ++walked;
    }
    // The table was written with 3000 rows, so a walk over the damaged file must stop short of
    // that, and with a code set.
    EXPECT_LT(walked, 3000);
    EXPECT_NE(t.errorCode(), 0);
}

TEST(TableOpen, MissingTableFailsOnlyItself) {
    TempFolder dir;
    const std::string path = dir.file("Schedula.Tps");
    // The first sample table is the letters one, so the file exists but has no codes table. The
    // code is the same 2 that a missing file gives: a caller cannot tell the two apart by it.
    ASSERT_TRUE(writeFile(path, {sampleTables()[0]}).ok());
    Table letters(letterSchema());
    Table codes(codeSchema());
    EXPECT_FALSE(codes.open(at(path, codes.schema())));
    EXPECT_EQ(codes.errorCode(), 2);
    EXPECT_EQ(codes.errorText(), "File Not Found");
    // Opened after the failure on the same file, to show that a failed open of one table does not
    // spoil the path for another handle.
    ASSERT_TRUE(letters.open(at(path, letters.schema())));
    letters.record().setString("RTTBLCODE", "RATE027");
    letters.record().setReal("WEIGHT", 2.0);
    EXPECT_TRUE(letters.fetch());
    EXPECT_EQ(letters.record().getReal("POSTAGE:STAMPED"), 0.78);
    EXPECT_FALSE(codes.fetch());
    EXPECT_EQ(codes.errorCode(), kFileNotOpen);
}

TEST(TableOpen, AnotherLayoutIsAnInvalidRecordDeclaration) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    struct Case {
        const char* what;
        // Edits a fresh copy of the letter layout for each case. A plain function pointer is
        // enough because the lambdas below capture nothing.
        void (*change)(TableSchema&);
    };
    // The table's name stays as it is in each case, so the table is found and only its layout can
    // be at fault: 47, not 2. The last case is wrong in itself, whatever the file holds, because
    // its key names ZONE, which is not among the fields.
    const Case cases[] = {
        {"a field more", [](TableSchema& s) { s.fields.push_back(real("POSTAGE:KEYID")); }},
        {"a field less", [](TableSchema& s) { s.fields.pop_back(); }},
        {"a renamed field", [](TableSchema& s) { s.fields[2].name = "POSTAGE:STAMP"; }},
        {"a field of another type", [](TableSchema& s) { s.fields[1] = lng("WEIGHT"); }},
        {"another key", [](TableSchema& s) { s.key = {"RTTBLCODE"}; }},
        {"an unsound layout", [](TableSchema& s) { s.key.push_back("ZONE"); }},
    };
    for (const Case& c : cases) {
        TableSchema s = letterSchema();
        c.change(s);
        Table t(s);
        EXPECT_FALSE(t.open(at(path, s))) << c.what;
        EXPECT_EQ(t.errorCode(), 47) << c.what;
    }
    Table wrong_name(letterSchema());
    // An address that names another table than the layout does is reported as a layout mismatch,
    // 47, and not as a missing table.
    EXPECT_FALSE(wrong_name.open(path + "\\!FCM$CommFlats"));
    EXPECT_EQ(wrong_name.errorCode(), 47);
    Table bare(letterSchema());
    EXPECT_TRUE(bare.open(path)) << "a bare path opens the layout's own table";
}

// A program that opens many tables of one file opens each beside the first: on the same
// absolute path it shares that handle's file (and with it the version that handle opened);
// anything else is an open of its own, with the failures that open would give.
TEST(TableOpen, ATableOpenedBesideAnotherSharesItsFileOrOpensAlone) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    // Sharing goes by the absolute path, so on a relative one the opens below would not test it.
    ASSERT_EQ(path.front(), '/');
    Table letters(letterSchema());
    ASSERT_TRUE(letters.open(at(path, letters.schema())));
    const auto shared = std::make_shared<const TableSchema>(codeSchema());
    Table codes(shared);
    EXPECT_EQ(&codes.schema(), shared.get()) << "the layout is shared, not copied";
    ASSERT_TRUE(codes.open(at(path, codes.schema()), Access::ReadOnly, letters));
    codes.record().setString("RTTBLCODE", "RATE028");
    codes.record().setLong("ENTRY", 601);
    codes.record().setLong("WEIGHTCODE", 997);
    ASSERT_TRUE(codes.fetch());
    EXPECT_EQ(codes.record().getReal("POSTAGE::5DIG"), 0.31);

    TableSchema other = letterSchema();
    other.fields.pop_back();
    Table wrong(other);
    EXPECT_FALSE(wrong.open(at(path, other), Access::ReadOnly, letters));
    EXPECT_EQ(wrong.errorCode(), 47) << "its own layout is checked";
    Table missing(letterSchema());
    EXPECT_FALSE(
        missing.open(at(dir.file("Other.Tps"), letterSchema()), Access::ReadOnly, letters));
    EXPECT_EQ(missing.errorCode(), 2) << "another file is looked up";
    // A handle that is not open has no file to share, so passing it is no error: the new handle
    // opens the path by itself.
    Table closed(letterSchema());
    Table besideClosed(codeSchema());
    EXPECT_TRUE(besideClosed.open(at(path, codeSchema()), Access::ReadOnly, closed));

    // Written while letters is still open. The codes row has the same key as before but 0.99 in
    // place of 0.31, so the value read tells which version of the file a handle stands on.
    TableRows replaced{letterSchema(), {letterRow("RATE028", 1.0, 0.73, 0.69)}};
    TableRows noCodes{codeSchema(), {codeRow("RATE028", 601, 997, 0.99)}};
    ASSERT_TRUE(writeFile(path, {replaced, noCodes}).ok());
    Table beside(codeSchema());
    Table alone(codeSchema());
    // The same path and table are opened in both lines, and only the handle passed along differs:
    // with letters the old version is joined, without it the path is looked up anew.
    ASSERT_TRUE(beside.open(at(path, codeSchema()), Access::ReadOnly, letters));
    ASSERT_TRUE(alone.open(at(path, codeSchema())));
    for (Table* t : {&beside, &alone}) {
        t->record().setString("RTTBLCODE", "RATE028");
        t->record().setLong("ENTRY", 601);
        t->record().setLong("WEIGHTCODE", 997);
        ASSERT_TRUE(t->fetch());
    }
    EXPECT_EQ(beside.record().getReal("POSTAGE::5DIG"), 0.31) << "the version the other opened";
    EXPECT_EQ(alone.record().getReal("POSTAGE::5DIG"), 0.99);
}

// A program that checks many tables of a file at its start and opens a handle of each only at
// its first read learns from the check exactly what an open beside the first handle would
// give, on the version of the file that handle opened.
TEST(TableOpen, ACheckOfATableBesideAnotherFindsWhatAnOpenBesideItWould) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table letters(letterSchema());
    // The check works through the file its handle has open, so a handle not yet opened can only
    // answer kFileNotOpen.
    EXPECT_EQ(letters.checkSameFile(codeSchema()).code, kFileNotOpen);
    ASSERT_TRUE(letters.open(at(path, letters.schema())));
    struct Case {
        const char* what;
        TableSchema schema;
        int code;
    };
    TableSchema fieldLess = codeSchema();
    fieldLess.fields.pop_back();
    TableSchema unsound = codeSchema();
    unsound.key.push_back("ZONE");
    TableSchema absent = codeSchema();
    // Has the fields and key of the codes table, so only the lookup by name can fail:
    // kFileNotFound, not a layout error.
    absent.name = "Absent";
    const Case cases[] = {
        {"a sound table", codeSchema(), kNoError},
        {"the handle's own table", letterSchema(), kNoError},
        {"a field less", fieldLess, kInvalidRecordDeclaration},
        {"an unsound layout", unsound, kInvalidRecordDeclaration},
        {"a table the file lacks", absent, kFileNotFound},
    };
    // The file replaced by one without the codes table: the check reads the version opened.
    ASSERT_TRUE(writeFile(path, {sampleTables()[0]}).ok());
    // Each layout is tried three ways that must agree: checked as a schema, checked as a view, and
    // opened beside the handle. The file now at the path has no codes table, so the first case
    // gives kNoError only if the version letters opened is the one read; a fresh look at the path
    // would give kFileNotFound.
    for (const Case& c : cases) {
        EXPECT_EQ(letters.checkSameFile(c.schema).code, c.code) << c.what;
        // Named rather than built inside the call, since view() cannot be called on a temporary
        // layout.
        const SchemaLayout layout(c.schema);
        EXPECT_EQ(letters.checkSameFile(layout.view()).code, c.code) << c.what;
        Table beside(c.schema);
        EXPECT_EQ(beside.open(at(path, c.schema), Access::ReadOnly, letters), c.code == kNoError)
            << c.what;
        EXPECT_EQ(beside.errorCode(), c.code) << c.what;
    }
}

// A table is known by its columns and key, not by the words of its CREATE statement: one
// written by another hand in other words opens, one that differs only in its key's order not.
TEST(TableOpen, ALayoutIsKnownByItsColumnsWhateverWordsMadeTheTable) {
    TempFolder dir;
    struct Case {
        const char* what;
        const char* create;
        bool opens;
    };
    // The second table differs in letter case, in quoting and in being an ordinary rowid table,
    // and none of that counts. The third has the same columns in the same order and differs in the
    // key alone, WEIGHT before RTTBLCODE, which is enough to refuse it because the key's order
    // decides the order of a walk.
    const Case cases[] = {
        {"the builder's words",
         "CREATE TABLE \"FCM$RetlLetter\" (\"RTTBLCODE\" TEXT, \"WEIGHT\" REAL, "
         "\"POSTAGE:STAMPED\" REAL, \"POSTAGE:METERED\" REAL, PRIMARY KEY (\"RTTBLCODE\", "
         "\"WEIGHT\")) WITHOUT ROWID",
         true},
        {"other words",
         "create table [FCM$RetlLetter] (RTTBLCODE text, WEIGHT real, [POSTAGE:STAMPED] real,"
         " [POSTAGE:METERED] real, primary key (RTTBLCODE, WEIGHT))",
         true},
        {"the key in another order",
         "CREATE TABLE \"FCM$RetlLetter\" (\"RTTBLCODE\" TEXT, \"WEIGHT\" REAL, "
         "\"POSTAGE:STAMPED\" REAL, \"POSTAGE:METERED\" REAL, PRIMARY KEY (\"WEIGHT\", "
         "\"RTTBLCODE\")) WITHOUT ROWID",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.file("layout" + std::to_string(++n) + ".tps");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.create, nullptr, nullptr, nullptr), SQLITE_OK) << c.what;
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO \"FCM$RetlLetter\" VALUES ('RATE028', 1.0, 0.6, "
                               "0.57)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        // A handle on the file, of the layout it holds, finds the same by a check beside it.
        TableSchema stored = letterSchema();
        // The holder has to match the file or it could not open. For the refused case its key is
        // swapped to the stored order, and the check of the unswapped letter layout beside it must
        // then give 47.
        if (!c.opens) {
            std::swap(stored.key[0], stored.key[1]);
        }
        Table holder(stored);
        ASSERT_TRUE(holder.open(at(path, stored))) << c.what;
        const SchemaLayout layout(letterSchema());
        EXPECT_EQ(holder.checkSameFile(layout.view()).code, c.opens ? 0 : 47) << c.what;
        Table t(letterSchema());
        EXPECT_EQ(t.open(at(path, t.schema())), c.opens) << c.what;
        if (!c.opens) {
            EXPECT_EQ(t.errorCode(), 47) << c.what;
            continue;
        }
        t.record().setString("RTTBLCODE", "RATE028");
        t.record().setReal("WEIGHT", 1.0);
        ASSERT_TRUE(t.fetch()) << c.what;
        EXPECT_EQ(t.record().getReal("POSTAGE:STAMPED"), 0.6) << c.what;
    }
}

TEST(TableFetch, ExactKeysOnly) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table t(letterSchema());
    ASSERT_TRUE(t.open(at(path, t.schema())));
    Record& r = t.record();
    struct Case {
        const char* rc;
        double weight;
        bool found;
        double stamped;
    };
    // The weights just below and above 2.5 show that no tolerance is applied to a REAL key. Blanks
    // after the code are ignored, so the padded RATE028 is found, while letter case counts:
    // rate026 misses the row that RATE026 finds.
    const Case cases[] = {
        {"RATE028", 2.5, true, 1.08},     {"RATE028", 2.4999999, false, 0},
        {"RATE028", 2.5000001, false, 0}, {"RATE028   ", 1.0, true, 0.60},
        {"RATE026", 2.0, true, 0.70},     {"rate026", 2.0, false, 0},
        {"RATE025", 1.0, false, 0},       {"", 1.0, false, 0},
    };
    for (const Case& c : cases) {
        // The record still holds the row the last case found. Clearing it keeps old values from
        // passing for the result of this fetch.
        r.clear();
        r.setString("RTTBLCODE", c.rc);
        r.setReal("WEIGHT", c.weight);
        EXPECT_EQ(t.fetch(), c.found) << c.rc << " " << c.weight;
        if (c.found) {
            EXPECT_EQ(t.errorCode(), 0);
            EXPECT_EQ(r.getReal("POSTAGE:STAMPED"), +c.stamped);
            EXPECT_EQ(r.getReal("WEIGHT"), +c.weight);
        } else {
            EXPECT_EQ(t.errorCode(), 35);
            EXPECT_EQ(t.errorText(), "Record Not Found");
        }
    }
}

TEST(TableFetch, KeyOrderDiffersFromRecordOrder) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table t(codeSchema());
    ASSERT_TRUE(t.open(at(path, t.schema())));
    t.record().setString("RTTBLCODE", "RATE028");
    t.record().setLong("ENTRY", 601);
    t.record().setLong("WEIGHTCODE", 997);
    ASSERT_TRUE(t.fetch());
    EXPECT_EQ(t.record().getReal("POSTAGE::5DIG"), 0.31);
    // The walk goes by ENTRY before WEIGHTCODE, whatever the record order.
    ASSERT_TRUE(t.setToStart());
    // The expected order sorts by ENTRY first: 601/996, 601/997, 602/996. Were WEIGHTCODE to lead,
    // 602/996 would come second and 601/997 last, so the sample rows do tell the two orders apart.
    std::vector<std::pair<int, int>> seen;
    while (t.next()) {
        seen.emplace_back(t.record().getLong("ENTRY"), t.record().getLong("WEIGHTCODE"));
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{601, 996}, {601, 997}, {602, 996}}));
}

TEST(TableWrite, ReadOnlyHandlesNeverWrite) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    const std::string before = testkit::readFile(path);
    Table t(letterSchema());
    ASSERT_TRUE(t.open(at(path, t.schema())));
    t.record().setString("RTTBLCODE", "RATE028");
    t.record().setReal("WEIGHT", 1.0);
    // Reads a row first, so that put and erase have a current row and are refused for the handle's
    // access, not with 33 for want of a row.
    ASSERT_TRUE(t.fetch());
    t.record().setReal("POSTAGE:STAMPED", 9.99);
    EXPECT_FALSE(t.put());
    EXPECT_EQ(t.errorCode(), kAccessDenied);
    EXPECT_FALSE(t.erase());
    EXPECT_FALSE(t.add());
    EXPECT_TRUE(testkit::readFile(path) == before);
}

TEST(TableWrite, AddPutEraseOnAKeyedTable) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table t(letterSchema());
    ASSERT_TRUE(t.open(at(path, t.schema()), Access::ReadWrite));
    Record& r = t.record();
    // put replaces the row last read, not whatever row has the key in the record. With no row read
    // yet there is nothing to replace: 33.
    EXPECT_FALSE(t.put()) << "nothing read yet";
    EXPECT_EQ(t.errorCode(), 33);

    r.assign(letterRow("RATE028", 4.0, 1.5, 1.4).bytes());
    ASSERT_TRUE(t.add()) << t.errorDetail();
    // The record still holds the row just added, so the second add meets its own key. It must also
    // leave the count at 9, the 8 sample rows and one more.
    EXPECT_FALSE(t.add());
    EXPECT_EQ(t.errorCode(), 40);
    EXPECT_EQ(t.errorText(), "Creates Duplicate Key");
    EXPECT_EQ(t.records(), 9);

    r.setString("RTTBLCODE", "RATE027");
    r.setReal("WEIGHT", 2.0);
    ASSERT_TRUE(t.fetch());
    r.setReal("POSTAGE:METERED", 0.99);
    ASSERT_TRUE(t.put()) << t.errorDetail();
    // put may move a row to another key.
    r.setReal("WEIGHT", 3.0);
    // The handle still stands on the row at 2.0 while the record now says 3.0. put finds the row
    // by where the handle stands, so the row moves; the reader below finds nothing at 2.0 and the
    // 0.99 at 3.0.
    ASSERT_TRUE(t.put()) << t.errorDetail();

    Table reader(letterSchema());
    ASSERT_TRUE(reader.open(at(path, reader.schema())));
    reader.record().setString("RTTBLCODE", "RATE027");
    reader.record().setReal("WEIGHT", 2.0);
    EXPECT_FALSE(reader.fetch());
    // Sets the weight alone: the failed fetch left RATE027 in the record, so the key is complete.
    reader.record().setReal("WEIGHT", 3.0);
    ASSERT_TRUE(reader.fetch());
    EXPECT_EQ(reader.record().getReal("POSTAGE:METERED"), 0.99);
    reader.record().setReal("WEIGHT", 4.0);
    reader.record().setString("RTTBLCODE", "RATE028");
    EXPECT_TRUE(reader.fetch());

    // erase, and the walk goes on after the erased row.
    r.setString("RTTBLCODE", "RATE028");
    r.setReal("WEIGHT", 2.0);
    ASSERT_TRUE(t.fetch());
    ASSERT_TRUE(t.erase());
    // The erased row is no longer current, so a second erase gets 33 instead of taking a
    // neighbouring row. The place in the key order is kept, though, and next goes on from 2.0 to
    // 2.5.
    EXPECT_FALSE(t.erase());
    EXPECT_EQ(t.errorCode(), 33);
    ASSERT_TRUE(t.next());
    EXPECT_EQ(r.getReal("WEIGHT"), 2.5);
    r.setReal("WEIGHT", 2.0);
    EXPECT_FALSE(t.fetch());
    EXPECT_EQ(t.errorCode(), 35);
    // 8 rows, one added, one erased. The row that put moved to another key is still one row.
    EXPECT_EQ(t.records(), 8);
}

TEST(TableWrite, TablesWithoutKeyKeepTheOrderOfAdding) {
    TempFolder dir;
    const std::string path = dir.file("QmkModules.Tps");
    ASSERT_TRUE(createTable(makeAddress(path, "QmkListModules"), moduleSchema(), 0600).ok());
    struct stat sb {};
    ASSERT_EQ(::stat(path.c_str(), &sb), 0);
    // The mask leaves the permission bits and drops the file type, which st_mode holds as well.
    EXPECT_EQ(sb.st_mode & 0777, 0600u);

    Table t(moduleSchema());
    ASSERT_TRUE(t.open(at(path, t.schema()), Access::ReadWrite));
    // On an empty table either call may be the one that fails; what is fixed is that the code
    // afterwards is 33.
    EXPECT_FALSE(t.setToStart() && t.next());
    EXPECT_EQ(t.errorCode(), 33);
    // The names are out of alphabetical order on purpose, so that a walk sorted by name would
    // differ from one in the order of adding.
    for (const char* name : {"Zeta.Dll", "Alpha.Dll", "Mid.Dll"}) {
        t.record().setString("MODULEFILENAME", name);
        t.record().setLong("DATESTAMP", 80000);
        ASSERT_TRUE(t.add());
    }
    // DATESTAMP still holds 80000 from the loop, so this row equals the first one in both fields.
    t.record().setString("MODULEFILENAME", "Zeta.Dll");
    EXPECT_TRUE(t.add()) << "without a key, equal rows are allowed";
    // fetch looks a row up by its key, and this layout has none, so the call is refused as
    // unsupported rather than reported as a row not found.
    EXPECT_FALSE(t.fetch());
    EXPECT_EQ(t.errorCode(), kFunctionNotSupported);

    // Replace the second row, drop the third.
    ASSERT_TRUE(t.setToStart());
    ASSERT_TRUE(t.next());
    ASSERT_TRUE(t.next());
    // next has filled the record with the whole Alpha.Dll row, so changing one field and calling
    // put keeps the rest. The next step reaches Mid.Dll, which is erased, leaving Zeta, Alpha,
    // Zeta with the dates 80000, 81413, 80000.
    t.record().setLong("DATESTAMP", 81413);
    ASSERT_TRUE(t.put());
    ASSERT_TRUE(t.next());
    ASSERT_TRUE(t.erase());

    Table r(moduleSchema());
    ASSERT_TRUE(r.open(at(path, r.schema())));
    std::vector<std::string> names;
    std::vector<int> dates;
    // No setToStart is needed here: a handle just opened begins its walk at the first row.
    while (r.next()) {
        names.push_back(r.record().getString("MODULEFILENAME"));
        dates.push_back(r.record().getLong("DATESTAMP"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Zeta.Dll", "Alpha.Dll", "Zeta.Dll"}));
    EXPECT_EQ(dates, (std::vector<int>{80000, 81413, 80000}));
    EXPECT_EQ(r.records(), 3);
    // setToEnd stands behind the last row, so the first previous gives the third row and the
    // second one gives Alpha.Dll.
    ASSERT_TRUE(r.setToEnd());
    ASSERT_TRUE(r.previous());
    ASSERT_TRUE(r.previous());
    EXPECT_EQ(r.record().getString("MODULEFILENAME"), "Alpha.Dll");
}

TEST(TableCreate, ReplacesOnlyItsTableAndRemoveDropsIt) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    ASSERT_TRUE(createTable(at(path, letterSchema()), letterSchema()).ok());
    Table letters(letterSchema());
    ASSERT_TRUE(letters.open(at(path, letters.schema())));
    EXPECT_EQ(letters.records(), 0);
    Table codes(codeSchema());
    ASSERT_TRUE(codes.open(at(path, codes.schema())));
    EXPECT_EQ(codes.records(), 3);
    // Closed so that the same handle can try again after the removal; while open it would answer
    // 52 and hide the 2 expected there.
    codes.close();

    ASSERT_TRUE(removeTable(at(path, codeSchema())).ok());
    EXPECT_EQ(removeTable(at(path, codeSchema())).code, 2);
    EXPECT_FALSE(codes.open(at(path, codes.schema())));
    EXPECT_EQ(codes.errorCode(), 2);
    EXPECT_EQ(removeTable(at(dir.file("none.tps"), codeSchema())).code, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.tps")));
    // The address says Other but the layout has another name, and creating is as strict about that
    // as opening: 47.
    EXPECT_EQ(createTable(makeAddress(path, "Other"), codeSchema()).code, 47);
}

TEST(TableNames, PathsAreTakenAsTheyStand) {
    TempFolder dir;
    const std::filesystem::path odd = dir.path() / "Rate %41 Files?x=1#top" / "//Program$ Data";
    std::filesystem::create_directories(odd);
    const std::string path = (odd / "Schedula.Tps").string();
    ASSERT_TRUE(writeFile(path, sampleTables()).ok());
    for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
        Table t(letterSchema());
        ASSERT_TRUE(t.open(at(path, t.schema()), access)) << t.errorDetail();
        EXPECT_EQ(t.records(), 8);
    }
    Table missing(letterSchema());
    EXPECT_FALSE(missing.open(at((odd / "Schedula.tps").string(), missing.schema())));
    EXPECT_EQ(missing.errorCode(), 2) << "names keep their case";
}

TEST(TableNames, DollarsAndQuotesAreNamesNotSql) {
    TempFolder dir;
    const std::string path = dir.file("Names.tps");
    // The third name closes a quoted name and goes on with a statement that would drop the first
    // table. Were names put into SQL without doubling their quotes, that table would be lost or
    // the statement would fail.
    const std::vector<std::string> names = {"PERIOD$019$PerBundle", "Odd\"Name",
                                            "x\"; DROP TABLE \"PERIOD$019$PerBundle\"; --",
                                            "Spaced Name"};
    std::vector<TableRows> tables;
    for (const std::string& n : names) {
        TableSchema s = letterSchema();
        s.name = n;
        s.fields[2].name = "POSTAGE:\"QUOTED\"";
        Record row(s);
        row.setString("RTTBLCODE", "RATE028");
        row.setReal("WEIGHT", 1.0);
        // Stores the length of the table's own name, 20 for the first and 8 for the second, so
        // that a fetch shows it read the table asked for and not one of the others.
        row.setReal(2, static_cast<double>(n.size()));
        tables.push_back({s, {row}});
    }
    ASSERT_TRUE(writeFile(path, tables).ok());
    for (const TableRows& tr : tables) {
        Table t(tr.schema);
        ASSERT_TRUE(t.open(makeAddress(path, tr.schema.name))) << tr.schema.name;
        // Key text shaped like SQL must be compared as a plain value. Taken as part of the
        // statement, it could match the row that is there.
        t.record().setString("RTTBLCODE", "' OR 1;");
        t.record().setReal("WEIGHT", 1.0);
        EXPECT_FALSE(t.fetch());
        t.record().setString("RTTBLCODE", "RATE028");
        ASSERT_TRUE(t.fetch());
        EXPECT_EQ(t.record().getReal(2), static_cast<double>(tr.schema.name.size()));
    }
    // One table for each name: none was dropped, and no name was split into something else.
    EXPECT_EQ(query(path, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"),
              std::vector<std::string>{"4"});
}

// A program that checks at its start that every table of a file holds rows asks which are
// empty in one question on a handle of the file; a table the file lacks fails the question
// and leaves the handle as it was.
TEST(TableNames, WhichTablesOfTheFileHoldNoRowsIsOneQuestion) {
    TempFolder dir;
    const std::string path = dir.file("Empties.tps");
    TableSchema odd = letterSchema();
    odd.name = "Odd\"Name";
    ASSERT_TRUE(writeFile(path, {sampleTables()[0], {codeSchema(), {}}, {odd, {}}}).ok());
    Table letters(letterSchema());
    // Begins with one element to show that a failed call empties the list, so a caller cannot take
    // old answers for new ones.
    std::vector<bool> empty{true};
    EXPECT_FALSE(letters.emptyOnFile({"Letters"}, empty));
    EXPECT_EQ(letters.errorCode(), kFileNotOpen);
    EXPECT_TRUE(empty.empty());
    ASSERT_TRUE(letters.open(at(path, letters.schema())));
    // Answers come in the order of the names asked, not in the order of the file: codes empty,
    // letters not, odd empty. The quote in the odd name also has to survive being put into the
    // question.
    ASSERT_TRUE(letters.emptyOnFile({codeSchema().name, letterSchema().name, odd.name}, empty))
        << letters.errorDetail();
    EXPECT_EQ(empty, (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(letters.emptyOnFile({}, empty));
    EXPECT_TRUE(empty.empty());
    // The letters table could be answered, but one absent table fails the whole question and no
    // partial answer is left. The detail names the table at fault.
    EXPECT_FALSE(letters.emptyOnFile({letterSchema().name, "Absent"}, empty));
    EXPECT_NE(letters.errorCode(), kNoError);
    EXPECT_NE(letters.errorDetail().find("Absent"), std::string::npos) << letters.errorDetail();
    EXPECT_TRUE(empty.empty());
    letters.record().setString("RTTBLCODE", "RATE027");
    letters.record().setReal("WEIGHT", 2.0);
    EXPECT_TRUE(letters.fetch());
}

// A write as another process makes it, through a connection of its own.
int writeAside(const std::string& path, const char* sql) {
    // Opened without leave to create, so a wrong path fails instead of making a new file. The busy
    // timeout lets the statement wait up to 200 ms for a lock; if a handle held one for longer,
    // the result would be SQLITE_BUSY, which is what the callers look out for. Closing is right
    // after a failed open too, since SQLite usually hands back a connection even then.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 200);
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return rc;
}

TEST(TableSharing, ReadersDenyNothingAndWritersSeeEachOther) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table reader(letterSchema());
    Table writer(letterSchema());
    ASSERT_TRUE(reader.open(at(path, reader.schema())));
    ASSERT_TRUE(writer.open(at(path, writer.schema()), Access::ReadWrite));
    // Both stand in the middle of a walk while the other process writes.
    for (Table* t : {&reader, &writer}) {
        ASSERT_TRUE(t->setToStart());
        ASSERT_TRUE(t->next());
    }
    EXPECT_EQ(writeAside(path, "INSERT INTO \"FCM$RetlLetter\" VALUES ('RATE026', 1.5, 0.6, 0.6)"),
              SQLITE_OK);
    // The walk continues from the key it stands on and not from a list made at the start, so the
    // row put in at RATE026, 1.5 comes next, ahead of the one at 2.0.
    ASSERT_TRUE(writer.next());
    EXPECT_EQ(writer.record().getReal("WEIGHT"), 1.5);
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.record().getReal("WEIGHT"), 1.5) << "it shares the writing connection";

    // A read-only handle alone on its file holds no lock either.
    const std::string other = sampleFile(dir, "Other.tps");
    // On a second file with no writer handle, so the result does not rest on a shared writing
    // connection. The handle is in the middle of a walk when the other connection deletes, and
    // that write must not be held up.
    Table alone(letterSchema());
    ASSERT_TRUE(alone.open(at(other, alone.schema())));
    ASSERT_TRUE(alone.setToStart());
    ASSERT_TRUE(alone.next());
    EXPECT_EQ(writeAside(other, "DELETE FROM \"FCM$RetlLetter\" WHERE WEIGHT = 2.5"), SQLITE_OK);
}

TEST(TableSharing, ReadersFollowAWriterThatComesLater) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table reader(letterSchema());
    ASSERT_TRUE(reader.open(at(path, reader.schema())));
    reader.record().setString("RTTBLCODE", "RATE028");
    reader.record().setReal("WEIGHT", 2.5);
    ASSERT_TRUE(reader.fetch());  // its pages are cached now

    Table writer(letterSchema());
    ASSERT_TRUE(writer.open(at(path, writer.schema()), Access::ReadWrite));
    writer.record().setString("RTTBLCODE", "RATE028");
    writer.record().setReal("WEIGHT", 2.5);
    ASSERT_TRUE(writer.fetch());
    writer.record().setReal("POSTAGE:STAMPED", 1.11);
    ASSERT_TRUE(writer.put());
    // The record still holds the key of the first fetch. The reader must give the written 1.11
    // although it had already read this row before the writer opened.
    ASSERT_TRUE(reader.fetch());
    EXPECT_EQ(reader.record().getReal("POSTAGE:STAMPED"), 1.11);
    writer.close();

    // A table replaced in place is read in its new form, or refused when its layout changed.
    TableSchema wider = letterSchema();
    wider.fields.push_back(real("POSTAGE:KEYID"));
    ASSERT_TRUE(createTable(at(path, wider), wider).ok());
    // The reader opened when its layout still matched. The change is found at the fetch itself, so
    // a handle held open for long can get 47 from a read and not only from its open.
    EXPECT_FALSE(reader.fetch());
    EXPECT_EQ(reader.errorCode(), 47);
}

TEST(TableSharing, AReplacedFileIsSeenByNewHandlesOnly) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table before(letterSchema());
    ASSERT_TRUE(before.open(at(path, before.schema())));

    TableRows letters{letterSchema(), {letterRow("RATE028", 1.0, 0.73, 0.69)}};
    ASSERT_TRUE(writeFile(path, {letters}).ok());

    Table after(letterSchema());
    ASSERT_TRUE(after.open(at(path, after.schema())));
    // Both handles ask for the same key on the same path: the older one stays with the file it
    // opened and reads 0.60, the newer reads 0.73. A change made inside the file, as in the test
    // before, does reach handles already open.
    for (Table* t : {&before, &after}) {
        t->record().setString("RTTBLCODE", "RATE028");
        t->record().setReal("WEIGHT", 1.0);
        ASSERT_TRUE(t->fetch());
    }
    EXPECT_EQ(before.record().getReal("POSTAGE:STAMPED"), 0.60);
    EXPECT_EQ(after.record().getReal("POSTAGE:STAMPED"), 0.73);
}

}  // namespace
}  // namespace qm::tps
