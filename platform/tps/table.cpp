/*
 * Reads, walks and changes the rows of one table through a record buffer, over an SQLite
 * connection that several handles may share. An operation on rows checks that the handle is open,
 * takes the connection's mutex through lockConnection(), finds its statement by a short name,
 * binds from the buffer or the kept position, steps once and turns the result into status_. The
 * position is a copy of key values, not an open cursor, so it outlasts a reset statement and a
 * replaced connection. The free functions at the end create, drop and list tables without a
 * handle.
 */
#include "platform/tps/table.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/tps/address.hpp"
#include "platform/tps/connection.hpp"
#include "platform/tps/sql_form.hpp"

namespace qm::tps {

using detail::Connection;
using detail::KeyValue;

namespace {

// The enumerator's number goes into the statement names walk() makes, so the numbers have to stay
// distinct single digits.
enum class Bound { None, Inclusive, Exclusive };

// A missing file or a folder gives false. The error code is tested last, once file_size() has set
// it.
bool emptyFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) &&
           std::filesystem::file_size(path, ec) == 0 && !ec;
}

// The columns that order the table: its key, or for a table without key the rowid.
std::vector<std::string> orderColumns(const TableSchema& s) {
    std::vector<std::string> cols;
    for (const std::string& k : s.key) {
        cols.push_back(detail::quoted(k));
    }
    if (cols.empty()) {
        cols.emplace_back("rowid");
    }
    return cols;
}

// Joins the first n parts, so a walk can name a prefix of the key; each follows its part directly,
// as " ASC" does in "A" ASC, "B" ASC.
std::string joined(const std::vector<std::string>& parts, size_t n, std::string_view each,
                   std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            out += sep;
        }
        out += parts[i];
        out += each;
    }
    return out;
}

// "k1" = ?first AND "k2" = ?first+1 ...
std::string keyEquals(const TableSchema& s, int first) {
    const std::vector<std::string> cols = orderColumns(s);
    std::string out;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i > 0) {
            out += " AND ";
        }
        // The number is written out because the key may come after other parameters: in an UPDATE
        // of 3 fields it starts at ?4.
        out += cols[i] + " = ?" + std::to_string(first + static_cast<int>(i));
    }
    return out;
}

// Without a key the rowid comes last, at the index equal to the number of fields, where markRow()
// reads it.
std::string selectSql(const TableSchema& s) {
    return "SELECT " + detail::columnList(s) + (s.keyed() ? "" : ", rowid") + " FROM " +
           detail::quoted(s.name);
}

// One step of a walk: the first row in SQL order (ascending or not) beyond the bound over the
// first n order columns.
std::string walkSql(const TableSchema& s, bool ascending, Bound bound, size_t n) {
    const std::vector<std::string> cols = orderColumns(s);
    std::string sql = selectSql(s);
    if (bound != Bound::None) {
        const bool incl = bound == Bound::Inclusive;
        const char* op = ascending ? (incl ? ">=" : ">") : (incl ? "<=" : "<");
        std::string params;
        for (size_t i = 0; i < n; ++i) {
            params += i > 0 ? ", ?" : "?";
        }
        // SQLite compares row values from left to right: ("A", "B") > (1, 5) holds for 1, 6 and
        // for 2, 0. Separate tests "A" > 1 AND "B" > 5 would lose both rows.
        sql += " WHERE (" + joined(cols, n, "", ", ") + ") " + op + " (" + params + ")";
    }
    // Ordered by the whole key even when the bound names a prefix; otherwise LIMIT 1 could pick
    // any of the rows that share the prefix.
    sql += " ORDER BY " + joined(cols, cols.size(), ascending ? " ASC" : " DESC", ", ");
    return sql + " LIMIT 1";
}

// The new values come first and the key to look for behind them, so a key field can appear twice
// with different values. This lets put() change a key.
std::string updateSql(const TableSchema& s) {
    std::string sql = "UPDATE " + detail::quoted(s.name) + " SET ";
    for (size_t i = 0; i < s.fields.size(); ++i) {
        if (i > 0) {
            sql += ", ";
        }
        sql += detail::quoted(s.fields[i].name) + " = ?" + std::to_string(i + 1);
    }
    return sql + " WHERE " + keyEquals(s, static_cast<int>(s.fields.size()) + 1);
}

