#pragma once
// The engine-wide state of one loaded rate engine, shared by all threads: the host's error and
// settings objects, the start-up and shut-down flags, the path of the rate data file and the
// handles of its 76 tables. The handles and their record buffers are process-wide; a read of a
// row the engine cannot serve from its frozen copy of the table fills the key, reads and copies
// the row into the calling thread's own buffer under one lock, so that ratings on several
// threads at once never see each other's rows.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/library_host.hpp"
#include "platform/tps/table.hpp"
#include "tariffcore/src/core/name_index.hpp"

namespace qm::tariff {

// The value of a key field after RTTBLCODE: a REAL or a LONG key.
using KeyValue = std::variant<double, int32_t>;

// One key field after RTTBLCODE and the value it takes.
struct KeyPart {
    std::string_view field;  // own name, e.g. "WEIGHT"
    KeyValue value;
};

// The fields of a rate table, found by own name through a hash: a rating reads a row's price
// by the name of its column, and a table has many columns.
class RowLayout {
  public:
    explicit RowLayout(const qm::tps::TableSchema& schema);

    const qm::tps::TableSchema& schema() const { return *schema_; }
    // The field of that own name, -1 when absent.
    int fieldOf(std::string_view column) const;
    // Its byte offset in the packed row; -1 for a field held beside the packed bytes.
    int offsetOf(int field) const { return offsets_[static_cast<size_t>(field)]; }

  private:
    const qm::tps::TableSchema* schema_;
    std::vector<int> offsets_;
    NameIndex fields_;
};

// The layout of each table of the catalogue (rateTables()), same order, kept for the life of
// the process.
const RowLayout& rowLayoutOf(size_t catalogueIndex);

// A table of the catalogue and the key fields a read names after RTTBLCODE, each found once:
// the table by its name, each field by its place in the table's key. A reader of the same
// tables again and again makes its reads once (the table handlers at load), so that no row
// read looks a name up.
//
//   const std::string_view fields[] = {"WEIGHT"};
//   const TableRead media("Media", fields);
//   const KeyValue weight[] = {2.0};
//   engine.read(media, "RATE028", weight, failure);
class TableRead {
  public:
    static constexpr size_t kMaxFields = 3;

    // The names are kept as views: they must outlive the read (the handlers' own constants).
    TableRead(std::string_view table, std::span<const std::string_view> fields);

    // Its place in the catalogue; -1 when the catalogue has no such table or the read names
    // more than kMaxFields fields.
    int table() const { return table_; }
    std::span<const std::string_view> fields() const { return {fields_.data(), count_}; }
    // RTTBLCODE and the fields name exactly the table's key, each once. Only then the places
    // below mean anything: RTTBLCODE's in the key, and that of each field.
    bool wholeKey() const { return wholeKey_; }
    size_t rateCasePlace() const { return places_[0]; }
    size_t placeOf(size_t field) const { return places_[field + 1]; }

  private:
    int table_ = -1;
    std::array<std::string_view, kMaxFields> fields_{};
    size_t count_ = 0;
    std::array<uint8_t, kMaxFields + 1> places_{};
    bool wholeKey_ = false;
};

// One row of a rate table as read, by its fields' own names. The view a read gives is valid
// until the next read on the same thread (which may reuse or release what it shows) and
// belongs to that thread: use it, take the prices, then read again. A view used after that
// is a programming fault and reads as a row without fields (0, "", false), said on standard
// error.
class RowView {
  public:
    RowView() = default;
    // A view of packed bytes that the caller keeps alive.
    RowView(const RowLayout& layout, std::string_view packed)
        : layout_(&layout), bytes_(packed.data()), size_(packed.size()) {}

    // The REAL field `column`; 0.0 when the table has no such field (a fault of the caller's
    // column map, which the catalogue tests rule out).
    double real(std::string_view column) const;
    int32_t longValue(std::string_view column) const;
    std::string text(std::string_view column) const;  // without trailing blanks
    bool has(std::string_view column) const;
    // The REAL field at that offset of the packed row (RowLayout::offsetOf), found once by a
    // reader of many rows of the table; 0.0 for an offset of -1, a field the table lacks.
    double realAt(int offset) const;

