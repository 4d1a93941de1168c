#pragma once
// Which price column of a rate row a query takes. Every table handler keeps its column rules
// as a ColumnMap (rules of conditions on the query's codes → a column's own name or a fixed
// price); one resolver reads them all, so a handler is data plus the key it fills.
//
// A query whose codes match no rule is refused with the completion code of the first code
// (in the map's order) that no rule accepts, rather than succeeding with whatever rate the
// query held before; a zone outside 0 to 9 where the chosen rule reads a zone column gives -16.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ranges>
#include <span>
#include <string_view>

namespace qm::tariff {

// The codes of one query that choose a column, taken from a rate or periodicals query.
struct ColumnCodes {
    std::string_view piece{};
    std::string_view preparation{};
    std::string_view sort{};
    std::string_view entry{};
    int zone = 0;
    int32_t indicators = 0;  // I_BINARYINDICATORSA
    bool card = false;       // the effective weight is the card row 998
    int rate_case = 0;       // 14 ... 28
};

// The parameters a rule tests, in the order a map names them for refusals.
enum class CodeParam : uint8_t { Piece, Indicators, Preparation, Sort, Entry };

// The completion code that refuses a query whose parameter has no column: -8 piece,
// -24 indicator bits (a retail letter neither metered nor stamped), -10 preparation, -12 sort,
// -14 entry.
int32_t refusalCodeOf(CodeParam param);
inline constexpr int32_t kZoneRefusal = -16;

// A short list held in place, so that the rule tables stay constant data.
template <class T, size_t N>
class SmallList {
  public:
    constexpr SmallList() = default;
    constexpr SmallList(std::initializer_list<T> items) {
        for (const T& item : items) {
            items_[count_++] = item;
        }
    }
    constexpr bool empty() const { return count_ == 0; }
    constexpr std::span<const T> items() const { return {items_.data(), count_}; }

  private:
    std::array<T, N> items_{};
    size_t count_ = 0;
};

// The codes of which one must be given; no codes: any value.
using CodeSet = SmallList<int16_t, 3>;

// Columns chosen by zone: zones 0, 1 and 2 take names[0], zone n from 3 to `last_zone` takes
// names[n - 2]; a zone beyond `last_zone` has no column in the table.
struct ZoneColumns {
    std::array<std::string_view, 8> names;
    int last_zone = 9;

    constexpr std::string_view of(int zone) const {
        if (zone < 0 || zone > last_zone) {
            return {};
        }
        return names[zone <= 2 ? 0 : size_t(zone - 2)];
    }
};

inline constexpr ZoneColumns kZoneColumnsShort{
    {"POSTAGE:Z12", "POSTAGE:Z3", "POSTAGE:Z4", "POSTAGE:Z5", "POSTAGE:Z6", "POSTAGE:Z7",
     "POSTAGE:Z8", "POSTAGE:Z9"},
    9};
inline constexpr ZoneColumns kZoneColumnsLong{
    {"POSTAGE:ZONESL12", "POSTAGE:ZONE3", "POSTAGE:ZONE4", "POSTAGE:ZONE5", "POSTAGE:ZONE6",
     "POSTAGE:ZONE7", "POSTAGE:ZONE8", "POSTAGE:ZONE9"},
    9};

// One rule of a column map. Every member has a default, so a rule names only its conditions
// and its price: {.preparation = {prep::kMachinable}, .sort = {sort::kPresorted, sort::kAadc},
// .column = "POSTAGE:NM_AADC"}. A rule with neither `zoned` nor `column` gives the fixed `price`
// (0.0 unless given).
struct ColumnRule {
    CodeSet piece = {};
    CodeSet preparation = {};
    CodeSet sort = {};
    CodeSet entry = {};
    uint32_t bits_mask = 0;  // the rule holds when (indicators & bits_mask) == bits_want
    uint32_t bits_want = 0;
    bool not_card = false;    // part of the preparation test: the card row has no such price
    int first_rate_case = 0;  // rate cases whose queries the rule serves, both included
    int last_rate_case = 99;
    const ZoneColumns* zoned = nullptr;  // the column follows the zone ...
    std::string_view column = {};        // ... or is this one ...
    double price = 0.0;                  // ... or, with neither, this fixed price
    std::string_view split_base = {};    // the price is also split into this base price and the
                                         // difference (First-Class presorted nonmachinable letters)
    int32_t refusal = 0;                 // not 0: the combination has no price and is refused so
};

// The rules of a map, in parts tried one after the other, so that the maps of related tables
// can share the rules they have in common: {kCommonRules} or {kOwnRules, kCommonRules}.
class RuleParts {
  public:
    constexpr RuleParts() = default;
    template <size_t N>
    constexpr RuleParts(const ColumnRule (&rules)[N])
        : parts_{std::span<const ColumnRule>(rules)} {}
    constexpr RuleParts(std::span<const ColumnRule> rules) : parts_{rules} {}
    constexpr RuleParts(std::initializer_list<std::span<const ColumnRule>> parts) : parts_(parts) {}