// What an open of the table finds on the connection to the file at path: the table laid out as
// the schema says, or why not.
Status layoutOn(Connection& conn, const TableSchema& schema, const std::string& path,
                unsigned* generation = nullptr) {
    Status st;
    {
        // Generation and check are taken under one lock, so the number belongs to the layout that
        // was checked.
        std::lock_guard lock(conn.mutex());
        if (generation != nullptr) {
            *generation = conn.layoutGeneration();
        }
        st = conn.checkLayout(schema);
    }
    if (st.code == kFileNotFound && emptyFile(path)) {
        // SQLite takes an empty file for an empty database; it is no keyed file at all.
        st = Status::failure(kInvalidDataFile, path + " is empty");
    }
    return st;
}

// Holds the statement for one operation: reset (and so released) when the operation ends.
class Use {
  public:
    explicit Use(sqlite3_stmt* st) : st_(st) {}
    // sqlite3_reset() repeats the error of the last step, which has been dealt with by then, so
    // its result is dropped. The object is declared after the lock, hence the reset runs while the
    // mutex is still held.
    ~Use() { sqlite3_reset(st_); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

  private:
    sqlite3_stmt* st_;
};

}  // namespace

// Exists while the handle is open; a null state_ is the closed handle. The statements and the
// generation belong to conn and lose their meaning when it is replaced, while pos and keys do not
// depend on it.
struct Table::State {
    std::shared_ptr<Connection> conn;
    bool layout_known = false;       // the table's layout has been checked on conn
    unsigned layout_generation = 0;  // of conn, when the layout was last checked
    std::string path;
    detail::Mode mode;
    std::vector<int> key_fields;                          // field indices of the key, key order
    std::unordered_map<std::string, sqlite3_stmt*> mine;  // this handle's look-ups, by use

    Pos pos = Pos::Unset;
    std::vector<KeyValue> keys;  // AtValue: the key prefix; AtRow: the current row's key or rowid

    // The connection's statement, found by this handle's own name for it. Mutex held.
    // The SQL text is only made the first time.
    sqlite3_stmt* statement(const std::string& use, const std::function<std::string()>& make_sql,
                            Status& st) {
        if (auto it = mine.find(use); it != mine.end()) {
            return it->second;
        }
        // A statement that could not be made is not remembered, so the next use tries again.
        sqlite3_stmt* stmt = conn->statement(make_sql(), st);
        if (stmt) {
            mine.emplace(use, stmt);
        }
        return stmt;
    }

    // The key of the row the statement stands on.
    void markRow(sqlite3_stmt* st, int field_count) {
        keys.clear();
        if (key_fields.empty()) {
            keys.push_back(detail::columnValue(st, field_count));
        } else {
            for (int f : key_fields) {
                keys.push_back(detail::columnValue(st, f));
            }
        }
        pos = Pos::AtRow;
    }

    // Copies the first n key fields, so a later change of the buffer does not move the position.
    // The caller sets pos, which is AtValue for setToKey() and AtRow after a write.
    void markBuffer(const Record& rec, size_t n) {
        keys.clear();
        for (size_t i = 0; i < n; ++i) {
            keys.push_back(detail::fieldValue(rec, key_fields[i]));
        }
    }

    // The values go in key order, as keyEquals() and walkSql() place their parameters; first is
    // the number of the one that gets keys[0].
    int bindKeys(sqlite3_stmt* st, int first) const {
        for (size_t i = 0; i < keys.size(); ++i) {
            const int rc = detail::bindValue(st, first + static_cast<int>(i), keys[i]);
            if (rc != SQLITE_OK) {
                return rc;
            }
        }
        return SQLITE_OK;
    }
};

Table::Table(TableSchema schema) : record_(std::move(schema)) {}
Table::Table(std::shared_ptr<const TableSchema> schema) : record_(std::move(schema)) {}
// Defined here, with the moves, because destroying a State needs its complete type, which the
// lines above give.
Table::~Table() = default;
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;

bool Table::fail(Status s) {
    status_ = std::move(s);
    return false;
}

