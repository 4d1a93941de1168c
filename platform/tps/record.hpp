#pragma once
// The record buffer of one table: the packed bytes of a row exactly as a packed struct of the
// same layout holds them (no padding, little-endian numbers, STRING space-padded), with typed
// access to each field by its own name. A held-beside field (BLOB, MEMO) lives next to the
// packed bytes.
//
// Access by a name the layout does not have is a programming fault: getters give the neutral
// value (0 or ""), setters do nothing, and the name is written to standard error.
//
// Values convert between field kinds the way the runtime's assignment does: a text read as a
// number is its leading number (a non-number is 0), a number read as text is its shortest
// exact form, a REAL assigned to an integer field is truncated toward zero, and an integer
// too wide for a SHORT or BYTE wraps around.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/tps/schema.hpp"

namespace qm::tps {

class Record {
  public:
    explicit Record(TableSchema schema);
    // A layout shared with whoever else holds it (a catalogue's, which never changes), not
    // copied: a program that keeps a handle on each of many tables makes no copy of each.
    explicit Record(std::shared_ptr<const TableSchema> schema);

    const TableSchema& schema() const { return *layout_->schema; }
    int size() const { return static_cast<int>(bytes_.size()); }
    std::string_view bytes() const { return bytes_; }
    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }

    // Replaces the packed bytes; false (and nothing changed) unless exactly size() bytes.
    bool assign(std::string_view packed);

    // Whole-row copies into and out of a packed struct of the same layout.
    template <class T>
    bool copyTo(T& out) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (sizeof(T) != bytes_.size()) {
            return false;
        }
        std::memcpy(static_cast<void*>(&out), bytes_.data(), sizeof(T));
        return true;
    }
    template <class T>
    bool copyFrom(const T& in) {
        static_assert(std::is_trivially_copyable_v<T>);
        return assign({reinterpret_cast<const char*>(&in), sizeof(T)});
    }

    // Strings blank, numbers 0, groups zero bytes, held-beside fields empty.
    void clear();

    // Field index in record order, -1 when absent.
    int index(std::string_view name) const { return layout_->schema->fieldIndex(name); }

    std::string getString(std::string_view name) const { return getString(need(name)); }
    std::int32_t getLong(std::string_view name) const { return getLong(need(name)); }
    double getReal(std::string_view name) const { return getReal(need(name)); }
    std::string getBytes(std::string_view name) const { return getBytes(need(name)); }
    void setString(std::string_view name, std::string_view v) { setString(need(name), v); }
    void setLong(std::string_view name, std::int32_t v) { setLong(need(name), v); }
    void setReal(std::string_view name, double v) { setReal(need(name), v); }
    void setBytes(std::string_view name, std::string_view v) { setBytes(need(name), v); }

    // The same by index (record order); an index out of range behaves as an unknown name.
    std::string getString(int field) const;  // clipped (no trailing blanks)
    std::int32_t getLong(int field) const;
    double getReal(int field) const;
    std::string getBytes(int field) const;  // the field's bytes as stored in the buffer
    void setString(int field, std::string_view v);
    void setLong(int field, std::int32_t v);
    void setReal(int field, double v);
    void setBytes(int field, std::string_view v);  // cut or zero-filled to the width

    // Each field of this record that has a namesake in other takes its value, converted.
    void assignFieldsFrom(const Record& other);

    // For the storage layer: the packed bytes of one field, and the held-beside value.
    std::string_view fieldBytes(int field) const;
    char* fieldData(int field);
    const std::string& heldValue(int field) const { return held_[static_cast<size_t>(field)]; }
    std::string& heldValue(int field) { return held_[static_cast<size_t>(field)]; }
    const Field& field(int i) const { return layout_->schema->fields[static_cast<size_t>(i)]; }
    int fieldCount() const { return static_cast<int>(layout_->schema->fields.size()); }

  private:
    struct Layout {
        std::shared_ptr<const TableSchema> schema;
        std::vector<int> offsets;
    };

    int need(std::string_view name) const;
    bool valid(int field) const;
    // Sets a field: a held-beside one to held(), any other by put(field, its bytes).
    template <class Held, class Put>
    void setField(int i, const Held& held, const Put& put);

    std::shared_ptr<const Layout> layout_;
    std::string bytes_;
    std::vector<std::string> held_;
};

namespace detail {

// The packed bytes of one field (not a held-beside one) set to a value, converted as the
// record's setters convert it; for readers that build keys without a whole record.
void putString(const Field& f, char* at, std::string_view v);
void putLong(const Field& f, char* at, std::int32_t v);
void putReal(const Field& f, char* at, double v);

}  // namespace detail

}  // namespace qm::tps
