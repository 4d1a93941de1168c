#pragma once
// What serves each mail class (a family, a table handler), looked up by the class code. The
// table is filled from one list of rows, written out in one source file per kind of item
// (families/family_list.cpp, core/table_handler_list.cpp): listing an item there is what links
// it into the engine, whatever kind of library the engine is built as.
//
//   constexpr ClassRow<RatingFamily> kRows[] = {
//       {{mail_class::kMedia, mail_class::kLibrary}, mediaLibraryMailFamily},
//   };

#include <array>
#include <cstddef>
#include <span>

namespace qm::tariff {

template <class Item>
struct ClassRow {
    std::array<int, 4> mailClasses;  // 0 for none
    const Item& (*item)();
};

// Each row's item is asked for at the first find() of a class it serves, not when the table is
// made: an item made at its first use (a table handler) is made only for the classes rated.
template <class Item>
class ClassTable {
  public:
    explicit ClassTable(std::span<const ClassRow<Item>> rows) {
        for (const ClassRow<Item>& row : rows) {
            for (const int c : row.mailClasses) {
                if (inRange(c)) {
                    getters_[slot(c)] = row.item;
                }
            }
        }
    }

    // The item of a mail class code, or nullptr.
    const Item* find(int mailClass) const {
        if (!inRange(mailClass)) {
            return nullptr;
        }
        const size_t s = slot(mailClass);
        if (replaced_[s]) {
            return slots_[s];
        }
        return getters_[s] != nullptr ? &getters_[s]() : nullptr;
    }

    // Puts `item` (or none) in place for a class and returns the one it replaces; a code
    // outside 200 to 299 changes nothing and gives nullptr.
    const Item* replace(int mailClass, const Item* item) {
        if (!inRange(mailClass)) {
            return nullptr;
        }
        const Item* previous = find(mailClass);
        slots_[slot(mailClass)] = item;
        replaced_[slot(mailClass)] = true;
        return previous;
    }

  private:
    static constexpr int kFirstCode = 200;
    static bool inRange(int mailClass) {
        return mailClass >= kFirstCode && mailClass < kFirstCode + 100;
    }
    static size_t slot(int mailClass) { return static_cast<size_t>(mailClass - kFirstCode); }

    std::array<const Item& (*)(), 100> getters_{};  // the rows' items, nullptr for none
    std::array<const Item*, 100> slots_{};          // those put in place by replace()
    std::array<bool, 100> replaced_{};
};

}  // namespace qm::tariff
