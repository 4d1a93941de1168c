/*
 * Builds the periodicals price window and keeps its prices in step with the mailing date and the
 * choices made on two tabs. A change goes through a routine that first corrects dependent choices
 * and then posts a recompute event, and the handler of that event prices the lines in a fixed
 * order through one shared query object. The mailing date, from a rate-case choice, the calendar
 * or another program, decides which choices are offered and which code tables apply. Choice
 * numbers start at 1 and index the code tables, so the captions and the tables must keep the same
 * order.
 */
#include "calculators/gazettedesk/gazettedesk_window.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/calendar.hpp"
#include "common/handed_date.hpp"
#include "common/rate_case_line.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/sentences.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/layout_rules.hpp"
#include "switchboard/switchboard.h"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_cases.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::calculators {

namespace {
// The sixth radio of the mailing-date group. Unlike choices 1 to 5 it stands for no fixed date, so
// code that selects it must supply the date as well.
constexpr int kCalendarChoice = 6;
constexpr const char* kOtherDate = " Other date";
}  // namespace

// Builds the label of a radio from its option's label and its number, so choice 2 of an option
// gets that option's label followed by ":2". The calendar's radio has a fixed label of its own,
// because its text is rewritten by name; layout and lookups must both come through here to agree
// on it.
std::string gazettedesk::radio(const char* option, int choice) {
    if (std::string_view(option) == kEffDate && choice == kCalendarChoice) {
        return kCalendarRadio;
    }
    return std::string(option) + ":" + std::to_string(choice);
}

// Hands the window the engine's own functions as pointers. The window tests a pointer for null
// before it calls through it, so a caller may pass a set with some of them left out.
RateCaseCalls engineRateCaseCalls() {
    return {&TARIFF_EFFECTIVEDATEOFRATECASE, &TARIFF_LATESTSUPPORTEDRATECASEDATE, &SETCURRRATECASE};
}

