/*
 * Checks the rounding, cubic tier and dimensional weight helpers by calling them directly on a
 * hand-built query, with no table lookup or full rating around them. Each case starts from
 * piece(), which fills the output fields with known values, and small wrappers then add an
 * indicator or a given weight. After the call a test compares the return value or the query's
 * fields, so it sees both what a helper wrote and what it left alone. The expected numbers follow
 * from the piece's dimensions in inches, its zone and the rule in force.
 */
#include <gtest/gtest.h>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/families/dim_weight.hpp"

namespace qm::tariff {
namespace {

// A value no helper writes, so that a test sees whether a field was touched.
constexpr double kUntouched = -7.5;

struct Dims {
    double length, width, height;
};

// The completion code starts at 1, so a refusal shows as a changed code. rated stands for the
// weight already found before the dimensional step, which may replace it. The default zone 5 lies
// outside the low zones, so the 194 rule applies unless a case names another zone.
TYPRTQUERYDATA piece(const char* code, Dims d, double rated = 1.0, int16_t zone = 5) {
    TYPRTQUERYDATA q{};
    q.H_COMPLETIONCODE = 1;
    q.I_MAILPIECE = code;
    q.I_DIM_LENGTH = d.length;
    q.I_DIM_WIDTH = d.width;
    q.I_DIM_HEIGHT = d.height;
    q.I_ZONE = zone;
    q.I_ZONECODE = 2;
    q.O_EFFECTIVEWEIGHT = rated;
    q.O_CUBICRANGE = kUntouched;
    q.O_DIM_EFFECTIVEVOLUME = kUntouched;
    return q;
}

const cRateCase& rc28() {
    return *rateCase(28);
}

// The pairs 10.7499 to 10.75 and 10.7494 to 10.5 show that a value is first rounded to thousandths
// and then cut to a quarter, which absorbs small measuring noise. Negative input loses its whole
// fraction towards zero, so -3.6 gives -3.0 and not -3.5. Quarters are exact in binary, so exact
// comparison holds.
TEST(DimWeight, RoundDownQuarterInch) {
    struct C {
        double in, out;
    };
    for (const C c : {C{10.74, 10.5}, C{10.75, 10.75}, C{10.5, 10.5}, C{12, 12}, C{10.7499, 10.75},
                      C{10.7494, 10.5}, C{10.2499, 10.25}, C{10.249, 10.0}, C{0.3, 0.25},
                      C{0.2, 0.0}, C{0.999, 0.75}, C{0, 0}, C{-3.6, -3.0}, C{-0.9, 0.0}}) {
        EXPECT_EQ(RoundDownQuarterInch(c.in), c.out) << c.in;
    }
}

// Sides are cut to quarter inches first, and the tier is the volume over 1728 rounded up to a
// tenth: 180 / 1728 is 0.104, so 0.2. A volume of 0 still gets the lowest tier. The tier count
// sets the limit: 900 cubic inches needs tier 0.6, refused with 5 tiers and accepted with 10.
TEST(DimWeight, CubicTiers) {
    struct C {
        Dims dims;
        int tiers;
        int32_t code;
        double tier;  // kUntouched when refused
    };
    const C cases[] = {
        {{9.6, 6, 3}, 5, 1, 0.1},              // 9.5 x 6 x 3 = 171
        {{12, 12, 1.25}, 5, 1, 0.2},           // 180
        {{12, 12, 3.5}, 5, 1, 0.3},            // 504
        {{12, 12, 4.7}, 5, 1, 0.4},            // 12 x 12 x 4.5 = 648
        {{12, 12, 6}, 5, 1, 0.5},              // 864, the top of the top tier
        {{12, 12, 6.2}, 5, 1, 0.5},            // 6.2 counts as 6
        {{12, 12, 6.25}, 5, -23, kUntouched},  // 900
        {{0, 0, 0}, 5, 1, 0.1},
        {{12, 12, 6.25}, 10, 1, 0.6},
        {{12, 12, 12}, 10, 1, 1.0},  // 1728
        {{12, 12, 12.25}, 10, -23, kUntouched},
    };
    for (const C& c : cases) {
        TYPRTQUERYDATA q = piece("317", c.dims);
        CubicTier(rc28(), q, c.tiers);
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << c.dims.height;
        EXPECT_EQ(+q.O_CUBICRANGE, c.tier) << c.dims.height;
        EXPECT_EQ(+q.O_DIM_EFFECTIVEVOLUME, kUntouched);
    }
}

// These sides make 27000 cubic inches, far above the 1728 that ten tiers reach, so completing with
// 1 shows that a given tier bypasses the measurements. 0.37 also comes back without rounding to a
// tenth.
TEST(DimWeight, GivenCubicTierIsTakenAsItIs) {
    TYPRTQUERYDATA q = piece("316", {30, 30, 30});
    q.I_BINARYINDICATORSB = indicator_b::kGivenCubicTier;
    q.IX_VOLUMETRICWEIGHT = 0.37;
    CubicTier(rc28(), q, kPriorityCubicTiers);
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(+q.O_CUBICRANGE, 0.37);
}

// replaced is both the expected return value and the condition for the status flag; volume stays
// kUntouched where the step stops before measuring.
struct DimCase {
    const char* name;
    TYPRTQUERYDATA q;
    DimWeightRule rule;
    bool replaced;
    double rated;
    double volume;
};

TYPRTQUERYDATA nonRectangular(TYPRTQUERYDATA q) {
    q.I_BINARYINDICATORSA = indicator_a::kNonRectangular;
    return q;
}

// IX_VOLUMETRICWEIGHT also carries a given cubic tier; the indicator set here makes it count as
// pounds.
TYPRTQUERYDATA given(TYPRTQUERYDATA q, double pounds) {
    q.I_BINARYINDICATORSB = indicator_b::kGivenDimWeight;
    q.IX_VOLUMETRICWEIGHT = pounds;
    return q;
}

// Sides go to the nearest inch with halves up, so 12 x 12 x 12.5 measures 1872 cubic inches; 1872
// / 166 is 11.3, rated as 12 pounds. At exactly 1728 the weight stays, although 1728 / 166 would
// give 11, and the volume is still recorded. A piece that is not rectangular counts 0.785 of its
// volume before that threshold is tested: 1872 becomes 1469.52 and changes nothing.
TEST(DimWeight, MeasuredAndGivenWeights) {
    const DimWeightRule by166 = kDimWeightBy166;
    const DimWeightRule by194 = kDimWeightBy194OutsideLowZones;
    const DimCase cases[] = {
        {"one cubic foot", piece("304", {12, 12, 12}), by166, false, 1, 1728},
        {"half inch goes up", piece("304", {12, 12, 12.5}), by166, true, 12, 1872},
        {"under half inch goes down", piece("304", {12, 12, 12.49}), by166, false, 1, 1728},
        {"not rectangular", nonRectangular(piece("304", {12, 12, 12.5})), by166, false, 1,
         1872 * 0.785},
        {"capped at 70", piece("304", {30, 30, 30}), by166, true, 70, 27000},
        {"equal keeps the weight", piece("304", {12, 12, 12.5}, 12), by166, false, 12, 1872},
        {"one pound lighter", piece("304", {12, 12, 12.5}, 11), by166, true, 12, 1872},
        {"large envelope never", piece("305", {30, 30, 30}), by166, false, 1, kUntouched},
        {"cubic parcel never", piece("317", {30, 30, 30}), by166, false, 1, kUntouched},
        // A given weight counts only when it is larger, in whole pounds up to 70.
        {"given, lighter", given(piece("304", {30, 30, 30}, 10), 3.0), by166, false, 10,
         kUntouched},
        {"given, heavier", given(piece("304", {1, 1, 1}, 10), 30.2), by166, true, 31, kUntouched},
        {"given, above 70", given(piece("304", {1, 1, 1}, 10), 95), by166, true, 70, kUntouched},
        {"given, huge", given(piece("304", {1, 1, 1}, 10), 1e300), by166, true, 70, kUntouched},
        {"given, negative", given(piece("304", {1, 1, 1}, 1), -5), by166, false, 1, kUntouched},
        // The older rule: divisor 194, and nothing in zones 0 to 4.
        {"194 zone 4", piece("304", {14, 14, 14}, 5, 4), by194, false, 5, kUntouched},
        {"194 zone 5", piece("304", {14, 14, 14}, 5, 5), by194, true, 15, 2744},
        {"194 zone 0", piece("304", {14, 14, 14}, 5, 0), by194, false, 5, kUntouched},
        {"194 zone 9", piece("304", {20, 12, 12}, 5, 9), by194, true, 15, 2880},
        {"194 not rectangular", nonRectangular(piece("304", {14, 14, 14}, 5, 5)), by194, true, 12,
         2744 * 0.785},
        {"194 given in zone 2", given(piece("304", {1, 1, 1}, 5, 2), 30), by194, false, 5,
         kUntouched},
        {"194 given in zone 6", given(piece("304", {1, 1, 1}, 5, 6), 30), by194, true, 30,
         kUntouched},
        {"166 zone 4", piece("304", {14, 14, 14}, 5, 4), by166, true, 17, 2744},
    };
    for (const DimCase& c : cases) {
        // DimWeight writes into its query, so each const case is copied first.
        TYPRTQUERYDATA q = c.q;
        EXPECT_EQ(DimWeight(rc28(), q, c.rule), c.replaced) << c.name;
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, c.rated) << c.name;
        EXPECT_EQ(+q.O_DIM_EFFECTIVEVOLUME, c.volume) << c.name;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, c.replaced ? status::kDimensionalWeight : 0) << c.name;
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << c.name;
    }
}

}  // namespace
}  // namespace qm::tariff
