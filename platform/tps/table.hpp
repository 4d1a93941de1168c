#pragma once
// One table of a multi-table keyed file, as the runtime's file driver offers it: open by
// address ("path\!table"), fetch by full key into the record buffer, walk in key order, and
// add, put and erase where the suite writes the file. After every operation errorCode() and
// errorText() hold the runtime's error number and text (0 and "" on success) until the next.
//
// Threads: a handle, with its record buffer and its position, belongs to the thread using it;
// each thread (or each engine instance) opens handles of its own, so no thread ever sees
// another's buffer. Handles on the same file share one connection in the process, guarded by
// a mutex held for each whole operation, so any number of handles may work at once.
//
// Sharing (deny none): a read-only open takes no lock at all, so it never stands in anyone's
// way. It reads the file once, whole, into memory and serves every read from that copy, so a
// file copied over the old one in place never mixes with the version that was opened; data
// files are replaced whole (FileBuilder), and a handle opened after that reads the new file. Files
// that are changed in place are opened ReadWrite by all their users; such handles use SQLite's
// normal locking, see each other's changes, and a write waits a while for another process's lock
// before it fails with 32. Within the process, read-only handles on a file that someone opens
// for writing switch to the locking connection and follow every change.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tps/record.hpp"
#include "platform/tps/schema.hpp"
#include "platform/tps/status.hpp"

struct sqlite3_stmt;

namespace qm::tps {

enum class Access {
    ReadOnly,   // never creates or changes the file
    ReadWrite,  // the file must exist (see createTable)
};

class Table {
  public:
    // The layout of the table; the record buffer exists (cleared) before any open.
    explicit Table(TableSchema schema);
    // The same with a layout shared with whoever else holds it (see Record).
    explicit Table(std::shared_ptr<const TableSchema> schema);
    ~Table();
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens the table named by the address; the name after the last "\!" must be the
    // schema's (an address without one names the schema's table). Errors: 52 when this handle
    // is open already (it stays open as it was), 2 when the file or the table is missing,
    // 36 when the file is no keyed file, 47 when the stored layout differs from the schema,
    // 5 when access is denied.
    bool open(std::string_view address, Access access = Access::ReadOnly);
    // The same, for a program that opens many tables of one file at once: when the address
    // names, by the same absolute path, the file that `sameFile` has open with that access,
    // this handle shares its connection rather than look the file up again (a file replaced
    // since the other handle's open is not seen). Otherwise exactly open(address, access).
    bool open(std::string_view address, Access access, const Table& sameFile);
    // What open(address, ReadOnly or this handle's access, *this) of the table `schema` of
    // this handle's file would find, without making a handle: success when the file holds the
    // table laid out as the schema says, else the error that open would fail with. For a
    // program that checks many tables of a file at its start but reads few of them, and opens
    // the handle of each at its first read. 85 when this handle is not open.
    Status checkSameFile(const TableSchema& schema) const;
    // The same of a table described by views, whose schema is only made when the file holds
    // the table in another form than the builder writes (or not at all). The views' maker
    // answers for their soundness (TableSchema::problem() of their schema): a table stored as
    // the builder writes that layout is taken as it stands.
    Status checkSameFile(const TableView& layout) const;
    // Harmless when closed. The record buffer keeps its contents.
    void close();
    bool isOpen() const { return state_ != nullptr; }
    const std::string& address() const { return address_; }

    Record& record() { return record_; }
    const Record& record() const { return record_; }
    const TableSchema& schema() const { return record_.schema(); }

    // The row whose key equals the key fields of the buffer (REAL keys match exactly, texts
    // without trailing blanks). Found: the whole buffer holds it and it becomes the current
    // row. Not found: 35, and the buffer's other fields are not to be relied on.
    bool fetch();

    // Positions for a walk; next() and previous() then read one row each, in key order (a
    // descending key walks from its highest value). setToKey takes the first `fields` key
    // fields from the buffer (all of them by default): next() reads the first row whose key
    // starts at or after them, previous() the last row whose key starts at or before them, so
    // a prefix of the key walks all rows of that prefix. A table without key walks in the
    // order its rows were added.
    bool setToStart();
    bool setToEnd();
    bool setToKey(int fields = -1);
    // After a read the row is current and the walk goes on from it; off either end: 33, the
    // position unchanged. A handle never positioned reads forward from the start and
    // backward from the end.
    bool next();
    bool previous();

    // Writes (ReadWrite only, else 5). add inserts the buffer (40 when its key exists) and
    // makes it current; put replaces the current row with the buffer; erase deletes the
    // current row, and a walk goes on from where it was. Without a current row: 33.
    bool add();
    bool put();
    bool erase();

    // Rows in the table; -1 on failure.
    std::int64_t records();
    // Which of the tables named, on this handle's file, hold no rows (in their order), asked
    // in one statement: for a program that checks at its start that every table of a file it
    // reads holds rows, without making a handle of each. False, with the error set, when any
    // of them cannot be read (one not on the file among them); the tables' layouts are not
    // looked at.
    bool emptyOnFile(const std::vector<std::string_view>& tables, std::vector<bool>& empty);

    int errorCode() const { return status_.code; }
    const std::string& errorText() const { return status_.text; }
    const std::string& errorDetail() const { return status_.detail; }
    const Status& status() const { return status_; }

  private:
    struct State;
    enum class Way { Forward, Backward };
    // Where a walk stands: before the first row, after the last, at a key value of the
    // buffer, or on a row read.
    enum class Pos { Unset, Start, End, AtValue, AtRow };

    bool fail(Status s);
    bool succeed();
    bool open(std::string_view address, Access access, const Table* sameFile);
    bool walk(Way way);
    bool position(Pos pos);
    bool requireOpen(bool for_write);
    // The connection's lock for one operation, taken once the handle stands on a current
    // connection and its table's layout is known to fit; empty, with the error set, if not.
    std::unique_lock<std::mutex> lockConnection();
    bool requireCurrent();
    // With the connection's mutex held: this handle's statement for a use (made once), and
    // the outcome of stepping it.
    sqlite3_stmt* prepare(const std::string& use, const std::function<std::string()>& make_sql);
    bool finishRead(sqlite3_stmt* stmt, int rc, int none_code);
    bool finishWrite(int rc, bool must_change);

    Record record_;
    Status status_;
    std::string address_;
    std::unique_ptr<State> state_;
};

// Creates the table, empty, in the file at the address (the file is made with file_mode when
// it does not exist); a table of that name already there is replaced.
Status createTable(std::string_view address, const TableSchema& schema, mode_t file_mode = 0644);
// Removes the table from the file; 2 when the file or the table is missing.
Status removeTable(std::string_view address);
// The names of the tables the file holds (SQLite's own left out), read without writing or
// locking the file and never through a link; nothing when it is no keyed file or cannot be
// read. Tells whether a file is one the suite made before anything is written into it.
std::optional<std::vector<std::string>> tableNames(const std::string& path);

}  // namespace qm::tps
