#pragma once
// Small rate data files for tests, built with the suite's own rate builder from a few rows per
// table: as tab-separated text, or as a table whose prices count up so that each price names
// its row and column.
//   writeRateFile(dir.file("Schedula.Tps"), {{"Media", "RTTBLCODE\tWEIGHT\t...\n..."}});

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::testkit {

// One table of a fixture: its name and its rows as tab-separated text, header line first.
using TableText = std::pair<std::string, std::string>;

// Builds the rate data file at `path` from the tables (only the tables and columns given; the
// others are 0); every problem of the builder is a test failure.
void writeRateFile(const std::string& path, const std::vector<TableText>& tables);

// One table of a fixture as columns and cells: the columns given (the others are 0), the rows.
struct FixtureTable {
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

TableText textOf(const FixtureTable& table);
void writeRateFile(const std::string& path, const std::vector<FixtureTable>& tables);

// A table with the given price columns after RTTBLCODE and its key fields, and one row per
// key (the rate case, then the key values) whose prices count up by 0.01 in column order from
// `first` (the next row from `first` + 1, and so on), so that each price names its row and
// column.
FixtureTable countingTable(const char* name, const std::vector<std::string>& keyFields,
                           const std::vector<std::string>& columns,
                           const std::vector<std::vector<std::string>>& keys, double first);

// The zone columns of the rate tables, zones 1 and 2 first: short and long names.
extern const std::vector<std::string> kShortZoneColumns;
extern const std::vector<std::string> kLongZoneColumns;

// Media and Library Mail prices of three rate cases (invented for the tests; each price is
// distinct, so a test sees which row and column priced a piece). RATE028 3 pounds has no
// Basic presort price.
TableText mediaTable();
TableText libraryTable();
// The retail letter table, whose newest row tells the rate case of a file.
TableText retailLetterTable(std::string_view newestRateCase);

// Every table the engine reads, so that the rate-case check passes: the given tables as they
// are, each other one with one row (of its first rate case, every further key field 1), and
// the table named `without` left out.
//   writeRateFile(path, everyTable({mediaTable(), retailLetterTable("RATE028")}));
std::vector<TableText> everyTable(const std::vector<TableText>& given,
                                  std::string_view without = {});

}  // namespace qm::testkit
