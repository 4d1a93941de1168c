#pragma once
// Helpers of the parcel family tests (Retail Ground, Bound Printed Matter, Parcel Return,
// Parcel Select): a parcel query as a calculator fills it, rated through the exported call,
// and zoned fixture rows whose prices tell where they came from.
//
// Zoned fixture prices are "<base + weight>.<zone>": the Z12 column holds base + weight + 0.12,
// the column of zone n base + weight + 0.0n, so 103.07 is weight 3 in zone 7 of a table whose
// rate case has base 100.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff::parcel_fixture {

using testkit::dateIn;
using testkit::rateCaseId;

struct Parcel {
    int rateCase = 28;
    int32_t date = 0;  // 0: dateIn(rateCase)
    std::string_view priceType = "102";
    std::string_view mailClass = "213";
    std::string_view piece = "304";
    std::string_view preparation = "408";
    std::string_view sort = "506";
    std::string_view entry = "601";
    double weight = 1.0;
    uint8_t weightCode = 3;
    int16_t zone = 0;
    uint8_t zoneCode = 2;
    int32_t bitsA = 0;
    int32_t bitsB = 0;
    double length = 0.0;
    double width = 0.0;
    double height = 0.0;
    double given = 0.0;  // IX_VOLUMETRICWEIGHT
};

inline TYPRTQUERYDATA query(const Parcel& p) {
    testkit::Piece piece;
    piece.date = p.date != 0 ? p.date : dateIn(p.rateCase);
    piece.priceType = p.priceType;
    piece.mailClass = p.mailClass;
    piece.piece = p.piece;
    piece.preparation = p.preparation;
    piece.sort = p.sort;
    piece.entry = p.entry;
    piece.weight = p.weight;
    piece.weightCode = p.weightCode;
    TYPRTQUERYDATA q = testkit::query(piece);
    q.I_ZONE = p.zone;
    q.I_ZONECODE = p.zoneCode;
    q.I_BINARYINDICATORSA = p.bitsA;
    q.I_BINARYINDICATORSB = p.bitsB;
    q.I_DIM_LENGTH = p.length;
    q.I_DIM_WIDTH = p.width;
    q.I_DIM_HEIGHT = p.height;
    q.IX_VOLUMETRICWEIGHT = p.given;
    return q;
}

// The query after TARIFF:COMPUTERATE (without extra services).
inline TYPRTQUERYDATA rate(const Parcel& p) {
    TYPRTQUERYDATA q = query(p);
    TARIFF_COMPUTERATE(&q, 0);
    return q;
}

// A parcel changed by `change`, for the cases of a table: with(p, [](Parcel& c) { ... }).
template <class Change>
Parcel with(Parcel p, Change change) {
    change(p);
    return p;
}

inline Parcel measured(Parcel p, double length, double width, double height) {
    p.length = length;
    p.width = width;
    p.height = height;
    return p;
}

// What a rating ended with, as most cases check it.
struct Outcome {
    int32_t code;
    double postage = 0.0;
    double rated = 0.0;  // O_EFFECTIVEWEIGHT
    std::string_view description = {};
};

inline void expectOutcome(const TYPRTQUERYDATA& q, const Outcome& o, const std::string& label) {
    EXPECT_EQ(+q.H_COMPLETIONCODE, o.code) << label;
    EXPECT_NEAR(+q.O_POSTAGE, o.postage, 1e-9) << label;
    EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, o.rated) << label;
    EXPECT_EQ(q.O_DESCRIPTION.view(), o.description) << label;
}

// A refused rating: its outcome and diagnostic, no postage and nothing in the extras list.
inline void expectRefused(const Parcel& p, const Outcome& o, std::string_view diagnostic = {}) {
    const TYPRTQUERYDATA q = rate(p);
    const std::string label = std::string(o.description) + " " + std::to_string(o.code);
    expectOutcome(q, o, label);
    EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), diagnostic) << label;
    EXPECT_EQ(+q.O_PERPIECEPOSTAGE, 0.0) << label;
    EXPECT_EQ(+q.O_EXTRACOUNT, 0) << label;
}

