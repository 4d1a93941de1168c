/*
 * Freezes the rows of a keyed table into flat memory and answers look-ups by full key without
 * going back to SQLite. A request goes through FrozenFile, which takes the connection's mutex and
 * tests that it is not retired; the build then reads the rows in key order, packs them end to end
 * with their keys beside them, and hashes the keys last. Look-ups turn the caller's fields into
 * the same canonical key bytes the build stored, so a hash and a byte compare decide a match.
 * Anything that would make that compare unreliable makes the build give up with nullptr.
 */
#include "platform/tps/frozen_table.hpp"

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/tps/address.hpp"
#include "platform/tps/connection.hpp"
#include "platform/tps/hash.hpp"
#include "platform/tps/sql_form.hpp"

namespace qm::tps {

namespace {

// Reads the statement's rows one at a time and finalizes it at the end.
class RowReader {
  public:
    RowReader(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr) !=
            SQLITE_OK) {
            // After a failed prepare the pointer is null, which sqlite3_finalize accepts, so the
            // destructor needs no test; build() tells the failure by the null statement().
            sqlite3_finalize(st_);
            st_ = nullptr;
        }
    }
    ~RowReader() { sqlite3_finalize(st_); }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    sqlite3_stmt* statement() const { return st_; }

  private:
    sqlite3_stmt* st_ = nullptr;
};

// A key cell in the one form in which equal keys have equal bytes: a text as the record holds
// it with no trailing blank or NUL of its own, an integer within its field.
bool plainKeyCell(sqlite3_stmt* st, int col, const Field& f) {
    // The type is read before the value, because SQLite leaves it undefined once a column call has
    // converted the cell. A NULL cell has none of the accepted types and is refused for every kind
    // of field.
    const int type = sqlite3_column_type(st, col);
    switch (f.type) {
        case FieldType::String: {
            if (type != SQLITE_TEXT) {
                return false;
            }
            // The text is fetched before its length, so the count is that of the UTF-8 bytes just
            // returned.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            const int n = sqlite3_column_bytes(st, col);
            const std::string_view v(text, static_cast<size_t>(n));
            return n <= f.width && v.find('\0') == std::string_view::npos &&
                   (v.empty() || v.back() != ' ');
        }
        case FieldType::Long:
        case FieldType::Short:
        case FieldType::Byte: {
            if (type != SQLITE_INTEGER) {
                return false;
            }
            const sqlite3_int64 v = sqlite3_column_int64(st, col);
            // The range is that of the packed field: a Byte key takes 0 to 255, so 256 or -1 keeps
            // the whole table from being frozen.
            const sqlite3_int64 lo = f.type == FieldType::Long    ? INT32_MIN
                                     : f.type == FieldType::Short ? INT16_MIN
                                                                  : 0;
            const sqlite3_int64 hi = f.type == FieldType::Long    ? INT32_MAX
                                     : f.type == FieldType::Short ? INT16_MAX
                                                                  : UINT8_MAX;
            return v >= lo && v <= hi;
        }
        case FieldType::Real:
            return type == SQLITE_FLOAT || type == SQLITE_INTEGER;
        case FieldType::Blob:
        case FieldType::VarBlob:
            break;
    }
    return false;
}

// Row i is found at i * recordSize_, so every row must be complete in its packed bytes. A
// descending key is refused because build() sorts ascending, and row(i) promises the order of a
// walk.
bool freezable(const TableSchema& s) {
    for (const Field& f : s.fields) {
        if (f.type == FieldType::VarBlob) {
            return false;
        }
    }
    return s.keyed() && !s.descending_key;
}

}  // namespace

std::shared_ptr<const FrozenTable> FrozenTable::open(std::string_view address,
                                                     const TableSchema& schema) {
    const Address a = parseAddress(address);
    // An address without a table name takes the schema's; one that names another table is refused
    // before the file is opened.
    if (!a.table.empty() && a.table != schema.name) {
        return nullptr;
    }
    const std::shared_ptr<const FrozenFile> file = FrozenFile::open(a.path);
    return file ? file->table(schema) : nullptr;
}

std::shared_ptr<const FrozenFile> FrozenFile::open(std::string_view path) {
    Status st;
    std::shared_ptr<detail::Connection> conn =
        detail::Connection::acquire(std::string(path), detail::Mode::ReadOnly, st);
    // A read-only request can still be given the writing connection when the file is open for
    // writing in this process. Its rows may change, so no frozen version can stand on it.
    if (!conn || conn->mode() != detail::Mode::ReadOnly) {
        return nullptr;
    }
    return std::shared_ptr<const FrozenFile>(new FrozenFile(std::move(conn)));
}

