#pragma once
// The engine-wide state of one loaded rate engine, shared by all threads: the host's error and
// settings objects, the start-up and shut-down flags, the path of the rate data file and the
// handles of its 76 tables. The handles and their record buffers are process-wide; every read
// goes through fetch(), which fills the key, reads and copies the row under one lock, so that
// ratings on several threads at once never see each other's rows.

#include <array>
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

namespace qm::tariff {

// One key field after RTTBLCODE and the value it takes.
struct KeyPart {
    std::string_view field;               // own name, e.g. "WEIGHT"
    std::variant<double, int32_t> value;  // REAL or LONG key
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
    std::vector<uint16_t> slots_;  // open addressing: field + 1, 0 for empty
    size_t mask_ = 0;
};

// The layout of each table of the catalogue (rateTables()), same order, kept for the life of
// the process.
const RowLayout& rowLayoutOf(size_t catalogueIndex);

// A copy of one row of a rate table, read by its fields' own names.
class RateRow {
  public:
    static constexpr size_t kMaxBytes = 160;

    RateRow() = default;
    RateRow(const RowLayout& layout, std::string_view packed);

    // The REAL field `column`; 0.0 when the table has no such field (a fault of the caller's
    // column map, which the catalogue tests rule out).
    double real(std::string_view column) const;
    int32_t longValue(std::string_view column) const;
    std::string text(std::string_view column) const;  // without trailing blanks
    bool has(std::string_view column) const;

  private:
    int offsetOf(std::string_view column, int width) const;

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
};

class Engine {
  public:
    // The one engine of the process (never destroyed, so that calls during process exit are
    // safe).
    static Engine& instance();

    // ---- start-up and shut-down ----
    // Library load: the data file beside the running program, then startWith().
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

    // TARIFFCORE:INIT / TARIFFCORE:KILL: once per process each.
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
    // Fills RTTBLCODE with rateCase and the further key fields, reads the row with exactly that
    // key and returns a copy of it; on failure the file layer's error, and nullopt.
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

  private:
    Engine() = default;

    struct Handle {
        std::string name;
        qm::tps::Table table;
        bool openedByEngine;
    };

    Handle* find(std::string_view table);
    const Handle* find(std::string_view table) const;
    // The handles are in catalogue order.
    const RowLayout& layoutOf(const Handle& h) const {
        return rowLayoutOf(static_cast<size_t>(&h - handles_.data()));
    }
    void closeAllLocked();
    void buildHandlesLocked();

    mutable std::mutex mutex_;
    std::string dataFilePath_;
    std::vector<Handle> handles_;
    qm::rt::LibraryHost host_;
};

}  // namespace qm::tariff
