#pragma once
// Inside the keyed-file layer: how a table schema and a record buffer map onto SQLite. One
// place for the column form, the quoting of names and the binding of values, used by the
// reader and by the builder alike.
//
// Table and column names are always quoted identifiers (embedded quotes doubled); values are
// always bound parameters, never spliced into the text.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tps/record.hpp"
#include "platform/tps/schema.hpp"
#include "platform/tps/status.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace qm::tps::detail {

std::string quoted(std::string_view ident);

// CREATE TABLE in the file form: the fields' own names in record order, STRING as TEXT,
// LONG/SHORT/BYTE as INTEGER, REAL as REAL, groups and held-beside fields as BLOB; a primary
// key over the key fields in key order, WITHOUT ROWID. A table without key keeps its rowid,
// which is the order rows were added in.
std::string createTableSql(const TableSchema& s);
// The same of a table described by views.
std::string createTableSql(const TableView& v);
// The index that holds a descending key; empty when the key is ascending.
std::string descendingIndexSql(const TableSchema& s);
std::string columnList(const TableSchema& s);  // "A","B",... in record order
std::string insertSql(const TableSchema& s);

// Binds field `field` of rec to parameter p: text without trailing blanks, integers, doubles,
// group bytes. The buffer must stay untouched until the statement is reset.
int bindField(sqlite3_stmt* st, int p, const Record& rec, int field);
// Binds every field in record order to parameters first, first+1, ...
int bindRecord(sqlite3_stmt* st, int first, const Record& rec);
// Fills rec from the result columns 0 .. fields-1 of the current row. A number field whose
// cell holds no number (text, NULL, a group, or a fraction in an integer field), or a number
// outside the field's bounds, is a damaged file, never a value: false with `wrong` naming the
// field (and the number), and rec is not to be relied on.
bool readRow(sqlite3_stmt* st, Record& rec, std::string& wrong);

// One key component as SQLite holds it, kept to mark a position between calls.
struct KeyValue {
    enum class Kind : std::uint8_t { Null, Int, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
};
KeyValue columnValue(sqlite3_stmt* st, int col);
KeyValue fieldValue(const Record& rec, int field);
int bindValue(sqlite3_stmt* st, int p, const KeyValue& v);

// Whether the file holds the table with exactly the schema's columns, types and key:
// 2 when the table is missing, 47 when its layout differs, 36 when the file is no database.
Status checkLayout(sqlite3* db, const TableSchema& s);

// The runtime's error for an SQLite result code, with SQLite's message as detail.
Status fromSqlite(int rc, sqlite3* db, std::string_view what);

}  // namespace qm::tps::detail