    const RowLayout* layout() const { return layout_; }
    std::string_view bytes() const { return {bytes_, size_}; }

  private:
    friend class Engine;
    // A view of the calling thread's read number `stamp`, live while `reads` holds it.
    RowView(const RowLayout& layout, std::string_view packed, const uint64_t* reads, uint64_t stamp)
        : RowView(layout, packed) {
        reads_ = reads;
        stamp_ = stamp;
    }

    bool live() const;
    int offsetOf(std::string_view column, int width) const;

    const RowLayout* layout_ = nullptr;
    const char* bytes_ = nullptr;
    size_t size_ = 0;
    const uint64_t* reads_ = nullptr;  // nullptr: bytes that never change under the view
    uint64_t stamp_ = 0;
};

// A copy of one row of a rate table, read by its fields' own names, for readers that keep rows.
class RateRow {
  public:
    static constexpr size_t kMaxBytes = 160;

    RateRow() = default;
    RateRow(const RowLayout& layout, std::string_view packed);
    explicit RateRow(const RowView& row);

    RowView view() const;
    double real(std::string_view column) const { return view().real(column); }
    int32_t longValue(std::string_view column) const { return view().longValue(column); }
    std::string text(std::string_view column) const { return view().text(column); }
    bool has(std::string_view column) const { return view().has(column); }

  private:
    const RowLayout* layout_ = nullptr;
    std::array<char, kMaxBytes> bytes_;  // size_ of them hold the row
    size_t size_ = 0;
};

// One row read by fetch(): its table, rate case and further key fields.
struct RowRead {
    std::string table;
    std::string rateCase;
    std::vector<KeyPart> key;
};

// Why a read failed: the file layer's error number and text.
struct ReadFailure {
    int code = 0;
    std::string text;
    std::string detail{};  // the file layer's where and why
};

class Engine {
  public:
    // The one engine of the process (never destroyed, so that calls during process exit are
    // safe).
    static Engine& instance();

    // ---- start-up and shut-down ----
    // Library load: the data file beside the running program, then startWith(), on a thread of
    // its own while the host goes on starting; every call waits for it to end first.
    void startAtLoad();
    // Builds the table addresses for the data file at `path` and opens the tables. Also the way
    // a test or a tool points the engine at a file of its own.
    void startWith(std::string dataFilePath);
    // Library unload: closes the tables and drops the host's objects.
    void shutdown();
    // TARIFF:INITIALIZE: closes the tables, then opens all but PndPeriod.
    void initialize();
    // TARIFF:EPILOGUE: closes the tables.
    void epilogue();

    // TARIFFCORE:INIT / TARIFFCORE:KILL: once per process each. INIT tells the user, once, when
    // the rate data file itself cannot be used (see fileFault).
    void hostInit(void* errorObject, void* settingsObject);
    void hostKill();

    // ---- what start-up built ----
    // The full path of Schedula.Tps in the folder of the running program.
    static std::string defaultDataFilePath();
    std::string dataFilePath() const;
    // "path\!name" of each table, in catalogue order.
    std::vector<std::string> tableAddresses() const;
    // The settings file of the engine's windows: TariffCore.ini in the settings folder.
    std::string settingsFilePath() const;
    void* currentErrorObject() const;     // null: the engine's own
    void* currentSettingsObject() const;  // null: the engine's own
    bool isOpen(std::string_view table) const;
    int openTableCount() const;