std::shared_ptr<const FrozenTable> FrozenFile::table(const TableSchema& schema) const {
    // The lock is held through the build: the retired flag is set under the same mutex, so it
    // cannot change between the test and the last row read. Threads asking for the same table at
    // once wait here, and the later ones get the rows already built.
    std::lock_guard lock(connection_->mutex());
    if (connection_->retired()) {
        return nullptr;
    }
    return connection_->frozen(schema, nullptr);
}

std::shared_ptr<const FrozenTable> FrozenFile::part(const TableSchema& schema,
                                                    std::string_view leading) const {
    const int first = schema.key.empty() ? -1 : schema.fieldIndex(schema.key.front());
    if (first < 0) {
        return nullptr;
    }
    const Field& f = schema.fields[static_cast<size_t>(first)];
    // The same form that plainKeyCell() demands of stored cells, since the text is compared with
    // them by SQLite as it stands. For a field 7 wide, "RATE020" passes, while "RATE020 " is too
    // long and "RATE " ends in a blank.
    if (f.type != FieldType::String || leading.size() > static_cast<size_t>(f.width) ||
        leading.find('\0') != std::string_view::npos ||
        (!leading.empty() && leading.back() == ' ')) {
        return nullptr;
    }
    const std::string text(leading);
    std::lock_guard lock(connection_->mutex());
    if (connection_->retired()) {
        return nullptr;
    }
    return connection_->frozen(schema, &text);
}

FrozenTable::FrozenTable(TableSchema schema, std::shared_ptr<const std::atomic<bool>> retired)
    : schema_(std::move(schema)), retired_(std::move(retired)), recordSize_(schema_.recordSize()) {
    // Key fields are packed in key order without gaps, whatever their place in the record: a text
    // 10 wide followed by an 8-byte REAL gets key offsets 0 and 10 and a key size of 18. The Field
    // pointers must point into schema_, the table's own copy, because the caller's schema may be
    // gone before the table is.
    for (const std::string& k : schema_.key) {
        const Field& f = schema_.fields[static_cast<size_t>(schema_.fieldIndex(k))];
        const KeyKind kind = f.type == FieldType::Real     ? KeyKind::Real
                             : f.type == FieldType::String ? KeyKind::Text
                                                           : KeyKind::Integer;
        keyFields_.push_back({&f, schema_.fieldOffset(k), keySize_, f.width, kind});
        keySize_ += f.width;
    }
}

std::shared_ptr<const FrozenTable> FrozenTable::build(
    sqlite3* db, const TableSchema& schema, std::shared_ptr<const std::atomic<bool>> retired,
    const std::string* leading) {
    if (!freezable(schema)) {
        return nullptr;
    }
    std::shared_ptr<FrozenTable> t(new FrozenTable(schema, std::move(retired)));
    // Checked before any key is made: keyOf() writes keySize_ bytes into buffers of kMaxKeyBytes,
    // here, in find() and in Key.
    if (t->keySize_ > kMaxKeyBytes) {
        return nullptr;
    }
    std::vector<int> keyColumns;
    for (const std::string& k : schema.key) {
        keyColumns.push_back(schema.fieldIndex(k));
        if (schema.fields[static_cast<size_t>(keyColumns.back())].type == FieldType::Blob) {
            return nullptr;
        }
    }
    std::string order;
    for (const std::string& k : schema.key) {
        order += (order.empty() ? " ORDER BY " : ", ") + detail::quoted(k);
    }
    const std::string where =
        leading == nullptr ? "" : " WHERE " + detail::quoted(schema.key.front()) + " = ?1";
    RowReader reader(db, "SELECT " + detail::columnList(schema) + " FROM " +
                             detail::quoted(schema.name) + where + order);
    sqlite3_stmt* st = reader.statement();
    if (st == nullptr) {
        return nullptr;
    }
    // SQLITE_STATIC makes SQLite read the caller's string in place, so it must stay unchanged
    // until the reader has finalized the statement at the end of this function.
    if (leading != nullptr &&
        sqlite3_bind_text(st, 1, leading->data(), static_cast<int>(leading->size()),
                          SQLITE_STATIC) != SQLITE_OK) {
        return nullptr;
    }
    Record row(schema);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The cells are tested as stored, before readRow() packs them, since a text's own trailing
        // blanks can no longer be told from padding afterwards.
        for (const int c : keyColumns) {
            if (!plainKeyCell(st, c, schema.fields[static_cast<size_t>(c)])) {
                return nullptr;
            }
        }
        std::string wrong;
        if (!detail::readRow(st, row, wrong)) {
            return nullptr;
        }
        t->rows_.append(row.bytes());
        char key[kMaxKeyBytes];
        if (!t->keyOf(row.data(), key)) {
            return nullptr;  // a NaN key, which no look-up can match
        }
        t->keys_.append(key, static_cast<size_t>(t->keySize_));
        ++t->count_;
    }
    // Any end but SQLITE_DONE means rows are missing, so the partial copy is dropped. The bound on
    // the count keeps row index + 1 within the 32 bits of a slot.
    if (rc != SQLITE_DONE || t->count_ >= std::numeric_limits<uint32_t>::max() / 2) {
        return nullptr;
    }
    Record cleared(schema);
    t->clearedKey_.resize(static_cast<size_t>(t->keySize_));
    t->keyOf(cleared.data(), t->clearedKey_.data());
    t->rows_.shrink_to_fit();
    t->keys_.shrink_to_fit();
    t->index();
    // index() leaves at least 8 slots on success, even for no rows, so empty slots mean that it
    // met a duplicate.
    if (t->slots_.empty() && t->count_ > 0) {
        return nullptr;  // two rows with one key
    }
    return t;
}

