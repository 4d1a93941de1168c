#pragma once
// What the Marketing Mail family (Standard Mail before RATE019) shares between its entry and
// its three shapes: the work bits the entry and the shapes set, the weights of the family, the
// entry's rate-case variants, and the sort and entry words. The entry (marketing_mail.cpp)
// checks the piece, sets the rating weight and hands it by shape to rateLetter, rateFlat or
// rateParcel; each shape checks its codes, looks the rates up and adds its own items, and the
// entry then sums the postage.

#include <cstdint>
#include <span>
#include <string_view>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff::marketing {

// Bits of W_BINARYWORKINDICATORS; the family only ever adds them.
inline constexpr int32_t kNonprofitBit = 2;
inline constexpr int32_t kAutomationLetterBit = 4;
inline constexpr int32_t kMachinableBit = 8;
inline constexpr int32_t kPieceRateOnlyBit = 16;

// The item of the Full-Service Intelligent Mail discount (indicator_a::kFullService).
inline constexpr int16_t kFullServiceItem = 5;

// Weights in ounces.
inline constexpr double kMaxWeight = 15.999;
inline constexpr double kFourOunces = 4.0;
inline constexpr double kThreeAndHalfOunces = 3.5;
inline constexpr double kThreePointThreeOunces = 3.3;

// The entry of one generation of rate cases (cMarketingMail015, 018, 028 and their same-code
// classes).
struct FamilyVariant {
    int first_rate_case;
    std::string_view title;
    double minimum_weight;
    bool piece_rate_by_shape;  // else 3.3 ounces for every piece
};
const FamilyVariant& familyVariant(const cRateCase& rc);

// The weight up to which the piece pays the piece price only.
double pieceRateMaxWeight(const cRateCase& rc, const TYPRTQUERYDATA& q);

inline bool isNonprofit(const cRateCase& rc, const TYPRTQUERYDATA& q) {
    return rc.TestWorkIndicator(q, kNonprofitBit);
}
inline bool isPieceRateOnly(const cRateCase& rc, const TYPRTQUERYDATA& q) {
    return rc.TestWorkIndicator(q, kPieceRateOnlyBit);
}
inline bool isMachinable(const cRateCase& rc, const TYPRTQUERYDATA& q) {
    return rc.TestWorkIndicator(q, kMachinableBit);
}

// A sort a shape accepts, its word in the description, and whether it is a carrier-route sort.
struct SortWord {
    int code;
    std::string_view text;
    bool carrier_route = false;
};
// The sorts that letters and flats both accept: 3-Digit and finer, and carrier route.
std::span<const SortWord> sharedSorts();
// The row of the sort in the shape's lists (tried in order), or nullptr.
const SortWord* findSort(std::span<const std::span<const SortWord>> lists, std::string_view sort);

// ", <word>"; an empty word appends nothing.
void appendQualifierIfAny(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view word);

// The entry word (601 none, 602 "DNDC", 603 "DSCF", 604 "DDU", and 612 "DFSS" where `dfss`),
// else -14.
bool appendEntryWord(const cRateCase& rc, TYPRTQUERYDATA& q, bool dfss);

// The shapes. Each leaves a negative completion code when it refuses, else 1 with the piece
// rate (and pound rate) in the query and its items added.
bool rateLetter(const cRateCase& rc, TYPRTQUERYDATA& q);
bool rateFlat(const cRateCase& rc, TYPRTQUERYDATA& q);
bool rateParcel(const cRateCase& rc, TYPRTQUERYDATA& q);

}  // namespace qm::tariff::marketing
