#pragma once
// The element cache of a tool: one row per element of its tree, through which handles are
// resolved and searches walk the document in path order. Elements enter and leave it
// themselves; the tool rebuilds, renumbers and sorts it after every change of the tree.
//
// Rows of elements that were destroyed are only marked until the next sort or rebuild, so
// that destroying a whole tree costs one step per element.
//
// A sort is put off until the order is first needed: a document that is loaded, walked by
// handle and written, as most are, is never sorted at all. The rows are put in order before
// anything could tell the difference: before a row is read by index, added, taken out or
// handed out for a change, and before an element of the cache changes its path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::markup {

class cXmlElement;

inline constexpr size_t kCachePathWidth = 1100;

struct CacheRow {
    // The element's path, cut to kCachePathWidth. It is read from the element, whose path
    // changes only by edits after which the cache is rebuilt.
    std::string_view PATH() const;
    int32_t SEQNO = 0;        // position among its parent's children, from 1; 1 for the root
    uint8_t ELEMENTTYPE = 0;  // reserved
    int32_t ELEMENTHANDLE = 0;
    cXmlElement* ELEMENTREF = nullptr;  // null: the element was destroyed
    cXmlElement* PARENTREF = nullptr;   // reserved
};

class ElementCache {
  public:
    static constexpr size_t kNoRow = static_cast<size_t>(-1);

    ElementCache() = default;
    ~ElementCache() { Clear(); }
    ElementCache(const ElementCache&) = delete;
    ElementCache& operator=(const ElementCache&) = delete;

    // Appends the element's row (path, handle, SEQNO 0); nothing when it already has one.
    void Add(cXmlElement* element);
    // Takes the element's row out; nothing when it has none.
    void Remove(cXmlElement* element);
    // The element's row, or null.
    CacheRow* RowOf(const cXmlElement* element);
    void Clear();
    // Room for n rows, so that building a large tree does not copy the rows as they grow.
    void Reserve(size_t n) { rows_.reserve(n); }
    // Orders the rows by PATH, then SEQNO (byte order, trailing blanks not counting); rows of
    // equal path and position keep their order. The order is taken from the rows as they
    // stand when it is first needed (see Settle).
    void Sort() { sortDue_ = true; }
    // For a cache about to be cleared: no row is read in order again, so a sort that is due
    // is not carried out when rows leave one by one before the clearing.
    void DropSort() { sortDue_ = false; }
    // Carries out a sort that is due; the cache's elements call it before their path changes.
    void Settle() const {
        if (sortDue_) {
            sortNow();
        }
    }
    // The element of a handle, by the first row that carries it; null for 0 or none. Handles
    // are unique among live rows, so the answer does not wait for a sort.
    cXmlElement* FindHandle(int32_t handle) const;

    // Live rows in order, for searches; count() counts live rows only.
    size_t RowCount() const {
        Settle();
        return rows_.size();
    }
    const CacheRow* Row(size_t index) const {
        Settle();
        return index < rows_.size() && rows_[index].ELEMENTREF ? &rows_[index] : nullptr;
    }
    size_t LiveCount() const { return rows_.size() - dead_; }

  private:
    void sortNow() const;
    void compact() const;
    void reindex() const;

    // Changed by a sort that was put off, which changes no answer of the cache.
    mutable std::vector<CacheRow> rows_;
    mutable size_t dead_ = 0;
    mutable bool sortDue_ = false;
};

}  // namespace qm::markup