    // ---- reading ----
    // Reads the row whose key is the rate case and the values of the read's fields, in their
    // order; on failure the file layer's error, and nullopt. The view is valid until the
    // calling thread's next read (see RowView).
    std::optional<RowView> read(const TableRead& table, std::string_view rateCase,
                                std::span<const KeyValue> values, ReadFailure& failure);
    // The same by the table's and the fields' names.
    std::optional<RowView> read(std::string_view table, std::string_view rateCase,
                                std::span<const KeyPart> key, ReadFailure& failure);
    // The same as a copy, for readers that keep the row.
    std::optional<RateRow> fetch(std::string_view table, std::string_view rateCase,
                                 std::span<const KeyPart> key, ReadFailure& failure);
    // Until called again with nullptr, every read of fetch() on the calling thread, found or
    // not, is added to `reads` (benchmarks read the same rows elsewhere to compare).
    static void watchReads(std::vector<RowRead>* reads);
    // Every row of one rate case in key order (the rate-table display). The walk ends at the
    // first row of another rate case or at the first failed read (the end of the table
    // included), so a table without rows of the rate case gives none; false only when the
    // table is unknown or cannot be positioned, with the file layer's error.
    bool rowsOf(std::string_view table, std::string_view rateCase, std::vector<RateRow>& out,
                ReadFailure& failure);
    // The last row of the table in key order (the rate-case check).
    std::optional<RateRow> lastRow(std::string_view table, ReadFailure& failure);
    // Opens one table for reading (52 when it is open already), for the rate-case check.
    ReadFailure openTable(std::string_view table);
    // The first table the engine reads that cannot be opened (its failure) or holds no rows
    // (failure code 0), opening it if it was closed; nullopt when every one is usable. The
    // rate-case check: a file that passes it can price every family.
    struct TableProblem {
        std::string table;
        ReadFailure failure;
    };
    std::optional<TableProblem> unusableTable();
    // What is wrong with the rate data file, in words that follow its path ("is missing", "is
    // a folder", "is damaged: ...", "lacks its table Media"); nullopt when every table the
    // engine reads opens and has rows.
    std::optional<std::string> fileFault();

  private:
    Engine() = default;

    // A table of the file. A process reads few of them through a handle (the frozen rows
    // serve nearly every read), so at start the engine opens the handle of the first table
    // only and checks each other table's layout on that handle's file; the handle of such a
    // table is made and opened at its first use, under the engine's lock.
    struct Handle {
        std::string_view name;  // the catalogue's
        bool openedByEngine;
        bool open = false;  // open, or checked at start and opened at its first use
        std::optional<qm::tps::Table> table;  // made at its first use (or at start, the first)
    };

    Handle* find(std::string_view table);
    const Handle* find(std::string_view table) const;
    // The handles are in catalogue order.
    size_t indexOf(const Handle& h) const { return static_cast<size_t>(&h - handles_.data()); }
    const RowLayout& layoutOf(const Handle& h) const { return rowLayoutOf(indexOf(h)); }
    // The handle of the table, made at its first use and, when the table was checked at start,
    // opened on the file its check read; a table whose open fails then is closed and the
    // handle holds why. With the lock held.
    qm::tps::Table& tableOf(Handle& h);
    // Opens the table's handle by its address alone (a table closed so far).
    bool openLocked(Handle& h);
    void closeAllLocked();
    void buildHandlesLocked();
    void tellUnusableFile();
    // The start at load has ended (its thread joined).
    void awaitStart() const;
    // The engine's lock, once the start at load has ended.
    std::unique_lock<std::mutex> locked() const {
        awaitStart();
        return std::unique_lock(mutex_);
    }
    // startWith() and initialize() without waiting for the start at load: what it runs.
    void start(std::string dataFilePath);
    void openTables();

    // Runs the start at load unless another thread has run it or runs it now.
    void runPendingStart();

    mutable std::mutex startMutex_;
    mutable std::condition_variable startEnded_;
    std::optional<std::string> pendingStart_;  // the data file the start at load opens
    bool startRunning_ = false;
    qm::rt::StartThread starter_;
    mutable std::atomic<bool> started_{true};
    mutable std::mutex mutex_;
    std::string dataFilePath_;
    std::vector<Handle> handles_;
    std::optional<size_t> first_;  // the handle opened at start, whose file the others share
    // Which of the tables opened at start hold no rows, by handle, once asked: the engine reads
    // a copy of the file that does not change while it is open.
    std::optional<std::vector<bool>> emptyAtOpen_;
    qm::rt::LibraryHost host_;
};

}  // namespace qm::tariff
