#include "platform/tps/connection.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/tps/sql_form.hpp"

namespace qm::tps::detail {

namespace {

// The live connections of this process, by file (device and inode).
struct Registry {
    struct Entry {
        std::weak_ptr<Connection> reading;  // unlocked, for a file nobody here writes
        std::weak_ptr<Connection> writing;  // normal locking; serves readers too
    };
    std::mutex mu;
    std::map<std::pair<dev_t, ino_t>, Entry> open;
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

// A file opened for reading only is read as it stands, without SQLite's per-statement file
// locks and change checks: those cost several system calls a fetch, which is most of a
// fetch's time. The suite never changes such a file in place (a data file is replaced
// whole, by rename, and a handle opened after that reads the new file), and holding no lock
// denies nothing to anyone. Files that the suite writes in place are opened for writing by
// every user and keep SQLite's normal locking.
std::string unchangingUri(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string abs = ec ? path : absolute.string();
    std::string uri = "file://";
    for (char c : abs) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto u = static_cast<unsigned char>(c);
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

sqlite3* openDatabase(const std::string& path, Mode mode, Status& st) {
    // Our own mutex guards each connection, so SQLite's per-connection one is not needed. A
    // path for writing is taken exactly as given (no URI parsing).
    const int flags = mode == Mode::ReadOnly
                          ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    const std::string name = mode == Mode::ReadOnly ? unchangingUri(path) : path;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyWaitMs);
        // SQLite reads the file header only when first asked; ask now, so that a file that
        // is no data file is refused at open.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        st = fromSqlite(rc, db, "opening " + path);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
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
    std::erase_if(reg.open, [](const auto& e) {
        return e.second.reading.expired() && e.second.writing.expired();
    });
    Registry::Entry& entry = reg.open[{sb.st_dev, sb.st_ino}];
    if (auto writing = entry.writing.lock()) {
        // Readers share the locking connection while anyone in the process may write.
        st = Status::success();
        return writing;
    }
    if (mode == Mode::ReadOnly) {
        if (auto reading = entry.reading.lock(); reading && !reading->retired()) {
            st = Status::success();
            return reading;
        }
    }
    sqlite3* db = openDatabase(path, mode, st);
    if (!db) {
        return nullptr;
    }
    std::shared_ptr<Connection> c(new Connection(db, mode));
    if (mode == Mode::ReadOnly) {
        entry.reading = c;
    } else {
        entry.writing = c;
        if (auto reading = entry.reading.lock()) {
            // Under its lock: a read in progress ends before anyone here may write.
            std::lock_guard wait(reading->mu_);
            reading->retired_.store(true, std::memory_order_release);
        }
        entry.reading.reset();
    }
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
