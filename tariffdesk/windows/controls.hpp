#pragma once
// The controls the main window's frame addresses, each named once: the routines' names it
// shares (options::label) and its own. kAll lists every name the window uses, so that a test
// finds each one among the controls its table makes.

#include <string_view>

#include "tariffdesk/options/labels.hpp"

namespace qm::tariffdesk::control {

using namespace options::label;

// Tabs and results.
inline constexpr std::string_view kTabRetail = "?TAB1";
inline constexpr std::string_view kTabCommercial = "?TAB8";
inline constexpr std::string_view kDimResult = "?DIM:RESULT";
inline constexpr std::string_view kPerPieceRate = "?SPERPIECEPRICE";
inline constexpr std::string_view kPerPoundRate = "?SPERPOUNDPRICE";
inline constexpr std::string_view kPerPiecePostage = "?SPERPIECERESULT";
inline constexpr std::string_view kPerPoundPostage = "?SPERPOUNDRESULT";
inline constexpr std::string_view kExtrasPostage = "?SEXTRASRESULT";
inline constexpr std::string_view kPostage = "?SPOSTAGE";
inline constexpr std::string_view kFeeToAdd = "?PRMP:POSTAGE:TOADD";
inline constexpr std::string_view kEffectiveWeightLine = "?PRMP:EFFECTIVEWEIGHT";
inline constexpr std::string_view kMinimumWeightLine = "?PRMP:MINWEIGHT";
inline constexpr std::string_view kMaximumWeightLine = "?PRMP:MAXWEIGHT";
inline constexpr std::string_view kQueryParamsList = "?LSTT3:QUERYPARAMS";
inline constexpr std::string_view kExtrasList = "?LSTT3:EXTRAS";
inline constexpr std::string_view kSamplesPreparation = "?HILEVELPREP";
inline constexpr std::string_view kSamplesPieceType = "?PIECETYPE";
inline constexpr std::string_view kSamplesContainer = "?PREPARATION";
inline constexpr std::string_view kSamplesEntry = "?ENTRY";
inline constexpr std::string_view kDisplayRateTable = "?BTNDISPLAYRATETABLE";
inline constexpr std::string_view kPrintRateTable = "?BTNPRINTRATETABLE";
inline constexpr std::string_view kPeriodicals = "?BTNPERIODICALS";
inline constexpr std::string_view kClose = "?CLOSE";

// The six result texts, in the order the computation fills them.
inline constexpr std::string_view kResultTexts[] = {
    kPerPieceRate, kPerPoundRate, kPerPiecePostage, kPerPoundPostage, kExtrasPostage, kPostage};

// The tabs of the general sheet, the radios of the weight unit and of the mailing date.
namespace general_tab {
inline constexpr int kRetail = 1;
inline constexpr int kCommercial = 2;
}  // namespace general_tab
namespace weight_unit {
inline constexpr int kPounds = 1;
inline constexpr int kOunces = 2;
inline constexpr int kNone = 4;  // none of its three radios: "No Weight"
}  // namespace weight_unit
inline constexpr int kToday = 1;  // the first radio of the mailing date

inline constexpr std::string_view kAll[] = {
    kDisplayRateTable,
    kPeriodicals,
    kPrintRateTable,
    kQuickUnder,
    kQuickOver,
    kImpbCheck,
    kClose,
    kHeight,
    kLength,
    kDimResult,
    kWidth,
    kSamplesEntry,
    kDimensions,
    kSamplesPreparation,
    kSimpleSamplesList,
    kExtrasList,
    kQueryParamsList,
    kWeightEntry,
    kZone,
    kDateOption,
    kWeightUnit,
    kRateType,
    kSamplesPieceType,
    kSamplesContainer,
    kEffectiveWeightLine,
    kMaximumWeightLine,
    kMinimumWeightLine,
    kFeeToAdd,
    kShowDate,
    kItemLine,
    kQueryStringPrompt,
    kRateCaseLine,
    kErrorLine,
    kErrorDetail,
    kErrorBottom,
    kErrorTop,
    kWeightPrompt,
    kExtrasPostage,
    kSheetCommercial,
    kSheetGeneral,
    kPerPieceRate,
    kPerPiecePostage,
    kPerPoundRate,
    kPerPoundPostage,
    kPostage,
    kTabRetail,
    kTabCommercial,
};

}  // namespace qm::tariffdesk::control
