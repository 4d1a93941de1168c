/*
 * Gives the option code one spelling for control labels that more than one tab routine needs, and
 * numbers for tabs and dimension modes. The label constants are views over string literals, so
 * they stay valid for the whole run and can be copied freely. The layout table creates controls
 * under some of these constants and the tab routines address the controls by label, so the text
 * has to match exactly on both sides. Where the layout spells a label out as a literal instead, a
 * rename has to be made there too.
 */
#pragma once
// The labels of the controls that the routines shared by every tab address, and the numbers
// of the tabs in their sheets.

#include <cstdint>
#include <string_view>

namespace qm::tariffdesk::options {

namespace label {
// Sheets and the tabs the routines address by name.
inline constexpr std::string_view kSheetGeneral = "?SHEETGENERAL";
inline constexpr std::string_view kSheetRetail = "?SHEETRETAIL";
inline constexpr std::string_view kSheetCommercial = "?SHEETCOMMERCIAL";
inline constexpr std::string_view kSheetPm = "?SHEETPM";
inline constexpr std::string_view kSheetPs = "?SHEETPS";
// The layout writes this tab, the critical-mail tab and the ?TAB_C_OD tab as literals in
// priorityTabs, so changing the text here alone would part the rows from their tab.
inline constexpr std::string_view kTabCubic = "?TAB_C_PM_CU";
inline constexpr std::string_view kTabCritical = "?TAB_C_PM_CM";
inline constexpr std::string_view kTabPmod = "?TAB_C_OD";
inline constexpr std::string_view kTabStandard = "?TAB13";
inline constexpr std::string_view kTabPresort = "?TAB6";
inline constexpr std::string_view kTabRetailGround = "?TAB_R_PP";
// A tab in spite of its OPT prefix: retailTabs uses it as the parent of a prompt.
inline constexpr std::string_view kTabRetailParcel = "?OPT_R_FCPS";
// Rate type.
inline constexpr std::string_view kRateType = "?OPT_C:RATETYPE";
// sharedAreas gives these names to radios 1 and 2 of kRateType with nameRadio, so that one radio
// can be addressed without its group.
inline constexpr std::string_view kRateTypeFirst = "?OPT_C:RATETYPE:COMMBASE";
inline constexpr std::string_view kRateTypeSecond = "?OPT_C:RATETYPE:COMMPLUS";
// Weight and dimensions (the frame's controls).
inline constexpr std::string_view kWeightUnit = "?OPTWEIGHT";
inline constexpr std::string_view kWeightPrompt = "?PROMPT:WEIGHT";
inline constexpr std::string_view kWeightEntry = "?NWEIGHTINPUT";
inline constexpr std::string_view kQuickUnder = "?BTNWEIGHT:LESS330";
inline constexpr std::string_view kQuickOver = "?BTNWEIGHT:OVER330";
inline constexpr std::string_view kZone = "?NZONE";
inline constexpr std::string_view kImpbCheck = "?CHCK_GEN:IMPBNONCOMLIANT";
inline constexpr std::string_view kDimensions = "?GRP:DIMENSIONS";
// The prompt beside each of the three entries has a label derived from the entry's: "?PRMP" plus
// the text after the question mark, so ?DIM:LENGTH gives ?PRMPDIM:LENGTH.
inline constexpr std::string_view kLength = "?DIM:LENGTH";
inline constexpr std::string_view kWidth = "?DIM:WIDTH";
inline constexpr std::string_view kHeight = "?DIM:HEIGHT";
inline constexpr std::string_view kDimCaption = "?PRMP:DIM:CAPTION";
inline constexpr std::string_view kDimResultPrompt = "?PRMP:DIM:RESULT";
inline constexpr std::string_view kNonstandardPrompt = "?PRMP:DIM:NONSTDFEE";
inline constexpr std::string_view kNonstandardFee = "?DIM:NONSTDFEE";
// Results and lists (the frame's).
inline constexpr std::string_view kPerPoundLabel = "?PROMPT1:11";
inline constexpr std::string_view kExtrasLabel = "?PROMPT1:3";
inline constexpr std::string_view kQueryStringPrompt = "?PRMP:T3:QUERYSTRING";
inline constexpr std::string_view kRateCaseLine = "?PRMP:T3:RATECASE";
inline constexpr std::string_view kItemLine = "?PRMP:T3:ITEMDESCRIPTION";
inline constexpr std::string_view kErrorLine = "?PROMPT:ERRMSG";
inline constexpr std::string_view kErrorDetail = "?PROMPT:ERRMSGDETAIL";
inline constexpr std::string_view kErrorTop = "?PROMPT:ERRORTOP";
inline constexpr std::string_view kErrorBottom = "?PROMPT:ERRORBOTTOM";
inline constexpr std::string_view kSimpleSamplesList = "?LIST:SIMPLESAMPLES";
// Extra services and the service line.
inline constexpr std::string_view kExtrasGroup = "?GRP:EXTRASERVICES";
inline constexpr std::string_view kCopyQueryString = "?BTNCOPYQUERYSTRING";
inline constexpr std::string_view kDeclaredValue = "?REXSVC:DECLAREDVALUE";
inline constexpr std::string_view kCodAmount = "?REXSVC:CODAMOUNT";
inline constexpr std::string_view kSelectedService = "?PROMPT:SELECTEDSERVICE";
// Mailing date.
inline constexpr std::string_view kDateOption = "?OPT:SETEFFDATE";
inline constexpr std::string_view kOpenCalendar = "?BTNOPENCALENDAR";
inline constexpr std::string_view kShowDate = "?PRMP:SHOWEFFECTIVEDATE";
// Options with start choices of their own.
inline constexpr std::string_view kCommMediaSort = "?OPT_C_MM:SORT";
inline constexpr std::string_view kCommLibrarySort = "?OPT_C_LM:SORT";
inline constexpr std::string_view kReturnEntry = "?OPT_C_PR:ENTRY";
}  // namespace label

namespace retail_tab {
inline constexpr int kPriorityMail = 2;
}  // namespace retail_tab

namespace commercial_tab {
// Numbers count within one sheet, so they mean nothing without it: 2 is used in retail_tab as
// well.
inline constexpr int kExpress = 1;
inline constexpr int kPriorityMail = 2;
inline constexpr int kFirstClass = 3;
inline constexpr int kPackage = 4;
inline constexpr int kStandard = 5;
inline constexpr int kParcelSelect = 6;
inline constexpr int kMedia = 7;
inline constexpr int kLibrary = 8;
inline constexpr int kBoundPrinted = 9;
inline constexpr int kParcelReturn = 10;
inline constexpr int kSimpleSamples = 11;
}  // namespace commercial_tab

namespace dim_mode {
// Zero is the mode for none, so a zero-initialised mode variable starts in that state.
inline constexpr int16_t kNone = 0;
inline constexpr int16_t kRetailPriority = 1;
inline constexpr int16_t kCommercialPriority = 2;
inline constexpr int16_t kCubic = 3;
inline constexpr int16_t kRetailExpress = 4;
inline constexpr int16_t kCommercialExpress = 5;
inline constexpr int16_t kPsDestination = 6;
inline constexpr int16_t kPsPresort = 7;
}  // namespace dim_mode

}  // namespace qm::tariffdesk::options