bool FrozenTable::canonical(const KeyField& k, char* at) {
    if (k.kind == KeyKind::Real) {
        double d = 0;
        // Copied out and back with memcpy because a key field may start at any byte offset, not
        // only at one aligned for a double.
        std::memcpy(&d, at, sizeof d);
        if (d == 0.0) {
            d = 0.0;  // -0.0 equals 0.0
            std::memcpy(at, &d, sizeof d);
        }
        return !std::isnan(d);  // bound as NULL, a NaN equals nothing
    }
    if (k.kind == KeyKind::Text) {
        // A text key as SQLite is given it: without trailing blanks or NULs.
        char* end = at + k.width;
        // In a field 5 wide, "AB", two NULs and a blank become "AB" and three blanks. A NUL left
        // before the last character stops the padding; such a key matches no row, as stored keys
        // hold no NUL.
        while (end > at && (end[-1] == ' ' || end[-1] == '\0')) {
            --end;
        }
        if (std::memchr(at, '\0', static_cast<size_t>(end - at)) == nullptr) {
            std::memset(end, ' ', static_cast<size_t>(at + k.width - end));
        }
    }
    return true;
}

bool FrozenTable::keyOf(const char* packed, char* out) const {
    bool matchable = true;
    for (const KeyField& k : keyFields_) {
        char* at = out + k.keyOffset;
        std::memcpy(at, packed + k.offset, static_cast<size_t>(k.width));
        // canonical() stands first so that it runs for every field, even after one has turned out
        // to be NaN.
        matchable = canonical(k, at) && matchable;
    }
    return matchable;
}

uint64_t FrozenTable::hashOf(const char* key) const {
    return hashBytes(key, static_cast<size_t>(keySize_));
}

void FrozenTable::index() {
    size_t capacity = 8;
    // At most half of the slots are filled, and the capacity is a power of two so that the mask
    // can replace a division: 4 rows take 8 slots, 5 rows take 16.
    while (capacity < count_ * 2) {
        capacity *= 2;
    }
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (uint32_t i = 0; i < count_; ++i) {
        const char* key = keyAt(i);
        uint64_t at = hashOf(key) & mask_;
        while (slots_[at] != 0) {
            if (std::memcmp(key, keyAt(slots_[at] - 1), static_cast<size_t>(keySize_)) == 0) {
                slots_.clear();
                return;
            }
            // A taken slot sends the row to the next one, wrapping from the last to the first;
            // findKey() must walk the same way to meet it.
            at = (at + 1) & mask_;
        }
        slots_[at] = i + 1;
    }
}

const char* FrozenTable::find(const Record& rec) const {
    // The record must have this table's layout, as its bytes are read at this table's offsets; the
    // test only catches one of another length.
    if (rec.size() != recordSize_) {
        return nullptr;
    }
    char key[kMaxKeyBytes];
    return keyOf(rec.data(), key) ? findKey(key) : nullptr;
}

