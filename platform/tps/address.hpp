#pragma once
// A table address: the file's path, a backslash, an exclamation mark and the table name
// ("/opt/qm/bin/Schedula.Tps\!FCM$RetlLetter"). Paths and names keep their case and are never
// cut.

#include <string>
#include <string_view>

namespace qm::tps {

struct Address {
    std::string path;   // the file
    std::string table;  // empty when the address names no table
};

inline constexpr std::string_view kTableMark = "\\!";

// Splits at the last "\!"; an address without one is a bare path.
Address parseAddress(std::string_view address);
std::string makeAddress(std::string_view path, std::string_view table);

}  // namespace qm::tps
