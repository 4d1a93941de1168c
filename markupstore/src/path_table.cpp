/*
 * Gives equal element paths one shared text, looking first in a small table of recent children and
 * then in the map of whole paths.
 */
#include "markupstore/src/path_table.hpp"

#include <cstdint>

namespace qm::markup {

SharedPath PathTable::Intern(std::string_view path) {
    if (const auto it = paths_.find(path); it != paths_.end()) {
        return it->second;
    }
    SharedPath shared = Own(path);
    // The key must view the stored text and not the argument, which may be joined_ and is
    // overwritten by the next path.
    paths_.emplace(std::string_view(*shared), shared);
    return shared;
}

size_t PathTable::slotOf(const std::string* parent, std::string_view name) {
    size_t h = reinterpret_cast<uintptr_t>(parent) >> 4;
    h = h * 31 + name.size();
    if (!name.empty()) {
        h = h * 31 + static_cast<unsigned char>(name.front());
        h = h * 31 + static_cast<unsigned char>(name.back());
    }
    return (h ^ (h >> 8)) % kRecentSlots;
}

SharedPath PathTable::Intern(const SharedPath& parent, std::string_view name) {
    if (parent == nullptr) {
        joined_.assign(1, '\\').append(name);
        return Intern(joined_);
    }
    Child& recent = recent_[slotOf(parent.get(), name)];
    // Different names can fall on one slot, as "abc" and "axc" under one parent do, so the row is
    // checked in full. For parent "\a" and name "bc" the path has 2 + 1 + 2 = 5 characters and its
    // name starts at 3. An unused row has a null parent and fails before its path is read.
    if (recent.parent == parent && recent.path->size() == parent->size() + 1 + name.size() &&
        std::string_view(*recent.path).substr(parent->size() + 1) == name) {
        return recent.path;
    }
    joined_.assign(*parent).append(1, '\\').append(name);
    recent = {parent, Intern(joined_)};
    return recent.path;
}

}  // namespace qm::markup