const char* FrozenTable::find(const Key& key) const {
    // A Key's offsets and cleared bytes come from the table it was made with, so another table,
    // even one of the same schema, finds nothing with it.
    if (key.rows_ != this || key.unmatched_ != 0) {
        return nullptr;
    }
    return findKey(key.bytes_);
}

const char* FrozenTable::findKey(const char* key) const {
    if (slots_.empty()) {
        return nullptr;
    }
    // Ends at the first free slot, which exists because index() fills no more than half of them.
    for (uint64_t at = hashOf(key) & mask_; slots_[at] != 0; at = (at + 1) & mask_) {
        if (std::memcmp(key, keyAt(slots_[at] - 1), static_cast<size_t>(keySize_)) == 0) {
            return rowAt(slots_[at] - 1);
        }
    }
    return nullptr;
}

FrozenTable::Key::Key(const FrozenTable& rows) : rows_(&rows) {
    // Starting from the cleared key makes fields that are never set compare as in a cleared
    // record. The Key keeps a plain pointer to the table, which must outlive it.
    std::memcpy(bytes_, rows.clearedKey_.data(), rows.clearedKey_.size());
}

template <class Put>
void FrozenTable::Key::set(size_t keyField, Put&& put) {
    if (keyField >= rows_->keyFields_.size()) {
        return;
    }
    const KeyField& k = rows_->keyFields_[keyField];
    char* at = bytes_ + k.keyOffset;
    put(*k.field, at);
    const uint32_t bit = uint32_t{1} << keyField;
    // The bit follows the latest value, so setting a number over a NaN makes the key matchable
    // again.
    unmatched_ = canonical(k, at) ? unmatched_ & ~bit : unmatched_ | bit;
}

void FrozenTable::Key::setString(size_t keyField, std::string_view v) {
    if (keyField < rows_->keyFields_.size()) {
        // A text straight into its canonical form, the form of most text keys.
        const KeyField& k = rows_->keyFields_[keyField];
        // Cut to the width first, then trimmed: in a field 4 wide, "AB  C" is cut to "AB  " and
        // ends as "AB" padded with two blanks.
        size_t n = std::min(v.size(), static_cast<size_t>(k.width));
        while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == '\0')) {
            --n;
        }
        if (k.kind == KeyKind::Text) {
            // Byte by byte: a rate case is a few of them, fewer than a call's own cost.
            char* at = bytes_ + k.keyOffset;
            const char* from = v.data();
            unsigned nuls = 0;
            for (size_t i = 0; i < n; ++i) {
                const char c = from[i];
                nuls |= static_cast<unsigned>(c == '\0');
                at[i] = c;
            }
            // With a NUL inside the text, or a field that is not a text, the general path below
            // writes the field afresh over whatever was copied here.
            if (nuls == 0) {
                for (size_t i = n; i < static_cast<size_t>(k.width); ++i) {
                    at[i] = ' ';
                }
                unmatched_ &= ~(uint32_t{1} << keyField);
                return;
            }
        }
    }
    set(keyField, [v](const Field& f, char* at) { detail::putString(f, at, v); });
}

void FrozenTable::Key::setLong(size_t keyField, std::int32_t v) {
    set(keyField, [v](const Field& f, char* at) { detail::putLong(f, at, v); });
}

void FrozenTable::Key::setReal(size_t keyField, double v) {
    if (keyField < rows_->keyFields_.size() && rows_->keyFields_[keyField].kind == KeyKind::Real) {
        // A REAL straight into its canonical form, the form of every weight key: the double's
        // own bytes, as the record holds them on a little-endian machine.
        static_assert(std::endian::native == std::endian::little);
        const KeyField& k = rows_->keyFields_[keyField];
        const double d = v == 0.0 ? 0.0 : v;  // -0.0 equals 0.0
        std::memcpy(bytes_ + k.keyOffset, &d, sizeof d);
        const uint32_t bit = uint32_t{1} << keyField;
        // A NaN's bytes are stored all the same; the bit is what makes find() answer nullptr.
        unmatched_ = std::isnan(d) ? unmatched_ | bit : unmatched_ & ~bit;
        return;
    }
    set(keyField, [v](const Field& f, char* at) { detail::putReal(f, at, v); });
}

}  // namespace qm::tps
