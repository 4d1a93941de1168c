#pragma once
// Inside the keyed-file layer: the one SQLite connection per data file and access mode in this
// process. Every table handle on the file shares it, with its prepared statements; its mutex
// is held for the whole of each operation, so handles on several threads may use the file at
// once. A file replaced on disk (a new inode) gets a connection of its own, while handles
// opened before keep reading the copy they opened.

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/tps/status.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace qm::tps::detail {

enum class Mode { ReadOnly, ReadWrite };

class Connection {
  public:
    // The open connection to the file at path; nullptr with st set when it cannot be opened
    // (2 missing, 5 denied, 36 not a data file, 90 otherwise). Never creates the file.
    static std::shared_ptr<Connection> acquire(const std::string& path, Mode mode, Status& st);

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    std::mutex& mutex() { return mu_; }
    sqlite3* db() const { return db_; }
    Mode mode() const { return mode_; }

    // The prepared statement for sql, made once per connection. Call with the mutex held and
    // reset the statement before letting go of it. nullptr with st set on failure.
    sqlite3_stmt* statement(const std::string& sql, Status& st);

    // Runs statements that return no rows (schema changes), under the caller's lock.
    Status exec(const std::string& sql);

  private:
    Connection(sqlite3* db, Mode mode) : db_(db), mode_(mode) {}

    sqlite3* db_;
    Mode mode_;
    std::mutex mu_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// How long an operation waits for another process's write lock before it fails with 32.
inline constexpr int kBusyWaitMs = 5000;

}  // namespace qm::tps::detail
