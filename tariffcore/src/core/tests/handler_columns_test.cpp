/*
 * Checks how chooseColumn turns a set of mail codes into a column, a fixed price or a refusal,
 * using small maps built at compile time. Each case pairs a map with codes; describe flattens the
 * resulting choice into one string, which is compared with the expected text. Two of the rule
 * arrays serve two maps each, so a different answer for the same codes comes from the map's
 * options alone.
 */
#include "tariffcore/src/core/handler_columns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::tariff {
namespace {

using P = CodeParam;

// A map shaped like the ones the handlers keep: preparation then sort, a rule limited to rate
// cases, a fixed price, an explicitly refused combination and a split price.
constexpr ColumnRule kSampleRules[] = {
    {.preparation = {402}, .sort = {509}, .column = "A:5DIG"},
    {.preparation = {402}, .sort = {510}, .last_rate_case = 18, .column = "A:3DIG"},
    {.preparation = {404}, .sort = {507, 511}, .column = "M:AADC"},
    {.preparation = {404}, .sort = {540}, .price = 0.10},
    {.preparation = {404}, .sort = {517}, .refusal = -10},
    {.preparation = {405},
     .sort = {507},
     .not_card = true,
     .column = "N:NONMACH",
     .split_base = "N:PRESORTED"},
};
// The refusal tells which code, taken in this order, left no rule standing. 403 with 509 fails at
// the preparation and gives -10; 402 with 507 passes the preparation and fails at the sort, giving
// -12. A card with 405 gives -10, since the only rule for 405 is closed to cards.
constexpr ColumnMap kSample{.rules = {kSampleRules}, .order = {P::Preparation, P::Sort}};

// Zones 1 and 2 share the first column, so four columns reach zone 5 and zone 7 has none. A
// constexpr rule may hold this address only because the constant has static storage.
constexpr ZoneColumns kToZoneFive{{"Z12", "Z3", "Z4", "Z5"}, 5};
// Only the 602 rule depends on the zone: entry 604 still gives DDU at zone 12.
constexpr ColumnRule kLimitedZoneRules[] = {{.entry = {602}, .zoned = &kToZoneFive},
                                            {.entry = {604}, .column = "DDU"}};
// The zero fill covers what is unlisted, so entry 605, or 602 at zone 7, costs 0.0. It does not
// cover an impossible zone: 602 at zone 12 is refused with -16.
constexpr ColumnMap kZeroFilled{.rules = {kLimitedZoneRules}, .unlisted_is_zero = true};
// Without the fill the same gaps are refusals: entry 605 gives -14, and 602 at zone 7 gives -16.
constexpr ColumnMap kRefusing{.rules = {kLimitedZoneRules}, .order = {P::Entry}};

// Bits outside the mask do not matter, so 1024 | 4 is still STAMPED. With 512 and 1024 both set,
// both rules hold and the array order decides for METERED.
constexpr ColumnRule kBitRules[] = {{.bits_mask = 512, .bits_want = 512, .column = "METERED"},
                                    {.bits_mask = 1024, .bits_want = 1024, .column = "STAMPED"}};
constexpr ColumnMap kBits{.rules = {kBitRules}, .order = {P::Indicators}};

constexpr ColumnRule kNumericRules[] = {{.preparation = {404}, .column = "MACH"}};
constexpr ColumnMap kNumeric{.rules = {kNumericRules},
                             .numeric_params = numericParam(P::Preparation)};
// Compared as text, " 404" is not 404 and gives -10, while kNumeric accepts it. Trailing blanks do
// no harm in a text compare: "509  " finds the 509 rule of kSample.
constexpr ColumnMap kText{.rules = {kNumericRules}};

// Each rule tests another code, so that a choice reads the codes one after the other and must
// tell each from the codes read before it.
constexpr ColumnRule kOneCodeEachRules[] = {{.sort = {507}, .column = "SORT"},
                                            {.piece = {301}, .column = "PIECE"},
                                            {.entry = {601}, .column = "ENTRY"},
                                            {.preparation = {402}, .column = "PREP"}};
// The case where no rule holds passes 301, the piece rule's code, as preparation, sort and entry.
// An answer of PIECE there would mean that a code was compared in the wrong place.
constexpr ColumnMap kOneCodeEach{.rules = {kOneCodeEachRules}};

// Puts kind and value into one string, so that a single comparison covers both. std::to_string
// writes six decimals, hence "price 0.100000" for 0.10.
std::string describe(const ColumnChoice& c) {
    switch (c.kind) {
        case ColumnChoice::Kind::Column:
            return std::string(c.column) +
                   (c.split_base.empty() ? "" : "/" + std::string(c.split_base));
        case ColumnChoice::Kind::Price:
            return "price " + std::to_string(c.price);
        case ColumnChoice::Kind::Refused:
            return "refused " + std::to_string(c.refusal);
    }
    // Reached only by a kind outside the three above; "?" matches no expected text, so such a
    // choice fails its case.
    return "?";
}

// The map must not be null, because the loop dereferences it. Codes that a case leaves out keep
// the defaults of ColumnCodes.
struct Case {
    const char* name;
    const ColumnMap* map;
    ColumnCodes codes;
    std::string expected;
};

// The cases sit on the edges of the limits: last_rate_case is inclusive, so 18 still gives A:3DIG
// and 19 does not, and zones 0 and 9 have a column where -1 and 10 are refused.
TEST(HandlerColumns, ChoosesTheFirstRuleThatHoldsOrRefusesByTheCodeWithoutColumn) {
    const std::vector<Case> cases = {
        {"text match",
         &kSample,
         {.preparation = "402", .sort = "509  ", .rate_case = 20},
         "A:5DIG"},
        {"rule limited to earlier rate cases",
         &kSample,
         {.preparation = "402", .sort = "510", .rate_case = 18},
         "A:3DIG"},
        {"same codes after the limit: sort has no column",
         &kSample,
         {.preparation = "402", .sort = "510", .rate_case = 19},
         "refused -12"},
        {"second code of a set", &kSample, {.preparation = "404", .sort = "511"}, "M:AADC"},
        {"fixed price", &kSample, {.preparation = "404", .sort = "540"}, "price 0.100000"},
        {"explicitly refused", &kSample, {.preparation = "404", .sort = "517"}, "refused -10"},
        {"unknown preparation", &kSample, {.preparation = "403", .sort = "509"}, "refused -10"},
        {"leading zero is another code",
         &kSample,
         {.preparation = "0402", .sort = "509"},
         "refused -10"},
        {"known preparation, unknown sort",
         &kSample,
         {.preparation = "402", .sort = "507"},
         "refused -12"},
        {"split price", &kSample, {.preparation = "405", .sort = "507"}, "N:NONMACH/N:PRESORTED"},
        {"card has no split price",
         &kSample,
         {.preparation = "405", .sort = "507", .card = true},
         "refused -10"},
        {"zone 0 takes zones 1 and 2", &kZoneMapShort, {.zone = 0}, "POSTAGE:Z12"},
        {"zone 2", &kZoneMapLong, {.zone = 2}, "POSTAGE:ZONESL12"},
        {"zone 3", &kZoneMapShort, {.zone = 3}, "POSTAGE:Z3"},
        {"zone 9", &kZoneMapLong, {.zone = 9}, "POSTAGE:ZONE9"},
        {"zone 10", &kZoneMapShort, {.zone = 10}, "refused -16"},
        {"negative zone", &kZoneMapShort, {.zone = -1}, "refused -16"},
        {"zone beyond the table's last zone is unlisted",
         &kZeroFilled,
         {.entry = "602", .zone = 7},
         "price 0.000000"},
        {"zone 5 of a table up to zone 5", &kZeroFilled, {.entry = "602", .zone = 5}, "Z5"},
        {"bad zone beats the zero fill", &kZeroFilled, {.entry = "602", .zone = 12}, "refused -16"},
        {"zone not read for another entry", &kZeroFilled, {.entry = "604", .zone = 12}, "DDU"},
        {"unlisted entry is zero", &kZeroFilled, {.entry = "605"}, "price 0.000000"},
        {"unlisted entry refused", &kRefusing, {.entry = "605"}, "refused -14"},
        {"listed entry, zone without column",
         &kRefusing,
         {.entry = "602", .zone = 7},
         "refused -16"},
        {"both bits: first rule", &kBits, {.indicators = 512 | 1024}, "METERED"},
        {"stamped", &kBits, {.indicators = 1024 | 4}, "STAMPED"},
        {"neither bit", &kBits, {.indicators = 4}, "refused -24"},
        {"numeric compare", &kNumeric, {.preparation = " 404"}, "MACH"},
        {"text compare", &kText, {.preparation = " 404"}, "refused -10"},
        {"each code its own: none holds",
         &kOneCodeEach,
         {.piece = "305", .preparation = "301", .sort = "301", .entry = "301"},
         "refused -14"},
        {"each code its own: the piece, read after the sort",
         &kOneCodeEach,
         {.piece = "301", .preparation = "305", .sort = "305", .entry = "305"},
         "PIECE"},
        {"each code its own: the entry",
         &kOneCodeEach,
         {.piece = "305", .preparation = "401", .sort = "506", .entry = "601"},
         "ENTRY"},
        {"each code its own: the preparation, read last",
         &kOneCodeEach,
         {.piece = "306", .preparation = "402", .sort = "508", .entry = "602"},
         "PREP"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing cases by
    // name.
    for (const Case& c : cases) {
        EXPECT_EQ(describe(chooseColumn(*c.map, c.codes)), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace qm::tariff
