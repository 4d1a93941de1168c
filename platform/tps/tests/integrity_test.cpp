// What a reader does with files that are not what they claim: a file copied over in place
// while it is open, a FIFO under a data file's name, and cells whose type no number has.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/tps/frozen_table.hpp"
#include "platform/tps/tests/fixture.hpp"
#include "testkit/process.hpp"

namespace qm::tps {
namespace {

using namespace fixture;
using testkit::readFile;
using testkit::TempFolder;
using testkit::writeFile;

double stampedAt(Table& t, const char* rateCase, double weight) {
    t.record().setString("RTTBLCODE", rateCase);
    t.record().setReal("WEIGHT", weight);
    return t.fetch() ? t.record().getReal("POSTAGE:STAMPED") : -1.0;
}

// A second version of the sample letters with other prices and many rows, so that its pages
// differ from the first version's wherever they lie in the file.
std::string otherVersion(const TempFolder& dir) {
    TableRows letters{letterSchema(), {}};
    for (int i = 1; i <= 2000; ++i) {
        letters.rows.push_back(letterRow("RATE028", i, 100.0 + i, 200.0 + i));
    }
    const std::string path = dir.file("new.tps");
    EXPECT_TRUE(qm::tps::writeFile(path, {letters}).ok());
    return readFile(path);
}

TEST(TableIntegrity, AFileCopiedOverInPlaceNeverMixesWithTheOpenedVersion) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    const std::string replacement = otherVersion(dir);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    Table opened(letterSchema());
    ASSERT_TRUE(opened.open(makeAddress(path, opened.schema().name)));
    ASSERT_EQ(stampedAt(opened, "RATE028", 1.0), 0.60);

    writeFile(path, replacement);  // same inode, new bytes, as `cp new old` does
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(before.st_ino, after.st_ino);

    // The open handle answers from the version it opened, every row of it.
    EXPECT_EQ(stampedAt(opened, "RATE028", 1.0), 0.60);
    EXPECT_EQ(stampedAt(opened, "RATE028", 3.5), 1.32);
    EXPECT_EQ(stampedAt(opened, "RATE026", 2.0), 0.70);
    EXPECT_EQ(stampedAt(opened, "RATE028", 1500.0), -1.0);
    EXPECT_EQ(opened.errorCode(), kRecordNotFound);

    // A handle opened after the copy reads the new version, whole.
    Table fresh(letterSchema());
    ASSERT_TRUE(fresh.open(makeAddress(path, fresh.schema().name)));
    EXPECT_EQ(stampedAt(fresh, "RATE028", 1.0), 101.0);
    EXPECT_EQ(stampedAt(fresh, "RATE028", 1500.0), 1600.0);
    EXPECT_EQ(stampedAt(fresh, "RATE026", 2.0), -1.0);
}

TEST(TableIntegrity, OnlyRegularFilesAreOpened) {
    TempFolder dir;
    const std::string fifo = dir.file("Schedula.Tps");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const Access access : {Access::ReadOnly, Access::ReadWrite}) {
        Table t(letterSchema());
        // Would block for a writer that never comes if the layer opened it.
        EXPECT_FALSE(t.open(makeAddress(fifo, t.schema().name), access));
        EXPECT_EQ(t.errorCode(), kInvalidDataFile);
    }
}

TEST(TableIntegrity, AFileThatIsNoDataFileIsRefusedAtOpenNotHalfRead) {
    TempFolder dir;
    const std::string whole = otherVersion(dir);  // many pages of rows
    ASSERT_GT(whole.size(), 3u * 4096u);
    std::string garbage(100 * 1024, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    struct Case {
        const char* name;
        std::string bytes;
        const char* detail;
    };
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"garbage", garbage, "not a database"},
        {"cut in a page", whole.substr(0, whole.size() / 2 + 100), "is cut short"},
        {"cut at a page's end", whole.substr(0, whole.size() - 4096), "is cut short"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".tps");
        writeFile(path, c.bytes);
        Table t(letterSchema());
        EXPECT_FALSE(t.open(makeAddress(path, t.schema().name))) << c.name;
        EXPECT_EQ(t.errorCode(), kInvalidDataFile) << c.name;
        EXPECT_NE(t.errorDetail().find(c.detail), std::string::npos)
            << c.name << ": " << t.errorDetail();
        EXPECT_EQ(fileFaultOf(t.errorCode()), "is empty, cut short or no data file of the suite");
    }
    writeFile(dir.file("sound.tps"), whole);
    Table t(letterSchema());
    EXPECT_TRUE(t.open(makeAddress(dir.file("sound.tps"), t.schema().name)));
}

// A copy of a built file of another size than its header gives, or with another header.
struct Reshaped {
    const char* name;
    off_t size;          // the file is cut or grown (sparse) to this size
    bool zeros;          // no header at all: nothing but zeros
    bool staleCount;     // the header's page count marked stale, as an older writer left it
    const char* detail;  // what the refusal says; null: the file opens
};