namespace {

using win::ControlDef;
using win::ControlKind;
using namespace gazettedesk;

constexpr const char* kOutsideTab = "?TAB:OUTSIDECOUNTY";
constexpr const char* kWithinTab = "?TAB:WITHINCOUNTY";
constexpr const char* kNotPriced = "N/A";
// The most characters queryPart keeps of a query text.
constexpr size_t kQueryWidth = 50;
// Dialog units of a query text's column, which it keeps while it is blank (a failed line): the
// widest form a rating shows, six codes and four counts.
constexpr int kQueryRoom = 140;
// And of a price or factor, "N/A" or the widest number one shows.
constexpr int kValueRoom = 40;
// And of a choice whose caption the rate case changes ("CR / 5-Digit", "Carrier Route").
constexpr int kRenamedChoiceRoom = 66;
// The preferred discount is cut to this many characters, not rounded: "0.0567" would show as
// "0.056".
constexpr size_t kPreferredWidth = 5;
constexpr int kErrorRoom = 340;
constexpr int kCalendarChoiceRoom = 60;
// The bridge: the sign-on bit of a program known by its file name, and the signal of a text.
constexpr int32_t kKnownByFileName = 4;
constexpr int32_t kBridgeText = 901;
constexpr int kTwoLines = 17;
constexpr int32_t kPeriodicalsPrice = 102;

// The result of find is dereferenced without a test, so the number passed must be one the
// rate-case list holds. Removing rate case 19 or 25 from that list would break the two functions
// below.
int32_t effectiveDateOf(int rateCase) {
    const tariff::rate_cases::RateCase& r = *tariff::rate_cases::find(rateCase);
    return rt::date(r.month(), r.day(), r.year());
}
// First day on which the FSS choices are no longer offered. optionDateRoutine and priceBundle both
// compare against it, so the choices shown and the codes sent change on the same day.
int32_t fssEnds() {
    return effectiveDateOf(19);
}
// First day on which trays and sacks are priced as separate kinds. optionDateRoutine uses it to
// pick the visible group and priceTraySack to pick the group it reads; the two must keep using the
// same test.
int32_t traysFrom() {
    return effectiveDateOf(25);
}

// Price-line codes by choice (choice n is element n - 1); 0 leaves the field as it was.
constexpr int32_t kInCountyPieces[] = {tariff::piece::kLetter, tariff::piece::kFlat,
                                       tariff::piece::kParcel};
constexpr int32_t kInCountyPreparations[] = {tariff::prep::kAutomation,
                                             tariff::prep::kNonautomation};
// In the order of the Presort captions on the Within County tab: the two choices named "Basic" are
// different sorts, the third by presort and the sixth by carrier route.
constexpr int32_t kInCountySorts[] = {tariff::sort::kFiveDigit,
                                      tariff::sort::kThreeDigit,
                                      tariff::sort::kBasic,
                                      tariff::sort::kCarrierRouteSaturation,
                                      tariff::sort::kCarrierRouteHighDensity,
                                      tariff::sort::kCarrierRouteBasic};
constexpr int32_t kInCountyEntries[] = {tariff::entry::kDdu, tariff::entry::kOtherThanDdu};
// The size of this table is also the offset of the zones: with four entries, choice 5 becomes 5 -
// 4 = Zone 1 and choice 13 becomes Zone 9. An entry added here needs its caption inserted before
// "Zone 1".
constexpr int32_t kPieceEntries[] = {tariff::entry::kDdu, tariff::entry::kDscf,
                                     tariff::entry::kDfss,
                                     tariff::entry::kDadc};  // then Zone 1 to Zone 9
constexpr int32_t kPieceSorts[] = {tariff::sort::kFss,
                                   tariff::sort::kFiveDigit,
                                   tariff::sort::kThreeDigit,
                                   tariff::sort::kAdc,
                                   tariff::sort::kMixedAdc,
                                   tariff::sort::kCarrierRouteSaturation,
                                   tariff::sort::kCarrierRouteHighDensity,
                                   tariff::sort::kCarrierRouteBasic};
// One code for each Bundle Container choice, used for mailing dates before fssEnds.
constexpr int32_t kBundlePreparations[] = {505, 529, 530, 518, 513, 514};
constexpr int32_t kBundleSorts[] = {
    tariff::sort::kFirm,      tariff::sort::kCarrierRoutePeriodicals, tariff::sort::kFiveDigit,
    tariff::sort::kFssScheme, tariff::sort::kThreeDigitScf,           tariff::sort::kAdc,
    tariff::sort::kMixedAdc};
// Used from fssEnds on. The third choice, "FSS Scheme", has no code any more; its 0 holds the
// place so that choices 4 to 6 still find their own elements.
constexpr int32_t kBundlePreparations2017[] = {520, 509, 0, 518, 513, 514};
// The fourth choice, "FSS Scheme", is the one without a code here; the 0 keeps the three choices
// after it in position.
constexpr int32_t kBundleSorts2017[] = {
    tariff::sort::kFirm,          tariff::sort::kCarrierRoutePeriodicals,
    tariff::sort::kFiveDigit,     0,
    tariff::sort::kThreeDigitScf, tariff::sort::kAdc,
    tariff::sort::kMixedAdc};
// The order follows the pallet captions and differs from the bundle tables: FSS Facility and FSS
// Scheme stand fourth and fifth here.
constexpr int32_t kPalletSorts[] = {tariff::sort::kCarrierRoutePeriodicals,
                                    tariff::sort::kFiveDigit,
                                    tariff::sort::kThreeDigitScf,
                                    tariff::sort::kFssFacility,
                                    tariff::sort::kFssScheme,
                                    tariff::sort::kAdc,
                                    tariff::sort::kMixedAdc};
// Read by both the pallet line and the tray and sack line, since one Container Entry group serves
// the two. The last choice, "Origin", is sent as no entry at all.
constexpr int32_t kContainerEntries[] = {tariff::entry::kDdu,  tariff::entry::kDscf,
                                         tariff::entry::kDfss, tariff::entry::kDadc,
                                         tariff::entry::kDndc, tariff::entry::kNone};
constexpr int32_t kTraySackSorts[] = {tariff::sort::kCarrierRouteFiveDigit,
                                      tariff::sort::kThreeDigitScf,
                                      tariff::sort::kFssFacility,
                                      tariff::sort::kFssScheme,
                                      tariff::sort::kAdc,
                                      tariff::sort::kMixedAdc};
// Four sorts serve the eight choices of the tray level: choices 1 to 4 are trays, and 5 to 8 run
// through the same four again as sacks.
constexpr int32_t kTraySorts[] = {tariff::sort::kCarrierRouteFiveDigit,
                                  tariff::sort::kThreeDigitScf, tariff::sort::kAdc,
                                  tariff::sort::kMixedAdc};  // trays, then sacks the same
// Mail piece codes of the tray and sack line. From traysFrom on, trays and sacks have a code each;
// earlier dates use the single code that covers both.
constexpr int32_t kTray = 347;
constexpr int32_t kSack = 346;
constexpr int32_t kTraySackBefore2021 = 345;

// Turns a choice number into its code. Choice 0, which means nothing selected, and numbers past
// the end of the table give 0 instead of reading outside it, so callers can pass the result of
// chosen directly.
int32_t codeOf(std::span<const int32_t> codes, int choice) {
    return choice >= 1 && choice <= static_cast<int>(codes.size()) ? codes[choice - 1] : 0;
}

// The effective-date choices 2 to 5: the rate cases they stand for.
// The mailing-date choices 2 to 5: the newest rate cases of the list, newest first.
constexpr int kFirstRateCaseChoice = 2;
constexpr int kRateCaseChoiceCount = 4;
// Choice 2 is the newest rate case, newest(0), and choice 5 is newest(3). The choice must lie
// between 2 and 5, as a smaller one would wrap around to a huge index.
const tariff::rate_cases::RateCase& rateCaseOfChoice(int choice) {
    return tariff::rate_cases::newest(static_cast<size_t>(choice - kFirstRateCaseChoice));
}
// Their captions, from their dates: "Jul 2022 Rate".
const char* rateCaseChoiceCaption(int choice) {
    // Built once and kept for the life of the program, because the option groups hold bare
    // character pointers into these strings. A local array would leave those pointers dangling.
    static const auto captions = [] {
        std::array<std::string, kRateCaseChoiceCount> c;
        for (int i = 0; i < kRateCaseChoiceCount; ++i) {
            c[static_cast<size_t>(i)] =
                tariff::rate_cases::caption(rateCaseOfChoice(kFirstRateCaseChoice + i));
        }
        return c;
    }();
    return captions[static_cast<size_t>(choice - kFirstRateCaseChoice)].c_str();
}

// An option's radios stand in columns at most this many high, so that the window's every
// choice is on a laptop's screen at once; a short option stands in one line.
constexpr int kMostRadioRows = 4;
constexpr int kOneLine = 1;
// The first row of the Outside County tab, the widest choices, a line lower: room for the
// groups' captions.
constexpr int kShortRows = 3;

// One group of radios as the layout needs it. The position of a choice in the list is its number,
// which is what the code tables, the FSS replacements and the fixed numbers in the routines refer
// to.
struct OptionGroup {
    const char* label;
    const char* caption;  // what the group chooses, over its radios
    const char* parent;
    win::Cell cell;
    std::vector<const char*> choices;
    int mostRows = kMostRadioRows;
};

// The list is built afresh at each call, once for the layout and once for the defaults. Inserting
// or moving a choice here shifts the numbers after it, so the matching code table and the choices
// listed in optionDateRoutine have to move with it.
std::vector<OptionGroup> optionGroups() {
    return {
        {kEffDate,
         "Mailing Date",
         "",
         {0, 0, 1, 2},
         {"Today", rateCaseChoiceCaption(2), rateCaseChoiceCaption(3), rateCaseChoiceCaption(4),
          rateCaseChoiceCaption(5), ""},
         kOneLine},
        {kMailPiece, "Mail Piece", "", {3, 0}, {"Letter", "Flat", "Parcel"}, kOneLine},
        {kAgriculture, "Publication", "", {3, 1}, {"Regular", "Science of Agriculture"}, kOneLine},
        {kAdvertising, "Content", "", {3, 2}, {"Advertising", "Editorial"}, kOneLine},
        {kEntryZone,
         "Piece Entry / Zone",
         kOutsideTab,
         {0, 0, 1, 2},
         {"DDU", "DSCF", "DFSS", "DADC", "Zone 1", "Zone 2", "Zone 3", "Zone 4", "Zone 5", "Zone 6",
          "Zone 7", "Zone 8", "Zone 9"},
         kShortRows},
        {kPieceLevel,
         "Piece Presort",
         kOutsideTab,
         {0, 2},
         {"FSS", "5-Digit", "3-Digit", "ADC", "Mixed ADC", "Saturation", "Hi Density", "Basic"},
         kShortRows},
        {kBundleLevel,
         "Bundle Level",
         kOutsideTab,
         {2, 0},
         {"Firm", "CarRt", "5-Digit", "FSS Scheme", "3-Digit / SCF", "ADC", "Mixed ADC"}},
        {kBundleContainer,
         "Bundle Container",
         kOutsideTab,
         {2, 1},
         {"CR / 5-Digit", "FSS Facility", "FSS Scheme", "3-Digit / SCF", "ADC", "Mixed ADC"}},
        {kContainerEntry,
         "Container Entry",
         kOutsideTab,
         {4, 0},
         {"DDU", "DSCF", "DFSS", "DADC", "DNDC", "Origin"}},
        {kPalletLevel,
         "Pallet Level",
         kOutsideTab,
         {4, 1},
         {"CarRt", "5-Digit", "3-Digit / SCF", "FSS Facility", "FSS Scheme", "ADC", "Mixed ADC"}},
        {kTraySackLevel,
         "Tray/Sack Level",
         kOutsideTab,
         {4, 2},
         {"CarRt / 5-Digit", "3-Digit / SCF", "FSS Facility", "FSS Scheme", "ADC", "Mixed ADC"}},
        {kTrayLevel,
         "Tray and Sack Level",
         kOutsideTab,
         {4, 2},
         {"Tray CarRt / 5-Digit", "Tray 3-Digit / SCF", "Tray ADC", "Tray Mixed ADC",
          "Sack CarRt / 5-Digit", "Sack 3-Digit / SCF", "Sack ADC", "Sack Mixed ADC"}},
        {kAutomation, "Preparation", kWithinTab, {0, 0}, {"Automation", "Nonautomation"}},
        {kEntryInCounty, "Entry", kWithinTab, {0, 1}, {"DDU", "Other than DDU"}},
        {kInCountyPiece, "Mail Piece", kWithinTab, {1, 0}, {"Letter", "Flat", "Parcel"}},
        {kInCountyPresort,
         "Presort",
         kWithinTab,
         {1, 1},
         {"5-Digit", "3-Digit", "Basic (presort)", "Saturation", "Hi Density",
          "Basic (carrier route)"}},
    };
}

// A shown value with the label beside it.
struct Shown {
    const char* label;
    const char* caption;
    const char* parent;
    win::Cell cell;
};
// The FSIM and preferred discounts sit below the tabs with the ride-along prices and the
// adjustment factor, and so stay in view whichever tab is in front.
constexpr Shown kShownValues[] = {
    {kPiecePrice, "Piece Price  Piece:", kOutsideTab, {1, 0}},
    {kPoundPrice, "Pound:", kOutsideTab, {1, 2}},
    {kBundlePrice, "Bundle Price  Piece:", kOutsideTab, {3, 0}},
    {kPalletPrice, "Container Price  Pallet  Piece:", kOutsideTab, {5, 0}},
    {kTrayPrice, "Tray/Sack  Piece:", kOutsideTab, {6, 0}},
    {kInCountyPiecePrice, "Piece:", kWithinTab, {2, 0}},
    {kInCountyPoundPrice, "Pound:", kWithinTab, {2, 2}},
    {kDduDiscount, "DDU Per-Piece Discount:", kWithinTab, {3, 0}},
    {kRideAlongPiece, "Ride-along addr. piece:", "", {6, 0}},
    {kRideAlongFirm, "Ride-along firm bundle:", "", {6, 2}},
    {kNonAdvert, "Nonadvert adjust factor:", "", {7, 0}},
    {kFsim, "FSIM Discount:", "", {7, 2}},
    {kPreferred, "Preferred Discount:", "", {8, 0}},
};
struct QueryText {
    const char* label;
    const char* parent;
    win::Cell cell;
};
constexpr QueryText kQueryTexts[] = {
    {kPieceQuery, kOutsideTab, {1, 4}},        {kBundleQuery, kOutsideTab, {3, 2, 1, 2}},
    {kPalletQuery, kOutsideTab, {5, 2, 1, 2}}, {kTrayQuery, kOutsideTab, {6, 2, 1, 2}},
    {kInCountyQuery, kWithinTab, {2, 4}},
};
// The prices of the lines after the In-County line (the preferred discount is the piece
// line's), and their query texts.
constexpr const char* kOtherPrices[] = {kPiecePrice,  kPoundPrice, kBundlePrice,
                                        kPalletPrice, kTrayPrice,  kPreferred};
// priceInCounty empties these before the later lines run, so that a line that is never reached
// does not keep the text of an earlier mailing date or choice.
constexpr const char* kOtherQueries[] = {kPieceQuery, kBundleQuery, kPalletQuery, kTrayQuery};
// Hidden while the Within County tab is in front.
constexpr const char* kOutsideOnly[] = {kMailPiece,         kLetterNonbarcoded, kFlatNonbarcoded,
                                        kFlatNonmachinable, kAgriculture,       kAdvertising};

// Gives the row of the group followed by one row for each choice. The radios name the group as
// their parent, and their cells are counted inside it.
std::vector<ControlDef> optionRows(const OptionGroup& g) {
    // The two tray levels take turns in one cell, by the mailing date's rate case: the one
    // hidden keeps its room, so the cell is as large as the larger of them.
    const bool inTurn =
        g.label == std::string_view(kTrayLevel) || g.label == std::string_view(kTraySackLevel);
    std::vector<ControlDef> rows{{.kind = ControlKind::Option,
                                  .label = g.label,
                                  .text = g.caption,
                                  .parent = g.parent,
                                  .cell = g.cell,
                                  .reserved = inTurn}};
    const int count = static_cast<int>(g.choices.size());
    int n = 0;
    // Numbers start at 1 for labels and choices, while the layout counts cells from 0, hence n - 1
    // in the cell of each radio.
    for (const char* choice : g.choices) {
        ++n;
        rows.push_back({.kind = ControlKind::Radio,
                        .label = radio(g.label, n),
                        .text = choice,
                        .parent = g.label,
                        .cell = win::layout::radioCell(n - 1, count, g.mostRows)});
        // The bundle containers' first two choices change their captions with the rate case:
        // they are as wide as the longer caption in either.
        if (g.label == std::string_view(kBundleContainer) && n <= 2) {
            rows.back().at.width = kRenamedChoiceRoom;
        }
        // The calendar's choice reads "Other date" or the date it holds, in the same room.
        if (rows.back().label == kCalendarRadio) {
            rows.back().at.width = kCalendarChoiceRoom;
        }
    }
    return rows;
}

// Collects the rows of the whole window: the fixed controls and the sheet with its tabs first,
// then the option groups, the calendar's button, the shown values and the query texts, which name
// those tabs or options as parents.
std::vector<ControlDef> layoutRows() {
    std::vector<ControlDef> rows{
        // The rate case stands beside the date it serves, so that every option fits the
        // screen's height.
        {.kind = ControlKind::Prompt, .label = kDatePrompt, .cell = {1, 0}},
        {.kind = ControlKind::Prompt, .label = kRateCasePrompt, .cell = {1, 1, 1, 2}},
        {.kind = ControlKind::Check,
         .label = kLetterNonbarcoded,
         .text = "Letter - Nonbarcoded",
         .cell = {4, 0}},
        {.kind = ControlKind::Check,
         .label = kFlatNonbarcoded,
         .text = "Flat - Nonbarcoded",
         .cell = {4, 1}},
        {.kind = ControlKind::Check,
         .label = kFlatNonmachinable,
         .text = "Flat - Nonmachinable",
         .cell = {4, 2}},
        {.kind = ControlKind::Sheet, .label = kSheet, .cell = {5, 0, 1, 3}},
        {.kind = ControlKind::Tab,
         .label = kOutsideTab,
         .text = "Outside County ",
         .parent = kSheet},
        {.kind = ControlKind::Tab, .label = kWithinTab, .text = "Within County ", .parent = kSheet},
        {.kind = ControlKind::Prompt,
         .label = kErrorLabel,
         .text = "** ERROR **",
         .cell = {9, 0},
         .font = {.weight = win::kWeightBold, .colour = 0x0000FF},
         .reserved = true},
        // A failure and what to do about it wrap within two lines of their own: a long one
        // moves nothing.
        {.kind = ControlKind::Text,
         .label = kErrorPrompt,
         .at = {.width = kErrorRoom, .height = kTwoLines},
         .cell = {9, 1, 1, 2}},
        {.kind = ControlKind::Button, .label = kClose, .text = "&Close", .cell = {9, 3}},
    };
    for (const OptionGroup& g : optionGroups()) {
        const std::vector<ControlDef> option = optionRows(g);
        rows.insert(rows.end(), option.begin(), option.end());
    }
    // The calendar's choice has no caption: the button beside it, which alone chooses it,
    // names it.
    rows.push_back({.kind = ControlKind::Button,
                    .label = kCalendar,
                    .text = "C&alendar...",
                    .parent = kEffDate,
                    .cell = {0, kCalendarChoice}});
    // The caption has no label because no code changes it later; the value beside it is written by
    // label at each pricing.
    for (const Shown& s : kShownValues) {
        rows.push_back(
            {.kind = ControlKind::Prompt, .text = s.caption, .parent = s.parent, .cell = s.cell});
        rows.push_back({.kind = ControlKind::String,
                        .label = s.label,
                        .at = {.width = kValueRoom},
                        .parent = s.parent,
                        .cell = {s.cell.row, s.cell.column + 1}});
    }
    for (const QueryText& q : kQueryTexts) {
        rows.push_back({.kind = ControlKind::String,
                        .label = q.label,
                        .at = {.width = kQueryRoom},
                        .parent = q.parent,
                        .cell = q.cell});
    }
    return rows;
}

// The window's least width in dialog units: the three columns of the Outside County tab with
// the piece line's query beside them. On a narrower screen the queries of the piece lines go
// under their prices, where the tabs leave room, the tabs take the Close button's column too,
// and the mailing dates stand over the choices of all three columns.
constexpr int kWideFormWidth = 706;

// Lists the controls that change cell when the window is narrower than the wide form needs. The
// cells they move to must be free in the wide layout, as the other controls stay where they are.
win::NarrowForm narrowForm() {
    return {.below = kWideFormWidth,
            .moves = {{.label = kEffDate, .cell = {0, 0, 1, 3}},
                      {.label = kSheet, .cell = {5, 0, 1, 4}},
                      {.label = kPieceQuery, .parent = kOutsideTab, .cell = {2, 2, 1, 2}},
                      {.label = kInCountyQuery, .parent = kWithinTab, .cell = {3, 2, 1, 2}}}};
}

// Keeps the part of the query text in front of the first "$", then at most 50 characters of that.
// "AB $1.20" gives "AB " with its blank; a text with no "$" is limited by the length alone.
std::string queryPart(const std::string& form) {
    return form.substr(0, form.find('$')).substr(0, kQueryWidth);
}

// The calendar used when the constructor is given none. Like a calendar passed in, it takes the
// date to open on and returns the date picked.
int32_t defaultCalendar(int32_t startDate) {
    return common::CalendarPop().Popup({}, startDate, 0, 1, 0);
}

}  // namespace