    constexpr std::span<const std::span<const ColumnRule>> items() const { return parts_.items(); }

  private:
    SmallList<std::span<const ColumnRule>, 3> parts_;
};

struct ColumnMap {
    // Tried part by part, rule by rule; the first rule that holds wins.
    RuleParts rules = {};
    // The parameters whose refusal code applies first when no rule holds; the others follow in
    // the order of CodeParam.
    SmallList<CodeParam, 3> order = {CodeParam::Sort};
    // Combinations that no rule lists have no price: they take 0.0, which the zero-price
    // status bit then reports.
    bool unlisted_is_zero = false;
    uint8_t numeric_params = 0;  // numericParam() bits of the codes compared by their value

    constexpr bool isNumeric(CodeParam p) const {
        return (numeric_params & (1u << unsigned(p))) != 0;
    }
};

constexpr uint8_t numericParam(CodeParam p) {
    return static_cast<uint8_t>(1u << unsigned(p));
}

// The maps of tables whose only choice is the zone column.
inline constexpr ColumnRule kZoneRuleShort[] = {{.zoned = &kZoneColumnsShort}};
inline constexpr ColumnRule kZoneRuleLong[] = {{.zoned = &kZoneColumnsLong}};
inline constexpr ColumnMap kZoneMapShort{kZoneRuleShort};
inline constexpr ColumnMap kZoneMapLong{kZoneRuleLong};

struct ColumnChoice {
    enum class Kind : uint8_t { Column, Price, Refused };
    Kind kind = Kind::Refused;
    std::string_view column;  // Column: the own name of the price column
    double price = 0.0;       // Price
    std::string_view split_base;
    int32_t refusal = 0;  // Refused: the completion code

    bool refused() const { return kind == Kind::Refused; }
    static ColumnChoice ofColumn(std::string_view c, std::string_view split = {}) {
        return {Kind::Column, c, 0.0, split, 0};
    }
    static ColumnChoice ofPrice(double p) { return {Kind::Price, {}, p, {}, 0}; }
    static ColumnChoice refuse(int32_t code) { return {Kind::Refused, {}, 0.0, {}, code}; }
};

// True when the code text (compared as text) is one of the set, or the set is empty.
bool codeMatchesOneOf(std::string_view text, const CodeSet& set);
// The same for the code of a text read before (codeOf()), for a code tested against many sets.
bool codeMatchesOneOf(int32_t code, const CodeSet& set);

// Of the items that match (a designator, a shape ...) and serve from a rate case on or before
// `rate_case` (member first_rate_case), the one with the latest first rate case: the table
// generation in force. nullptr when none.
template <class Items, class Matches>
auto newestGeneration(const Items& items, int rate_case, Matches&& matches) {
    const std::ranges::range_value_t<Items>* chosen = nullptr;
    for (const auto& item : items) {
        if (item.first_rate_case <= rate_case && matches(item) &&
            (chosen == nullptr || item.first_rate_case > chosen->first_rate_case)) {
            chosen = &item;
        }
    }
    return chosen;
}

// The column (or fixed price, or refusal) the codes choose in the map.
ColumnChoice chooseColumn(const ColumnMap& map, const ColumnCodes& codes);

}  // namespace qm::tariff