bool Table::succeed() {
    if (status_.code != kNoError) {
        status_ = Status::success();
    }
    return true;
}

bool Table::requireOpen(bool for_write) {
    if (!state_) {
        return fail(Status::failure(kFileNotOpen, schema().name + " is not open"));
    }
    if (for_write && state_->mode != detail::Mode::ReadWrite) {
        return fail(Status::failure(kAccessDenied, schema().name + " is open for reading only"));
    }
    return true;
}

// Returns the held lock of a connection that is not retired and whose table fits the schema, or an
// empty lock with status_ set. A caller therefore tests the lock before it touches a statement and
// keeps it until the result is read.
std::unique_lock<std::mutex> Table::lockConnection() {
    State& s = *state_;
    for (;;) {
        std::unique_lock lock(s.conn->mutex());
        Connection& c = *s.conn;
        if (!c.retired()) {
            if (!s.layout_known || c.layoutGeneration() != s.layout_generation) {
                // A table of the file was made anew: look at ours again.
                s.mine.clear();
                // Taken under the same mutex as the check. If the check fails, layout_known is
                // false and the next operation checks again.
                s.layout_generation = c.layoutGeneration();
                Status st = c.checkLayout(schema());
                s.layout_known = st.ok();
                if (!st.ok()) {
                    fail(std::move(st));
                    return {};
                }
            }
            return lock;
        }
        // Someone opened the file for writing: move to the connection that follows changes.
        lock.unlock();
        // The mutex is released first because replacing s.conn below may destroy the old
        // connection, and a mutex must not be locked when it is destroyed.
        Status st;
        std::shared_ptr<Connection> next = Connection::acquire(s.path, s.mode, st);
        if (!next) {
            fail(std::move(st));
            return {};
        }
        s.mine.clear();
        s.conn = std::move(next);
        // The old check says nothing about the new connection. The loop goes round again to check
        // the layout there, and to move on once more should that one be retired by then.
        s.layout_known = false;
    }
}

bool Table::open(std::string_view address, Access access) {
    return open(address, access, nullptr);
}

bool Table::open(std::string_view address, Access access, const Table& sameFile) {
    return open(address, access, &sameFile);
}

// All is gathered in a local State and moved into the handle at the end, so a failed open leaves
// the handle closed and can be tried again.
bool Table::open(std::string_view address, Access access, const Table* sameFile) {
    if (state_) {
        return fail(Status::failure(kFileAlreadyOpen, address_));
    }
    const Address a = parseAddress(address);
    if (!a.table.empty() && a.table != schema().name) {
        return fail(Status::failure(
            kInvalidRecordDeclaration,
            "the address names table " + a.table + ", the layout is " + schema().name));
    }
    if (std::string why = schema().problem(); !why.empty()) {
        return fail(Status::failure(kInvalidRecordDeclaration, std::move(why)));
    }
    const detail::Mode mode =
        access == Access::ReadOnly ? detail::Mode::ReadOnly : detail::Mode::ReadWrite;
    auto state = std::make_unique<State>();
    // Sharing takes the same mode, a connection not retired and equal absolute paths, as a
    // relative path depends on the working folder. If one of these fails, the connection is
    // acquired as usual: sameFile is a shortcut, not a condition.
    if (const State* other = sameFile != nullptr ? sameFile->state_.get() : nullptr;
        other != nullptr && other->mode == mode && !other->conn->retired() && !a.path.empty() &&
        a.path.front() == '/' && other->path == a.path) {
        // The file the other handle has open, named by the same absolute path: its connection,
        // without looking the file up again.
        state->conn = other->conn;
        state->path = other->path;
    } else {
        Status st;
        state->conn = Connection::acquire(a.path, mode, st);
        if (!state->conn) {
            return fail(std::move(st));
        }
        // Kept absolute, so that a later change of the working folder cannot move the file.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(a.path, ec);
        state->path = ec ? a.path : absolute.string();
    }
    state->mode = mode;
    state->key_fields.reserve(schema().key.size());
    for (const std::string& k : schema().key) {
        state->key_fields.push_back(schema().fieldIndex(k));
    }
    // lockConnection() compares the generation kept here, which spares a check per operation while
    // it stays the same.
    Status st = layoutOn(*state->conn, schema(), a.path, &state->layout_generation);
    state->layout_known = st.ok();
    if (!st.ok()) {
        return fail(std::move(st));
    }
    state_ = std::move(state);
    address_ = std::string(address);
    return succeed();
}

