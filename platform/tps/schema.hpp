#pragma once
// The description of one table of a multi-table keyed file: its name, its fields in record
// order and its key. Shared by the reader (qm::tps::Table) and by the tools that build data
// files (qm::tps::FileBuilder).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::tps {

enum class FieldType {
    String,   // STRING(n): n bytes, space-padded; stored as TEXT without trailing blanks
    Long,     // 4-byte signed
    Short,    // 2-byte signed
    Byte,     // 1-byte unsigned
    Real,     // 8-byte IEEE double
    Blob,     // a GROUP or array: width bytes, stored as a BLOB of its packed bytes
    VarBlob,  // a BLOB or MEMO held beside the record: any length, not in the packed bytes
};

// The values a REAL cell may hold, both ends included. A stored number outside them (an
// infinity among them) is a damaged file, as a cell without a number is.
struct RealBounds {
    double lowest;
    double highest;

    bool contains(double v) const { return v >= lowest && v <= highest; }
    bool operator==(const RealBounds&) const = default;
};

struct Field {
    std::string name;  // own name without the record prefix, e.g. "POSTAGE:Z12"
    FieldType type;
    int width;  // bytes in the packed record (STRING(n): n; LONG 4; SHORT 2; BYTE 1; REAL 8;
                // VarBlob 0)
    std::optional<RealBounds> bounds = std::nullopt;  // REAL fields only; none: any number

    bool operator==(const Field&) const = default;
};

struct TableSchema {
    std::string name;              // table name exactly as the catalogue spells it
    std::string prefix;            // record prefix, e.g. "FCRL"
    std::vector<Field> fields;     // record order
    std::vector<std::string> key;  // own names of the key fields, key order; empty: no key,
                                   // rows are walked in the order they were added
    bool descending_key = false;   // the key runs in descending order (kept as an index)

    int recordSize() const;
    int fieldIndex(std::string_view own_name) const;   // -1 when absent
    int fieldOffset(std::string_view own_name) const;  // byte offset in the packed record, -1
                                                       // when absent or not in the packed bytes
    bool keyed() const { return !key.empty(); }
    // Empty when the schema is sound; otherwise what is wrong with it (duplicate or unknown
    // names, a width that does not fit the type, a held-beside field in the key, ...).
    std::string problem() const;

    bool operator==(const TableSchema&) const = default;
};

// A table's layout as views of text that outlives them (a catalogue made at compile time):
// what a TableSchema holds but its bounds and key order, without making one. Checks the layout
// of a table that a program may never read without building its schema (Table::checkSameFile).
struct FieldView {
    std::string_view name;
    FieldType type = FieldType::Real;
    int width = 0;
};

struct TableView {
    std::string_view name;
    std::span<const FieldView> fields;
    std::span<const std::string_view> key;

    // The schema it describes (bounds none, key ascending).
    TableSchema schema() const;
};

// The TableView of a schema it holds itself, for a layout made at run time: the view shows the
// copy inside, so it cannot outlive what it shows. Neither copied nor moved (a moved name would
// leave the views behind), and the view is given by a named layout only, never a temporary.
//   const SchemaLayout layout(schema);
//   table.checkSameFile(layout.view());
class SchemaLayout {
  public:
    explicit SchemaLayout(TableSchema schema);
    SchemaLayout(const SchemaLayout&) = delete;
    SchemaLayout& operator=(const SchemaLayout&) = delete;

    const TableView& view() const& { return view_; }
    const TableView& view() const&& = delete;

  private:
    TableSchema schema_;
    std::vector<FieldView> fields_;
    std::vector<std::string_view> key_;
    TableView view_;
};

// Convenience constructors for catalogues.
inline Field str(std::string name, int n) {
    return {std::move(name), FieldType::String, n};
}
inline Field lng(std::string name) {
    return {std::move(name), FieldType::Long, 4};
}
inline Field shrt(std::string name) {
    return {std::move(name), FieldType::Short, 2};
}
inline Field byt(std::string name) {
    return {std::move(name), FieldType::Byte, 1};
}
inline Field real(std::string name, std::optional<RealBounds> bounds = std::nullopt) {
    return {std::move(name), FieldType::Real, 8, bounds};
}
inline Field blob(std::string name, int n) {
    return {std::move(name), FieldType::Blob, n};
}
inline Field varblob(std::string name) {
    return {std::move(name), FieldType::VarBlob, 0};
}

}  // namespace qm::tps
