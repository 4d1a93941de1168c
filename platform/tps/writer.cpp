#include "platform/tps/writer.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/tps/sql_form.hpp"

namespace qm::tps {

namespace {

Status osFailure(const std::string& what, int err) {
    const int code = err == ENOENT || err == ENOTDIR ? kFileNotFound
                     : err == EACCES || err == EPERM ? kAccessDenied
                                                     : kFileSystemError;
    return Status::failure(code, what + ": " + std::strerror(err));
}

// A short or failed flush is a failure: the rename must only publish bytes that are on disk.
Status syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return osFailure("opening " + path, errno);
    }
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    return rc == 0 ? Status::success() : osFailure("flushing " + path, err);
}

}  // namespace

struct FileBuilder::State {
    struct Target {
        TableSchema schema;
        sqlite3_stmt* insert = nullptr;
    };

    std::string temp;
    sqlite3* db = nullptr;
    std::map<std::string, Target, std::less<>> tables;

    ~State() {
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
    const std::filesystem::path target(path_);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        fail(osFailure("making a new file beside " + path_, errno));
        return;
    }
    const bool moded = ::fchmod(fd, file_mode) == 0;
    const int err = errno;
    ::close(fd);
    state_ = std::make_unique<State>();
    state_->temp = pattern;
    if (!moded) {
        fail(osFailure("setting the mode of " + pattern, err));
        return;
    }
    const int rc = sqlite3_open_v2(pattern.c_str(), &state_->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        fail(detail::fromSqlite(rc, state_->db, "building " + pattern));
        return;
    }
    sqlite3_extended_result_codes(state_->db, 1);
    // Nothing but this builder sees the new file before the rename, and a failed build is
    // thrown away whole, so it needs no journal.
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
    if (state_) {
        std::string temp = state_->temp;
        state_.reset();
        std::remove(temp.c_str());
    }
}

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
    if (Status st = state_->exec("COMMIT"); !st.ok()) {
        return fail(std::move(st));
    }
    for (auto& [name, t] : state_->tables) {
        sqlite3_finalize(t.insert);
        t.insert = nullptr;
    }
    const int rc = sqlite3_close(state_->db);
    state_->db = nullptr;
    if (rc != SQLITE_OK) {
        return fail(detail::fromSqlite(rc, nullptr, "closing " + state_->temp));
    }
    if (Status st = syncPath(state_->temp, O_RDONLY); !st.ok()) {
        return fail(std::move(st));
    }
    if (::rename(state_->temp.c_str(), path_.c_str()) != 0) {
        return fail(osFailure("replacing " + path_, errno));
    }
    state_.reset();
    const std::filesystem::path target(path_);
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // The file is in place; a folder that cannot be flushed only weakens the crash guarantee.
    (void)syncPath(dir, O_RDONLY | O_DIRECTORY);
    return true;
}

Status writeFile(const std::string& path, const std::vector<TableRows>& tables, mode_t file_mode) {
    FileBuilder b(path, file_mode);
    for (const TableRows& t : tables) {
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
