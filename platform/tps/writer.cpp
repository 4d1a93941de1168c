/*
 * Builds a set of keyed tables in an in-memory SQLite database and puts them in place of the
 * target file in one step. The constructor opens the pending file, the database and one
 * transaction; addTable creates a table and prepares its insert, add runs that insert for a row,
 * and commit turns the database into an image, writes and publishes it. The first failure is kept
 * in status_ and drops the whole State, so later calls return false.
 */
#include "platform/tps/writer.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/runtime/pending_file.hpp"
#include "platform/tps/seal.hpp"
#include "platform/tps/sql_form.hpp"

namespace qm::tps {

namespace {

// A missing folder on the path (ENOENT) and a file used as a folder (ENOTDIR) both count as file
// not found; errors not listed here become kFileSystemError.
Status osFailure(const std::string& what, int err) {
    const int code = err == ENOENT || err == ENOTDIR ? kFileNotFound
                     : err == EACCES || err == EPERM ? kAccessDenied
                                                     : kFileSystemError;
    return Status::failure(code, what + ": " + std::strerror(err));
}

}  // namespace

struct FileBuilder::State {
    struct Target {
        TableSchema schema;
        sqlite3_stmt* insert = nullptr;
    };

    explicit State(const std::string& target, mode_t mode) : file(target, mode) {}

    // The new file, unseen until it is published over the target; the tables are built in
    // memory and written into it whole at the commit.
    rt::PendingFile file;
    std::string temp;  // the name the build goes by in messages
    sqlite3* db = nullptr;
    std::map<std::string, Target, std::less<>> tables;

    ~State() {
        // Statements go before the connection, because sqlite3_close refuses to close while any is
        // unfinalized. Finalizing a null pointer does nothing, which covers those that commit has
        // already released.
        for (auto& [name, t] : tables) {
            sqlite3_finalize(t.insert);
        }
        if (db) {
            sqlite3_close(db);
        }
    }

    Status exec(const std::string& sql) {
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Status::success() : detail::fromSqlite(rc, db, "building " + temp);
    }
};

FileBuilder::FileBuilder(std::string path, mode_t file_mode) : path_(std::move(path)) {
    state_ = std::make_unique<State>(path_, file_mode);
    state_->temp = "the new " + path_;
    if (!state_->file.ready()) {
        fail(osFailure("making a new file beside " + path_, state_->file.error()));
        return;
    }
    // SQLITE_OPEN_NOMUTEX leaves out the connection's lock, so a builder must not be used by two
    // threads at once. A failed open can still return a handle; ~State closes it.
    const int rc = sqlite3_open_v2(":memory:", &state_->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        fail(detail::fromSqlite(rc, state_->db, "building " + state_->temp));
        return;
    }
    sqlite3_extended_result_codes(state_->db, 1);
    // Nothing but this builder sees the build, and a failed build is thrown away whole, so it
    // needs no journal.
    Status st = state_->exec("PRAGMA journal_mode = OFF");
    if (st.ok()) {
        st = state_->exec("PRAGMA synchronous = OFF");
    }
    if (st.ok()) {
        st = state_->exec("BEGIN");
    }
    if (!st.ok()) {
        fail(std::move(st));
    }
}

FileBuilder::~FileBuilder() {
    discard();
}

void FileBuilder::discard() {
    state_.reset();
}

// The first failure wins, so later ones do not hide the cause. s is complete before discard runs,
// which lets callers build it from state_->db or state_->file. Afterwards state_ is null, so the
// other methods test status_ before using it.
bool FileBuilder::fail(Status s) {
    if (status_.ok()) {
        status_ = std::move(s);
    }
    discard();
    return false;
}

bool FileBuilder::addTable(const TableSchema& schema) {
    if (!status_.ok()) {
        return false;
    }
    if (std::string why = schema.problem(); !why.empty()) {
        return fail(Status::failure(kInvalidRecordDeclaration, std::move(why)));
    }
    if (state_->tables.count(schema.name) != 0) {
        return fail(
            Status::failure(kInvalidRecordDeclaration, "table " + schema.name + " is added twice"));
    }
    Status st = state_->exec(detail::createTableSql(schema));
    if (st.ok()) {
        if (std::string idx = detail::descendingIndexSql(schema); !idx.empty()) {
            st = state_->exec(idx);
        }
    }
    if (!st.ok()) {
        return fail(std::move(st));
    }
    State::Target t{schema, nullptr};
    const std::string sql = detail::insertSql(schema);
    // If preparing fails, SQLite sets the pointer to null and there is nothing to release. If it
    // succeeds, the map entry takes over the statement and ~State or commit finalizes it.
    const int rc = sqlite3_prepare_v2(state_->db, sql.c_str(), -1, &t.insert, nullptr);
    if (rc != SQLITE_OK) {
        return fail(detail::fromSqlite(rc, state_->db, "building " + schema.name));
    }
    state_->tables.emplace(schema.name, std::move(t));
    return true;
}

bool FileBuilder::add(const Record& row) {
    if (!status_.ok()) {
        return false;
    }
    const auto it = state_->tables.find(row.schema().name);
    if (it == state_->tables.end() || !(it->second.schema == row.schema())) {
        return fail(Status::failure(
            kInvalidRecordDeclaration,
            "a row of " + row.schema().name + " does not fit any table added to " + path_));
    }
    sqlite3_stmt* st = it->second.insert;
    detail::bindRecord(st, 1, row);
    const int rc = sqlite3_step(st);
    // A statement must be reset before values can be bound to it again. rc keeps the result of the
    // step, where SQLITE_DONE means that the row went in.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        return fail(detail::fromSqlite(rc, state_->db, "adding a row to " + row.schema().name));
    }
    return true;
}

bool FileBuilder::commit() {
    if (!status_.ok()) {
        return false;
    }
    // The transaction opened by the constructor has to end before the image is taken.
    if (Status st = state_->exec("COMMIT"); !st.ok()) {
        return fail(std::move(st));
    }
    for (auto& [name, t] : state_->tables) {
        sqlite3_finalize(t.insert);
        t.insert = nullptr;
    }
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(state_->db, "main", &size, 0);
    if (image == nullptr) {
        return fail(Status::failure(kFileSystemError, "no memory to write " + path_));
    }
    // Sealing works on the image in memory, so it has to come before the write.
    sealImage(image, static_cast<size_t>(size));
    const bool written = state_->file.write(
        std::string_view(reinterpret_cast<const char*>(image), static_cast<size_t>(size)));
    // Freed before the result is tested, so the image is released on both paths.
    sqlite3_free(image);
    if (!written) {
        return fail(osFailure("writing " + state_->temp, state_->file.error()));
    }
    // Until this call the target is untouched, so a failure in any earlier step leaves the old
    // file in place.
    if (!state_->file.publish()) {
        return fail(osFailure("replacing " + path_, state_->file.error()));
    }
    state_.reset();
    return true;
}

Status writeFile(const std::string& path, const std::vector<TableRows>& tables, mode_t file_mode) {
    FileBuilder b(path, file_mode);
    for (const TableRows& t : tables) {
        // The result can be ignored: after a failure the next add returns false, or commit does if
        // no rows follow, and status still holds the cause. A table without rows is created empty.
        b.addTable(t.schema);
        for (const Record& r : t.rows) {
            if (!b.add(r)) {
                return b.status();
            }
        }
    }
    b.commit();
    return b.status();
}

}  // namespace qm::tps
