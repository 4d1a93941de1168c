#pragma once
// An immutable copy of one keyed table of a read-only file, with a hash index over its full
// key: a look-up costs a hash and a compare of the key bytes, takes no lock and no SQLite call,
// and any number of threads may look rows up at once. It is built once per table from the copy
// of the file that read-only handles read, so it holds exactly the version that handles opened
// at the same time read, and each row exactly as a fetch would put it into the record buffer.
//
// A table is only frozen when every cell of it reads cleanly and every key is stored in its
// plain form (texts without trailing blanks that fit their width, integers within their field,
// no held-beside fields, no group in the key). Any other table is served by the handle itself,
// which reports a damaged cell as 36 when its row is read.
//
//   auto rows = FrozenTable::open(makeAddress(path, "Media"), schema);  // nullptr: use a Table
//   Record key(schema);  key.setString("RTTBLCODE", "RATE020");  key.setReal("WEIGHT", 2);
//   if (rows && rows->current()) { const char* row = rows->find(key); ... }
//
// A reader that walks a table reads row(0) .. row(rows() - 1), in key order.
//
// A reader of many tables that uses only a few of them at a time keeps a FrozenFile: it holds
// the version of the file opened with it, and freezes each table only when first asked for it.
// A reader that looks rows up by a leading text key of which it uses only a few values (a rate
// case, say) freezes each value's rows apart, as it first asks for them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tps/record.hpp"
#include "platform/tps/schema.hpp"

struct sqlite3;

namespace qm::tps {

namespace detail {
class Connection;
}

class FrozenTable {
  public:
    // The rows of the table at the address ("path\!table") as a read-only handle opened now
    // reads them, built at the first call for that version of the file while any handle on it
    // is open (and then shared); nullptr when the file or table cannot be opened, its layout
    // differs from the schema, someone in the process has the file open for writing, or the
    // table cannot be frozen.
    static std::shared_ptr<const FrozenTable> open(std::string_view address,
                                                   const TableSchema& schema);

    // The table's rows from db, or nullptr when the table cannot be frozen (see above) or
    // cannot be read. `retired` is the flag of the connection the rows come from: once set,
    // the file is open for writing in this process (or the connection is gone) and the rows
    // are no longer current.
    // With `leading`, only the rows whose first key field holds that text, in the plain form
    // of a key (see FrozenFile::part).
    static std::shared_ptr<const FrozenTable> build(
        sqlite3* db, const TableSchema& schema, std::shared_ptr<const std::atomic<bool>> retired,
        const std::string* leading = nullptr);

    // The packed bytes (schema().recordSize() of them) of the row whose key equals the key
    // fields of `key`, a record of this table's layout; nullptr when there is none. REAL keys
    // match by value, as SQLite compares them (0.0 and -0.0 alike, NaN never).
    const char* find(const Record& key) const;

    // The widest key a frozen table has (the others are served by handles).
    static constexpr int kMaxKeyBytes = 256;

    // A look-up key of this table built without a record, for readers that look many rows up:
    // each key field, by its place in key order (schema().key), takes a value converted as the
    // record's setters convert it; a field not set is cleared as in a cleared record.
    class Key {
      public:
        explicit Key(const FrozenTable& rows);
        void setString(size_t keyField, std::string_view v);
        void setLong(size_t keyField, std::int32_t v);
        void setReal(size_t keyField, double v);

      private:
        friend class FrozenTable;
        template <class Put>
        void set(size_t keyField, Put&& put);

        const FrozenTable* rows_;
        uint32_t unmatched_ = 0;    // bit i: key field i holds a value that equals nothing (NaN)
        char bytes_[kMaxKeyBytes];  // in the canonical form of keyOf()
    };
    // The row of the key, a key of this table; as find(Record) with a record of the same key.
    const char* find(const Key& key) const;

    // False once someone in the process has opened the file for writing: from then on read
    // through a handle, which follows the changes.
    bool current() const { return !retired_->load(std::memory_order_acquire); }

    const TableSchema& schema() const { return schema_; }
    int recordSize() const { return recordSize_; }
    std::size_t rows() const { return count_; }
    // The packed bytes of row i (below rows()); the rows lie in key order, as a walk of the
    // table through a handle meets them.
    const char* row(std::size_t i) const { return rowAt(static_cast<uint32_t>(i)); }
    // The memory the copy holds, for the benchmarks.
    std::size_t bytes() const {
        return rows_.capacity() + keys_.capacity() + slots_.capacity() * sizeof(uint32_t);
    }

  private:
    enum class KeyKind : uint8_t { Text, Integer, Real };
    struct KeyField {
        const Field* field;  // of schema_
        int offset;          // in the packed record
        int keyOffset;       // in the key
        int width;
        KeyKind kind;
    };

    FrozenTable(TableSchema schema, std::shared_ptr<const std::atomic<bool>> retired);
    void index();
    // A key field's bytes put into the one form in which equal keys have equal bytes; false
    // when the value equals no key (NaN).
    static bool canonical(const KeyField& k, char* at);
    // The key of a packed row or record in that form, written to out; false as canonical().
    bool keyOf(const char* packed, char* out) const;
    uint64_t hashOf(const char* key) const;
    const char* findKey(const char* key) const;
    const char* rowAt(uint32_t i) const { return rows_.data() + std::size_t{i} * recordSize_; }
    const char* keyAt(uint32_t i) const { return keys_.data() + std::size_t{i} * keySize_; }

    TableSchema schema_;
    std::shared_ptr<const std::atomic<bool>> retired_;
    std::vector<KeyField> keyFields_;
    int keySize_ = 0;
    int recordSize_ = 0;
    std::size_t count_ = 0;
    std::string rows_;             // count_ packed rows
    std::string keys_;             // their keys in the canonical form of keyOf()
    std::string clearedKey_;       // the key of a cleared record, in that form
    std::vector<uint32_t> slots_;  // open addressing: row index + 1, 0 for empty
    uint64_t mask_ = 0;
};

// One version of a read-only file, kept while this object lives, whose tables are frozen on
// demand: the version a read-only handle opened at the same time reads, even when the file is
// replaced before a table is first asked for.
class FrozenFile {
  public:
    // The file as a read-only handle opened now reads it; nullptr when it cannot be opened or
    // someone in the process has it open for writing.
    static std::shared_ptr<const FrozenFile> open(std::string_view path);

    // The table's rows of this version, frozen at the first call for the table (from any
    // thread) and then shared; nullptr as for FrozenTable::open, and once the file has been
    // opened for writing in the process.
    std::shared_ptr<const FrozenTable> table(const TableSchema& schema) const;
    // The rows of the table whose first key field, a text, holds `leading`, frozen at the first
    // call for that text and then shared: a table of those rows alone, in key order, whose
    // find() knows no other row. `leading` is a key text in its plain form, within the field's
    // width and without a NUL or a trailing blank; nullptr for any other, and as for table().
    std::shared_ptr<const FrozenTable> part(const TableSchema& schema,
                                            std::string_view leading) const;

  private:
    explicit FrozenFile(std::shared_ptr<detail::Connection> connection)
        : connection_(std::move(connection)) {}

    std::shared_ptr<detail::Connection> connection_;
};

}  // namespace qm::tps