// The address space this process has taken so far, in bytes: under the sanitizers terabytes,
// which they reserve for their shadow memory before main.
rlim_t addressSpaceInUse() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    unsigned long kilobytes = 0;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmSize: %lu kB", &kilobytes) == 1) {
            break;
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return rlim_t{kilobytes} << 10;
}

// Opens the file in a child that may take only 768 MB more memory, far below the size of the
// largest file, so that a reader that took a file's size for granted and read it whole fails
// there.
int openLimited(const std::string& path, const char* detail) {
    return testkit::inChild([&] {
        const rlim_t most = addressSpaceInUse() + (rlim_t{768} << 20);
        const rlimit limit{most, most};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            return 3;
        }
        Table t(letterSchema());
        const bool opened = t.open(makeAddress(path, t.schema().name));
        if (detail == nullptr) {
            return opened ? 0 : 1;
        }
        const bool said = !opened && t.errorCode() == kInvalidDataFile &&
                          t.errorDetail().find(detail) != std::string::npos;
        if (!said) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), t.errorDetail().c_str());
        }
        return said ? 0 : 2;
    });
}

TEST(TableIntegrity, AFileOfAnotherSizeThanItsBuilderMadeIsRefusedBeforeItIsRead) {
    TempFolder dir;
    const std::string whole = otherVersion(dir);
    const auto size = static_cast<off_t>(whole.size());
    constexpr off_t kTwoGigabytes = off_t{2} << 30;
    const Reshaped cases[] = {
        {"grown to 2 GB", kTwoGigabytes, false, false, "is larger than its builder made it"},
        {"a page more", size + 4096, false, false, "is larger than its builder made it"},
        {"a byte more", size + 1, false, false, "is larger than its builder made it"},
        {"2 GB of zeros", kTwoGigabytes, true, false, "is not a database"},
        {"stale count, a byte more", size + 1, false, true, "is of a size no data file has"},
        {"stale count, 2 GB", kTwoGigabytes, false, true, "is of a size no data file has"},
        {"stale count, its own size", size, false, true, nullptr},
        {"as built", size, false, false, nullptr},
    };
    for (const Reshaped& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".tps");
        std::string bytes = c.zeros ? std::string() : whole;
        if (c.staleCount) {
            bytes[95] = static_cast<char>(bytes[95] ^ 1);  // version-valid-for
        }
        writeFile(path, bytes);
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0) << c.name;
        EXPECT_EQ(openLimited(path, c.detail), 0) << c.name;
        ::unlink(path.c_str());
    }
}

// Rewrites one cell of the first letter row with SQLite itself, as a hand edit would.
void setCell(const std::string& path, const std::string& value_sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE \"FCM$RetlLetter\" SET \"POSTAGE:STAMPED\" = " + value_sql +
                            " WHERE RTTBLCODE = 'RATE028' AND WEIGHT = 1.0";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
}

TEST(TableIntegrity, ACellWithoutANumberIsADamagedFileNotAPrice) {
    struct Case {
        const char* cell;
        bool readable;
        double value;
    };
    const Case cases[] = {
        {"'12,50'", false, 0},  // would read as 12
        {"'abc'", false, 0},    // would read as 0
        {"NULL", false, 0},      {"x'00'", false, 0},
        {"'12.50'", true, 12.5},  // stored as a number by the column's type
        {"7", true, 7.0},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string path = sampleFile(dir);
        setCell(path, c.cell);
        Table t(letterSchema());
        ASSERT_TRUE(t.open(makeAddress(path, t.schema().name)));
        const double got = stampedAt(t, "RATE028", 1.0);
        if (c.readable) {
            EXPECT_EQ(got, c.value) << c.cell;
            continue;
        }
        EXPECT_EQ(got, -1.0) << c.cell;
        EXPECT_EQ(t.errorCode(), kInvalidDataFile) << c.cell;
        EXPECT_NE(t.errorDetail().find("FCM$RetlLetter"), std::string::npos) << t.errorDetail();
        EXPECT_NE(t.errorDetail().find("POSTAGE:STAMPED"), std::string::npos) << t.errorDetail();
        // The other rows of the table stay readable.
        EXPECT_EQ(stampedAt(t, "RATE028", 2.0), 0.84) << c.cell;
    }
}

// Every row of the sample letters as the reader gives them, one line each.
std::string letterRows(Table& t) {
    std::string out;
    if (!t.setToStart()) {
        return "(no walk)";
    }
    while (t.next()) {
        out += t.record().getString("RTTBLCODE") + "|" +
               std::to_string(t.record().getReal("WEIGHT")) + "|" +
               std::to_string(t.record().getReal("POSTAGE:STAMPED")) + "|" +
               std::to_string(t.record().getReal("POSTAGE:METERED")) + "\n";
    }
    return t.errorCode() == kRecordNotAvailable ? out : out + "(walk failed)";
}