Status Table::checkSameFile(const TableSchema& schema) const {
    if (!state_) {
        return Status::failure(kFileNotOpen, this->schema().name + " is not open");
    }
    if (std::string why = schema.problem(); !why.empty()) {
        return Status::failure(kInvalidRecordDeclaration, std::move(why));
    }
    if (state_->conn->retired()) {
        // The file is open for writing now: an open would look it up again.
        Status st;
        // This connection serves the check alone; the handle moves to a new one in
        // lockConnection(), at its next operation on rows.
        const std::shared_ptr<Connection> conn =
            Connection::acquire(state_->path, state_->mode, st);
        return conn ? layoutOn(*conn, schema, state_->path) : st;
    }
    return layoutOn(*state_->conn, schema, state_->path);
}

Status Table::checkSameFile(const TableView& layout) const {
    // storedAs() is the quick answer; on a no, the full check below finds the reason. The block
    // releases the mutex first, as layoutOn() locks the same one and a std::mutex cannot be locked
    // twice by one thread.
    if (state_) {
        std::lock_guard lock(state_->conn->mutex());
        if (!state_->conn->retired() && state_->conn->storedAs(layout)) {
            return Status::success();
        }
    }
    return checkSameFile(layout.schema());
}

// Gives up this handle's share of the connection and its position, but leaves the record buffer.
// Closing a closed handle succeeds.
void Table::close() {
    state_.reset();
    succeed();
}

sqlite3_stmt* Table::prepare(const std::string& use, const std::function<std::string()>& make_sql) {
    Status st;
    sqlite3_stmt* stmt = state_->statement(use, make_sql, st);
    if (!stmt) {
        fail(std::move(st));
    }
    return stmt;
}

// The position moves when a row was read in full and stays otherwise. With the rows 1, 2, 3, a
// next() from 3 fails but stays on 3, so previous() then reads 2. none_code says what a missing
// row means to the caller.
bool Table::finishRead(sqlite3_stmt* stmt, int rc, int none_code) {
    if (rc == SQLITE_ROW) {
        std::string wrong;
        if (!detail::readRow(stmt, record_, wrong)) {
            return fail(Status::failure(kInvalidDataFile, "table " + schema().name + ": " + wrong));
        }
        state_->markRow(stmt, record_.fieldCount());
        return succeed();
    }
    if (rc == SQLITE_DONE) {
        return fail(Status::failure(none_code, schema().name));
    }
    return fail(detail::fromSqlite(rc, state_->conn->db(), "reading " + schema().name));
}

bool Table::finishWrite(int rc, bool must_change) {
    sqlite3* db = state_->conn->db();
    if (rc != SQLITE_DONE) {
        return fail(detail::fromSqlite(rc, db, "writing " + schema().name));
    }
    // An UPDATE or DELETE that matches no row still ends in SQLITE_DONE, so the count has to show
    // whether the row was there. The held mutex keeps it from being the count of another handle's
    // statement.
    if (must_change && sqlite3_changes(db) == 0) {
        return fail(Status::failure(kRecordNotAvailable,
                                    "the current row of " + schema().name + " is gone"));
    }
    return succeed();
}

bool Table::requireCurrent() {
    if (!requireOpen(true)) {
        return false;
    }
    // setToKey() does not make a row current; that takes a row read or one just added.
    if (state_->pos != Pos::AtRow) {
        return fail(Status::failure(kRecordNotAvailable, "no current row in " + schema().name));
    }
    return true;
}

bool Table::fetch() {
    if (!requireOpen(false)) {
        return false;
    }
    if (!schema().keyed()) {
        return fail(Status::failure(kFunctionNotSupported, schema().name + " has no key"));
    }
    State& s = *state_;
    const auto lock = lockConnection();
    if (!lock) {
        return false;
    }
    sqlite3_stmt* stmt =
        prepare("fetch", [&] { return selectSql(schema()) + " WHERE " + keyEquals(schema(), 1); });
    if (!stmt) {
        return false;
    }
    Use use(stmt);
    // The key to look for is what the record's key fields hold now. The row found becomes the
    // position, so next() goes on behind it.
    for (size_t i = 0; i < s.key_fields.size(); ++i) {
        detail::bindField(stmt, static_cast<int>(i) + 1, record_, s.key_fields[i]);
    }
    return finishRead(stmt, sqlite3_step(stmt), kRecordNotFound);
}

