#pragma once
// A rate query as a calculator hands it to the engine: cleared, version 6 and size 1557, then
// the inputs of one piece.
//   Piece p;  p.mailClass = "204";  p.weight = 2.5;
//   TYPRTQUERYDATA q = query(p);

#include <cstdint>
#include <string_view>

#include "tariffcore/rate_groups.h"
#include "testkit/rate_cases.hpp"

namespace qm::testkit {

struct Piece {
    int32_t date = day(3, 1, 2023);
    std::string_view priceType = "101";
    std::string_view mailClass = "209";
    std::string_view piece = "304";
    std::string_view preparation = "401";
    std::string_view sort = "506";
    std::string_view entry = "601";
    double weight = 1.0;
    uint8_t weightCode = 3;
};

inline TYPRTQUERYDATA query(const Piece& p) {
    TYPRTQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    q.H_EFFECTIVEDATE = p.date;
    q.H_PRICETYPE = p.priceType;
    q.I_MAILCLASS = p.mailClass;
    q.I_MAILPIECE = p.piece;
    q.I_MAILPREPARATION = p.preparation;
    q.I_MAILSORT = p.sort;
    q.I_MAILENTRY = p.entry;
    q.I_WEIGHT = p.weight;
    q.I_WEIGHTCODE = p.weightCode;
    return q;
}

}  // namespace qm::testkit