// An empty calendar function is replaced by the default one, so calendarRoutine can call it
// without a test. The settings are read from and written to TariffCore.ini in the context's
// settings folder.
GazetteDeskWindow::GazetteDeskWindow(program::Context& context, Calendar calendar,
                                     PeriodicalsEntry entry, RateCaseCalls rateCases)
    : context_(context),
      calendar_(calendar ? std::move(calendar) : Calendar(defaultCalendar)),
      rateCases_(rateCases),
      settings_(profile::joinPath(context.settingsFolder(), "TariffCore.ini")),
      query_(entry),
      link_(window()) {}

// The number of the selected radio, or of the front tab when asked for the sheet, counted from 1;
// 0 means that nothing is selected.
int GazetteDeskWindow::chosen(const char* option) const {
    return window().choice(option);
}

bool GazetteDeskWindow::ticked(const char* check) const {
    return window().value(check).toLong() != 0;
}

// Puts the controls into the window before it is opened. The layout is complete after this; later
// routines only hide, disable, rename or select what is already there.
void GazetteDeskWindow::build() {
    window().setCaption(kTitle);
    // What the tab routine hides while Within County is in front keeps its room, so that the
    // window keeps its size and nothing beside it moves.
    std::vector<ControlDef> rows = layoutRows();
    for (ControlDef& def : rows) {
        def.reserved = true;
    }
    window().add(rows);
    window().setNarrowForm(narrowForm());
    // The user cannot click this radio, since it would have no date to go with it. Code can still
    // select it, which calendarRoutine and otherDate do once they have one.
    window().disable(radio(kEffDate, kCalendarChoice));
    setCloseControl(kClose);
}

