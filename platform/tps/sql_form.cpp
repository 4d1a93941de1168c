/*
 * Turns table schemas and record buffers into SQLite's terms and back. One half makes CREATE,
 * index, INSERT and column-list SQL from a schema; the other moves fields between a record and a
 * statement's parameters or result columns, or keeps them as key values that outlive the row. The
 * layout check compares what SQLite reports of a stored table with the type names the CREATE text
 * uses. Fields, columns and parameters match by position, so record order ties the parts together.
 * SQLite's result codes leave through one translation into the runtime's errors.
 */
#include "platform/tps/sql_form.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/runtime/fixed_text.hpp"

namespace qm::tps::detail {

namespace {

// Both createSql() and checkLayout() take the type from here, so a changed name makes existing
// tables fail the check.
std::string_view declaredType(FieldType t) {
    switch (t) {
        case FieldType::String:
            return "TEXT";
        case FieldType::Long:
        case FieldType::Short:
        case FieldType::Byte:
            return "INTEGER";
        case FieldType::Real:
            return "REAL";
        case FieldType::Blob:
        case FieldType::VarBlob:
            break;
    }
    return "BLOB";
}

// Appends the identifier as a quoted one, embedded quotes doubled.
void appendQuoted(std::string& out, std::string_view ident) {
    // For A"B the first run is A" and one more quote follows it, then the rest B goes in, which
    // with the outer quotes gives "A""B".
    out += '"';
    // Runs up to and with each quote at once, the quote then doubled: names seldom hold one.
    for (size_t at = 0;;) {
        const size_t quote = ident.find('"', at);
        if (quote == std::string_view::npos) {
            out.append(ident.substr(at));
            break;
        }
        out.append(ident.substr(at, quote + 1 - at));
        out += '"';
        at = quote + 1;
    }
    out += '"';
}

// The key's names quoted, each with the suffix, in a list.
template <class Key>
void appendKeyList(std::string& out, const Key& key, std::string_view suffix) {
    // With the key A, B and the suffix " DESC" the list reads "A" DESC, "B" DESC; an empty key
    // appends nothing.
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        appendQuoted(out, key[i]);
        out += suffix;
    }
}

std::string keyList(const TableSchema& s, std::string_view suffix) {
    std::string out;
    appendKeyList(out, s.key, suffix);
    return out;
}

// Folds ASCII case on the side of a alone: b has to be in upper case already, as the names of
// declaredType() are. So "integer" fits "INTEGER".
bool sameUpper(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        if (x != b[i]) {
            return false;
        }
    }
    return true;
}

std::string columnText(sqlite3_stmt* st, int col) {
    // The text is asked for before its length, because sqlite3_column_bytes() then tells the
    // length of that UTF-8 form. Going by the length keeps zero bytes inside the text; NULL
    // becomes an empty string.
    const auto* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

// The view points into SQLite's own memory and ends with the next step or reset, so a caller
// copies what it wants to keep. SQLite gives a null pointer for a blob of no bytes as well as for
// NULL; both come out empty.
std::string_view columnBlob(sqlite3_stmt* st, int col) {
    const void* b = sqlite3_column_blob(st, col);
    return b ? std::string_view(static_cast<const char*>(b),
                                static_cast<size_t>(sqlite3_column_bytes(st, col)))
             : std::string_view();
}

}  // namespace

std::string quoted(std::string_view ident) {
    std::string out;
    out.reserve(ident.size() + 2);
    appendQuoted(out, ident);
    return out;
}

namespace {

// Made in one buffer: every read-only open of a table compares its stored CREATE with it.
template <class Fields, class Key>
std::string createSql(std::string_view name, const Fields& fields, const Key& key) {
    // A table T with a LONG A as key and a STRING B gives CREATE TABLE "T" ("A" INTEGER, "B" TEXT,
    // PRIMARY KEY ("A")) WITHOUT ROWID. Even a changed blank here would make the text differ from
    // that of existing tables.
    std::string sql;
    sql.reserve(64 + name.size() + 32 * (fields.size() + key.size()));
    sql += "CREATE TABLE ";
    appendQuoted(sql, name);
    sql += " (";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            sql += ", ";
        }
        appendQuoted(sql, fields[i].name);
        sql += ' ';
        sql += declaredType(fields[i].type);
    }
    if (key.empty()) {
        sql += ")";
    } else {
        sql += ", PRIMARY KEY (";
        appendKeyList(sql, key, "");
        sql += ")) WITHOUT ROWID";
    }
    return sql;
}

}  // namespace

