#pragma once
// Inside the keyed-file layer: the SQLite connections to the data files of this process. Every
// table handle on a file shares its connection and prepared statements; the connection's mutex
// is held for the whole of each operation, so handles on several threads may use the file at
// once.
//
// A file that nobody in the process has open for writing is read through a connection to a copy
// of the whole file in memory, made at open (see FileImage). As soon as someone opens the
// file for writing, that connection is retired: readers move to the writing connection, which
// keeps SQLite's normal locking, so they see every change. A file replaced on disk (a new
// inode) gets connections of its own, while handles opened before keep reading the copy they
// opened.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/tps/frozen_table.hpp"
#include "platform/tps/status.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace qm::tps::detail {

enum class Mode { ReadOnly, ReadWrite };

// The CREATE text of each table of a file, by table name.
using CreateTexts = std::unordered_map<std::string, std::string>;

// The memory that holds a file's copy, which SQLite reads in place for the connection's life.
// A new process fills a fresh copy of a few megabytes faster on the system's large pages than
// one small page at a time, so a copy of that size is placed on them where the system offers
// them; a smaller one, or where they are not offered, lies on ordinary pages. The memory of the
// last copy let go of is kept for the next copy of about its size, which then touches no fresh
// page at all.
class ImageMemory {
  public:
    ImageMemory() = default;
    // size bytes of writable memory; empty when there is no memory for them.
    static ImageMemory allocate(std::size_t size);
    // Bytes from sqlite3_malloc64 (or sqlite3_serialize), which the memory now owns.
    static ImageMemory adopt(unsigned char* bytes, std::size_t size);

    ImageMemory(ImageMemory&& other) noexcept;
    ImageMemory& operator=(ImageMemory&& other) noexcept;
    ImageMemory(const ImageMemory&) = delete;
    ImageMemory& operator=(const ImageMemory&) = delete;
    ~ImageMemory();

    unsigned char* data() const { return bytes_; }
    std::size_t size() const { return size_; }

  private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // bytes mapped for it; 0: SQLite's own memory
};

class Connection {
  public:
    // The open connection to the file at path; nullptr with st set when it cannot be opened
    // (2 missing, 5 denied, 36 not a data file — also an empty file read-only, or anything
    // but a regular file —, 90 otherwise). Never creates the file.
    static std::shared_ptr<Connection> acquire(const std::string& path, Mode mode, Status& st);

    // The file has been opened for writing since: acquire a connection again before reading.
    // Set under the connection's mutex; test it with the mutex held.
    bool retired() const { return retired_->load(std::memory_order_acquire); }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    std::mutex& mutex() { return mu_; }
    sqlite3* db() const { return db_; }
    Mode mode() const { return mode_; }

    // The prepared statement for sql, made once per connection. Call with the mutex held and
    // reset the statement before letting go of it. nullptr with st set on failure.
    sqlite3_stmt* statement(const std::string& sql, Status& st);

    // The rows of the table as an immutable index (FrozenTable), built at the first call for
    // the table and kept for the connection's life; nullptr on a connection that may see
    // writes, for a table whose stored layout differs from the schema, or for one that cannot
    // be frozen. With `leading`, only the rows whose first key field holds it
    // (FrozenFile::part). Call with the mutex held.
    std::shared_ptr<const FrozenTable> frozen(const TableSchema& schema,
                                              const std::string* leading);

    // Whether the file holds the table with exactly the schema's columns, types and key
    // (detail::checkLayout). A copy in memory never changes, so there a table stored in the
    // form the builder writes is known by its CREATE text alone, all of them read at open;
    // any other table is looked at column by column. Call with the mutex held.
    Status checkLayout(const TableSchema& schema);
    // Whether the table is known without a look at its columns to be stored as the builder
    // writes a table of that layout: on a copy in memory, by its CREATE text. False says
    // nothing; checkLayout then knows. Call with the mutex held.
    bool storedAs(const TableView& layout) const;

    // Runs statements that return no rows (schema changes), under the caller's lock.
    Status exec(const std::string& sql);

    // Counts the changes of tables made through this connection, so that handles know when
    // to look at their table's layout again.
    unsigned layoutGeneration() const { return layouts_.load(std::memory_order_acquire); }
    void layoutsChanged() { layouts_.fetch_add(1, std::memory_order_acq_rel); }

  private:
    Connection(sqlite3* db, Mode mode, ImageMemory image, CreateTexts createTexts)
        : db_(db), mode_(mode), image_(std::move(image)), createTexts_(std::move(createTexts)) {}

    // The table's CREATE text on a copy in memory is that one.
    bool madeAs(const std::string& table, const std::string& createSql) const;

    sqlite3* db_;
    Mode mode_;
    ImageMemory image_;  // the copy that db_ reads, for a file read into memory; freed after db_
    // Shared with the frozen tables, which stop being current with the connection.
    std::shared_ptr<std::atomic<bool>> retired_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<unsigned> layouts_{0};
    std::mutex mu_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    // By table name, and for a part its leading text after a NUL.
    std::unordered_map<std::string, std::shared_ptr<const FrozenTable>> frozen_;
    const CreateTexts createTexts_;  // of a copy in memory; empty for a file open for writing
};

// How long an operation waits for another process's write lock before it fails with 32.
inline constexpr int kBusyWaitMs = 5000;

}  // namespace qm::tps::detail
