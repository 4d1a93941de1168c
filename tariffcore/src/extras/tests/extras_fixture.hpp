#pragma once
// Helpers of the extra-services tests: a rate query of one piece under one rate case with its
// extra-service inputs, and the extras list read back as (code, fee) pairs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/extras/extras_bits.hpp"
#include "tariffcore/src/extras/extras_computation.hpp"
#include "testkit/rate_cases.hpp"

namespace qm::tariff::extras::fixture {

struct Piece {
    int rateCase = 28;
    std::string_view mailClass = "204";
    std::string_view piece = "304";
    std::string_view priceType = "101";
    int32_t inputs = 0;
    double value = 0.0;
    double cod = 0.0;
    int32_t date = 0;  // 0: a day on which the rate case is in force
};

inline TYPRTQUERYDATA queryOf(const Piece& p) {
    TYPRTQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    q.H_COMPLETIONCODE = 1;
    q.H_EFFECTIVEDATE = p.date != 0 ? p.date : qm::testkit::dateIn(p.rateCase);
    q.H_PRICETYPE = p.priceType;
    q.I_MAILCLASS = p.mailClass;
    q.I_MAILPIECE = p.piece;
    q.I_EXSVC_INPUTINDICATORS = p.inputs;
    q.I_EXSVC_DECLAREDVALUE = p.value;
    q.I_EXSVC_CODAMOUNT = p.cod;
    return q;
}

inline const cRateCase& rc(int number) {
    return *qm::tariff::rateCase(number);
}

struct Item {
    int code;
    double fee;
    friend bool operator==(const Item& a, const Item& b) {
        return a.code == b.code && std::abs(a.fee - b.fee) < 1e-9;
    }
    friend std::ostream& operator<<(std::ostream& os, const Item& i) {
        return os << i.code << ":" << i.fee;
    }
};
using Items = std::vector<Item>;

inline Items itemsOf(const TYPRTQUERYDATA& q) {
    Items items;
    for (int i = 0; i < q.O_EXTRACOUNT; ++i) {
        items.push_back({q.O_EXTRACODE[i], q.O_EXTRARATE[i]});
    }
    return items;
}

// Runs the whole extras step on the piece as the dispatcher does, with the thread's
// compute-extras flag set to `flag` (1 leaves the zero-fee items out).
inline TYPRTQUERYDATA computed(const Piece& p, uint8_t flag = 1, uint8_t batch = 0,
                               int32_t batchBits = 0) {
    TYPRTQUERYDATA q = queryOf(p);
    q.I_EXSVC_DMQPCALC = batch;
    q.I_EXSVC_NSTDFEE_TRCKPLS = batchBits;
    SetExtrasFlag(flag);
    const cRateCase& c = rc(p.rateCase);
    EXPECT_TRUE(ComputeExtras(c, *extrasRateCaseOf(c), q, true));
    return q;
}

}  // namespace qm::tariff::extras::fixture
