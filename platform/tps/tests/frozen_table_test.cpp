// The frozen copy of a read-only table answers every look-up exactly as a handle's own fetch
// does, is only made of tables it can copy faithfully, keeps the version it was made of and
// stops being current once the file is open for writing in the process.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/tps/frozen_table.hpp"
#include "platform/tps/tests/fixture.hpp"

namespace qm::tps {
namespace {

using namespace fixture;
using testkit::TempFolder;

void execOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// The frozen answer and the handle's answer to the key in the handle's buffer; `built` holds
// the same key values set without a record, and must find the same row.
void expectSameAnswer(Table& t, const FrozenTable& rows, const FrozenTable::Key& built,
                      const std::string& what) {
    const char* found = rows.find(t.record());
    EXPECT_EQ(rows.find(built), found) << what << ": the key built without a record";
    Record key = t.record();
    const bool fetched = t.fetch();
    ASSERT_EQ(found != nullptr, fetched) << what << ": fetch says " << t.errorCode();
    if (fetched) {
        EXPECT_EQ(std::string_view(found, static_cast<size_t>(t.record().size())),
                  t.record().bytes())
            << what;
    }
    t.record() = key;
}

TEST(FrozenTable, AnswersEveryKeyAsTheHandlesFetchDoes) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    execOn(path, "INSERT INTO \"FCM$RetlLetter\" VALUES ('RATE025', 0.0, 0.44, 0.41)");
    Table letters(letterSchema());
    ASSERT_TRUE(letters.open(makeAddress(path, letters.schema().name)));
    const auto rows = FrozenTable::open(makeAddress(path, letters.schema().name), letterSchema());
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows(), 9u);
    struct Case {
        const char* rateCase;
        double weight;
    } cases[] = {
        {"RATE026", 1.0},
        {"RATE028", 2.5},
        {"RATE028", 3.5},
        {"RATE027", 2.0},
        {"RATE028", 3.0},
        {"RATE029", 1.0},
        {"", 1.0},
        {"RATE02", 1.0},
        {"RATE028  ", 2.0},  // trailing blanks are no part of a text key
        {"RATE0281", 2.0},   // cut to the field's width, as the buffer holds it
        {" RATE028", 2.0},   // a leading blank is
        {"RATE025", 0.0},
        {"RATE025", -0.0},  // SQLite holds 0.0 and -0.0 equal
        {"RATE025", std::numeric_limits<double>::quiet_NaN()},
        {"RATE028", 2.0000000000000004},
    };
    for (const Case& c : cases) {
        letters.record().setString("RTTBLCODE", c.rateCase);
        letters.record().setReal("WEIGHT", c.weight);
        FrozenTable::Key built(*rows);
        built.setString(0, c.rateCase);
        built.setReal(1, c.weight);
        expectSameAnswer(letters, *rows, built,
                         std::string(c.rateCase) + " " + std::to_string(c.weight));
    }
    // Texts with a NUL inside, beyond the field's width and at the end of the field.
    for (const std::string_view rc :
         {std::string_view("RATE\0"
                           "28",
                           7),
          std::string_view("RATE028\0", 8), std::string_view("RATE02\0", 7)}) {
        letters.record().setString("RTTBLCODE", rc);
        letters.record().setReal("WEIGHT", 1.0);
        FrozenTable::Key built(*rows);
        built.setString(0, rc);
        built.setReal(1, 1.0);
        expectSameAnswer(letters, *rows, built, "a NUL in the rate case");
    }
    // A value of another kind is converted as the buffer converts it: a LONG into the REAL key, a
    // text into it, and a NaN set and then replaced.
    {
        letters.record().setString("RTTBLCODE", "RATE028");
        letters.record().setLong("WEIGHT", 2);
        FrozenTable::Key built(*rows);
        built.setReal(1, std::numeric_limits<double>::quiet_NaN());
        built.setString(0, "RATE028");
        built.setLong(1, 2);
        expectSameAnswer(letters, *rows, built, "a LONG weight");
        letters.record().setString("WEIGHT", "3.5 lb");
        FrozenTable::Key text(*rows);
        text.setString(0, "RATE028");
        text.setString(1, "3.5 lb");
        expectSameAnswer(letters, *rows, text, "a weight given as text");
        EXPECT_EQ(rows->find(FrozenTable::Key(*rows)), nullptr) << "a key never set";
    }

    // Two integer key fields, stored in another order than the key.
    Table codes(codeSchema());
    ASSERT_TRUE(codes.open(makeAddress(path, codes.schema().name)));
    const auto codeRows = FrozenTable::open(makeAddress(path, codes.schema().name), codeSchema());
    ASSERT_TRUE(codeRows);
    for (const auto& [entry, weightcode] : {std::pair{601.0, 996.0},
                                            {601.0, 997.0},
                                            {602.0, 996.0},
                                            {602.0, 997.0},
                                            {996.0, 601.0},
                                            {601.9, 996.0},  // cut toward zero
                                            {-601.0, 996.0}}) {
        codes.record().setString("RTTBLCODE", "RATE028");
        codes.record().setReal("ENTRY", entry);
        codes.record().setReal("WEIGHTCODE", weightcode);
        FrozenTable::Key built(*codeRows);
        built.setString(0, "RATE028");
        built.setReal(1, entry);  // the key's order: ENTRY before WEIGHTCODE
        built.setReal(2, weightcode);
        expectSameAnswer(codes, *codeRows, built,
                         std::to_string(entry) + "/" + std::to_string(weightcode));
    }
}