TEST(TableIntegrity, AFlippedBitInABuiltFileIsADamagedFileNeverAnotherPrice) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    const std::string built = readFile(path);
    Table sound(letterSchema());
    ASSERT_TRUE(sound.open(makeAddress(path, sound.schema().name)));
    const std::string rows = letterRows(sound);
    sound.close();

    // The price 0.60 of RATE028 at 1 oz, as SQLite stores a REAL (big-endian), made 0.6000001.
    const double price = 0.60;
    uint64_t bits = 0;
    std::memcpy(&bits, &price, sizeof bits);
    std::string stored(8, '\0');
    for (int i = 0; i < 8; ++i) {
        stored[static_cast<size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
    }
    const size_t at = built.find(stored);
    ASSERT_NE(at, std::string::npos);
    std::string flipped = built;
    flipped[at + 7] = static_cast<char>(flipped[at + 7] ^ 1);
    writeFile(path, flipped);
    Table t(letterSchema());
    EXPECT_FALSE(t.open(makeAddress(path, t.schema().name)));
    EXPECT_EQ(t.errorCode(), kInvalidDataFile);
    EXPECT_EQ(t.errorDetail(),
              path + " is damaged: its content differs from what its builder made");
    EXPECT_EQ(FrozenTable::open(makeAddress(path, letterSchema().name), letterSchema()), nullptr);

    // One bit flipped in a byte of the file (every byte of the header, a sample of the rest):
    // refused at open, or (the change counter, which holds no row) read exactly as built.
    for (size_t i = 0; i < built.size(); i += i < 100 ? 1 : 53) {
        std::string one = built;
        one[i] = static_cast<char>(one[i] ^ (1 << (i % 8)));
        writeFile(path, one);
        Table r(letterSchema());
        if (r.open(makeAddress(path, r.schema().name))) {
            EXPECT_EQ(letterRows(r), rows) << "bit " << i % 8 << " of byte " << i;
        }
    }
}

TEST(TableIntegrity, ACopyChangedByAWriterIsTheWritersNotADamagedFile) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    setCell(path, "0.65");  // as a user's own copy of a shipped list is edited
    Table t(letterSchema());
    ASSERT_TRUE(t.open(makeAddress(path, t.schema().name)));
    EXPECT_EQ(stampedAt(t, "RATE028", 1.0), 0.65);
    t.close();
    // and a file that no builder made (SQLite's own) is read as before.
    const std::string plain = dir.file("plain.tps");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(plain.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(tableNames(plain).has_value());
}

TEST(TableIntegrity, ANumberOutsideItsFieldsBoundsIsADamagedFileNotAValue) {
    TableSchema bounded = letterSchema();
    bounded.fields[static_cast<size_t>(bounded.fieldIndex("POSTAGE:STAMPED"))].bounds =
        RealBounds{.lowest = 0.0, .highest = 100.0};
    struct Case {
        const char* cell;
        const char* detail;  // empty: read as the number
    };
    const Case cases[] = {
        {"-5", "holds -5, outside 0 to 100"},
        {"1e300", "holds 1e+300, outside 0 to 100"},
        {"9e999", "holds inf, outside 0 to 100"},
        {"100.01", "holds 100.01, outside 0 to 100"},
        {"100", ""},
        {"0", ""},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string path = sampleFile(dir);
        setCell(path, c.cell);
        // Read through a handle and from the frozen copy alike: a table with such a cell is
        // not frozen, and its handle reports the cell.
        Table t(bounded);
        ASSERT_TRUE(t.open(makeAddress(path, t.schema().name)));
        EXPECT_EQ(FrozenTable::open(makeAddress(path, bounded.name), bounded) == nullptr,
                  *c.detail != '\0')
            << c.cell;
        const double got = stampedAt(t, "RATE028", 1.0);
        if (*c.detail == '\0') {
            EXPECT_EQ(got, std::stod(c.cell)) << c.cell;
            continue;
        }
        EXPECT_EQ(got, -1.0) << c.cell;
        EXPECT_EQ(t.errorCode(), kInvalidDataFile) << c.cell;
        EXPECT_NE(t.errorDetail().find(std::string("POSTAGE:STAMPED ") + c.detail),
                  std::string::npos)
            << t.errorDetail();
        EXPECT_EQ(stampedAt(t, "RATE028", 2.0), 0.84) << c.cell;
    }
    // The bounds belong to REAL fields and hold a number.
    TableSchema wrong = letterSchema();
    wrong.fields[0].bounds = RealBounds{.lowest = 0.0, .highest = 1.0};
    EXPECT_NE(wrong.problem(), "");
    wrong = bounded;
    wrong.fields[static_cast<size_t>(wrong.fieldIndex("POSTAGE:STAMPED"))].bounds =
        RealBounds{.lowest = 2.0, .highest = 1.0};
    EXPECT_NE(wrong.problem(), "");
}

}  // namespace
}  // namespace qm::tps
