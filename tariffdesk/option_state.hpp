#pragma once
// The option state of the main window: what the option routines make of the visible choices
// and the rate computation reads into the rate query. The window owns one for its life; the
// routines write it, TariffDeskWindow::ComputeRate reads it.
//
// Values bound to controls (the weight and zone entries, the dimensions, every check box, the
// chosen radio of an option and tab of a sheet) are not here: they are the controls' own and
// are read and set through the window (window.value("?NZONE"), window.choice("?OPTWEIGHT")).

#include <array>
#include <cstdint>

#include "platform/runtime/fixed_text.hpp"

namespace qm::tariffdesk {

struct OptionState {
    // The six coded parameters as their decimal code texts, left-aligned; blank when not set.
    rt::FixedText<5> priceType;
    rt::FixedText<5> mailClass;
    rt::FixedText<5> mailPiece;
    rt::FixedText<5> mailPrep;
    rt::FixedText<5> mailSort;
    rt::FixedText<5> mailEntry;
    int32_t indicatorsA = 0;     // OR-ed into I_BINARYINDICATORSA at computation
    int32_t indicatorsB = 0;     // OR-ed into I_BINARYINDICATORSB
    int32_t mailingDate = 0;     // runtime day number
    uint8_t newestForToday = 0;  // 1: "Today" rates on the newest rate case, none serves today
    int16_t dimMode = 0;         // 0 none, 1..7 the size-priced routines
    double weightLbs = 1;        // the weight as kept in pounds
    double weightOz = 2;         // the weight as kept in ounces
    uint8_t rateTypeFirst = 1;
    uint8_t rateTypeSecond = 0;
    uint8_t simpleSamplesTab = 0;  // 1 while the Simple Samples tab is current: no rating
    uint8_t lastPmCommercial = 0;
    uint8_t lastPmRetail = 0;
    std::array<double, 3> dimWeightSet{12, 12, 12};  // length, width, height in inches
    std::array<double, 3> cubicSet{6, 6, 6};
    uint8_t simpSampRateType = 0;  // 0 none, 1 regular targeted .. 4 nonprofit every door
    int32_t simpSampVolume = 0;    // the lower bound of the chosen volume band
};

}  // namespace qm::tariffdesk
