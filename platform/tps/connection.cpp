#include "platform/tps/connection.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/tps/sql_form.hpp"

namespace qm::tps::detail {

namespace {

using FileId = std::tuple<dev_t, ino_t, Mode>;

struct Registry {
    std::mutex mu;
    std::map<FileId, std::weak_ptr<Connection>> open;
};

Registry& registry() {
    static Registry r;
    return r;
}

Status statFailure(const std::string& path, int err) {
    const std::string why = path + ": " + std::strerror(err);
    if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG) {
        return Status::failure(kFileNotFound, why);
    }
    if (err == EACCES || err == EPERM) {
        return Status::failure(kAccessDenied, why);
    }
    return Status::failure(kFileSystemError, why);
}

}  // namespace

std::shared_ptr<Connection> Connection::acquire(const std::string& path, Mode mode, Status& st) {
    struct stat sb {};
    if (::stat(path.c_str(), &sb) != 0) {
        st = statFailure(path, errno);
        return nullptr;
    }
    if (S_ISDIR(sb.st_mode)) {
        st = Status::failure(kFileNotFound, path + " is a folder");
        return nullptr;
    }
    const int want = mode == Mode::ReadOnly ? R_OK : R_OK | W_OK;
    if (::access(path.c_str(), want) != 0) {
        st = statFailure(path, errno);
        return nullptr;
    }

    Registry& reg = registry();
    std::lock_guard lock(reg.mu);
    const FileId id{sb.st_dev, sb.st_ino, mode};
    if (auto it = reg.open.find(id); it != reg.open.end()) {
        if (auto live = it->second.lock()) {
            st = Status::success();
            return live;
        }
    }
    std::erase_if(reg.open, [](const auto& e) { return e.second.expired(); });

    // Our own mutex guards each connection, so SQLite's per-connection one is not needed.
    // No URI parsing: the path is taken exactly as given.
    const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        st = fromSqlite(rc, db, "opening " + path);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // SQLite reads the file header only when first asked; ask now, so that a file that is no
    // data file is refused at open.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        st = fromSqlite(rc, db, "opening " + path);
        sqlite3_close(db);
        return nullptr;
    }
    std::shared_ptr<Connection> c(new Connection(db, mode));
    reg.open[id] = c;
    st = Status::success();
    return c;
}

Connection::~Connection() {
    for (auto& [sql, stmt] : statements_) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
}

sqlite3_stmt* Connection::statement(const std::string& sql, Status& st) {
    if (auto it = statements_.find(sql); it != statements_.end()) {
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        st = fromSqlite(rc, db_, "preparing a statement");
        sqlite3_finalize(stmt);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

Status Connection::exec(const std::string& sql) {
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Status::success() : fromSqlite(rc, db_, "changing the file");
}

}  // namespace qm::tps::detail