std::string createTableSql(const TableSchema& s) {
    return createSql(s.name, s.fields, s.key);
}

std::string createTableSql(const TableView& v) {
    return createSql(v.name, v.fields, v.key);
}

std::string descendingIndexSql(const TableSchema& s) {
    // The empty string tells createTable() that there is no index to make. Otherwise T with the
    // key A, B gives CREATE INDEX "T:KEY" ON "T" ("A" DESC, "B" DESC).
    if (!s.descending_key || !s.keyed()) {
        return {};
    }
    return "CREATE INDEX " + quoted(s.name + ":KEY") + " ON " + quoted(s.name) + " (" +
           keyList(s, " DESC") + ")";
}

std::string columnList(const TableSchema& s) {
    std::string out;
    for (const Field& f : s.fields) {
        // Empty before the first column alone, since quoted() returns at least its two quotes.
        if (!out.empty()) {
            out += ", ";
        }
        out += quoted(f.name);
    }
    return out;
}

std::string insertSql(const TableSchema& s) {
    std::string sql = "INSERT INTO " + quoted(s.name) + " (" + columnList(s) + ") VALUES (";
    // Plain question marks number themselves from 1 in field order, which is why bindRecord() with
    // first 1 fits this statement.
    for (size_t i = 0; i < s.fields.size(); ++i) {
        sql += i > 0 ? ", ?" : "?";
    }
    return sql + ")";
}

