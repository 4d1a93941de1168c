#pragma once
// The pure rules of the extra services: which bits, amounts and batch fees a set of checked
// services and a nonstandard-size class send to the engine, the nonstandard-size class of a
// piece, and the peak-season adjustment of a shown price.
//
//   ExtraInputs in = extraInputs({.checkedBits = 1024, .declaredValue = 0,
//                                 .nonstandardApplies = true, .nonstandardClass = 1,
//                                 .entryCode = 604});
//   // in.bits == 1024 | 32768, in.batch == 1, in.batchMask == 1 << 3 (L1, DDU)

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tariffdesk/options/option_tables.hpp"

namespace qm::tariffdesk::options {

inline constexpr int32_t kNonstandardFeeBit = 32768;

// The check boxes of the extra-services group with their bits, in the order the bits go out.
const std::vector<ExtraService>& extraServices();

struct ExtraRequest {
    int32_t checkedBits = 0;
    double declaredValue = 0;  // as the user typed them
    double codAmount = 0;
    bool nonstandardApplies = false;  // dimensions shown, from 01-09-2022, a class was found
    int nonstandardClass = 0;         // 1 (L1), 2 (L2), 4 (L4)
    int entryCode = 0;                // the option state's entry code (601 ...)
};

struct ExtraInputs {
    int32_t bits = 0;
    double declaredValue = 0;
    double codAmount = 0;
    uint8_t batch = 0;      // I_EXSVC_DMQPCALC: the fees are chosen by the mask
    int32_t batchMask = 0;  // I_EXSVC_NSTDFEE_TRCKPLS: bit 4 x class group + entry column
};

// The nonstandard-size fee travels in the batch form, so that the user's declared value and
// COD amount reach the engine as typed (the older form spent both entries on the fee).
ExtraInputs extraInputs(const ExtraRequest& request);

struct NonstandardSize {
    std::string_view text = "N/A";
    int number = 0;  // 0: no class
};
NonstandardSize nonstandardSize(double length, double width, double height);

// The peak season: 10-03-2021 through 12-25-2021.
bool inPeakSeason(int32_t mailingDate);
// The shown text, or the value plus the amount as a plain number when the text shows a
// non-zero price and the amount is not 0.
std::string peakAdjusted(const std::string& shown, double value, double amount);

}  // namespace qm::tariffdesk::options
