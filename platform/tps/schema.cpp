/*
 * Answers where a field lies in the packed record, converts between owning schemas and views of
 * them, and checks that a schema is usable. Sizes and offsets come from adding up widths in field
 * order, the same rule by which Record lays out its buffer. The check in problem() relies on the
 * two helpers for widths and repeated names and reports only the first thing it finds. A TableView
 * carries no prefix, bounds or key direction, so these are lost on the way through one.
 */
#include "platform/tps/schema.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::tps {

namespace {

// The width a type must have in the packed record; 0 means "any positive width".
int fixedWidth(FieldType t) {
    switch (t) {
        case FieldType::Long:
            return 4;
        case FieldType::Short:
            return 2;
        case FieldType::Byte:
            return 1;
        case FieldType::Real:
            return 8;
        case FieldType::String:
        case FieldType::Blob:
        case FieldType::VarBlob:
            break;
    }
    return 0;
}

// The place of the first field whose name an earlier field has too; fields.size() when none.
// Every open of a table checks its layout: a record of a few dozen fields compares its names
// pair by pair, without taking memory; a longer one sorts them once.
size_t firstRepeatedName(const std::vector<Field>& fields) {
    // At this size the pairwise way costs at most 48 * 47 / 2 = 1128 comparisons.
    constexpr size_t kPairwise = 48;
    if (fields.size() <= kPairwise) {
        for (size_t i = 1; i < fields.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (fields[j].name == fields[i].name) {
                    // The outer loop rises, so the first match is already the smallest place.
                    return i;
                }
            }
        }
        return fields.size();
    }
    std::vector<std::pair<std::string_view, size_t>> byName;
    byName.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        byName.emplace_back(fields[i].name, i);
    }
    // Pairs sort by name and then by place, which puts equal names side by side with their places
    // rising. The names are views into fields, so nothing is copied.
    std::sort(byName.begin(), byName.end());
    size_t first = fields.size();
    for (size_t i = 1; i < byName.size(); ++i) {
        // The second of a run of equal names, whose places are in order.
        const bool secondOfRun = byName[i].first == byName[i - 1].first &&
                                 (i < 2 || byName[i - 1].first != byName[i - 2].first);
        // Only the second of a run can be the earliest repeat of its name; the smallest over all
        // runs is the answer. In short, A B A B A sorts to A0 A2 A4 B1 B3, the seconds are 2 and
        // 3, and the result is 2.
        if (secondOfRun) {
            first = std::min(first, byName[i].second);
        }
    }
    return first;
}

}  // namespace

int TableSchema::recordSize() const {
    int n = 0;
    for (const Field& f : fields) {
        n += f.width;
    }
    return n;
}

// The match is exact, case included, and the first of equal names wins.
int TableSchema::fieldIndex(std::string_view own_name) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == own_name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TableSchema::fieldOffset(std::string_view own_name) const {
    int offset = 0;
    for (const Field& f : fields) {
        if (f.name == own_name) {
            // Its width of 0 would otherwise give it the offset of the next field, whose bytes are
            // not its own.
            return f.type == FieldType::VarBlob ? -1 : offset;
        }
        offset += f.width;
    }
    return -1;
}

TableSchema TableView::schema() const {
    TableSchema s;
    // Names are copied into strings, so the result may outlive the text the view shows.
    s.name = std::string(name);
    s.fields.reserve(fields.size());
    for (const FieldView& f : fields) {
        s.fields.push_back({std::string(f.name), f.type, f.width});
    }
    s.key.assign(key.begin(), key.end());
    return s;
}

// The schema is moved in first and the views are taken from the member, not the argument. The
// spans in view_ then point at the elements of fields_ and key_, so both vectors must be complete
// before view_ is set and must not grow afterwards.
SchemaLayout::SchemaLayout(TableSchema schema) : schema_(std::move(schema)) {
    fields_.reserve(schema_.fields.size());
    for (const Field& f : schema_.fields) {
        fields_.push_back({f.name, f.type, f.width});
    }
    key_.assign(schema_.key.begin(), schema_.key.end());
    view_ = {schema_.name, fields_, key_};
}

std::string TableSchema::problem() const {
    if (name.empty()) {
        return "the table has no name";
    }
    if (name.find('\0') != std::string::npos) {
        return "the table name holds a NUL character";
    }
    if (fields.empty()) {
        return "table " + name + " has no fields";
    }
    // Found once up front but reported when the loop gets there, so a fault in an earlier field is
    // named first.
    const size_t repeated = firstRepeatedName(fields);
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        if (f.name.empty() || f.name.find('\0') != std::string::npos) {
            return "table " + name + " has a field without a usable name";
        }
        if (i == repeated) {
            return "table " + name + " has two fields named " + f.name;
        }
        const int want = fixedWidth(f.type);
        // fixedWidth gives 0 for a held-beside field as well as for STRING and BLOB, so that type
        // is settled first: it needs exactly 0, the other two more than 0. A SHORT of width 4
        // fails.
        const bool ok = f.type == FieldType::VarBlob ? f.width == 0
                        : want != 0                  ? f.width == want
                                                     : f.width > 0;
        if (!ok) {
            return "field " + f.name + " of table " + name +
                   " has a width that does not fit its type";
        }
        // Written as a negated <= so that a NaN at either end fails too; equal ends pass and allow
        // one value.
        if (f.bounds && (f.type != FieldType::Real || !(f.bounds->lowest <= f.bounds->highest))) {
            return "field " + f.name + " of table " + name + " has bounds that hold no number";
        }
    }
    for (auto k_at = key.begin(); k_at != key.end(); ++k_at) {
        const std::string& k = *k_at;
        const int i = fieldIndex(k);
        if (i < 0) {
            return "key field " + k + " is not a field of table " + name;
        }
        if (fields[static_cast<size_t>(i)].type == FieldType::VarBlob) {
            return "key field " + k + " of table " + name + " is held beside the record";
        }
        // Searches only the entries before this one, so a name does not match itself.
        if (std::find(key.begin(), k_at, k) != k_at) {
            return "key field " + k + " of table " + name + " is named twice";
        }
    }
    if (descending_key && key.empty()) {
        return "table " + name + " has a descending key without key fields";
    }
    return {};
}

}  // namespace qm::tps
