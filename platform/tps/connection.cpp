#include "platform/tps/connection.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/runtime/file_replace.hpp"
#include "platform/tps/seal.hpp"
#include "platform/tps/sql_form.hpp"

namespace qm::tps::detail {

namespace {

// The live connections of this process, by file (device and inode).
struct Registry {
    // What a copy in memory was taken from: a file copied over in place keeps its inode but
    // not its size and time of change.
    struct Version {
        off_t size = -1;
        timespec changed{};
        bool operator==(const Version& o) const {
            return size == o.size && changed.tv_sec == o.changed.tv_sec &&
                   changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    struct Entry {
        std::weak_ptr<Connection> reading;  // a copy in memory, for a file nobody here writes
        Version readingVersion;
        std::weak_ptr<Connection> writing;  // normal locking; serves readers too
    };
    std::mutex mu;
    std::map<std::pair<dev_t, ino_t>, Entry> open;
};

Registry& registry() {
    // Never destroyed: a library's start at load may still open its files on a thread of its
    // own while the process ends, and exit would destroy a static before that start is joined.
    static Registry* const r = new Registry;
    return *r;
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

// A file opened for reading only is read once, whole, into memory, and served from there. The
// suite never changes such a file in place (a data file is replaced whole, by rename, and a
// handle opened after that reads the new file), but an administrator may still copy a new file
// over the old one: a reader that took its pages from the file as it went would then mix the
// two versions. The copy in memory is the version that was opened, and reading it takes no
// file locks and no system calls per fetch. Files that the suite writes in place are opened
// for writing by every user and keep SQLite's normal locking.
//
// Only regular files are read (rt::ReadableFile): a FIFO or a device under a data file's name
// would block the reader or never end.
class FileImage {
  public:
    static std::optional<FileImage> read(const std::string& path, Status& st) {
        const rt::ReadableFile file(path);
        switch (file.state()) {
            case rt::ReadableFile::State::Open:
                break;
            case rt::ReadableFile::State::NotRegular:
                st = Status::failure(kInvalidDataFile, path + " " + file.fault());
                return std::nullopt;
            case rt::ReadableFile::State::Missing:
            case rt::ReadableFile::State::Failed:
                st = statFailure(path, file.error());
                return std::nullopt;
        }
        FileImage image;
        if (!image.fill(file, path, st)) {
            return std::nullopt;
        }
        return image;
    }

    explicit FileImage(ImageMemory memory)
        : memory_(std::move(memory)), seal_(sealOf(memory_.data(), memory_.size())) {}

    // Hands the bytes over to the connection that reads them.
    ImageMemory release() { return std::move(memory_); }
    sqlite3_int64 size() const { return static_cast<sqlite3_int64>(memory_.size()); }

    // A file its builder sealed whose bytes no longer match the seal: damaged on the disk, in a
    // copy or by hand. SQLite would read most such damage as valid rows.
    bool damaged() const { return seal_ == Seal::Broken; }

  private:
    FileImage() = default;

    bool fill(const rt::ReadableFile& file, const std::string& path, Status& st) {
        if (file.size() == 0) {
            st = Status::failure(kInvalidDataFile, path + " is empty");
            return false;
        }
        const sqlite3_int64 size = file.size();
        // The header first: a file that is no data file, or not of the size its header gives,
        // is refused before any memory is taken for it (a file grown to gigabytes would
        // otherwise be read whole first).
        if (st = headerFault(file, path, size); !st.ok()) {
            return false;
        }
        memory_ = ImageMemory::allocate(static_cast<std::size_t>(size));
        unsigned char* const bytes = memory_.data();
        if (bytes == nullptr) {
            st = Status::failure(kFileSystemError, path + ": out of memory");
            return false;
        }
        // Read in parts, each checked against the seal while it is still in the cache.
        constexpr sqlite3_int64 kPart = 256 * 1024;
        SealCheck check(static_cast<std::size_t>(size));
        sqlite3_int64 done = 0;
        while (done < size) {
            const ssize_t n = ::pread(file.fd(), bytes + done,
                                      static_cast<size_t>(std::min(kPart, size - done)), done);
            if (n > 0) {
                check.advance(bytes, static_cast<std::size_t>(done + n));
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // A file that shrank while it was read is being rewritten: not a data file now.
                st = n < 0 ? statFailure(path, errno)
                           : Status::failure(kInvalidDataFile, path + " changed while read");
                return false;
            }
            done += n;
        }
        seal_ = check.result(bytes);
        if (declaredSize(bytes, static_cast<std::size_t>(size)) > size) {
            st = Status::failure(kInvalidDataFile, path + " changed while read");
            return false;
        }
        return true;
    }

    // Why the file, by its header, is no data file as its builder made it; success when it may
    // be one.
    static Status headerFault(const rt::ReadableFile& file, const std::string& path,
                              sqlite3_int64 size) {
        unsigned char header[kHeaderSize] = {};
        ssize_t got = -1;
        do {
            got = ::pread(file.fd(), header, sizeof header, 0);
        } while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof header) || !isDataFileHeader(header)) {
            // In SQLite's words, which the messages turn into the general fault of the code.
            return Status::failure(kInvalidDataFile,
                                   "opening " + path + ": file is not a database");
        }
        const std::string fault = sizeFault(header, size);
        return fault.empty() ? Status::success()
                             : Status::failure(kInvalidDataFile, path + " " + fault);
    }

