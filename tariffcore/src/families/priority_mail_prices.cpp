/*
 * Resolves a query's price type or piece code to a row of a price table before a piece is rated.
 * The lookups return pointers into those tables, null when nothing matches, and refusals are
 * recorded on the query itself.
 */
#include "tariffcore/src/families/priority_mail_prices.hpp"

#include "tariffcore/src/core/codes.hpp"

namespace qm::tariff::priority {
namespace {

constexpr PriceType kPriceTypes[] = {
    {101, "Retail", PriceKind::Retail},
    {103, "Comm.Base", PriceKind::CommBase},
    {104, "Comm.Plus", PriceKind::CommPlus},
};

}  // namespace

const PriceType* priceTypeOf(const TYPRTQUERYDATA& q) {
    const int given = codeOf(q.H_PRICETYPE.raw());  // read once, compared with each row
    for (const PriceType& p : kPriceTypes) {
        if (given == p.code) {
            return &p;
        }
    }
    return nullptr;
}

const PriceType* startRating(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view title) {
    setTitle(q, title);
    const PriceType* price = priceTypeOf(q);
    if (price == nullptr) {
        refuse(q, result::kPriceTypeNotRated);
        return nullptr;
    }
    appendPriceText(rc, q, price->text);
    return price;
}

const FixedPrice* fixedPriceOf(std::span<const FixedPrice> prices, const TYPRTQUERYDATA& q) {
    const int given = codeOf(q.I_MAILPIECE.raw());
    for (const FixedPrice& p : prices) {
        // A code of 0 matches no row, so a query whose piece code reads as 0 gets no price even if
        // a table held a piece 0.
        if (given != 0 && given == p.piece) {
            return &p;
        }
    }
    return nullptr;
}

bool requireNonNegativeWeight(TYPRTQUERYDATA& q) {
    return q.I_WEIGHT >= 0.0 || refuse(q, result::kBadWeight);
}

}  // namespace qm::tariff::priority