// Selects the first choice of each group except the mailing date, which Init sets itself because a
// start argument may ask for another choice.
void GazetteDeskWindow::selectDefaults() {
    for (const OptionGroup& g : optionGroups()) {
        if (std::string_view(g.label) != kEffDate) {
            // The tray level holds its first choice too, as an option group does by default.
            window().setChoice(g.label, 1);
        }
    }
}

// The order matters: controls must exist before Open, and the choices must be set before the
// routines that read them. The date routine runs before a handed date is tried, so that a refused
// one leaves a valid choice in place. The bridge comes last, when the window can already act on a
// signal.
win::Level GazetteDeskWindow::Init() {
    context_.error().SetProcedureName(kProcedure);
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    build();
    Open();
    win::Window& w = window();
    w.unhide(kTraySackLevel);
    // The Outside County tab comes to the front first. tabRoutine below reads this choice to
    // decide which groups are hidden.
    w.setChoice(kSheet, 1);
    selectDefaults();
    w.setText(kErrorPrompt, "");
    tabRoutine();
    w.hide(kErrorLabel);
    // The argument may name choices 1 to 5. Any other number falls back to 1, Today, and so does
    // 6, which would need a date from the calendar.
    const int option = static_cast<int>(rt::toLong(context_.commandLine().value("EffDateOption")));
    w.setChoice(kEffDate, option >= 1 && option <= 5 ? option : 1);
    effectiveDateRoutine();
    // A date handed over as itself wins over a choice number.
    if (const int32_t handed = common::handedMailingDate(context_.commandLine()); handed != 0) {
        takeMailingDate(handed);
    }
    // Stored under the same name that Kill writes to; the two must stay equal for the settings to
    // be found at the next start.
    settings_.Fetch(kProcedure, w);
    // On the bridge by its file name, so that TariffDesk can hand a running calculator its
    // mailing date; without the bridge it runs on its own.
    bridge_.signOn(0, link_.handle(), kKnownByFileName, {.bringForward = false});
    return win::Level::Benign;
}