    // What is wrong with the size of a data file of `size` bytes by its header, in words that
    // follow its name; empty when nothing is.
    static std::string sizeFault(const unsigned char* header, sqlite3_int64 size) {
        const sqlite3_int64 whole = declaredSize(header, kHeaderSize);
        // SQLite would read what is there and fail only at a missing page, rows later.
        if (whole > size) {
            return "is cut short: " + std::to_string(size) + " of " + std::to_string(whole) +
                   " bytes";
        }
        // A file its builder made is its pages and nothing more.
        if (whole != 0 && whole < size) {
            return "is larger than its builder made it: " + std::to_string(size) + " bytes for " +
                   std::to_string(whole);
        }
        // A header whose page count an older writer left stale gives no size: the file is then
        // at least whole pages, and of a size a data file can have.
        if (whole == 0 && (size % pageSizeOf(header) != 0 || size > kLargestDataFile)) {
            return "is of a size no data file has: " + std::to_string(size) + " bytes";
        }
        return {};
    }

    static constexpr std::size_t kHeaderSize = 100;
    // Some hundred times the largest file the suite ships.
    static constexpr sqlite3_int64 kLargestDataFile = sqlite3_int64{1} << 30;

    static bool isDataFileHeader(const unsigned char* bytes) {
        constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
        return std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
    }

    static sqlite3_int64 bigEndian(const unsigned char* bytes, int at, int n) {
        sqlite3_int64 v = 0;
        for (int i = 0; i < n; ++i) {
            v = v << 8 | bytes[at + i];
        }
        return v;
    }

    static sqlite3_int64 pageSizeOf(const unsigned char* header) {
        const sqlite3_int64 pageSize = bigEndian(header, 16, 2);
        return pageSize == 1 ? 65536 : std::max<sqlite3_int64>(pageSize, 1);
    }

    // The size the file's header gives (its page size times its page count), or 0 when the
    // header does not give one: no SQLite header, or a count that an older writer left stale.
    static sqlite3_int64 declaredSize(const unsigned char* bytes, std::size_t size) {
        if (size < kHeaderSize || !isDataFileHeader(bytes)) {
            return 0;
        }
        // version-valid-for = change counter
        const bool countValid = bigEndian(bytes, 92, 4) == bigEndian(bytes, 24, 4);
        return countValid ? pageSizeOf(bytes) * bigEndian(bytes, 28, 4) : 0;
    }

