/*
 * Keeps one constant row for each rate case from 18 to 28 and finds a row by its number. The rows
 * share their code lists and point to another set where a rate case accepts other codes, which
 * gives three groups: 18 alone, 19 to 24, and 25 on. Lists, code sets and rows are constexpr
 * objects at namespace scope, so the spans and pointers in a row stay valid for the whole run and
 * threads can read them without a lock.
 */
#include "tariffcore/src/periodicals/periodicals_rate_cases.hpp"
#include "tariffcore/mail_codes.hpp"

namespace qm::tariff {
namespace {

// Sacks (346) and trays (347) became units of their own with RATE025; until then a tray or a
// sack was one unit (345).
constexpr int kPieces[] = {piece::kLetter,
                           piece::kFlat,
                           piece::kParcel,
                           piece::kPeriodicalsBundle,
                           piece::kPeriodicalsPallet,
                           345};
// A line with unit 346 gets -8 under rate case 24 and passes the same check under 25.
constexpr int kPieces025[] = {piece::kLetter,
                              piece::kFlat,
                              piece::kParcel,
                              piece::kPeriodicalsBundle,
                              piece::kPeriodicalsPallet,
                              345,
                              347,
                              346};

// DFSS (612) was a destination entry of RATE018 alone.
constexpr int kOutsideCountyEntries[] = {entry::kDdu, entry::kDscf, entry::kDadc};
constexpr int kOutsideCountyEntries018[] = {entry::kDdu, entry::kDscf, entry::kDadc, entry::kDfss};

// The FSS levels (529 facility, 530 scheme) and the DFSS entry exist in RATE018 alone.
constexpr int kContainerUnits[] = {piece::kPeriodicalsPallet, 345};
constexpr int kContainerUnits025[] = {344, 345, 346, 347};
// kNone belongs here because a container entered at origin has a price too.
constexpr int kContainerEntries[] = {entry::kDdu, entry::kDscf, entry::kDadc, entry::kDndc,
                                     entry::kNone};
constexpr int kContainerEntries018[] = {entry::kDdu,  entry::kDscf, entry::kDfss,
                                        entry::kDadc, entry::kDndc, entry::kNone};
constexpr int kPalletLevels[] = {520, 509, 518, 513, 514};
constexpr int kPalletLevels018[] = {520, 509, 518, 529, 530, 513, 514};
// One level, 505, stands where the pallets have 520 and 509 apart, so a tray or sack of level 520
// is refused with -12.
constexpr int kTraySackLevels[] = {505, 518, 513, 514};
constexpr int kTraySackLevels018[] = {505, 518, 529, 530, 513, 514};

// The four lists have the same span type, so two of them in the wrong order would still compile;
// keep to the field order units, entries, pallet levels, tray and sack levels.
constexpr ContainerCodes kContainers018{kContainerUnits, kContainerEntries018, kPalletLevels018,
                                        kTraySackLevels018};
constexpr ContainerCodes kContainers019{kContainerUnits, kContainerEntries, kPalletLevels,
                                        kTraySackLevels};
constexpr ContainerCodes kContainers025{kContainerUnits025, kContainerEntries, kPalletLevels,
                                        kTraySackLevels};

constexpr int kBundleContainerLevels[] = {505, 509, 520, 518, 513, 514};
// Without 520 and 509, so in RATE018 a bundle in a container of level 509 is refused with -10.
constexpr int kBundleContainerLevels018[] = {505, 529, 530, 518, 513, 514};
constexpr int kBundleLevels[] = {519, 520, 509, 518, 513, 514};
// Has 530 but not 529: 529 can be the level of the holding container, not of the bundle.
constexpr int kBundleLevels018[] = {519, 520, 509, 530, 518, 513, 514};

constexpr BundleCodes kBundles018{kBundleContainerLevels018, kBundleLevels018};
constexpr BundleCodes kBundles019{kBundleContainerLevels, kBundleLevels};

constexpr double kFsim = 0.001;
constexpr double kDalDml = 0.0;
constexpr double kPreferred = 0.05;

// Takes the four values that change between rate cases and adds the three that do not. All are
// doubles, so swapped arguments would compile unnoticed.
constexpr PeriodicalsConstants constants(double perPiece, double perFirmBundle, double factor,
                                         double dduDiscount) {
    return {perPiece, perFirmBundle, factor, dduDiscount, kFsim, kDalDml, kPreferred};
}

// The two prices after the constants are the in-county pound prices, first at the DDU, then
// elsewhere: 0.154 and 0.201 for 18.
constexpr PeriodicalsRateCase kRateCases[] = {
    {18, constants(0.175, 0.195, 0.00108, 0.008), 0.154, 0.201, kPieces, kOutsideCountyEntries018,
     &kContainers018, &kBundles018},
    {19, constants(0.175, 0.202, 0.00109, 0.008), 0.154, 0.201, kPieces, kOutsideCountyEntries,
     &kContainers019, &kBundles019},
    {20, constants(0.175, 0.202, 0.00109, 0.008), 0.154, 0.201, kPieces, kOutsideCountyEntries,
     &kContainers019, &kBundles019},
    {21, constants(0.176, 0.207, 0.0011, 0.008), 0.156, 0.204, kPieces, kOutsideCountyEntries,
     &kContainers019, &kBundles019},
    {22, constants(0.178, 0.21, 0.00111, 0.008), 0.156, 0.204, kPieces, kOutsideCountyEntries,
     &kContainers019, &kBundles019},
    {23, constants(0.178, 0.21, 0.00111, 0.008), 0.156, 0.204, kPieces, kOutsideCountyEntries,
     &kContainers019, &kBundles019},
    {24, constants(0.179, 0.21, 0.00111, 0.008), 0.156, 0.204, kPieces, kOutsideCountyEntries,
     &kContainers019, &kBundles019},
    {25, constants(0.18, 0.21, 0.00112, 0.008), 0.156, 0.204, kPieces025, kOutsideCountyEntries,
     &kContainers025, &kBundles019},
    {26, constants(0.181, 0.21, 0.00112, 0.01), 0.156, 0.204, kPieces025, kOutsideCountyEntries,
     &kContainers025, &kBundles019},
    {27, constants(0.181, 0.21, 0.00112, 0.01), 0.156, 0.204, kPieces025, kOutsideCountyEntries,
     &kContainers025, &kBundles019},
    {28, constants(0.19, 0.22, 0.00112, 0.012), 0.156, 0.204, kPieces025, kOutsideCountyEntries,
     &kContainers025, &kBundles019},
};

}  // namespace

// Compares numbers instead of computing an index, so 17 or 29 ends in nullptr. The result points
// into the constant table and is not the caller's to free.
const PeriodicalsRateCase* periodicalsRateCaseOf(int number) {
    for (const PeriodicalsRateCase& rc : kRateCases) {
        if (rc.number == number) {
            return &rc;
        }
    }
    return nullptr;
}

}  // namespace qm::tariff