TEST(FrozenTable, TablesItCannotCopyFaithfullyAreLeftToTheHandle) {
    struct Case {
        const char* name;
        const char* damage;  // SQL run on the file before it is opened
    } cases[] = {
        {"a price cell holding text",
         "UPDATE \"FCM$RetlLetter\" SET \"POSTAGE:STAMPED\" = 'abc' WHERE \"WEIGHT\" = 2.5"},
        {"a key text with a trailing blank",
         "UPDATE \"FCM$RetlLetter\" SET \"RTTBLCODE\" = 'RATE02 ' WHERE \"WEIGHT\" = 2.5"},
        {"a key text wider than its field",
         "UPDATE \"FCM$RetlLetter\" SET \"RTTBLCODE\" = 'RATE0288' WHERE \"WEIGHT\" = 2.5"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string path = sampleFile(dir);
        execOn(path, c.damage);
        Table t(letterSchema());
        ASSERT_TRUE(t.open(makeAddress(path, t.schema().name))) << c.name;
        EXPECT_FALSE(FrozenTable::open(makeAddress(path, t.schema().name), letterSchema()))
            << c.name;
        // The rows keep reading through the handle, the damaged one as a damaged file.
        t.record().setString("RTTBLCODE", "RATE028");
        t.record().setReal("WEIGHT", 1.0);
        EXPECT_TRUE(t.fetch()) << c.name;
    }
    TempFolder dir;
    const std::string path = sampleFile(dir);
    execOn(path, std::string(cases[0].damage));
    Table t(letterSchema());
    ASSERT_TRUE(t.open(makeAddress(path, t.schema().name)));
    t.record().setString("RTTBLCODE", "RATE028");
    t.record().setReal("WEIGHT", 2.5);
    EXPECT_FALSE(t.fetch());
    EXPECT_EQ(t.errorCode(), kInvalidDataFile);

    // A handle open for writing, a table without key and one with a descending key.
    Table writing(codeSchema());
    ASSERT_TRUE(writing.open(makeAddress(path, writing.schema().name), Access::ReadWrite));
    EXPECT_FALSE(FrozenTable::open(makeAddress(path, codeSchema().name), codeSchema()));
    const std::string other = sampleFile(dir, "other.tps");
    Table control(controlSchema());
    ASSERT_TRUE(control.open(makeAddress(other, control.schema().name)));
    EXPECT_FALSE(FrozenTable::open(makeAddress(other, controlSchema().name), controlSchema()));
    ASSERT_TRUE(createTable(makeAddress(other, moduleSchema().name), moduleSchema()).ok());
    Table modules(moduleSchema());
    ASSERT_TRUE(modules.open(makeAddress(other, moduleSchema().name)));
    EXPECT_FALSE(FrozenTable::open(makeAddress(other, moduleSchema().name), moduleSchema()));
    // A layout other than the stored one, and a table the file does not hold.
    TableSchema wider = letterSchema();
    wider.fields[2].type = FieldType::Long;
    EXPECT_FALSE(FrozenTable::open(makeAddress(other, wider.name), wider));
    TableSchema missing = letterSchema();
    missing.name = "FCM$NoSuchTable";
    EXPECT_FALSE(FrozenTable::open(makeAddress(other, missing.name), missing));
}

double stamped(const FrozenTable& rows, const char* rateCase, double weight) {
    Record key(letterSchema());
    key.setString("RTTBLCODE", rateCase);
    key.setReal("WEIGHT", weight);
    const char* row = rows.find(key);
    if (row == nullptr) {
        return -1.0;
    }
    Record r(letterSchema());
    r.assign({row, static_cast<size_t>(r.size())});
    return r.getReal("POSTAGE:STAMPED");
}

TEST(FrozenTable, KeepsTheOpenedVersionAndStopsBeingCurrentWhenTheFileIsOpenForWriting) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    Table first(letterSchema());
    ASSERT_TRUE(first.open(makeAddress(path, first.schema().name)));
    const std::string address = makeAddress(path, letterSchema().name);
    const auto before = FrozenTable::open(address, letterSchema());
    ASSERT_TRUE(before);
    EXPECT_EQ(FrozenTable::open(address, letterSchema()), before);  // once per file version

    // The file replaced whole, by rename: the opened version stays, a new open reads the new.
    TableRows letters{letterSchema(), {letterRow("RATE028", 1.0, 0.99, 0.98)}};
    ASSERT_TRUE(writeFile(path, {letters}).ok());
    Table second(letterSchema());
    ASSERT_TRUE(second.open(makeAddress(path, second.schema().name)));
    const auto after = FrozenTable::open(address, letterSchema());
    ASSERT_TRUE(after);
    EXPECT_EQ(stamped(*before, "RATE028", 1.0), 0.60);
    EXPECT_EQ(stamped(*before, "RATE026", 2.0), 0.70);
    EXPECT_EQ(stamped(*after, "RATE028", 1.0), 0.99);
    EXPECT_EQ(stamped(*after, "RATE026", 2.0), -1.0);
    EXPECT_TRUE(before->current());
    EXPECT_TRUE(after->current());
    EXPECT_NE(before, after);

    // Someone here opens the new file for writing: its readers go back to their handles.
    Table writer(letterSchema());
    ASSERT_TRUE(writer.open(makeAddress(path, writer.schema().name), Access::ReadWrite));
    EXPECT_FALSE(after->current());
    EXPECT_TRUE(before->current());
    EXPECT_FALSE(FrozenTable::open(address, letterSchema()));
    writer.record().setString("RTTBLCODE", "RATE028");
    writer.record().setReal("WEIGHT", 1.0);
    ASSERT_TRUE(writer.fetch());
    writer.record().setReal("POSTAGE:STAMPED", 1.11);
    ASSERT_TRUE(writer.put());
    second.record().setString("RTTBLCODE", "RATE028");
    second.record().setReal("WEIGHT", 1.0);
    ASSERT_TRUE(second.fetch());
    EXPECT_EQ(second.record().getReal("POSTAGE:STAMPED"), 1.11);
}