    ImageMemory memory_;
    Seal seal_ = Seal::None;
};

// The CREATE text of each table of the file into `out`; SQLite's result code.
int readCreateTexts(sqlite3* db, CreateTexts& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_schema WHERE type = 'table'", -1,
                                &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (name != nullptr && sql != nullptr) {
            out.emplace(name, sql);
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Ends an open: the connection ready for use, or closed with st set. SQLite reads the file
// header and schema only when first asked; ask now, so that a file that is no data file is
// refused at open. With `texts` (a copy in memory, which never changes), what is asked is the
// CREATE text of each table, which the handles' layout checks then take from there.
sqlite3* finishOpen(sqlite3* db, int rc, const std::string& path, Status& st,
                    CreateTexts* texts = nullptr) {
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyWaitMs);
        rc = texts != nullptr ? readCreateTexts(db, *texts)
                              : sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr,
                                             nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        st = fromSqlite(rc, db, "opening " + path);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Our own mutex guards each connection, so SQLite's per-connection one is not needed.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// The path is taken exactly as given (no URI parsing).
sqlite3* openForWriting(const std::string& path, Status& st) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, kOpenFlags, nullptr);
    return finishOpen(db, rc, path, st);
}

// A writer of the file is at work, or one was killed in the middle of a change: then the file
// may hold pages of an unfinished change, and only its journal (or write-ahead log) beside it
// tells the committed state.
bool journalBeside(const std::string& path) {
    struct stat sb {};
    return (::stat((path + "-journal").c_str(), &sb) == 0 && sb.st_size > 0) ||
           ::stat((path + "-wal").c_str(), &sb) == 0;
}

// The committed state of such a file, read through SQLite under its locks: a journal that a
// killed writer left is rolled back first, which needs the right to write the file (without it
// the open fails rather than read an unfinished change).
std::optional<FileImage> committedImage(const std::string& path, Status& st) {
    const int access =
        ::access(path.c_str(), W_OK) == 0 ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    sqlite3* file = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &file, access | SQLITE_OPEN_NOMUTEX, nullptr);
    file = finishOpen(file, rc, path, st);
    if (file == nullptr) {
        return std::nullopt;
    }
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(file, "main", &size, 0);
    if (bytes == nullptr) {
        st = fromSqlite(sqlite3_errcode(file), file, "reading " + path);
    }
    sqlite3_close(file);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return FileImage(ImageMemory::adopt(bytes, static_cast<std::size_t>(size)));
}

sqlite3* openInMemory(const std::string& path, ImageMemory& memory, CreateTexts& texts,
                      Status& st) {
    std::optional<FileImage> image =
        journalBeside(path) ? committedImage(path, st) : FileImage::read(path, st);
    if (!image) {
        return nullptr;
    }
    if (image->damaged()) {
        st = Status::failure(kInvalidDataFile,
                             path + " is damaged: its content differs from what its builder made");
        return nullptr;
    }
    const sqlite3_int64 size = image->size();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, kOpenFlags, nullptr);
    memory = image->release();  // outlives db, which reads it and never frees it
    if (rc == SQLITE_OK) {
        rc =
            sqlite3_deserialize(db, "main", memory.data(), size, size, SQLITE_DESERIALIZE_READONLY);
    }
    if (rc == SQLITE_OK) {
        // Pages are read where they lie in the copy, not copied again into SQLite's own cache.
        const std::string mmap = "PRAGMA mmap_size = " + std::to_string(size);
        rc = sqlite3_exec(db, mmap.c_str(), nullptr, nullptr, nullptr);
    }
    return finishOpen(db, rc, path, st, &texts);
}

sqlite3* openDatabase(const std::string& path, Mode mode, ImageMemory& memory, CreateTexts& texts,
                      Status& st) {
    return mode == Mode::ReadOnly ? openInMemory(path, memory, texts, st)
                                  : openForWriting(path, st);
}

}  // namespace

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// The memory of the last copy let go of, kept for the next one: a program that opens its data
// files again (an engine started anew) fills its new copy into memory it has already touched,
// as it would from its heap, rather than into fresh pages. One at most, the largest.
struct SpareMemory {
    std::mutex mu;
    unsigned char* bytes = nullptr;
    std::size_t mapped = 0;
};

SpareMemory& spareMemory() {
    static SpareMemory* const spare = new SpareMemory;  // never destroyed: copies die at exit
    return *spare;
}

}  // namespace

ImageMemory ImageMemory::allocate(std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t length = (std::max<std::size_t>(size, 1) + page - 1) / page * page;
    ImageMemory m;
    m.size_ = size;
    {
        SpareMemory& spare = spareMemory();
        std::lock_guard lock(spare.mu);
        if (spare.mapped >= length && spare.mapped - length < kLargePage) {
            m.bytes_ = std::exchange(spare.bytes, nullptr);
            m.mapped_ = std::exchange(spare.mapped, 0);
            return m;
        }
    }
    // Room to place the start on a large page's boundary; the rest is given back.
    const std::size_t reserve = length >= kLargePage ? length + kLargePage : length;
    void* const raw =
        ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return {};
    }
    auto* const first = static_cast<unsigned char*>(raw);
    unsigned char* start = first;
    if (reserve > length) {
        const auto at = reinterpret_cast<std::uintptr_t>(first);
        start = first + ((kLargePage - at % kLargePage) % kLargePage);
        if (start > first) {
            ::munmap(first, static_cast<std::size_t>(start - first));
        }
        if (unsigned char* const end = start + length; end < first + reserve) {
            ::munmap(end, static_cast<std::size_t>(first + reserve - end));
        }
        // Only where the system offers them; ordinary pages otherwise.
        ::madvise(start, length / kLargePage * kLargePage, MADV_HUGEPAGE);
    }
