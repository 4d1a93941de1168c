#pragma once
// The common pattern of every table handler: fill the key from the query, read one row, report
// a failed read as -18 with "I/O Error: ", the file layer's text and the table's tag, and take
// the price with the zero-price status bits. TableGenerationHandler runs the whole pattern from
// data: for each designator the table generations by rate case, the key and the column map.
//
// A handler written as data:
//
//   constexpr ColumnRule kMediaColumns[] = {
//       {.sort = {sort::kSinglePiece}, .column = "SINGLEPIECE"}, ...};
//   constexpr ColumnMap kMediaMap{kMediaColumns, {CodeParam::Sort}};
//   constexpr TableGeneration kGenerations[] = {
//       {503, 14, "Media", " [Media:Mail]", {{{"WEIGHT", KeySource::LookupValue}}}, &kMediaMap},
//   };
//   const TableHandler& mediaLibraryTableHandler() {
//       static const auto* const handler = new TableGenerationHandler(kGenerations);
//       return *handler;
//   }
//
// and its row in core/table_handler_list.cpp. A handler is made when it is first asked for, at
// the first rating, not when the library is loaded.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/fixed_text.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/handler_columns.hpp"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/core/table_dispatch.hpp"

namespace qm::tariff {

// Work bit of a price split into a base price and a surcharge (W_MK_ALTERNATE...).
inline constexpr int32_t kSplitPriceWorkBit = 0x10000;

// "I/O Error: " + the file layer's text without trailing blanks + the tag, cut to 255, and -18.
template <class Query>
void reportReadFailure(Query& q, const ReadFailure& failure, std::string_view tag) {
    q.H_COMPLETIONCODE = result::kReadFailed;
    q.H_ERRORDIAGNOSTIC.set("I/O Error: " + qm::rt::clip(failure.text) + std::string(tag));
}

// Reads the row of `table` under the query's rate case and the further key values; a failed
// read is reported in the query (see reportReadFailure) and gives nullopt. The tag is a text,
// or a call that makes it, made only when the read fails. The row is valid until the thread's
// next read (see RowView).
template <class Query, class Tag, class Table, class Key>
std::optional<RowView> readRow(Query& q, const Table& table, const Tag& tag, const Key& key) {
    ReadFailure failure;
    std::optional<RowView> row =
        Engine::instance().read(table, q.O_RATECASEUSED.view(), key, failure);
    if (!row) {
        if constexpr (std::is_invocable_v<const Tag&>) {
            reportReadFailure(q, failure, tag());
        } else {
            reportReadFailure(q, failure, tag);
        }
    }
    return row;
}

// The price per piece or per pound taken from a row: a price of exactly 0.0 is no price, and
// says so in status bit 1 (piece) or 2 (pound).
void takePieceRate(TYPRTQUERYDATA& q, double rate);
void takePoundRate(TYPRTQUERYDATA& q, double rate);

// Where a key field after RTTBLCODE takes its value from.
enum class KeySource : uint8_t {
    None,
    LookupValue,      // W_TABLELOOKUPVALUE as it is (a rounded weight or a cubic tier)
    EffectiveWeight,  // O_EFFECTIVEWEIGHT as it is
    LookupTier,       // W_TABLELOOKUPVALUE rounded half up at two decimals
    LookupWhole,      // W_TABLELOOKUPVALUE cut toward zero into a LONG
    PieceCode,        // the numeric value of I_MAILPIECE
    EntryCode,        // the numeric value of I_MAILENTRY
    SortCode,         // the numeric value of I_MAILSORT
};

struct KeySpec {
    std::string_view field;
    KeySource from = KeySource::None;
};

// One table of a designator and the rate cases it serves: from firstRateCase on, until the
// first rate case of a newer generation of the same designator.
struct TableGeneration {
    int16_t designator;
    int firstRateCase;
    std::string_view table;
    std::string_view tag;  // of a failed read, with its leading blank: " [Media:Mail]"
    std::array<KeySpec, 2> key;
    const ColumnMap* columns;
    std::string_view poundColumn = {};  // read into O_PERPOUNDRATE when not empty
};

// The key values of a query, or nullopt when a value cannot be a key (a LONG out of range).
std::optional<std::array<KeyValue, 2>> keyOf(const TYPRTQUERYDATA& q,
                                             const std::array<KeySpec, 2>& spec, size_t& count);

// The codes of a rate query (or a periodicals query) that choose a column.
ColumnCodes columnCodesOf(const TYPRTQUERYDATA& q);
ColumnCodes columnCodesOf(const TYPPERIODQUERYDATA& q);

// The offset in a table of each column a column map (and a further column) names, found once
// by the address of the name: a choice names its column by the map's own text.
class ColumnPlaces {
  public:
    ColumnPlaces(const ColumnMap& map, const TableRead& read, std::string_view further = {});
    // The REAL column of a row of the table, as row.real(column) reads it.
    double real(const RowView& row, std::string_view column) const;

  private:
    struct Place {
        const char* name;
        size_t size;
        int offset;  // -1: the table has no such column
    };
    std::vector<Place> places_;
};

class TableGenerationHandler : public TableHandler {
  public:
    // Finds each generation's table and key fields once (see TableRead).
    explicit TableGenerationHandler(std::span<const TableGeneration> generations);

    // The generation of the designator for the query's rate case, or nullptr.
    const TableGeneration* generationFor(int16_t designator, int rateCaseNumber) const;

    // Designator not served: -17. A code combination without a column: the code of the
    // parameter that has none (or -16 for the zone), before anything is read. A failed read:
    // -18. Otherwise the price is taken and the result is true; the completion code is left
    // to the family.
    bool Handle(TYPRTQUERYDATA& q) const override;

  protected:
    // Takes the chosen price (and the pound price and split price, where the generation and
    // the choice have them) from the row into the query.
    virtual void take(TYPRTQUERYDATA& q, const RowView& row, const ColumnChoice& choice,
                      const TableGeneration& generation) const;

  private:
    std::span<const TableGeneration> generations_;
    std::vector<TableRead> reads_;       // of each generation, same order
    std::vector<ColumnPlaces> columns_;  // the same
};

}  // namespace qm::tariff