// Saves the settings only if the window was opened, so that a start that failed early does not
// overwrite the stored ones with those of a window that was never shown.
win::Level GazetteDeskWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        settings_.Update(kProcedure, window());
    }
    context_.error().SetProcedureName();
    return l;
}

// Accepts a text made of the mailing-date key, "=" and a date. Texts with another key and dates
// that cannot be read are dropped without a message, leaving the window as it was.
void GazetteDeskWindow::takeHandedText(std::string_view text) {
    const std::string key = std::string(common::kMailingDateKey) + "=";
    if (!text.starts_with(key)) {
        return;
    }
    const int32_t date = common::mailingDateOf(rt::clipView(text.substr(key.size())));
    if (date == 0) {
        return;
    }
    takeMailingDate(date);
    // takeMailingDate may refuse the date, so the note is added only if the date was really taken
    // over. An accepted date has just rewritten the whole prompt, so handing over the same date
    // twice does not repeat the note.
    if (mailingDate_ == date) {
        window().setText(kDatePrompt, window().text(kDatePrompt) + "(TariffDesk's date)");
    }
}

// The bridge signal is fetched before the base class sees the event, the window's own events after
// it. A recompute is posted rather than called directly, so the routine that asked for it finishes
// changing the choices before any line is priced.
win::Level GazetteDeskWindow::TakeWindowEvent() {
    if (eventCode() == desktop::kBridgeWakeUp) {
        MSG1 m{};
        // One signal is taken for each wake-up; a signal other than a text is fetched and then
        // ignored.
        if (BRIDGE_GETNEXTSIGNAL(&m) == kBridgeText) {
            takeHandedText(m.TEXTMESSAGE.view());
        }
    }
    const win::Level l = WindowManager::TakeWindowEvent();
    if (eventCode() == win::events::OpenWindow) {
        const int32_t latest =
            rateCases_.latestSupported != nullptr ? rateCases_.latestSupported() : 0;
        window().setCaption(rt::clip(kTitle) + " Supports Rate Case of " +
                            desktop::pictureDate(latest, "@D3"));
        // The first pricing waits until the window has opened, and then runs through the same
        // event as the later ones.
        post(kRecompute);
    } else if (eventCode() == kRecompute) {
        computeAll();
    }
    return l;
}

// The base class handles the control first. The controls with a routine of their own are tested
// before the general case, because they are options too and would otherwise be caught by the test
// on the kind.
win::Level GazetteDeskWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    const win::ControlId f = field();
    const win::Window& w = window();
    if (f == w.id(kEffDate)) {
        effectiveDateRoutine();
    } else if (f == w.id(kCalendar)) {
        calendarRoutine();
    } else if (f == w.id(kAutomation)) {
        automationRoutine();
        post(kRecompute);
    } else if (f == w.id(kMailPiece) || f == w.id(kInCountyPiece)) {
        inCountyPieceRoutine();
        post(kRecompute);
    } else if (w.kind(f) == ControlKind::Option || w.kind(f) == ControlKind::Check) {
        // The remaining options and check boxes have no routine of their own; this one brings the
        // tabs' choices into line and posts the recompute.
        tabRoutine();
    }
    return l;
}

win::Level GazetteDeskWindow::TakeNewSelection() {
    const win::Level l = WindowManager::TakeNewSelection();
    if (field() == window().id(kSheet)) {
        tabRoutine();
    }
    return l;
}

// The front tab is stored first because both routines called below read it. The piece routine must
// run before the automation routine: with Parcel and Automation both selected, it moves the
// preparation to Nonautomation and the parcel stays, while the reverse order would turn the parcel
// into a flat.
void GazetteDeskWindow::tabRoutine() {
    inCounty_ = chosen(kSheet) == 2;
    for (const char* label : kOutsideOnly) {
        window().setHidden(label, inCounty_);
    }
    inCountyPieceRoutine();
    automationRoutine();
    post(kRecompute);
}

