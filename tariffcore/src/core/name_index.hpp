#pragma once
// The places of a list of names, found through a hash instead of a walk of the list: a rating
// finds tables and columns by name many times over, in lists fixed for the life of the process.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tps/hash.hpp"

namespace qm::tariff {

class NameIndex {
  public:
    NameIndex() = default;

    // The names are kept as views: the list must outlive the index. Of two equal names the
    // first is found, as a walk of the list would find it.
    explicit NameIndex(std::vector<std::string_view> names) : names_(std::move(names)) {
        size_t capacity = 16;
        while (capacity < names_.size() * 2) {
            capacity *= 2;
        }
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (size_t i = 0; i < names_.size(); ++i) {
            size_t at = slotOf(names_[i]);
            while (slots_[at] != 0 && names_[slots_[at] - 1] != names_[i]) {
                at = (at + 1) & mask_;
            }
            if (slots_[at] == 0) {
                slots_[at] = static_cast<uint16_t>(i + 1);
            }
        }
    }

    // The place of the name in the list, -1 when it is not there.
    int find(std::string_view name) const {
        if (slots_.empty()) {
            return -1;
        }
        for (size_t at = slotOf(name); slots_[at] != 0; at = (at + 1) & mask_) {
            if (names_[slots_[at] - 1] == name) {
                return slots_[at] - 1;
            }
        }
        return -1;
    }

  private:
    size_t slotOf(std::string_view name) const {
        return qm::tps::hashBytes(name.data(), name.size()) & mask_;
    }

    std::vector<std::string_view> names_;
    std::vector<uint16_t> slots_;  // open addressing: place + 1, 0 for empty
    size_t mask_ = 0;
};

}  // namespace qm::tariff