int bindField(sqlite3_stmt* st, int p, const Record& rec, int field) {
    const Field& f = rec.field(field);
    switch (f.type) {
        case FieldType::String: {
            // SQLITE_STATIC makes SQLite keep the pointer and not copy the bytes. The clipped form
            // is also what fieldValue() keeps, so a key taken from the buffer equals the one
            // stored.
            const std::string_view t = rt::clipView(rec.fieldBytes(field));
            return sqlite3_bind_text(st, p, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        }
        case FieldType::Long:
        case FieldType::Short:
        case FieldType::Byte:
            return sqlite3_bind_int64(st, p, rec.getLong(field));
        case FieldType::Real:
            return sqlite3_bind_double(st, p, rec.getReal(field));
        case FieldType::Blob: {
            const std::string_view b = rec.fieldBytes(field);
            return sqlite3_bind_blob(st, p, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
        }
        case FieldType::VarBlob:
            break;
    }
    const std::string& h = rec.heldValue(field);
    return sqlite3_bind_blob(st, p, h.data(), static_cast<int>(h.size()), SQLITE_STATIC);
}

int bindRecord(sqlite3_stmt* st, int first, const Record& rec) {
    // The first failed bind ends the loop and its code is returned; later parameters are then not
    // bound by this call.
    for (int i = 0; i < rec.fieldCount(); ++i) {
        const int rc = bindField(st, first + i, rec, i);
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    return SQLITE_OK;
}

namespace {

// A number as a message shows it: short, with an exponent where it is huge ("1e+300", "inf").
std::string shortText(double v) {
    char text[32];
    // 15 significant digits show 0.1 as 0.1, without the noise of its binary form, and fit the 32
    // characters even with sign, point and exponent. A negative result, snprintf's error, becomes
    // an empty text.
    const int n = std::snprintf(text, sizeof text, "%.15g", v);
    return std::string(text, static_cast<size_t>(std::max(n, 0)));
}

// The storage classes a cell of each field kind may hold. A hand-edited file can hold "12,50"
// or "abc" in a price column; read as a number it would be a price of 12 or 0.
bool cellFits(FieldType type, int storage) {
    // Text and bytes take any storage, NULL included, which columnText() and columnBlob() turn
    // into an empty value. A REAL takes a whole number as well, while an integer field refuses a
    // fraction.
    switch (type) {
        case FieldType::Long:
        case FieldType::Short:
        case FieldType::Byte:
            return storage == SQLITE_INTEGER;
        case FieldType::Real:
            return storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
        case FieldType::String:
        case FieldType::Blob:
        case FieldType::VarBlob:
            return true;
    }
    return false;
}

}  // namespace

bool readRow(sqlite3_stmt* st, Record& rec, std::string& wrong) {
    // An unkeyed table's SELECT carries the rowid as one more column behind the fields; the
    // smaller count keeps it out of the record.
    const int n = std::min(rec.fieldCount(), sqlite3_column_count(st));
    for (int i = 0; i < n; ++i) {
        const FieldType type = rec.field(i).type;
        // Tested before a value is read, because SQLite converts on request and reports no error
        // when text is read as a number.
        if (!cellFits(type, sqlite3_column_type(st, i))) {
            wrong = "field " + rec.field(i).name + " holds no number";
            return false;
        }
        // With bounds of 0 to 100 a stored 250 ends the read with "holds 250, outside 0 to 100".
        // By then the fields before i already carry the new row's values.
        if (const std::optional<RealBounds>& b = rec.field(i).bounds;
            b && !b->contains(sqlite3_column_double(st, i))) {
            wrong = "field " + rec.field(i).name + " holds " +
                    shortText(sqlite3_column_double(st, i)) + ", outside " + shortText(b->lowest) +
                    " to " + shortText(b->highest);
            return false;
        }
        switch (type) {
            case FieldType::String:
                rec.setString(i, columnText(st, i));
                break;
            case FieldType::Long:
            case FieldType::Short:
            case FieldType::Byte:
                rec.setLong(i, static_cast<std::int32_t>(sqlite3_column_int64(st, i)));
                break;
            case FieldType::Real:
                rec.setReal(i, sqlite3_column_double(st, i));
                break;
            case FieldType::Blob:
                rec.setBytes(i, columnBlob(st, i));
                break;
            case FieldType::VarBlob:
                rec.heldValue(i).assign(columnBlob(st, i));
                break;
        }
    }
    return true;
}

KeyValue columnValue(sqlite3_stmt* st, int col) {
    // The value owns its text and bytes, so it stays valid after the statement is reset. NULL
    // takes the default branch and leaves the kind at Null.
    KeyValue v;
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            v.kind = KeyValue::Kind::Int;
            v.i = sqlite3_column_int64(st, col);
            break;
        case SQLITE_FLOAT:
            v.kind = KeyValue::Kind::Real;
            v.d = sqlite3_column_double(st, col);
            break;
        case SQLITE_TEXT:
            v.kind = KeyValue::Kind::Text;
            v.s = columnText(st, col);
            break;
        case SQLITE_BLOB:
            v.kind = KeyValue::Kind::Blob;
            v.s = std::string(columnBlob(st, col));
            break;
        default:
            break;
    }
    return v;
}

KeyValue fieldValue(const Record& rec, int field) {
    // The kinds follow the column types of declaredType(), so a position taken from the buffer
    // compares in the file like one read with columnValue().
    KeyValue v;
    switch (rec.field(field).type) {
        case FieldType::String:
            v.kind = KeyValue::Kind::Text;
            v.s = std::string(rt::clipView(rec.fieldBytes(field)));
            break;
        case FieldType::Long:
        case FieldType::Short:
        case FieldType::Byte:
            v.kind = KeyValue::Kind::Int;
            v.i = rec.getLong(field);
            break;
        case FieldType::Real:
            v.kind = KeyValue::Kind::Real;
            v.d = rec.getReal(field);
            break;
        case FieldType::Blob:
        case FieldType::VarBlob:
            v.kind = KeyValue::Kind::Blob;
            v.s = rec.getBytes(field);
            break;
    }
    return v;
}

int bindValue(sqlite3_stmt* st, int p, const KeyValue& v) {
    // Text and bytes are bound without a copy, so v has to live unchanged until the statement is
    // done with it.
    switch (v.kind) {
        case KeyValue::Kind::Int:
            return sqlite3_bind_int64(st, p, v.i);
        case KeyValue::Kind::Real:
            return sqlite3_bind_double(st, p, v.d);
        case KeyValue::Kind::Text:
            return sqlite3_bind_text(st, p, v.s.data(), static_cast<int>(v.s.size()),
                                     SQLITE_STATIC);
        case KeyValue::Kind::Blob:
            return sqlite3_bind_blob(st, p, v.s.data(), static_cast<int>(v.s.size()),
                                     SQLITE_STATIC);
        case KeyValue::Kind::Null:
            break;
    }
    return sqlite3_bind_null(st, p);
}

Status checkLayout(sqlite3* db, const TableSchema& s) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info(?1)", -1, &st,
                                nullptr);
    if (rc != SQLITE_OK) {
        return fromSqlite(rc, db, "reading the tables of the file");
    }
    sqlite3_bind_text(st, 1, s.name.data(), static_cast<int>(s.name.size()), SQLITE_STATIC);
    std::string wrong;
    size_t n = 0;
    // The loop runs on after a mismatch, so that n counts the stored columns and rc ends as
    // SQLITE_DONE unless SQLite itself fails.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (n >= s.fields.size()) {
            wrong = "the stored table has more columns than the layout";
            ++n;
            continue;
        }
        const Field& f = s.fields[n];
        const std::string name = columnText(st, 0);
        const std::string type = columnText(st, 1);
        const int pk = sqlite3_column_int(st, 2);
        // With the key B, A the column A wants 2 and B wants 1; a field outside the key keeps 0.
        int want_pk = 0;
        for (size_t k = 0; k < s.key.size(); ++k) {
            if (s.key[k] == f.name) {
                want_pk = static_cast<int>(k) + 1;
            }
        }
        // The first difference is the one kept: a column inserted early shifts the rest, and later
        // messages would hide the cause.
        if (wrong.empty() && name != f.name) {
            wrong =
                "column " + std::to_string(n + 1) + " is " + name + ", the layout has " + f.name;
        } else if (wrong.empty() && !sameUpper(type, declaredType(f.type))) {
            wrong = "column " + name + " is " + type + ", the layout wants " +
                    std::string(declaredType(f.type));
        } else if (wrong.empty() && pk != want_pk) {
            wrong = "column " + name + " has another place in the stored key";
        }
        ++n;
    }
    // Built before sqlite3_finalize(), since fromSqlite() reads the connection's last error
    // message and a further call may replace it.
    const Status step = rc == SQLITE_DONE ? Status::success()
                                          : fromSqlite(rc, db, "reading the layout of " + s.name);
    sqlite3_finalize(st);
    if (!step.ok()) {
        return step;
    }
    // SQLite reports a missing table as no rows, not as an error.
    if (n == 0) {
        return Status::failure(kFileNotFound, "the file holds no table " + s.name);
    }
    if (wrong.empty() && n != s.fields.size()) {
        wrong = "the stored table has fewer columns than the layout";
    }
    if (!wrong.empty()) {
        return Status::failure(kInvalidRecordDeclaration, "table " + s.name + ": " + wrong);
    }
    return Status::success();
}

Status fromSqlite(int rc, sqlite3* db, std::string_view what) {
    std::string detail(what);
    detail += ": ";
    detail += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The low byte is the primary code, and extended codes carry more above it: 1555, a primary
    // key violation, is 19 + 6 * 256 and leaves 19, SQLITE_CONSTRAINT.
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return Status::failure(kInvalidDataFile, std::move(detail));
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return Status::failure(kAccessDenied, std::move(detail));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Status::failure(kFileLocked, std::move(detail));
        case SQLITE_CONSTRAINT:
            // createSql() declares no constraint but the primary key, so in a table made by it
            // this failure comes from the key.
            return Status::failure(kDuplicateKey, std::move(detail));
        default:
            return Status::failure(kFileSystemError, std::move(detail));
    }
}

}  // namespace qm::tps::detail