bool Table::setToStart() {
    return position(Pos::Start);
}
bool Table::setToEnd() {
    return position(Pos::End);
}

bool Table::position(Pos pos) {
    if (!requireOpen(false)) {
        return false;
    }
    // Nothing is read here; the next walk finds out whether there is a row.
    state_->pos = static_cast<Pos>(pos);
    state_->keys.clear();
    return succeed();
}

bool Table::setToKey(int fields) {
    if (!requireOpen(false)) {
        return false;
    }
    if (!schema().keyed()) {
        return fail(Status::failure(kFunctionNotSupported, schema().name + " has no key"));
    }
    const int all = static_cast<int>(state_->key_fields.size());
    // With a key of 3 fields, -1 and 5 both give 3, 2 stays 2, and 0 means the start of the table.
    const int n = fields < 0 || fields > all ? all : fields;
    if (n == 0) {
        return setToStart();
    }
    state_->markBuffer(record_, static_cast<size_t>(n));
    state_->pos = Pos::AtValue;
    return succeed();
}

bool Table::next() {
    return walk(Way::Forward);
}
bool Table::previous() {
    return walk(Way::Backward);
}

bool Table::walk(Way way) {
    if (!requireOpen(false)) {
        return false;
    }
    State& s = *state_;
    const bool forward = way == Way::Forward;
    Bound bound = Bound::None;
    switch (s.pos) {
        case Pos::Unset:
            break;
        case Pos::Start:
        case Pos::End:
            // Backward from the start and forward from the end report 33 without asking SQLite.
            // Unset passes both ways: next() begins with the first row, previous() with the last.
            if (forward != (s.pos == Pos::Start)) {
                return fail(Status::failure(kRecordNotAvailable, schema().name));
            }
            break;
        case Pos::AtValue:
            bound = Bound::Inclusive;
            break;
        case Pos::AtRow:
            bound = Bound::Exclusive;
            break;
    }
    // With a descending key forward and descending_key are both true for next(), so it runs down
    // in SQL order.
    const bool ascending = forward != schema().descending_key;
    const size_t n = bound == Bound::None ? 0 : s.keys.size();
    // Holds what the SQL of a walk depends on besides the schema: an exclusive step up over 2
    // columns is "up22", a step down without a bound "down00".
    const std::string use = std::string(ascending ? "up" : "down") +
                            static_cast<char>('0' + static_cast<int>(bound)) + std::to_string(n);

    const auto lock = lockConnection();
    if (!lock) {
        return false;
    }
    sqlite3_stmt* stmt = prepare(use, [&] { return walkSql(schema(), ascending, bound, n); });
    if (!stmt) {
        return false;
    }
    Use hold(stmt);
    s.bindKeys(stmt, 1);
    return finishRead(stmt, sqlite3_step(stmt), kRecordNotAvailable);
}

bool Table::add() {
    if (!requireOpen(true)) {
        return false;
    }
    State& s = *state_;
    const auto lock = lockConnection();
    if (!lock) {
        return false;
    }
    sqlite3_stmt* stmt = prepare("add", [&] { return detail::insertSql(schema()); });
    if (!stmt) {
        return false;
    }
    Use use(stmt);
    detail::bindRecord(stmt, 1, record_);
    if (!finishWrite(sqlite3_step(stmt), false)) {
        return false;
    }
    if (s.key_fields.empty()) {
        // SQLite keeps the last rowid per connection, so it is read before the mutex is released.
        s.keys.assign(
            1, KeyValue{KeyValue::Kind::Int, sqlite3_last_insert_rowid(s.conn->db()), 0, {}});
    } else {
        s.markBuffer(record_, s.key_fields.size());
    }
    // The added row is now current, so put() or erase() may follow at once. A failed insert has
    // returned earlier and left the position as it was.
    s.pos = Pos::AtRow;
    return true;
}

