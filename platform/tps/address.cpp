/*
 * Joins a file path and a table name into one address and splits it again.
 */
#include "platform/tps/address.hpp"

namespace qm::tps {

Address parseAddress(std::string_view address) {
    // Searching from the end lets the path itself contain the mark: "a\!b\!c" gives "a\!b" and
    // "c".
    const size_t at = address.rfind(kTableMark);
    if (at == std::string_view::npos) {
        return {std::string(address), {}};
    }
    return {std::string(address.substr(0, at)),
            std::string(address.substr(at + kTableMark.size()))};
}

std::string makeAddress(std::string_view path, std::string_view table) {
    std::string a;
    a.reserve(path.size() + kTableMark.size() + table.size());
    a.append(path).append(kTableMark).append(table);
    return a;
}

}  // namespace qm::tps
