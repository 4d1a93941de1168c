#include "tariffcore/src/core/handler_columns.hpp"

#include <utility>

#include "tariffcore/src/core/codes.hpp"

namespace qm::tariff {

int32_t refusalCodeOf(CodeParam param) {
    switch (param) {
        case CodeParam::Piece:
            return -8;
        case CodeParam::Indicators:
            return -24;
        case CodeParam::Preparation:
            return -10;
        case CodeParam::Sort:
            return -12;
        case CodeParam::Entry:
            return -14;
    }
    return -12;
}

namespace {

constexpr std::array<CodeParam, 5> kAllParams{CodeParam::Piece, CodeParam::Indicators,
                                              CodeParam::Preparation, CodeParam::Sort,
                                              CodeParam::Entry};

// The code of each parameter, read as the map reads it (by its numeric value or as text) when
// a rule first tests it, and then kept: the rules of a map are many, the codes of a query four,
// and most maps test one or two of them.
class QueryCodes {
  public:
    QueryCodes(const ColumnMap& map, const ColumnCodes& codes) : map_(map), codes_(codes) {}

    [[gnu::always_inline]] int32_t of(CodeParam param) {
        const auto i = static_cast<size_t>(param);
        if ((read_ & (1u << i)) == 0) {
            const std::string_view text = textOf(param);
            values_[i] = map_.isNumeric(param) ? codeLong(text) : codeOf(text);
            read_ |= 1u << i;
        }
        return values_[i];
    }

  private:
    std::string_view textOf(CodeParam param) const {
        switch (param) {
            case CodeParam::Piece:
                return codes_.piece;
            case CodeParam::Preparation:
                return codes_.preparation;
            case CodeParam::Sort:
                return codes_.sort;
            case CodeParam::Entry:
                return codes_.entry;
            case CodeParam::Indicators:
                break;
        }
        return {};
    }

    const ColumnMap& map_;
    const ColumnCodes& codes_;
    std::array<int32_t, 5> values_{};  // by CodeParam
    uint32_t read_ = 0;                // bit of each CodeParam read
};

bool codeMatches(const CodeSet& set, int32_t value) {
    if (set.empty()) {
        return true;
    }
    for (int16_t code : set.items()) {
        if (value != 0 && value == code) {
            return true;
        }
    }
    return false;
}

[[gnu::always_inline]] inline bool codeMatches(const CodeSet& set, QueryCodes& read,
                                               CodeParam param) {
    return set.empty() || codeMatches(set, read.of(param));
}

[[gnu::always_inline]] inline bool paramHolds(const ColumnRule& rule, CodeParam param,
                                              const ColumnCodes& codes, QueryCodes& read) {
    switch (param) {
        case CodeParam::Piece:
            return codeMatches(rule.piece, read, param);
        case CodeParam::Indicators:
            return (uint32_t(codes.indicators) & rule.bits_mask) == rule.bits_want;
        case CodeParam::Preparation:
            return codeMatches(rule.preparation, read, param) && !(rule.not_card && codes.card);
        case CodeParam::Sort:
            return codeMatches(rule.sort, read, param);
        case CodeParam::Entry:
            return codeMatches(rule.entry, read, param);
    }
    return false;
}

bool servesRateCase(const ColumnRule& rule, int rate_case) {
    return rate_case >= rule.first_rate_case && rate_case <= rule.last_rate_case;
}

// Every parameter of kAllParams holds, each test put in place with its parameter known (a
// choice tries many rules).
template <size_t... I>
bool allParamsHold(const ColumnRule& rule, const ColumnCodes& codes, QueryCodes& read,
                   std::index_sequence<I...>) {
    return (paramHolds(rule, kAllParams[I], codes, read) && ...);
}
bool allParamsHold(const ColumnRule& rule, const ColumnCodes& codes, QueryCodes& read) {
    return allParamsHold(rule, codes, read, std::make_index_sequence<kAllParams.size()>());
}

template <class Visit>
bool anyRule(const ColumnMap& map, Visit&& visit) {
    for (std::span<const ColumnRule> part : map.rules.items()) {
        for (const ColumnRule& rule : part) {
            if (visit(rule)) {
                return true;
            }
        }
    }
    return false;
}

// The first parameter, in the map's order and then in the order of kAllParams, that no rule of
// this rate case accepts together with the parameters before it.
int32_t refusalOf(const ColumnMap& map, const ColumnCodes& codes, QueryCodes& read) {
    std::array<CodeParam, 8> order{};
    size_t count = 0;
    for (CodeParam p : map.order.items()) {
        order[count++] = p;
    }
    for (CodeParam p : kAllParams) {
        order[count++] = p;
    }
    for (size_t k = 0; k < count; ++k) {
        const bool some_rule = anyRule(map, [&](const ColumnRule& rule) {
            bool holds = servesRateCase(rule, codes.rate_case);
            for (size_t j = 0; j <= k && holds; ++j) {
                holds = paramHolds(rule, order[j], codes, read);
            }
            return holds;
        });
        if (!some_rule) {
            return refusalCodeOf(order[k]);
        }
    }
    // Every code has a rule, so the zone is what has no column.
    return kZoneRefusal;
}

ColumnChoice take(const ColumnRule& rule, std::string_view column) {
    if (rule.refusal != 0) {
        return ColumnChoice::refuse(rule.refusal);
    }
    if (column.empty()) {
        return ColumnChoice::ofPrice(rule.price);
    }
    return ColumnChoice::ofColumn(column, rule.split_base);
}

}  // namespace

bool codeMatchesOneOf(std::string_view text, const CodeSet& set) {
    return codeMatches(set, codeOf(text));
}

bool codeMatchesOneOf(int32_t code, const CodeSet& set) {
    return codeMatches(set, code);
}

ColumnChoice chooseColumn(const ColumnMap& map, const ColumnCodes& codes) {
    ColumnChoice choice;
    QueryCodes read(map, codes);
    const bool found = anyRule(map, [&](const ColumnRule& rule) {
        if (!servesRateCase(rule, codes.rate_case) || !allParamsHold(rule, codes, read)) {
            return false;
        }
        if (rule.zoned == nullptr) {
            choice = take(rule, rule.column);
            return true;
        }
        if (codes.zone < 0 || codes.zone > 9) {
            choice = ColumnChoice::refuse(kZoneRefusal);
            return true;
        }
        const std::string_view column = rule.zoned->of(codes.zone);
        if (column.empty()) {
            return false;  // the table has no column for this zone; later rules may
        }
        choice = take(rule, column);
        return true;
    });
    if (found) {
        return choice;
    }
    if (map.unlisted_is_zero) {
        return ColumnChoice::ofPrice(0.0);
    }
    return ColumnChoice::refuse(refusalOf(map, codes, read));
}

}  // namespace qm::tariff