// In-County parcels go with Nonautomation only, so choosing Parcel, the third choice, selects the
// second preparation. On the Outside County tab nothing changes.
void GazetteDeskWindow::inCountyPieceRoutine() {
    if (inCounty_ && chosen(kInCountyPiece) == 3) {
        window().setChoice(kAutomation, 2);
    }
}

// The other half of the parcel rule: under Automation the Parcel radio is disabled, and a parcel
// already selected becomes Flat, choice 2. Nonautomation makes Parcel available again but does not
// select it.
void GazetteDeskWindow::automationRoutine() {
    if (!inCounty_) {
        return;
    }
    const std::string parcel = radio(kInCountyPiece, 3);
    if (chosen(kAutomation) == 1) {
        window().disable(parcel);
        if (chosen(kInCountyPiece) == 3) {
            window().setChoice(kInCountyPiece, 2);
        }
    } else {
        window().enable(parcel);
    }
}

// Gives the date a choice stands for without changing the window, so takeMailingDate can try one
// choice after another. A date of 0 means there is none: nothing is selected, or the engine call
// for the rate-case choices is absent.
common::TodayChoice GazetteDeskWindow::dateOfChoice(int choice) const {
    if (choice == 1) {
        const int32_t today = rt::today();
        // If the engine cannot be asked whether it serves today, it is taken to do so. The answer
        // also says whether the newest rate case stands in for today, which the rate-case line
        // reports later.
        return common::todayChoice(
            today, rateCases_.servesDate == nullptr || rateCases_.servesDate(today) != 0,
            rateCases_.latestSupported != nullptr ? rateCases_.latestSupported() : 0);
    }
    if (choice == kCalendarChoice) {
        return {.date = rt::today()};
    }
    if (choice >= kFirstRateCaseChoice && choice < kFirstRateCaseChoice + kRateCaseChoiceCount &&
        rateCases_.effectiveDateOf != nullptr) {
        return {.date =
                    rateCases_.effectiveDateOf(std::string(rateCaseOfChoice(choice).id).c_str())};
    }
    return {};
}

// Takes over the date of the selected choice. Even without a date the option groups are updated
// and a pricing is posted, so the prices on show never belong to the previous date.
void GazetteDeskWindow::effectiveDateRoutine() {
    const int choice = chosen(kEffDate);
    const common::TodayChoice date = dateOfChoice(choice);
    mailingDate_ = date.date;
    newestForToday_ = date.newest;
    // The calendar's choice holds a date of its own only while the calendar chose it.
    window().setText(kCalendarRadio, kOtherDate);
    window().setText(kDatePrompt,
                     mailingDate_ != 0
                         ? "Date of mailing = " + desktop::pictureDate(mailingDate_, "@D3") + " "
                         : "ERR! No date Specified ");
    // Comes after the new date is stored, since it compares that date with the rate-case limits,
    // and before the recompute, which reads the choices it may replace.
    optionDateRoutine();
    post(kRecompute);
}

// The range of mailing dates that can be rated. If the engine gives no oldest date, the one in the
// rate-case list is used; if it gives no newest, the range is open up to the last date the runtime
// knows.
common::MailingDateRange GazetteDeskWindow::ratedDates() const {
    const int32_t oldest =
        rateCases_.effectiveDateOf != nullptr
            ? rateCases_.effectiveDateOf(std::string(tariff::rate_cases::oldest().id).c_str())
            : 0;
    const int32_t newest = rateCases_.latestSupported != nullptr ? rateCases_.latestSupported() : 0;
    return {oldest != 0 ? oldest : effectiveDateOf(tariff::rate_cases::oldest().number),
            newest != 0 ? tariff::rate_cases::lastRatedDay(newest) : rt::kLastDate};
}

// The calendar returns a single date, so picking the date it opened on cannot be told from
// cancelling. With a mailing date already set, both leave everything alone.
void GazetteDeskWindow::calendarRoutine() {
    // The calendar opens on the mailing date, and gives it back when it is cancelled.
    const int32_t shown = mailingDate_ != 0 ? mailingDate_ : rt::today();
    const int32_t answer = calendar_(shown);
    if (answer != shown) {
        // A refused date leaves the mailing date and its choice as they were.
        if (ratedDates().take(answer)) {
            otherDate(answer);
        }
        return;
    }
    if (mailingDate_ != 0) {
        return;
    }
    // Reached only when there was no mailing date and the calendar came back with today, the date
    // it had opened on. The calendar's choice then stands for today, as dateOfChoice gives it.
    window().setChoice(kEffDate, kCalendarChoice);
    effectiveDateRoutine();
}

// A date of the calendar's choice: the choice reads the date it holds.
void GazetteDeskWindow::otherDate(int32_t date) {
    window().setChoice(kEffDate, kCalendarChoice);
    window().setText(kCalendarRadio, " " + desktop::pictureDate(date, "@D2"));
    mailingDate_ = date;
    // The note about the newest rate case belongs to the Today choice and must not linger on a
    // date picked or handed over.
    newestForToday_ = false;
    window().setText(kDatePrompt, "Date of mailing = " + desktop::writtenDate(date) + " ");
    // The option groups follow the date on this path too, or a line would be priced with
    // the choices of another rate case's rules.
    optionDateRoutine();
    post(kRecompute);
}

// A date another program handed over: the choice that stands for it, else the calendar's.
void GazetteDeskWindow::takeMailingDate(int32_t date) {
    for (int choice = 1; choice <= 5; ++choice) {
        if (dateOfChoice(choice).date == date) {
            window().setChoice(kEffDate, choice);
            effectiveDateRoutine();
            return;
        }
    }
    if (ratedDates().accepts(date)) {
        otherDate(date);
    }
}

