#include "tariffcore/src/families/dim_weight.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/number_helpers.hpp"

namespace qm::tariff {
namespace {

constexpr double kTierStep = 1728.0 / 10.0;  // one tenth of a cubic foot, in cubic inches
constexpr double kCubicFoot = 1728.0;        // volumes up to this get no dimensional weight
constexpr double kNonRectangularFactor = 0.785;
constexpr double kMaximumDimWeight = 70.0;

// A dimension at the nearest whole inch, a half inch going up. A dimension too large for the
// decimal rounding has no fraction worth rounding.
double wholeInches(double inches) {
    return RoundUpDecimal(0, inches).value_or(inches);
}

// A weight rounded up to a whole pound and held at most at 70; nothing (0) for a weight that is
// not above 0.
double wholePoundsCapped(double pounds) {
    if (!(pounds > 0.0)) {
        return 0.0;
    }
    if (pounds >= kMaximumDimWeight) {
        return kMaximumDimWeight;
    }
    return std::min(RoundUpReal(0, pounds).value_or(kMaximumDimWeight), kMaximumDimWeight);
}

}  // namespace

double RoundDownQuarterInch(double inches) {
    const std::optional<double> held = RoundUpDecimal(3, inches);
    if (!held) {
        return std::trunc(inches);
    }
    // In thousandths, so that 10.75 is exactly three quarters past 10.
    const long long thousandths = std::llround(*held * 1000.0);
    const long long whole = thousandths / 1000;
    const long long fraction = thousandths % 1000;
    long long quarters = 0;
    if (fraction >= 750) {
        quarters = 750;
    } else if (fraction >= 500) {
        quarters = 500;
    } else if (fraction >= 250) {
        quarters = 250;
    }
    return static_cast<double>(whole) + static_cast<double>(quarters) / 1000.0;
}

void CubicTier(const cRateCase& rc, TYPRTQUERYDATA& q, int topTier) {
    if (rc.TestIndicatorB(q, indicator_b::kGivenCubicTier)) {
        q.O_CUBICRANGE = q.IX_VOLUMETRICWEIGHT;
        return;
    }
    const double volume = RoundDownQuarterInch(q.I_DIM_LENGTH) *
                          RoundDownQuarterInch(q.I_DIM_WIDTH) *
                          RoundDownQuarterInch(q.I_DIM_HEIGHT);
    for (int k = 1; k <= topTier; ++k) {
        if (volume <= k * kTierStep) {
            q.O_CUBICRANGE = k / 10.0;
            return;
        }
    }
    q.H_COMPLETIONCODE = kNoCubicTier;
}

bool DimWeight(const cRateCase& rc, TYPRTQUERYDATA& q, const DimWeightRule& rule) {
    if (!codeIs(q.I_MAILPIECE.raw(), piece::kParcel)) {
        return false;
    }
    if (rule.lowZonesExempt && q.I_ZONE >= 0 && q.I_ZONE <= 4) {
        return false;
    }
    double pounds = 0.0;
    if (rc.TestIndicatorB(q, indicator_b::kGivenDimWeight)) {
        pounds = wholePoundsCapped(q.IX_VOLUMETRICWEIGHT);
    } else {
        double volume =
            wholeInches(q.I_DIM_LENGTH) * wholeInches(q.I_DIM_WIDTH) * wholeInches(q.I_DIM_HEIGHT);
        if (rc.TestIndicatorA(q, indicator_a::kNonRectangular)) {
            volume *= kNonRectangularFactor;
        }
        q.O_DIM_EFFECTIVEVOLUME = volume;
        if (volume > kCubicFoot) {
            pounds = wholePoundsCapped(volume / rule.divisor);
        }
    }
    if (!(pounds > q.O_EFFECTIVEWEIGHT)) {
        return false;
    }
    q.O_EFFECTIVEWEIGHT = pounds;
    rc.SetStatus(q, status::kDimensionalWeight);
    return true;
}

}  // namespace qm::tariff
