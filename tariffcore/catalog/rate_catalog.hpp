#pragma once
// The tables of the rate data file Schedula.Tps: name, record prefix, fields in record order,
// key, the record size the format fixes, and the rate cases whose rows a table may hold.
// The engine opens the tables in the order of rateCatalogue(); the rate builder checks every
// source row against the same entries, so the shipped file and the reader cannot drift apart.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tps/schema.hpp"
#include "tariffcore/rate_cases.hpp"

namespace qm::tariff {

// File name of the rate data file, looked for in the folder of the running program.
inline constexpr std::string_view kRateDataFileName = "Schedula.Tps";

// What a price (a REAL field outside the key) of the rate data may be, in dollars: never
// negative, and far below infinity: the highest is far above any postage of a mail piece, so
// that a slip of the decimal point or a garbled number is a damaged file (36), at build time
// and when the engine reads the row, never a price.
inline constexpr qm::tps::RealBounds kPriceBounds{.lowest = 0.0, .highest = 10000.0};

// The rate cases the engine knows, by number: the oldest and the newest of the list.
inline constexpr int kFirstRateCase = rate_cases::oldest().number;
inline constexpr int kLastRateCase = rate_cases::newest().number;
inline constexpr int kRateTableCount = 76;

// "RATE014" -> 14. Only the exact 7-character form of a known rate case counts (upper case,
// three digits); trailing blanks are ignored. Anything else gives nullopt.
std::optional<int> rateCaseNumber(std::string_view id);
// 14 -> "RATE014" (no range check: the caller passes a known number).
std::string rateCaseId(int number);

// The rate cases whose rows a table holds: first to last, both included.
struct RateCaseRange {
    int first = kFirstRateCase;
    int last = kLastRateCase;
    bool contains(int number) const { return number >= first && number <= last; }
};

struct RateTable {
    qm::tps::TableSchema schema;  // first field and first key field is always RTTBLCODE
    int catalogue_bytes;          // record length the format fixes; equals schema.recordSize()
    RateCaseRange rate_cases;
    bool opened_by_engine;  // false only for PndPeriod, which is part of the format but unread
};

// The table at that place of the start-up order (below kRateTableCount), made at its first
// use from any thread; never destroyed, so that its schema may be shared for the life of the
// process.
const RateTable& rateTable(size_t index);
// All 76 tables in start-up order (PERIOD$InCountyPerPiece first, PndPeriod last), each
// rateTable() of its place.
std::span<const RateTable> rateTables();
// The name, fields and key of that table without its entry: a reader that checks every
// table's layout but reads few of them makes only the entries of those it reads.
qm::tps::TableView rateTableLayout(size_t index);
bool rateTableOpenedByEngine(size_t index);
// The same tables as bare schemas, same order, for the file layer.
const std::vector<qm::tps::TableSchema>& rateCatalogue();

// Lookup by exact table name (case-sensitive, as the names are used in mixed case).
const RateTable* findRateTableEntry(std::string_view name);
const qm::tps::TableSchema* findRateTable(std::string_view name);

// The key field names common to every table.
inline constexpr std::string_view kRateCaseField = "RTTBLCODE";

}  // namespace qm::tariff
