/*
 * Checks the rules by which a table's schema turns into a packed byte layout and values go into
 * and out of it, all in memory without opening a table. The schema gives each field's place and
 * width, and a record stores its bytes by them, so the tests compare offsets, raw bytes and packed
 * structs with one another. Two layouts carry most cases: one of a text and three REALs, one of a
 * text, integers of three widths and raw bytes. Neighbouring tests cover the address text that
 * names a file and table, and the texts of the error codes. Each test builds its own schema and
 * record, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/record.hpp"
#include "platform/tps/status.hpp"
#include "platform/tps/tests/fixture.hpp"

namespace qm::tps {
namespace {

using fixture::codeSchema;
using fixture::letterSchema;

#pragma pack(push, 1)
// Must keep the field order and widths of letterSchema(), since records are copied to and from it
// as plain bytes. Packing leaves no gap after the 7-byte text: 7 + 3 * 8 = 31.
struct LetterRow {
    rt::FixedText<7> rttblcode;
    double weight;
    double stamped;
    double metered;
};
// Counterpart of mixedSchema(), 4 + 4 + 2 + 1 + 3 = 14 bytes. A field changed in one must be
// changed in the other.
struct Mixed {
    rt::FixedText<4> code;
    std::int32_t count;
    std::int16_t small;
    std::uint8_t flag;
    unsigned char group[3];
};
#pragma pack(pop)
static_assert(sizeof(LetterRow) == 31);

TableSchema mixedSchema() {
    return {"Mixed",
            "MX",
            {str("CODE", 4), lng("COUNT"), shrt("SMALL"), byt("FLAG"), blob("GROUP", 3)},
            {"CODE"}};
}

TEST(Schema, SizesAndOffsetsFollowRecordOrder) {
    const TableSchema s = letterSchema();
    EXPECT_EQ(s.recordSize(), 31);
    EXPECT_EQ(s.fieldOffset("RTTBLCODE"), 0);
    // The REAL follows the 7-byte text directly, unaligned; the last one starts at 7 + 8 + 8 = 23.
    EXPECT_EQ(s.fieldOffset("WEIGHT"), 7);
    EXPECT_EQ(s.fieldOffset("POSTAGE:METERED"), 23);
    EXPECT_EQ(s.fieldIndex("POSTAGE:STAMPED"), 2);
    // Names match whole: neither the front part of a field's name nor a name with something put
    // before it finds the field.
    EXPECT_EQ(s.fieldIndex("POSTAGE"), -1);
    EXPECT_EQ(s.fieldOffset("FCRL:WEIGHT"), -1);
    EXPECT_EQ(mixedSchema().recordSize(), 14);
    TableSchema held = mixedSchema();
    // A held-beside field takes no room in the record and has no offset, so the LONG after it
    // starts at 14, where the record ended before, and ends at 18.
    held.fields.push_back(varblob("MEMO"));
    held.fields.push_back(lng("AFTER"));
    EXPECT_EQ(held.recordSize(), 18);
    EXPECT_EQ(held.fieldOffset("MEMO"), -1);
    EXPECT_EQ(held.fieldOffset("AFTER"), 14);
    EXPECT_EQ(s.problem(), "");
}

TEST(Schema, ProblemsAreNamed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one spoils
        // a fresh letterSchema(), so a case shows one problem alone.
        void (*spoil)(TableSchema&);
    };
    const Case cases[] = {
        {"no name", [](TableSchema& s) { s.name.clear(); }},
        {"no fields", [](TableSchema& s) { s.fields.clear(); }},
        {"two fields of one name", [](TableSchema& s) { s.fields[3].name = "WEIGHT"; }},
        {"LONG of 3 bytes",
         [](TableSchema& s) {
             s.fields.push_back({"X", FieldType::Long, 3});
         }},
        {"REAL of 4 bytes", [](TableSchema& s) { s.fields[1].width = 4; }},
        {"STRING(0)", [](TableSchema& s) { s.fields[0].width = 0; }},
        {"unknown key field", [](TableSchema& s) { s.key.push_back("ZONE"); }},
        {"key field twice", [](TableSchema& s) { s.key.push_back("WEIGHT"); }},
        {"held-beside key field",
         [](TableSchema& s) {
             s.fields.push_back(varblob("MEMO"));
             s.key.push_back("MEMO");
         }},
        {"descending without key",
         [](TableSchema& s) {
             s.key.clear();
             s.descending_key = true;
         }},
    };
    for (const Case& c : cases) {
        TableSchema s = letterSchema();
        c.spoil(s);
        EXPECT_NE(s.problem(), "") << c.what;
    }
}

// A name given twice is named by the first field, in record order, that repeats an earlier one;
// a problem of a field before it is named first.
TEST(Schema, TheFirstRepeatedNameIsTheOneNamed) {
    struct Case {
        std::vector<std::string> names;
        const char* problem;
    };
    // In A, B, B, A the third field repeats B before the fourth repeats A, so B is named. In A,
    // "", A the nameless second field comes before the repeat and is reported instead.
    const Case cases[] = {
        {{"A", "B", "C"}, ""},
        {{"A", "B", "B", "A"}, "table T has two fields named B"},
        {{"B", "A", "C", "A", "B"}, "table T has two fields named A"},
        {{"A", "A", "A"}, "table T has two fields named A"},
        {{"A", "", "A"}, "table T has a field without a usable name"},
    };
    for (const Case& c : cases) {
        TableSchema s{"T", "T", {}, {}};
        for (const std::string& n : c.names) {
            s.fields.push_back(real(n));
        }
        EXPECT_EQ(s.problem(), c.problem) << c.names.size() << " " << c.problem;
    }
}

// The layout shows its own copy: the schema it was made from may change or go.
TEST(Schema, ALayoutShowsTheSchemaItWasMadeFromAfterThatHasGone) {
    for (const TableSchema& made : {codeSchema(), letterSchema()}) {
        // Held on the heap so that reset() really ends its life while the layout is still in use.
        auto from = std::make_unique<TableSchema>(made);
        const SchemaLayout layout(*from);
        // Changed before it is destroyed: a layout that still shared these strings would show the
        // new names, even if the freed memory happened to keep its content.
        from->name = "Other";
        from->fields.front().name = "OTHER";
        from->key.clear();
        from.reset();
        TableSchema shown = made;
        shown.prefix.clear();  // not part of a layout
        EXPECT_EQ(layout.view().schema(), shown) << made.name;
    }
}

TEST(Address, SplitsAtTheLastMarkAndKeepsEverything) {
    // The directory holds the mark itself, so a split at the first mark would cut the path there.
    // The 300 letters would expose a path cut to a fixed length.
    const std::string long_dir = "/Opt/" + std::string(300, 'D') + "/My\\!Data";
    const Address a = parseAddress(long_dir + "/Schedula.Tps\\!FCM$RetlLetter");
    EXPECT_EQ(a.path, long_dir + "/Schedula.Tps");
    EXPECT_EQ(a.table, "FCM$RetlLetter");
    EXPECT_EQ(makeAddress(a.path, a.table), long_dir + "/Schedula.Tps\\!FCM$RetlLetter");
    const Address bare = parseAddress("ZoneChart.tps");
    EXPECT_EQ(bare.path, "ZoneChart.tps");
    EXPECT_EQ(bare.table, "");
}

TEST(Status, RuntimeTexts) {
    EXPECT_EQ(errorTextOf(kFileNotFound), "File Not Found");
    EXPECT_EQ(errorTextOf(kRecordNotFound), "Record Not Found");
    EXPECT_EQ(errorTextOf(kFileAlreadyOpen), "File Already Open");
    EXPECT_EQ(errorTextOf(0), "");
    // The text comes from the code; the detail "x" does not replace it.
    const Status s = Status::failure(kRecordNotAvailable, "x");
    EXPECT_EQ(s.text, "Record Not Available");
    EXPECT_FALSE(s.ok());
}

TEST(Record, PackedBytesMatchAPackedStruct) {
    Record r(letterSchema());
    r.setString("RTTBLCODE", "RATE28");
    r.setReal("WEIGHT", 2.5);
    r.setReal("POSTAGE:STAMPED", 0.66);
    r.setReal("POSTAGE:METERED", -1.25);
    ASSERT_EQ(r.size(), 31);
    LetterRow row{};
    ASSERT_TRUE(r.copyTo(row));
    // Six characters in a field of seven: the raw text shows the blank that fills it.
    EXPECT_EQ(row.rttblcode.raw(), "RATE28 ");
    // The unary plus makes a copy of the value. The EXPECT macros take references, which must not
    // be bound to a misaligned member of a packed struct.
    EXPECT_EQ(+row.weight, 2.5);
    EXPECT_EQ(+row.stamped, 0.66);
    EXPECT_EQ(+row.metered, -1.25);

    row.rttblcode = "RATE014";
    row.metered = 7.0;
    ASSERT_TRUE(r.copyFrom(row));
    EXPECT_EQ(r.getString("RTTBLCODE"), "RATE014");
    EXPECT_EQ(r.getReal("POSTAGE:METERED"), 7.0);
    // Five bytes for a record of 31 are refused, and the record keeps what it held.
    EXPECT_FALSE(r.assign("short"));
    EXPECT_EQ(r.getString("RTTBLCODE"), "RATE014");
}

// A field name the schema lacks is a caller's mistake: it reads as nothing and is traced
// through the runtime, where a host or a test takes it.
TEST(Record, AnUnknownFieldIsTracedAndReadsAsNothing) {
    // Must be in place before the read below, as it collects the line traced there.
    const qm::rt::HookRecorder hooks;
    const Record r(mixedSchema());
    EXPECT_EQ(r.getLong("NOSUCH"), 0);
    ASSERT_EQ(hooks.debugLines().size(), 1u);
    EXPECT_EQ(hooks.debugLines()[0], "qm::tps: table Mixed has no field NOSUCH");
}

TEST(Record, NumbersAreLittleEndianAndWrapLikeTheRuntime) {
    Record r(mixedSchema());
    r.setString("CODE", "ABCDEF");  // cut at 4
    r.setLong("COUNT", 0x01020304);
    r.setLong("SMALL", 70000);  // wraps to 70000 - 65536
    r.setLong("FLAG", 257);     // wraps to 1
    r.setBytes("GROUP", std::string("\x01\x02", 2));
    // The length is given because the bytes hold a NUL. 70000 wraps to 4464, 0x1170, stored as 70
    // 11; the two bytes set into the three-byte GROUP are followed by a zero.
    const std::string expect("ABCD\x04\x03\x02\x01\x70\x11\x01\x01\x02\x00", 14);
    EXPECT_EQ(r.bytes(), expect);
    EXPECT_EQ(r.getString("CODE"), "ABCD");
    EXPECT_EQ(r.getLong("SMALL"), 4464);
    EXPECT_EQ(r.getLong("FLAG"), 1);
    r.setLong("SMALL", -2);
    EXPECT_EQ(r.getLong("SMALL"), -2);
    // The one-byte field is unsigned, so -1 comes back as 255, while the SHORT above keeps its
    // sign.
    r.setLong("FLAG", -1);
    EXPECT_EQ(r.getLong("FLAG"), 255);

    Mixed m{};
    ASSERT_TRUE(r.copyTo(m));
    EXPECT_EQ(+m.count, 0x01020304);
    EXPECT_EQ(+m.small, -2);
    EXPECT_EQ(m.flag, 255);
}

TEST(Record, ClearBlanksTextsAndZeroesTheRest) {
    Record r(mixedSchema());
    r.setString("CODE", "X");
    r.setLong("COUNT", 9);
    r.setBytes("GROUP", "abc");
    r.clear();
    // Four blanks for CODE, then 4 + 2 + 1 + 3 zero bytes.
    EXPECT_EQ(r.bytes(), std::string("    ") + std::string(10, '\0'));
}

TEST(Record, ValuesConvertBetweenKinds) {
    Record r(mixedSchema());
    r.setReal("COUNT", -7.9);  // truncated toward zero
    EXPECT_EQ(r.getLong("COUNT"), -7);
    // A text is read as a number from its front: the leading blank is skipped and reading stops at
    // the first letter. With no digits at all the value is 0.
    r.setString("COUNT", " 42abc");
    EXPECT_EQ(r.getLong("COUNT"), 42);
    r.setString("COUNT", "abc");
    EXPECT_EQ(r.getLong("COUNT"), 0);
    EXPECT_EQ(r.getString("COUNT"), "0");
    r.setLong("CODE", 123);
    EXPECT_EQ(r.getString("CODE"), "123");
    EXPECT_EQ(r.getReal("CODE"), 123.0);

    Record letter(letterSchema());
    letter.setString("WEIGHT", "2.5");
    EXPECT_EQ(letter.getReal("WEIGHT"), 2.5);
    EXPECT_EQ(letter.getString("WEIGHT"), "2.5");
    letter.setReal("WEIGHT", 1e300);
    EXPECT_EQ(letter.getLong("WEIGHT"), 2147483647);  // held at the end, no overflow
}

TEST(Record, UnknownFieldsGiveNeutralValuesAndChangeNothing) {
    Record r(letterSchema());
    r.setReal("WEIGHT", 3.0);
    const std::string before(r.bytes());
    r.setReal("FCRL:WEIGHT", 9.0);
    r.setString("NOPE", "x");
    // Fields can also be given by index. An index past the end or -1, which fieldIndex() returns
    // for an unknown name, is ignored like an unknown name.
    r.setLong(99, 1);
    EXPECT_EQ(r.bytes(), before);
    EXPECT_EQ(r.getReal("NOPE"), 0.0);
    EXPECT_EQ(r.getString(-1), "");
}

TEST(Record, AssignFieldsByName) {
    // The two layouts differ in field order, widths and kinds, so copying bytes across would
    // scramble them. Each value has to be matched by name and converted, as the LONG ZIP is into a
    // text.
    TableSchema old_layout{"Cust", "CU02", {str("COMPANY", 4), str("STATE", 2), lng("ZIP")}, {}};
    TableSchema new_layout{
        "Cust", "CUS", {byt("VERSIONNO"), str("STATE", 20), str("COMPANY", 10), str("ZIP", 9)}, {}};
    Record from(old_layout);
    from.setString("COMPANY", "ACME");
    from.setString("STATE", "NY");
    from.setLong("ZIP", 12345);
    Record to(new_layout);
    // The source has no such field, so the value set here must survive the assignment.
    to.setLong("VERSIONNO", 3);
    to.assignFieldsFrom(from);
    EXPECT_EQ(to.getLong("VERSIONNO"), 3);
    EXPECT_EQ(to.getString("STATE"), "NY");
    EXPECT_EQ(to.getString("COMPANY"), "ACME");
    EXPECT_EQ(to.getString("ZIP"), "12345");
}

TEST(Record, HeldBesideFieldsAreOutsideThePackedBytes) {
    TableSchema s{"ExceptionBlob", "BLO", {str("BFILENAME", 8), varblob("BFILE")}, {}};
    Record r(s);
    // Far larger than the 8 packed bytes, and it must come back whole without changing size().
    const std::string big(100000, 'x');
    r.setBytes("BFILE", big);
    EXPECT_EQ(r.size(), 8);
    EXPECT_EQ(r.getBytes("BFILE"), big);
    // Clearing reaches the held-beside value too, though it lies outside the packed bytes.
    r.clear();
    EXPECT_EQ(r.getBytes("BFILE"), "");
}

}  // namespace
}  // namespace qm::tps