// Fits the option groups to the mailing date. It is run on each change of date, in both
// directions, so it enables and shows as well as disables and hides.
void GazetteDeskWindow::optionDateRoutine() {
    win::Window& w = window();
    const bool fssGone = mailingDate_ >= fssEnds();
    // The choices that name the Flats Sequencing System, and where a selected one goes.
    struct FssChoice {
        const char* option;
        int choice;
        int replacement;
    };
    // Each line names the option, the FSS choice and the choice that takes its place. The
    // replacement is the first choice except for the piece level, where the first is FSS itself
    // and 5-Digit, number 2, follows.
    constexpr FssChoice kFss[] = {
        {kEntryZone, 3, 1},       {kPieceLevel, 1, 2},    {kBundleLevel, 4, 1},
        {kBundleContainer, 3, 1}, {kPalletLevel, 4, 1},   {kPalletLevel, 5, 1},
        {kTraySackLevel, 3, 1},   {kTraySackLevel, 4, 1}, {kContainerEntry, 3, 1},
    };
    for (const FssChoice& c : kFss) {
        // An earlier date makes the FSS choices available again, but a selection that was moved
        // away from them is not moved back.
        w.setDisabled(radio(c.option, c.choice), fssGone);
        if (fssGone && chosen(c.option) == c.choice) {
            w.setChoice(c.option, c.replacement);
        }
    }
    if (fssGone && chosen(kPieceLevel) == 0) {
        w.setChoice(kPieceLevel, 2);
    }
    // The first two bundle containers change meaning along with the code tables in priceBundle.
    // Caption and code depend on the same date and must be changed together.
    w.setText(radio(kBundleContainer, 1), fssGone ? "Carrier Route" : "CR / 5-Digit");
    w.setText(radio(kBundleContainer, 2), fssGone ? "5-Digit" : "FSS Facility");
    const bool trays = mailingDate_ >= traysFrom();
    // One of the two groups in the shared cell is shown and the other hidden. Each keeps its own
    // selection while hidden.
    w.setHidden(kTrayLevel, !trays);
    w.setHidden(kTraySackLevel, trays);
}

// Clears the query and sets what the lines have in common, then prices them. The order is part of
// the result, because the lines share one query and a later line may rely on a field an earlier
// one has set. A failure in the In-County, piece or bundle line stops the rest, which then stay at
// "N/A".
void GazetteDeskWindow::computeAll() {
    query_.Reset();
    query_.SetEffectiveDate(mailingDate_);
    query_.SetPriceType(kPeriodicalsPrice);
    if (priceInCounty() && pricePieceAndPound() && priceBundle()) {
        pricePallet();
        priceTraySack();
    }
}

void GazetteDeskWindow::showQuery(const char* label) {
    window().setText(label, queryPart(query_.GetQueryString()));
}

// Shows the failure of the line just computed, so it must be called before the query is computed
// again. The prefix tells which line it was.
void GazetteDeskWindow::failed(const std::string& prefix) {
    window().setText(kErrorPrompt,
                     rt::sentences(prefix + query_.GetErrorDiagnostic(), query_.GetAdvice()));
    window().unhide(kErrorLabel);
}

void GazetteDeskWindow::succeeded() {
    window().setText(kErrorPrompt, "");
    window().hide(kErrorLabel);
}

// Priced first and whichever tab is in front, because it also fills the rate-case line and the
// values below the tabs. It puts the other lines back to "N/A" as well, so the later functions
// start from a clean display.
bool GazetteDeskWindow::priceInCounty() {
    win::Window& w = window();
    PeriodicalsQuery& q = query_;
    q.SetMailClass(tariff::mail_class::kPeriodicalsInCounty);
    q.SetMailPiece(codeOf(kInCountyPieces, chosen(kInCountyPiece)));
    q.SetMailPreparation(codeOf(kInCountyPreparations, chosen(kAutomation)));
    q.SetMailSort(codeOf(kInCountySorts, chosen(kInCountyPresort)));
    q.SetMailEntry(codeOf(kInCountyEntries, chosen(kEntryInCounty)));
    const bool ok = q.Compute();
    const int32_t rateCaseDate = q.GetRateCaseEffectiveDate();
    // Written whether or not the line could be priced, so that a failure still shows which rate
    // case was tried for the date.
    w.setText(kRateCasePrompt, common::rateCaseLine({.mailingDate = mailingDate_,
                                                     .effectiveDate = rateCaseDate,
                                                     .rateCase = q.GetRateCaseUsed(),
                                                     .newestForToday = newestForToday_}));
    showQuery(kInCountyQuery);
    // Without a rate case the call has no rate-case values: a zero would read as a price.
    const bool rated = ok || rateCaseDate != 0;
    w.setText(kRideAlongPiece, rated ? q.FormatRideAlongPiece() : kNotPriced);
    w.setText(kRideAlongFirm, rated ? q.FormatRideAlongFirm() : kNotPriced);
    w.setText(kNonAdvert, rated ? q.NonAdvertFactorText() : kNotPriced);
    w.setText(kFsim,
              rated ? rt::clip(rt::left(rt::format(q.GetFsimDiscount(), "@n-10.4"))) : kNotPriced);
    w.setText(kDduDiscount, rated ? q.FormatDduDiscount() : kNotPriced);
    for (const char* price : kOtherPrices) {
        w.setText(price, kNotPriced);
    }
    for (const char* text : kOtherQueries) {
        w.setText(text, "");
    }
    if (!ok) {
        w.setText(kInCountyPiecePrice, kNotPriced);
        w.setText(kInCountyPoundPrice, kNotPriced);
        failed("ERR In-County: ");
        return false;
    }
    w.setText(kInCountyPiecePrice, q.FormatPerPieceRate());
    w.setText(kInCountyPoundPrice, q.FormatPerPoundRate());
    succeeded();
    return true;
}

