#include "markupstore/src/path_table.hpp"

namespace qm::markup {

SharedPath PathTable::Intern(std::string_view path) {
    if (const auto it = paths_.find(path); it != paths_.end()) {
        return it->second;
    }
    SharedPath shared = Own(path);
    paths_.emplace(std::string_view(*shared), shared);
    return shared;
}

SharedPath PathTable::Intern(std::string_view parent, std::string_view name) {
    joined_.assign(parent).append(1, '\\').append(name);
    return Intern(joined_);
}

}  // namespace qm::markup
