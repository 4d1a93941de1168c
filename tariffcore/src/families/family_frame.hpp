#pragma once
// The common frame of the mail-class families: the steps every family takes in the same order
// (title, price type, piece, qualifiers, weight unit, limits, rated weight, designator, rate,
// postage) as small functions over the query and the rate case's base object, and code tables
// that map a coded parameter to the text the description shows for it. A family is then its
// code tables, its constants and the order in which it calls these steps, and has one row,
// with its mail classes, in families/family_list.cpp.
//
// Every step that can fail sets the completion code (or keeps the one a base method set) and
// returns false; the family then returns false at once, leaving what earlier steps wrote.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/core/rate_case_tables.hpp"

namespace qm::tariff {

// A code a family accepts and the text it appends for it.
struct CodeText {
    int code;
    std::string_view text;
};

// The row of `codes` whose code the field holds (compared as text), or nullptr.
const CodeText* findCode(std::span<const CodeText> codes, std::string_view field);

// The row of a family's table of rate cases that is in force for the rate case `rc`. The rows
// stand oldest first, each holding from its member first_rate_case until the next row's; the
// first row serves any rate case before it. Each such table is checked beside it with
// stepsUpTo (src/core/rate_case_tables.hpp).
template <class Row, size_t N>
const Row& rateCaseRow(const Row (&rows)[N], const cRateCase& rc) {
    // The last row that holds from the rate case on, looked for from the newest rows, which
    // most ratings take.
    for (size_t i = N; i-- > 0;) {
        if (rows[i].first_rate_case <= rc.number()) {
            return rows[i];
        }
    }
    return rows[0];
}

// Sets the completion code and returns false, for `return refuse(q, -9);`.
bool refuse(TYPRTQUERYDATA& q, int32_t code);

// Step 1: the family's title replaces the description.
void setTitle(TYPRTQUERYDATA& q, std::string_view title);
// Step 2: " <price text>:".
void appendPriceText(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view priceText);
// Steps 3 and flags: " <word>".
void appendWord(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view word);
// Steps 4 and 5: ", <qualifier>" (a qualifier that begins with a blank keeps it).
void appendQualifier(const cRateCase& rc, TYPRTQUERYDATA& q, std::string_view qualifier);

// Step 6: the family's weight unit, else -3.
bool requireWeightUnit(TYPRTQUERYDATA& q, uint8_t unit);

// Steps 7 and 8 of the families that rate in pounds: the limits, the weight rounded half up at
// four decimals into O_EFFECTIVEWEIGHT (a weight too large to round: -20; a negative or
// unreadable one: -3), the range check on that weight, then the rate step by RoundUpPounds.
bool ratePoundWeight(const cRateCase& rc, TYPRTQUERYDATA& q, double minimum, double maximum,
                     bool halfPound);

// Step 5 of a zoned family: the zone text appended with ","; false when ZoneText refused the
// zone code (-16).
bool appendZoneText(const cRateCase& rc, TYPRTQUERYDATA& q);

// An oversized parcel (indicator_a::kOversize, over 108 inches) is priced from the table's
// row 999.
inline constexpr double kOversizedRow = 999.0;
// The designator a package-services family holds until it has chosen its table.
inline constexpr int16_t kPackageServicesUndefined = 500;
// The mark of a parcel as a flag: " (Oversized > 108\")" for an oversized parcel, else
// " (Balloon > 84\")" for a balloon. A family that refuses balloons passes its code as
// `balloonRefusal` (0: none); a balloon that is not oversized then sets it and gives false.
// The marks' texts differ by family: Retail Ground and Parcel Return close them twice.
struct ParcelMarkTexts {
    std::string_view oversized;
    std::string_view balloon;
};
inline constexpr ParcelMarkTexts kParcelMarks{"(Oversized > 108\")", "(Balloon > 84\")"};
inline constexpr ParcelMarkTexts kDoubleClosedParcelMarks{"(Oversized > 108\"))",
                                                          "(Balloon > 84\"))"};
bool appendParcelMark(const cRateCase& rc, TYPRTQUERYDATA& q, int32_t balloonRefusal,
                      const ParcelMarkTexts& texts = kParcelMarks);
// The lookup value of a parcel: `key`, or the row 999 for an oversized parcel.
double parcelLookupValue(const cRateCase& rc, const TYPRTQUERYDATA& q, double key);

// Steps 10 to 12: the table's designator, the lookup value, and the rate lookup.
bool lookupRate(const cRateCase& rc, TYPRTQUERYDATA& q, int16_t designator, double lookupValue);

// Step 14, one surcharge item: its fee joins O_SURCHARGEPOSTAGE and the extras list (a fee of 0
// is listed too).
void addSurchargeItem(const cRateCase& rc, TYPRTQUERYDATA& q, int16_t item, double fee);

// W_BINARYWORKINDICATORS: the price is one the IMpb non-compliance fee applies to (for a
// piece marked indicator_a::kImpbNonCompliant).
inline constexpr int32_t kImpbPriceWorkBit = 1;
inline constexpr int16_t kImpbItem = 4;
// Item 4, the IMpb non-compliance fee of the rate case, when the price is one the fee applies to
// and the piece does not comply.
void addImpbItem(const cRateCase& rc, TYPRTQUERYDATA& q);

// The 2020 peak season: mailing dates (H_EFFECTIVEDATE) from 10-18-2020 to 12-26-2020, both
// days included.
bool inPeakSeason2020(const TYPRTQUERYDATA& q);
// In the 2020 peak season the per-piece rate rises by `amount`, unless the table held no price
// for the piece (status bit 1).
void raiseInPeakSeason2020(const cRateCase& rc, TYPRTQUERYDATA& q, double amount);

// Steps 13 and 15 of a family priced per piece: the postage is the per-piece rate plus the
// surcharges; success.
bool finishPerPiece(TYPRTQUERYDATA& q);
// Step 15 of a family that set O_PERPIECEPOSTAGE itself (a split price): the postage is that
// per-piece postage plus the surcharges; success.
bool finishWithPiecePostage(TYPRTQUERYDATA& q);

}  // namespace qm::tariff
