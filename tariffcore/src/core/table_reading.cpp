/*
 * Prices a query from tables described as data. Handle() picks the table generation for the
 * designator and rate case, chooses the price column from the query's codes, builds the key, reads
 * the row and lets take() put the prices into the query. Each step can end the lookup with false
 * before the next begins. The constructor prepares a read and the column offsets for each
 * generation; both lists run parallel to the generations, and a generation's position in the span
 * is the index into them.
 */
#include "tariffcore/src/core/table_reading.hpp"

#include <cmath>

#include "platform/tps/status.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/number_helpers.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"

namespace qm::tariff {

// A price of 0 is stored like any other and flagged as well, so later steps can tell a missing
// price by the status bit. A later price that is not 0 does not take the flag away.
void takePieceRate(TYPRTQUERYDATA& q, double rate) {
    q.O_PERPIECERATE = rate;
    if (rate == 0.0) {
        SetStatusBit(q, status::kNoPiecePrice);
    }
}

void takePoundRate(TYPRTQUERYDATA& q, double rate) {
    q.O_PERPOUNDRATE = rate;
    if (rate == 0.0) {
        SetStatusBit(q, status::kNoPoundPrice);
    }
}

namespace {

std::optional<int32_t> wholeOf(double v) {
    // The bounds are one beyond the range of int32_t because the fraction is cut off afterwards:
    // 2147483647.9 still gives 2147483647. The test is written as a negated "inside", since all
    // comparisons with NaN are false; converting such a value would be undefined.
    if (!(v > -2147483649.0 && v < 2147483648.0)) {  // NaN too
        return std::nullopt;
    }
    return static_cast<int32_t>(std::trunc(v));
}

// Gives the query's value for one part of a key. The type matters as well as the number: weights
// and tiers are stored as double, the whole lookup value as a 32-bit integer.
std::optional<KeyValue> valueOf(const TYPRTQUERYDATA& q, KeySource from) {
    switch (from) {
        case KeySource::None:
            break;
        // Copies first: a packed field must never be bound to a reference.
        case KeySource::LookupValue:
            return double{q.W_TABLELOOKUPVALUE};
        case KeySource::EffectiveWeight:
            return double{q.O_EFFECTIVEWEIGHT};
        case KeySource::LookupTier:
            if (const std::optional<double> tier = RoundUpDecimal(2, q.W_TABLELOOKUPVALUE)) {
                return *tier;
            }
            break;
        case KeySource::LookupWhole:
            if (const std::optional<int32_t> whole = wholeOf(q.W_TABLELOOKUPVALUE)) {
                return *whole;
            }
            break;
        case KeySource::PieceCode:
            return codeLong(q.I_MAILPIECE.raw());
        case KeySource::EntryCode:
            return codeLong(q.I_MAILENTRY.raw());
        case KeySource::SortCode:
            return codeLong(q.I_MAILSORT.raw());
    }
    return std::nullopt;
}

}  // namespace

// The values are packed to the front in the order of `spec`, without the unused parts. readOf()
// skips the same parts in the same order, so value i belongs to field i. When one part has no
// value the whole key is refused, and `count` then means nothing.
std::optional<std::array<KeyValue, 2>> keyOf(const TYPRTQUERYDATA& q,
                                             const std::array<KeySpec, 2>& spec, size_t& count) {
    std::array<KeyValue, 2> parts{};
    count = 0;
    for (const KeySpec& s : spec) {
        if (s.from == KeySource::None) {
            continue;
        }
        const auto value = valueOf(q, s.from);
        if (!value) {
            return std::nullopt;
        }
        parts[count++] = *value;
    }
    return parts;
}

namespace {

// The rate query and the periodicals query name these fields alike; only the rate query has an
// effective weight (998: the card row).
template <class Query>
ColumnCodes codesOf(const Query& q) {
    ColumnCodes codes;
    codes.piece = q.I_MAILPIECE.raw();
    codes.preparation = q.I_MAILPREPARATION.raw();
    codes.sort = q.I_MAILSORT.raw();
    codes.entry = q.I_MAILENTRY.raw();
    codes.zone = q.I_ZONE;
    codes.indicators = q.I_BINARYINDICATORSA;
    // The test is made at compile time, so the periodicals query compiles without the field and
    // keeps the default of `card`.
    if constexpr (requires { q.O_EFFECTIVEWEIGHT; }) {
        codes.card = q.O_EFFECTIVEWEIGHT == 998.0;
    }
    // Taken from the rate case recorded in the query, not from the thread's current one.
    codes.rate_case = rateCaseNumberOf(q.O_RATECASEUSED.raw());
    return codes;
}

}  // namespace

ColumnCodes columnCodesOf(const TYPRTQUERYDATA& q) {
    return codesOf(q);
}
ColumnCodes columnCodesOf(const TYPPERIODQUERYDATA& q) {
    return codesOf(q);
}

namespace {

// The span covers just the fields in use, so a key of one part does not hand over an empty second
// name.
TableRead readOf(const TableGeneration& g) {
    std::array<std::string_view, 2> fields{};
    size_t count = 0;
    for (const KeySpec& s : g.key) {
        if (s.from != KeySource::None) {
            fields[count++] = s.field;
        }
    }
    return TableRead(g.table, std::span(fields.data(), count));
}

}  // namespace

// Both lists must be filled in the order of `generations`, one entry each, because Handle() and
// take() index them by a generation's position.
TableGenerationHandler::TableGenerationHandler(std::span<const TableGeneration> generations)
    : generations_(generations) {
    reads_.reserve(generations.size());
    columns_.reserve(generations.size());
    for (const TableGeneration& g : generations) {
        reads_.push_back(readOf(g));
        columns_.emplace_back(*g.columns, reads_.back(), g.poundColumn);
    }
}

// Resolves the columns that the rules of a map can name, together with the pound column, to
// offsets once, so that pricing a row needs no search by name. Without a table number there is no
// layout to ask; the list stays empty and real() looks up by name.
ColumnPlaces::ColumnPlaces(const ColumnMap& map, const TableRead& read, std::string_view further) {
    if (read.table() < 0) {
        return;
    }
    const RowLayout& layout = rowLayoutOf(static_cast<size_t>(read.table()));
    const auto add = [&](std::string_view column) {
        if (!column.empty()) {
            const int field = layout.fieldOf(column);
            // The address and length of the name are kept, not its text. A column that the layout
            // lacks is entered too, with offset -1.
            places_.push_back(
                {column.data(), column.size(), field < 0 ? -1 : layout.offsetOf(field)});
        }
    };
    for (std::span<const ColumnRule> part : map.rules.items()) {
        for (const ColumnRule& rule : part) {
            add(rule.column);
            add(rule.split_base);
            if (rule.zoned != nullptr) {
                for (const std::string_view name : rule.zoned->names) {
                    add(name);
                }
            }
        }
    }
    add(further);
}

// Compares addresses instead of characters, which works because the chosen column is normally the
// very view the rule holds. The length is compared too, as two views may start at the same place.
// The same text stored elsewhere is not found in the list and is read by name, slower but from the
// same column.
double ColumnPlaces::real(const RowView& row, std::string_view column) const {
    for (const Place& p : places_) {
        if (p.name == column.data() && p.size == column.size()) {
            return row.realAt(p.offset);
        }
    }
    return row.real(column);
}

// Picks the latest start that is not after the rate case, whatever the order of the rows. With
// generations starting at 14 and 21, rate case 20 gets the first and 21 the second. Of two rows
// with the same start the earlier one wins.
const TableGeneration* TableGenerationHandler::generationFor(int16_t designator,
                                                             int rateCaseNumber) const {
    const TableGeneration* best = nullptr;
    for (const TableGeneration& g : generations_) {
        if (g.designator == designator && g.firstRateCase <= rateCaseNumber &&
            (best == nullptr || g.firstRateCase > best->firstRateCase)) {
            best = &g;
        }
    }
    return best;
}

bool TableGenerationHandler::Handle(TYPRTQUERYDATA& q) const {
    const ColumnCodes codes = columnCodesOf(q);
    const TableGeneration* g = generationFor(q.W_TPSRATETABLEDESIGNATION, codes.rate_case);
    if (g == nullptr) {
        q.H_COMPLETIONCODE = result::kDesignatorNotServed;
        return false;
    }
    const ColumnChoice choice = chooseColumn(*g->columns, codes);
    // A refused combination ends here, before any key is built or row read, with the code that the
    // column rules gave.
    if (choice.refused()) {
        q.H_COMPLETIONCODE = choice.refusal;
        return false;
    }
    size_t count = 0;
    const std::optional<std::array<KeyValue, 2>> key = keyOf(q, g->key, count);
    if (!key) {
        // A value no key field can hold names no row.
        reportReadFailure(
            q,
            {qm::tps::kRecordNotFound, std::string(qm::tps::errorTextOf(qm::tps::kRecordNotFound))},
            g->tag);
        return false;
    }
    // `g` points into the generations, so its distance from their start is the index of the
    // prepared read.
    const TableRead& read = reads_[static_cast<size_t>(g - generations_.data())];
    const std::optional<RowView> row =
        readRow(q, read, g->tag, std::span<const KeyValue>(key->data(), count));
    if (!row) {
        return false;
    }
    take(q, *row, choice, *g);
    return true;
}

void TableGenerationHandler::take(TYPRTQUERYDATA& q, const RowView& row, const ColumnChoice& choice,
                                  const TableGeneration& generation) const {
    const ColumnPlaces& columns = columns_[static_cast<size_t>(&generation - generations_.data())];
    // A choice that names no column carries its price itself, and the row is not asked for it.
    const double piece =
        choice.kind == ColumnChoice::Kind::Column ? columns.real(row, choice.column) : choice.price;
    takePieceRate(q, piece);
    // Splits the price into a base and the rest: a piece price of 0.50 with a base of 0.30 leaves
    // a surcharge of 0.20. The work bit tells later steps that both fields are filled.
    if (!choice.split_base.empty()) {
        const double base = columns.real(row, choice.split_base);
        q.W_MK_ALTERNATEPOSTAGE = base;
        q.W_MK_ALTERNATESURCHARGE = piece - base;
        SetWorkBit(q, kSplitPriceWorkBit);
    }
    // Without a pound column the query's pound rate stays as it was, and no missing pound price is
    // flagged.
    if (!generation.poundColumn.empty()) {
        takePoundRate(q, columns.real(row, generation.poundColumn));
    }
}

}  // namespace qm::tariff