inline std::string weightText(double w) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", w);
    return text;
}

inline std::string priceText(double p) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", p);
    return text;
}

inline constexpr std::string_view kZoneHeader =
    "POSTAGE:Z12\tPOSTAGE:Z3\tPOSTAGE:Z4\tPOSTAGE:Z5\tPOSTAGE:Z6\tPOSTAGE:Z7\tPOSTAGE:Z8"
    "\tPOSTAGE:Z9";
inline constexpr std::string_view kLongZoneHeader =
    "POSTAGE:ZONESL12\tPOSTAGE:ZONE3\tPOSTAGE:ZONE4\tPOSTAGE:ZONE5\tPOSTAGE:ZONE6"
    "\tPOSTAGE:ZONE7\tPOSTAGE:ZONE8\tPOSTAGE:ZONE9";

// Rows "RATE0nn <key> <zone prices>" for each key, prices base + key + zone as above.
inline std::string zoneRows(int rateCase, const std::vector<double>& keys, double base) {
    std::string text;
    for (const double key : keys) {
        text += rateCaseId(rateCase) + "\t" + weightText(key);
        text += "\t" + priceText(base + key + 0.12);
        for (int zone = 3; zone <= 9; ++zone) {
            text += "\t" + priceText(base + key + zone / 100.0);
        }
        text += "\n";
    }
    return text;
}

// A zoned table keyed by WEIGHT (or `keyField`) with the given rows.
inline testkit::TableText zoneTable(const std::string& table, const std::string& rows,
                                    std::string_view keyField = "WEIGHT",
                                    std::string_view header = kZoneHeader) {
    return {table,
            "RTTBLCODE\t" + std::string(keyField) + "\t" + std::string(header) + "\n" + rows};
}

// Rows "RATE0nn <key> <prices>" of a table with `columns` price columns after its key: the
// price of column c (1, 2, ...) is base + key + c / 100.
inline std::string columnRows(int rateCase, const std::vector<double>& keys, double base,
                              int columns) {
    std::string text;
    for (const double key : keys) {
        text += rateCaseId(rateCase) + "\t" + weightText(key);
        for (int c = 1; c <= columns; ++c) {
            char price[32];
            std::snprintf(price, sizeof price, "%.4f", base + key + c / 100.0);
            text += "\t" + std::string(price);
        }
        text += "\n";
    }
    return text;
}

// A table keyed by WEIGHT with the named price columns, in the order columnRows prices them.
inline testkit::TableText columnTable(const std::string& table,
                                      const std::vector<std::string_view>& columns,
                                      const std::string& rows) {
    std::string text = "RTTBLCODE\tWEIGHT";
    for (const std::string_view c : columns) {
        text += "\t" + std::string(c);
    }
    return {table, text + "\n" + rows};
}

// Rates the parcel that `make` builds for each rate case from `first` to `last` and expects a
// priced rating under that rate case (for the shipped data, which price every rate case).
template <class Make>
void expectPricedInRateCases(Make make, int first = 14, int last = 28) {
    for (int n = first; n <= last; ++n) {
        const TYPRTQUERYDATA q = rate(make(n));
        const std::string label = rateCaseId(n) + " " + std::string(q.O_DESCRIPTION.view()) + " " +
                                  std::string(q.H_ERRORDIAGNOSTIC.view());
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << label;
        EXPECT_EQ(q.O_RATECASEUSED.view(), rateCaseId(n)) << label;
        EXPECT_GT(+q.O_POSTAGE, 0.0) << label;
        EXPECT_EQ(+q.O_STATUSINDICATORSA & 3, 0) << label;
    }
}

}  // namespace qm::tariff::parcel_fixture