// A file kept open freezes its tables only when asked, from the version it opened, even after
// the file was replaced; once the file is open for writing here it freezes nothing more.
TEST(FrozenFile, FreezesEachTableOnDemandFromTheVersionItOpened) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    const auto file = FrozenFile::open(path);
    ASSERT_TRUE(file);
    TableRows letters{letterSchema(), {letterRow("RATE028", 1.0, 0.99, 0.98)}};
    ASSERT_TRUE(writeFile(path, {letters}).ok());

    const auto opened = file->table(letterSchema());
    ASSERT_TRUE(opened);
    EXPECT_EQ(file->table(letterSchema()), opened);  // frozen once
    EXPECT_EQ(stamped(*opened, "RATE028", 1.0), 0.60);
    EXPECT_EQ(stamped(*opened, "RATE026", 2.0), 0.70);
    const auto now = FrozenTable::open(makeAddress(path, letterSchema().name), letterSchema());
    ASSERT_TRUE(now);
    EXPECT_EQ(stamped(*now, "RATE028", 1.0), 0.99);

    const auto latest = FrozenFile::open(path);
    ASSERT_TRUE(latest);
    Table writer(letterSchema());
    ASSERT_TRUE(writer.open(makeAddress(path, writer.schema().name), Access::ReadWrite));
    EXPECT_FALSE(latest->table(letterSchema()));
    EXPECT_FALSE(FrozenFile::open(path));
}

// The rows of one rate case are frozen apart, in key order, and know no other row; a text that
// is no key in its plain form, or a table whose key leads with no text, is left to the handle.
TEST(FrozenFile, FreezesTheRowsOfOneLeadingKeyApartFromTheVersionItOpened) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    const auto file = FrozenFile::open(path);
    ASSERT_TRUE(file);
    const auto part = file->part(letterSchema(), "RATE028");
    ASSERT_TRUE(part);
    EXPECT_EQ(file->part(letterSchema(), "RATE028"), part);  // frozen once
    ASSERT_EQ(part->rows(), 4u);
    const double weights[] = {1.0, 2.0, 2.5, 3.5};
    for (size_t i = 0; i < part->rows(); ++i) {
        Record r(letterSchema());
        r.assign({part->row(i), static_cast<size_t>(r.size())});
        EXPECT_EQ(r.getString("RTTBLCODE"), "RATE028");
        EXPECT_EQ(r.getReal("WEIGHT"), weights[i]);
    }
    EXPECT_EQ(stamped(*part, "RATE028", 2.5), 1.08);
    EXPECT_EQ(stamped(*part, "RATE026", 1.0), -1.0);
    EXPECT_EQ(file->table(letterSchema())->rows(), 8u);
    const auto none = file->part(letterSchema(), "RATE999");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->rows(), 0u);
    EXPECT_EQ(stamped(*none, "RATE999", 1.0), -1.0);

    TableRows letters{letterSchema(), {letterRow("RATE026", 1.0, 0.99, 0.98)}};
    ASSERT_TRUE(writeFile(path, {letters}).ok());
    const auto opened = file->part(letterSchema(), "RATE026");
    ASSERT_TRUE(opened);
    EXPECT_EQ(stamped(*opened, "RATE026", 1.0), 0.55);
    EXPECT_EQ(stamped(*opened, "RATE026", 2.0), 0.70);

    const std::string_view refused[] = {"RATE026 ", "RATE0260",
                                        std::string_view("RATE\0"
                                                         "26",
                                                         7)};
    for (const std::string_view text : refused) {
        EXPECT_FALSE(file->part(letterSchema(), text)) << text;
    }
    EXPECT_FALSE(file->part(controlSchema(), "80000"));
}

}  // namespace
}  // namespace qm::tps
