#pragma once
// What the First-Class Mail and First-Class Package Service tests share: a piece as a
// calculator describes it, turned into a cleared rate query; a mailing date inside each rate
// case; the extras list as a list; and the rate data file the build ships.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff::firstclass {

using testkit::dateIn;
using testkit::day;
using testkit::rateCaseId;

// One piece as the calculator fills the query for it.
struct Mailing {
    int rateCase = 28;
    int32_t date = 0;  // 0: the date dateIn(rateCase)
    const char* priceType = "101";
    const char* mailClass = "201";
    const char* piece = "301";
    const char* preparation = "401";
    const char* sort = "506";
    const char* entry = "601";
    double weight = 1.0;
    uint8_t weightCode = 2;
    int16_t zone = 0;
    int32_t bitsA = 0;
    int32_t bitsB = 0;
};

inline TYPRTQUERYDATA queryOf(const Mailing& m) {
    testkit::Piece p;
    p.date = m.date != 0 ? m.date : dateIn(m.rateCase);
    p.priceType = m.priceType;
    p.mailClass = m.mailClass;
    p.piece = m.piece;
    p.preparation = m.preparation;
    p.sort = m.sort;
    p.entry = m.entry;
    p.weight = m.weight;
    p.weightCode = m.weightCode;
    TYPRTQUERYDATA q = testkit::query(p);
    q.I_ZONE = m.zone;
    q.I_BINARYINDICATORSA = m.bitsA;
    q.I_BINARYINDICATORSB = m.bitsB;
    return q;
}

// The query of the mailing, rated through the exported call (without extra services).
inline TYPRTQUERYDATA rate(const Mailing& m) {
    TYPRTQUERYDATA q = queryOf(m);
    TARIFF_COMPUTERATE(&q, 0);
    return q;
}

struct Item {
    int16_t code;
    double fee;
    bool operator==(const Item&) const = default;
};

inline std::vector<Item> extrasOf(const TYPRTQUERYDATA& q) {
    std::vector<Item> items;
    for (int i = 0; i < q.O_EXTRACOUNT; ++i) {
        items.push_back({q.O_EXTRACODE[i], q.O_EXTRARATE[i]});
    }
    return items;
}

inline double feesOf(const std::vector<Item>& items) {
    double sum = 0.0;
    for (const Item& item : items) {
        sum += item.fee;
    }
    return sum;
}

inline void PrintTo(const Item& item, std::ostream* os) {
    *os << "item " << item.code << " of " << item.fee;
}

// A piece that is priced, and how.
struct Priced {
    Mailing mailing;
    const char* description;
    int16_t designator;
    double rated;  // O_EFFECTIVEWEIGHT
    double rate;   // O_PERPIECERATE, which is also the per-piece postage
    double postage;
    std::vector<Item> items = {};
};

inline void expectPricedAs(const TYPRTQUERYDATA& q, const Priced& c) {
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.designator);
    EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, c.rated);
    EXPECT_EQ(+q.O_PERPIECERATE, c.rate);
    EXPECT_EQ(+q.O_PERPIECEPOSTAGE, c.rate);
    EXPECT_DOUBLE_EQ(+q.O_POSTAGE, c.postage);
    EXPECT_DOUBLE_EQ(+q.O_SURCHARGEPOSTAGE, feesOf(c.items));
    EXPECT_EQ(extrasOf(q), c.items);
}

// Rates the mailing through the exported call on the data file the engine has open, and
// expects a price under the mailing's own rate case.
inline void expectPriced(const Mailing& m) {
    SCOPED_TRACE(rateCaseId(m.rateCase) + " price type " + m.priceType + " piece " + m.piece +
                 " sort " + m.sort + " zone " + std::to_string(m.zone) + " weight " +
                 std::to_string(m.weight));
    TYPRTQUERYDATA q = queryOf(m);
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1) << q.H_ERRORDIAGNOSTIC.view();
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(q.O_RATECASEUSED.view(), rateCaseId(m.rateCase));
    EXPECT_GT(+q.O_PERPIECERATE, 0.0);
    EXPECT_EQ(+q.O_STATUSINDICATORSA, 0);
}

}  // namespace qm::tariff::firstclass