// Prices the Outside County piece and pound. It clears what the In-County line left in the
// preparation, entry, zone and indicator fields before it sets its own.
bool GazetteDeskWindow::pricePieceAndPound() {
    win::Window& w = window();
    PeriodicalsQuery& q = query_;
    q.SetMailClass(tariff::mail_class::kPeriodicalsPiecePound);
    // Indicators add up: barcoded, Science of Agriculture and advertising may all be set for one
    // piece. They have to be cleared first, or those of an earlier line would count as well.
    q.ClearIndicatorA();
    q.SetMailPreparation(tariff::prep::kNone);
    switch (chosen(kMailPiece)) {
        case 1:
            q.SetMailPiece(tariff::piece::kLetter);
            // The check boxes are worded in the negative, so the indicator is set when the box is
            // not ticked. The same holds for the two boxes of a flat.
            if (!ticked(kLetterNonbarcoded)) {
                q.SetIndicatorA(tariff::period_indicator_a::kBarcoded);
            }
            break;
        case 2:
            q.SetMailPiece(tariff::piece::kFlat);
            if (!ticked(kFlatNonbarcoded)) {
                q.SetIndicatorA(tariff::period_indicator_a::kBarcoded);
            }
            if (!ticked(kFlatNonmachinable)) {
                q.SetMailPreparation(tariff::prep::kMachinable);
            }
            break;
        case 3:
            q.SetMailPiece(tariff::piece::kParcel);
            break;
        default:
            break;
    }
    // One group offers both entries and zones, and a piece has one or the other. Both are emptied
    // first, so only the one chosen below is sent.
    q.SetMailEntry(tariff::entry::kNone);
    q.SetNoZone();
    const int entryZone = chosen(kEntryZone);
    if (const int32_t entry = codeOf(kPieceEntries, entryZone); entry != 0) {
        q.SetMailEntry(entry);
    } else if (entryZone > static_cast<int>(std::size(kPieceEntries))) {
        // Choice 7 has no entry code, as the table has four, and becomes zone 7 - 4 = 3, which is
        // the caption of the seventh radio.
        q.SetZone(static_cast<int16_t>(entryZone - static_cast<int>(std::size(kPieceEntries))));
    }
    q.SetMailSort(codeOf(kPieceSorts, chosen(kPieceLevel)));
    if (chosen(kAgriculture) == 2) {
        q.SetIndicatorA(tariff::period_indicator_a::kScienceOfAgriculture);
    }
    if (chosen(kAdvertising) == 1) {
        q.SetIndicatorA(tariff::period_indicator_a::kAdvertising);
    }
    const bool ok = q.Compute();
    showQuery(kPieceQuery);
    if (!ok) {
        w.setText(kPiecePrice, kNotPriced);
        w.setText(kPoundPrice, kNotPriced);
        failed("ERR Piece: ");
        return false;
    }
    w.setText(kPiecePrice, q.FormatPerPieceRate());
    w.setText(kPoundPrice, q.FormatPerPoundRate());
    // Replaces the FSIM discount that priceInCounty has already shown with the one returned for
    // this piece. The number is padded to ten places by the picture, then moved left and trimmed.
    w.setText(kFsim, rt::clip(rt::left(rt::format(q.GetFsimDiscount(), "@n-10.4"))));
    w.setText(kPreferred, rt::numberText(q.GetPreferredDiscount()).substr(0, kPreferredWidth));
    succeeded();
    return true;
}

// Prices the bundle with the container as the preparation and the bundle level as the sort. Both
// tables are chosen by the mailing date, as their codes change at fssEnds.
bool GazetteDeskWindow::priceBundle() {
    PeriodicalsQuery& q = query_;
    q.SetMailClass(tariff::mail_class::kPeriodicalsBundles);
    q.SetMailPiece(tariff::piece::kPeriodicalsBundle);
    q.SetMailEntry(tariff::entry::kNone);
    q.ClearIndicatorA();
    const bool since2017 = mailingDate_ >= fssEnds();
    const int32_t preparation =
        codeOf(since2017 ? std::span<const int32_t>(kBundlePreparations2017) : kBundlePreparations,
               chosen(kBundleContainer));
    const int32_t sortCode =
        codeOf(since2017 ? std::span<const int32_t>(kBundleSorts2017) : kBundleSorts,
               chosen(kBundleLevel));
    // A 0 means that the choice has no code for this date. The field is then left alone rather
    // than overwritten with 0, and the same goes for the sort below.
    if (preparation != 0) {
        q.SetMailPreparation(preparation);
    }
    if (sortCode != 0) {
        q.SetMailSort(sortCode);
    }
    const bool ok = q.Compute();
    showQuery(kBundleQuery);
    window().setText(kBundlePrice, ok ? q.FormatPerPieceRate() : kNotPriced);
    if (!ok) {
        failed("ERR Piece: ");
        return false;
    }
    succeeded();
    return true;
}

// Sets the containers mail class, which priceTraySack goes on using. Its result does not decide
// whether the tray and sack line is priced.
bool GazetteDeskWindow::pricePallet() {
    PeriodicalsQuery& q = query_;
    q.SetMailClass(tariff::mail_class::kPeriodicalsContainers);
    q.ClearIndicatorA();
    q.SetMailPiece(tariff::piece::kPeriodicalsPallet);
    q.SetMailPreparation(tariff::prep::kNone);
    q.SetMailSort(codeOf(kPalletSorts, chosen(kPalletLevel)));
    q.SetMailEntry(codeOf(kContainerEntries, chosen(kContainerEntry)));
    const bool ok = q.Compute();
    showQuery(kPalletQuery);
    window().setText(kPalletPrice, ok ? q.FormatPerPieceRate() : kNotPriced);
    if (!ok) {
        failed("ERR Piece: ");
        return false;
    }
    succeeded();
    return true;
}

// Must run after pricePallet, because it does not set the mail class itself. Before traysFrom it
// reads the combined group, afterwards the one that lists trays and sacks apart, which is the
// group visible for that date.
bool GazetteDeskWindow::priceTraySack() {
    PeriodicalsQuery& q = query_;
    q.ClearIndicatorA();
    q.SetMailPreparation(tariff::prep::kNone);
    if (mailingDate_ < traysFrom()) {
        q.SetMailPiece(kTraySackBefore2021);
        q.SetMailSort(codeOf(kTraySackSorts, chosen(kTraySackLevel)));
    } else if (const int level = chosen(kTrayLevel); level >= 1) {
        const int perKind = static_cast<int>(std::size(kTraySorts));
        // Level 6 is above 4 and so is a sack; its sort is (6 - 1) % 4 + 1 = 2, 3-Digit / SCF, as
        // its caption says. Level 4 is still a tray, with sort 4, Mixed ADC.
        q.SetMailPiece(level <= perKind ? kTray : kSack);
        q.SetMailSort(codeOf(kTraySorts, (level - 1) % perKind + 1));
    }
    // The container entry chosen for the pallet applies to the tray or sack too.
    q.SetMailEntry(codeOf(kContainerEntries, chosen(kContainerEntry)));
    const bool ok = q.Compute();
    showQuery(kTrayQuery);
    window().setText(kTrayPrice, ok ? q.FormatPerPieceRate() : kNotPriced);
    if (!ok) {
        failed("ERR Piece: ");
        return false;
    }
    succeeded();
    return true;
}

}  // namespace qm::calculators