bool Table::put() {
    if (!requireCurrent()) {
        return false;
    }
    State& s = *state_;
    const auto lock = lockConnection();
    if (!lock) {
        return false;
    }
    sqlite3_stmt* stmt = prepare("put", [&] { return updateSql(schema()); });
    if (!stmt) {
        return false;
    }
    Use use(stmt);
    detail::bindRecord(stmt, 1, record_);
    // The row is found by the key kept in the position, not by the one in the buffer, which may
    // have been changed.
    s.bindKeys(stmt, record_.fieldCount() + 1);
    if (!finishWrite(sqlite3_step(stmt), true)) {
        return false;
    }
    // If the row was read under 5 and the buffer says 7, the update looked for 5; the position now
    // has to say 7, or the next put() would miss the row. A rowid stays as it is.
    if (!s.key_fields.empty()) {
        s.markBuffer(record_, s.key_fields.size());
    }
    return true;
}

bool Table::erase() {
    if (!requireCurrent()) {
        return false;
    }
    State& s = *state_;
    const auto lock = lockConnection();
    if (!lock) {
        return false;
    }
    sqlite3_stmt* stmt = prepare("erase", [&] {
        return "DELETE FROM " + detail::quoted(schema().name) + " WHERE " + keyEquals(schema(), 1);
    });
    if (!stmt) {
        return false;
    }
    Use use(stmt);
    s.bindKeys(stmt, 1);
    // The position stays on the erased key, so next() goes on with the row after it, while a
    // second erase() finds no row and reports 33.
    return finishWrite(sqlite3_step(stmt), true);
}

std::int64_t Table::records() {
    if (!requireOpen(false)) {
        return -1;
    }
    State& s = *state_;
    const auto lock = lockConnection();
    if (!lock) {
        return false;
    }
    sqlite3_stmt* stmt =
        prepare("count", [&] { return "SELECT count(*) FROM " + detail::quoted(schema().name); });
    if (!stmt) {
        return -1;
    }
    Use use(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        fail(detail::fromSqlite(rc, s.conn->db(), "counting " + schema().name));
        return -1;
    }
    succeed();
    // Read while the statement still stands on its row; use resets it after the return value is
    // made.
    return sqlite3_column_int64(stmt, 0);
}

bool Table::emptyOnFile(const std::vector<std::string_view>& tables, std::vector<bool>& empty) {
    // Cleared before the first test, so that a failure does not leave old answers in the list.
    empty.clear();
    if (!requireOpen(false)) {
        return false;
    }
    const auto lock = lockConnection();
    if (!lock) {
        return false;
    }
    // Without names the SQL would be a bare SELECT, which is a syntax error.
    if (tables.empty()) {
        return succeed();
    }
    std::string sql = "SELECT ";
    for (size_t i = 0; i < tables.size(); ++i) {
        sql += i == 0 ? "" : ", ";
        // Gives one column per table, 1 when it has no row: for A with rows and B without, 0 and
        // 1. A name the file lacks makes the whole statement fail.
        sql += "NOT EXISTS (SELECT 1 FROM " + detail::quoted(tables[i]) + ")";
    }
    sqlite3* db = state_->conn->db();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    // The text varies with the list, so the statement is made for this call and finalized on
    // return, before the lock goes.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, sqlite3_finalize);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt.get());
    }
    if (rc != SQLITE_ROW) {
        return fail(detail::fromSqlite(rc, db, "looking for empty tables"));
    }
    empty.reserve(tables.size());
    for (int i = 0; i < static_cast<int>(tables.size()); ++i) {
        empty.push_back(sqlite3_column_int(stmt.get(), i) != 0);
    }
    return succeed();
}

namespace {

// Creates an empty file when none is there, so that SQLite opens it as a new database with
// the mode we chose.
Status ensureFile(const std::string& path, mode_t mode) {
    // O_EXCL makes the call create the file or fail, so an existing one keeps its mode and bytes.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::close(fd);
        return Status::success();
    }
    if (errno == EEXIST) {
        return Status::success();
    }
    // Copied at once, because building the message may change errno.
    const int err = errno;
    return Status::failure(err == ENOENT || err == ENOTDIR ? kFileNotFound
                           : err == EACCES                 ? kAccessDenied
                                                           : kFileSystemError,
                           path + ": " + std::strerror(err));
}

