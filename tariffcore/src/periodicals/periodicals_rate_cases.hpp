#pragma once
// What sets the periodicals rating of one rate case apart from another, as one row of data per
// rate case from RATE018 on: the constants it returns to the caller, the in-county pound
// prices, and the code lists its checks accept. The rating itself (periodicals.hpp) has one
// body for all of them.

#include <cstdint>
#include <span>

namespace qm::tariff {

using PeriodicalsCodes = std::span<const int>;

// Returned to the caller as they stand; no part of the engine reads them.
struct PeriodicalsConstants {
    double rideAlongPerPiece;
    double rideAlongPerFirmBundle;
    double nonAdvertAdjustmentFactor;
    double dduDiscountInCountyPerPiece;
    double fsimComplianceDiscount;
    double dalDmlFee;
    double preferredDiscount;
};

// The codes a container line (mail class 220) may carry.
struct ContainerCodes {
    PeriodicalsCodes units;           // I_MAILPIECE
    PeriodicalsCodes entries;         // I_MAILENTRY
    PeriodicalsCodes palletLevels;    // I_MAILSORT of a pallet
    PeriodicalsCodes traySackLevels;  // I_MAILSORT of a tray/sack, sack or tray
};

// The codes a bundle line (mail class 219) may carry.
struct BundleCodes {
    PeriodicalsCodes containerLevels;  // I_MAILPREPARATION: the level of the holding container
    PeriodicalsCodes bundleLevels;     // I_MAILSORT
};

struct PeriodicalsRateCase {
    int number;  // 18 ... 28
    PeriodicalsConstants constants;
    double inCountyPoundDdu;    // O_PERPOUNDRATE of an in-county line entered at the DDU
    double inCountyPoundOther;  // ... entered anywhere else
    PeriodicalsCodes pieces;    // the shapes and units any line may carry
    PeriodicalsCodes outsideCountyEntries;  // destination entries keyed by their own code
    const ContainerCodes* containers;
    const BundleCodes* bundles;
};

// The first rate case that rates periodicals.
inline constexpr int kFirstPeriodicalsRateCase = 18;
inline constexpr int kPeriodicalsRateCaseCount = 11;  // RATE018 ... RATE028

// The row of rate case `number`, or nullptr when periodicals are not rated in it.
const PeriodicalsRateCase* periodicalsRateCaseOf(int number);

}  // namespace qm::tariff