#ifdef MADV_POPULATE_WRITE
    // All its pages at once rather than a fault for each as the file is read in; a system
    // without the call faults them in as before.
    ::madvise(start, length, MADV_POPULATE_WRITE);
#endif
    m.bytes_ = start;
    m.mapped_ = length;
    return m;
}

ImageMemory ImageMemory::adopt(unsigned char* bytes, std::size_t size) {
    ImageMemory m;
    m.bytes_ = bytes;
    m.size_ = size;
    return m;
}

ImageMemory::ImageMemory(ImageMemory&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ImageMemory& ImageMemory::operator=(ImageMemory&& other) noexcept {
    ImageMemory gone(std::move(*this));
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
    return *this;
}

ImageMemory::~ImageMemory() {
    if (mapped_ == 0) {
        sqlite3_free(bytes_);
        return;
    }
    SpareMemory& spare = spareMemory();
    std::lock_guard lock(spare.mu);
    if (mapped_ > spare.mapped) {
        std::swap(bytes_, spare.bytes);
        std::swap(mapped_, spare.mapped);
    }
    if (mapped_ > 0) {
        ::munmap(bytes_, mapped_);
    }
}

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
    if (!S_ISREG(sb.st_mode)) {
        st = Status::failure(kInvalidDataFile, path + " is not a regular file");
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
    const Registry::Version version{sb.st_size, sb.st_mtim};
    if (mode == Mode::ReadOnly) {
        // Handles opened before a change keep the copy they read; new ones read the file anew.
        if (auto reading = entry.reading.lock();
            reading && !reading->retired() && entry.readingVersion == version) {
            st = Status::success();
            return reading;
        }
    }
    ImageMemory memory;
    CreateTexts texts;
    sqlite3* db = openDatabase(path, mode, memory, texts, st);
    if (!db) {
        return nullptr;
    }
    std::shared_ptr<Connection> c(new Connection(db, mode, std::move(memory), std::move(texts)));
    if (mode == Mode::ReadOnly) {
        entry.reading = c;
        entry.readingVersion = version;
    } else {
        entry.writing = c;
        if (auto reading = entry.reading.lock()) {
            // Under its lock: a read in progress ends before anyone here may write.
            std::lock_guard wait(reading->mu_);
            reading->retired_->store(true, std::memory_order_release);
        }
        entry.reading.reset();
    }
    st = Status::success();
    return c;
}

Connection::~Connection() {
    // Rows frozen from this copy are not followed by anyone any more: a writer opened later
    // would not retire them.
    retired_->store(true, std::memory_order_release);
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

std::shared_ptr<const FrozenTable> Connection::frozen(const TableSchema& schema,
                                                      const std::string* leading) {
    if (mode_ != Mode::ReadOnly) {
        return nullptr;
    }
    std::string name = schema.name;
    if (leading != nullptr) {
        name += '\0';
        name += *leading;
    }
    if (const auto it = frozen_.find(name);
        it != frozen_.end() && it->second && it->second->schema() == schema) {
        return it->second;
    }
    if (!checkLayout(schema).ok()) {
        return nullptr;
    }
    std::shared_ptr<const FrozenTable> rows = FrozenTable::build(db_, schema, retired_, leading);
    frozen_[std::move(name)] = rows;
    return rows;
}

Status Connection::checkLayout(const TableSchema& schema) {
    if (mode_ != Mode::ReadOnly) {
        return detail::checkLayout(db_, schema);
    }
    if (madeAs(schema.name, createTableSql(schema))) {
        return Status::success();
    }
    return detail::checkLayout(db_, schema);
}

bool Connection::storedAs(const TableView& layout) const {
    return mode_ == Mode::ReadOnly && madeAs(std::string(layout.name), createTableSql(layout));
}

bool Connection::madeAs(const std::string& table, const std::string& createSql) const {
    const auto it = createTexts_.find(table);
    return it != createTexts_.end() && it->second == createSql;
}

Status Connection::exec(const std::string& sql) {
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Status::success() : fromSqlite(rc, db_, "changing the file");
}

}  // namespace qm::tps::detail
