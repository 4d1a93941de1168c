#pragma once
// What the table handler tests share: rate and periodicals queries cleared as a host clears
// them, run through the table dispatch, and the outcomes a case expects of a lookup.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tps/status.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/table_dispatch.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_cases.hpp"

namespace qm::tariff::handler_fixture {

// The text a failed read of a missing row leaves in H_ERRORDIAGNOSTIC.
inline std::string missingRowText(std::string_view tag) {
    return "I/O Error: " + std::string(qm::tps::errorTextOf(qm::tps::kRecordNotFound)) +
           std::string(tag);
}

// A rate query as the families hand it to the table dispatch.
struct RateQuery {
    const char* mail_class = "201";
    int rate_case = 28;
    int16_t designator = 0;
    double lookup = 1.0;  // W_TABLELOOKUPVALUE, and O_EFFECTIVEWEIGHT
    const char* piece = "";
    const char* preparation = "";
    const char* sort = "";
    const char* entry = "";
    int16_t zone = 0;
    int32_t indicators = 0;  // I_BINARYINDICATORSA
    int32_t work_bits = 0;   // W_BINARYWORKINDICATORS
};

inline TYPRTQUERYDATA makeQuery(const RateQuery& r) {
    TYPRTQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    q.H_COMPLETIONCODE = 1;
    q.I_MAILCLASS = r.mail_class;
    q.O_RATECASEUSED = testkit::rateCaseId(r.rate_case);
    q.W_TPSRATETABLEDESIGNATION = r.designator;
    q.W_TABLELOOKUPVALUE = r.lookup;
    q.O_EFFECTIVEWEIGHT = r.lookup;
    q.I_MAILPIECE = r.piece;
    q.I_MAILPREPARATION = r.preparation;
    q.I_MAILSORT = r.sort;
    q.I_MAILENTRY = r.entry;
    q.I_ZONE = r.zone;
    q.I_ZONECODE = 2;
    q.I_BINARYINDICATORSA = r.indicators;
    q.W_BINARYWORKINDICATORS = r.work_bits;
    return q;
}

// A stale price that a lookup must overwrite or, when it refuses, leave alone: never passed
// off as a rate.
inline constexpr double kStalePrice = 9.99;

// What a lookup left: its result, the completion code, the prices, the status bits and the
// failure text.
struct Outcome {
    bool ok = false;
    int32_t code = 0;
    double piece = 0.0;
    double pound = 0.0;
    int32_t status = 0;
    std::string error;
};

template <class Query>
Outcome outcomeOf(bool ok, const Query& q) {
    return {ok,
            q.H_COMPLETIONCODE,
            q.O_PERPIECERATE,
            q.O_PERPOUNDRATE,
            q.O_STATUSINDICATORSA,
            q.H_ERRORDIAGNOSTIC.str()};
}

// Runs one rate query through the table dispatch, starting from stale prices.
inline Outcome lookUp(const RateQuery& r, TYPRTQUERYDATA* out = nullptr) {
    TYPRTQUERYDATA q = makeQuery(r);
    q.O_PERPIECERATE = kStalePrice;
    q.O_PERPOUNDRATE = kStalePrice;
    const bool ok = RateTableHandler(q);
    if (out != nullptr) {
        *out = q;
    }
    return outcomeOf(ok, q);
}

// What a case expects of a lookup.
struct Expect {
    enum class Kind { Price, Refused, MissingRow };
    Kind kind = Kind::Price;
    double piece = 0.0;          // Price: O_PERPIECERATE
    double pound = kStalePrice;  // Price: O_PERPOUNDRATE (stale unless the table has one)
    int32_t code = 0;            // Refused: the completion code
    std::string tag;             // MissingRow: the tag ending the failure text
};
inline Expect price(double piece, double pound = kStalePrice) {
    return {Expect::Kind::Price, piece, pound, 0, {}};
}
inline Expect refused(int32_t code) {
    return {Expect::Kind::Refused, 0.0, 0.0, code, {}};
}
inline Expect missingRow(std::string tag) {
    return {Expect::Kind::MissingRow, 0.0, 0.0, 0, std::move(tag)};
}

// Checks an outcome: a price is true with the completion code untouched (1); a refusal is
// false with its code and without a failure text; a missing row is -18 with the text of the
// table's tag. Neither of the last two touches the prices.
inline void expectOutcome(const Outcome& o, const Expect& e, const std::string& name) {
    switch (e.kind) {
        case Expect::Kind::Price:
            EXPECT_TRUE(o.ok) << name << ": code " << o.code << " " << o.error;
            EXPECT_EQ(o.code, 1) << name;
            EXPECT_DOUBLE_EQ(o.piece, e.piece) << name;
            EXPECT_DOUBLE_EQ(o.pound, e.pound) << name;
            // A price of 0.0 taken is no price, and the status bits say so.
            EXPECT_EQ((o.status & 1) != 0, e.piece == 0.0) << name << ": status " << o.status;
            EXPECT_EQ((o.status & 2) != 0, e.pound == 0.0) << name << ": status " << o.status;
            break;
        case Expect::Kind::Refused:
            EXPECT_FALSE(o.ok) << name;
            EXPECT_EQ(o.code, e.code) << name << " " << o.error;
            EXPECT_EQ(o.error, "") << name;
            EXPECT_DOUBLE_EQ(o.piece, kStalePrice) << name;
            EXPECT_DOUBLE_EQ(o.pound, kStalePrice) << name;
            break;
        case Expect::Kind::MissingRow:
            EXPECT_FALSE(o.ok) << name;
            EXPECT_EQ(o.code, -18) << name;
            EXPECT_EQ(o.error, missingRowText(e.tag)) << name;
            break;
    }
}

struct LookupCase {
    const char* name;
    RateQuery query;
    Expect expect;
};

inline void expectLookups(const std::vector<LookupCase>& cases) {
    for (const LookupCase& c : cases) {
        expectOutcome(lookUp(c.query), c.expect, c.name);
    }
}

}  // namespace qm::tariff::handler_fixture
