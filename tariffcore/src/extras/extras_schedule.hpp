#pragma once
// What sets the extra services of one rate case apart: the fees of its fee schedule and the
// few rules that changed over the years, as one record per rate case from RATE016 on. The
// records stand oldest first; each serves its own rate case and those after it up to the next
// record's (RATE019 takes the row of RATE019-020, RATE022 that of RATE022-023).

#include <optional>
#include <span>

#include "tariffcore/src/core/rate_case.hpp"

namespace qm::tariff::extras {

// Fees in dollars, by item code of the extras list.
struct FeeTable {
    double registered;                    // 30: no declared value
    double registeredValue[3];            // 31: up to 100.00, 500.00, 1,000.00
    double registeredPerThousand;         // 31 above 1,000.00 and 32: per started 1,000.00
    double registeredCod;                 // 33
    double restrictedLower;               // 34: mail classes 210-215, COD, Registered, ...
    double restrictedHigher;              // 34: Certified Priority Mail, First-Class ...
    double returnReceiptPaper;            // 37
    double returnReceiptElectronic;       // 38
    double signConfRetail;                // 39
    double signConfElectronic;            // 40
    double certified;                     // 41
    double adultWithCertified;            // 42
    double adultFull;                     // 42
    double adultRestrictedWithCertified;  // 43
    double adultRestrictedFull;           // 43
    double insured[7];                    // 44: up to 50, 100, 200, 300, 400, 500, 600
    double insuredPerHundred;             // 44: per started 100.00 above 600.00
    std::optional<double> merchandise;    // 46: Return Receipt for Merchandise, where offered
    double fragile;                       // 47
    double cod50;                         // 48: up to 50.00
    double cod100;                        // 48: up to 100.00
    double codPerHundred;                 // 48: per started 100.00 above 100.00
    double trackingMarketing;             // 50: electronic tracking of Marketing Mail parcels
};

struct ExtrasRateCase {
    int first_rate_case;
    FeeTable fees;
    // Special Handling - Fragile may be chosen for the classes that take it.
    bool fragileOffered;
    // Nonstandard fees and USPS Tracking Plus exist (rules, setup, availability, fees).
    bool nonstandardAndTrackingPlus;
    // Marketing Mail pieces of classes 207 and 208 take electronic tracking at the Marketing
    // Mail fee, and parcels of 205 and 207 (piece 338) may have it (before: only class 206
    // with piece 304 pays for tracking; 205 and 207 have no extra services).
    bool marketingTracking;
    // Priority Mail other than Commercial Plus includes 100.00 of insurance (before: 50.00).
    bool priorityIncludes100;
    // Priority Mail and Critical Mail at Commercial Base list the included insurance as item
    // 36 (before: 35).
    bool commercialBaseIncludes100;
};

// The record serving rate case `rc`, or nullptr before RATE016.
const ExtrasRateCase* extrasRateCaseOf(const cRateCase& rc);

}  // namespace qm::tariff::extras
