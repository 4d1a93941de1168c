#pragma once
// What Priority Mail and Priority Mail Express share: their three price types, the fixed prices
// of their flat-rate pieces held per price type, and the refusal of a negative weight on a
// piece whose price does not depend on its weight.

#include <cstdint>
#include <span>
#include <string_view>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff::priority {

enum class PriceKind : uint8_t { Retail, CommBase, CommPlus };

struct PriceType {
    int code;
    std::string_view text;  // as the description shows it
    PriceKind kind;
};

// The price type of H_PRICETYPE (101, 103 or 104, compared as text), or nullptr.
const PriceType* priceTypeOf(const TYPRTQUERYDATA& q);

// Steps 1 and 2 of both families: the title, then the price type and its text; any other
// price type is refused with -5 (nullptr).
const PriceType* startRating(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view title);

inline bool commercial(PriceKind kind) {
    return kind != PriceKind::Retail;
}

// A piece with one fixed price per price type (dollars).
struct FixedPrice {
    int piece;
    double retail;
    double commBase;
    double commPlus;

    double at(PriceKind kind) const {
        switch (kind) {
            case PriceKind::Retail:
                return retail;
            case PriceKind::CommBase:
                return commBase;
            case PriceKind::CommPlus:
                break;
        }
        return commPlus;
    }
};

// The fixed price of the piece code I_MAILPIECE holds (compared as text), or nullptr.
const FixedPrice* fixedPriceOf(std::span<const FixedPrice> prices, const TYPRTQUERYDATA& q);

// The weight of a flat-rate piece enters no price, but a negative one is still refused (-3).
bool requireNonNegativeWeight(TYPRTQUERYDATA& q);

}  // namespace qm::tariff::priority