// Runs the statements as one transaction on the file's shared connection.
Status changeFile(Connection& c, const std::vector<std::string>& sqls) {
    std::lock_guard lock(c.mutex());
    // Takes the write lock at the start, so a busy file shows before the first change and not half
    // way.
    Status st = c.exec("BEGIN IMMEDIATE");
    for (size_t i = 0; st.ok() && i < sqls.size(); ++i) {
        st = c.exec(sqls[i]);
    }
    if (st.ok()) {
        st = c.exec("COMMIT");
    }
    if (!st.ok()) {
        // The result is dropped, so that st keeps the error that stopped the change.
        c.exec("ROLLBACK");
    }
    c.layoutsChanged();
    return st;
}

}  // namespace

Status createTable(std::string_view address, const TableSchema& schema, mode_t file_mode) {
    const Address a = parseAddress(address);
    if (!a.table.empty() && a.table != schema.name) {
        return Status::failure(kInvalidRecordDeclaration, "the address names table " + a.table +
                                                              ", the layout is " + schema.name);
    }
    if (std::string why = schema.problem(); !why.empty()) {
        return Status::failure(kInvalidRecordDeclaration, std::move(why));
    }
    if (Status st = ensureFile(a.path, file_mode); !st.ok()) {
        return st;
    }
    Status st;
    auto conn = Connection::acquire(a.path, detail::Mode::ReadWrite, st);
    if (!conn) {
        return st;
    }
    // An existing table of this name goes with its rows and indexes, which frees the index name
    // for the new one. As one transaction, a failure later in the list brings the old table back.
    std::vector<std::string> sqls{"DROP TABLE IF EXISTS " + detail::quoted(schema.name),
                                  detail::createTableSql(schema)};
    if (std::string idx = detail::descendingIndexSql(schema); !idx.empty()) {
        sqls.push_back(std::move(idx));
    }
    return changeFile(*conn, sqls);
}

Status removeTable(std::string_view address) {
    const Address a = parseAddress(address);
    if (a.table.empty()) {
        return Status::failure(kFileNotFound, "the address names no table: " + a.path);
    }
    Status st;
    auto conn = Connection::acquire(a.path, detail::Mode::ReadWrite, st);
    if (!conn) {
        return st;
    }
    {
        // Lock and statement end with this block: changeFile() takes the same mutex, and SQLite
        // refuses to drop a table while a SELECT is still running on the connection.
        std::lock_guard lock(conn->mutex());
        sqlite3_stmt* stmt =
            conn->statement("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", st);
        if (!stmt) {
            return st;
        }
        Use use(stmt);
        sqlite3_bind_text(stmt, 1, a.table.data(), static_cast<int>(a.table.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            return Status::failure(kFileNotFound, "the file holds no table " + a.table);
        }
        if (rc != SQLITE_ROW) {
            return detail::fromSqlite(rc, conn->db(), "reading the tables of " + a.path);
        }
    }
    return changeFile(*conn, {"DROP TABLE " + detail::quoted(a.table)});
}

std::optional<std::vector<std::string>> tableNames(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand out a connection even when the open fails, so it is taken over before rc is
    // tested. The statement's owner is declared later and so finalizes before the close.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, &sqlite3_close);
    sqlite3_stmt* raw_stmt = nullptr;
    // In LIKE a bare underscore stands for any character, so it is escaped; otherwise a table
    // named sqliteXy would be left out along with SQLite's own sqlite_ tables.
    if (rc != SQLITE_OK ||
        sqlite3_prepare_v2(db.get(),
                           "SELECT name FROM sqlite_schema WHERE type = 'table' AND "
                           "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &raw_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw_stmt);
        return std::nullopt;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw_stmt, &sqlite3_finalize);
    std::vector<std::string> names;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    }
    // An error half way gives no list, so that a part is not taken for the whole; a database
    // without tables gives an empty list.
    if (step != SQLITE_DONE) {
        return std::nullopt;
    }
    return names;
}

}  // namespace qm::tps
