// The mailing date: the date option and its rate-case choices, the calendar, the options that
// follow the date from one rate case to the next.

#include "tariffdesk/options/dates.hpp"

#include <string>

#include "common/calendar.hpp"
#include "common/rate_case_line.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/rate_cases.hpp"
#include "tariffcore/tariffcore.h"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/option_routines.hpp"

namespace qm::tariffdesk::options {

namespace {

// The rule table below switches radios 5 and 6 of this option; applyMarketingDateOptions handles
// 3, 4, 10 and 13, which also depend on shape and preparation. The two sets do not overlap, so
// neither undoes what the other has set.
constexpr std::string_view kStdSort = "?OPT_C_STD:SORT";
constexpr std::string_view kStdPiece = "?OPT_C_STD:PIECE";
constexpr std::string_view kStdAutomation = "?OPT_C_STD:AUTOM";
constexpr std::string_view kStdNonMachinable = "?CHCK_C_STD:NONMACHINABLE";

// The options that change with the mailing date alone, each on one side of its rate case.
constexpr DateRule kRateCaseRules[] = {
    {{kStdSort, 5}, switch_date::kRate019, {.disabled = true}, {.disabled = false}},
    {{kStdSort, 6}, switch_date::kRate019, {.disabled = true}, {.disabled = false}},
    {{"?PRMP:SORT:DFSS:CARRT"}, switch_date::kRate019, {.hidden = true}, {.hidden = false}},
    {{label::kTabStandard},
     switch_date::kRate019,
     {.caption = "  Marketing Mail"},
     {.caption = "  Standard Mail"}},
    {{label::kExtrasGroup}, switch_date::kRate016, {.disabled = false}, {.disabled = true}},
    {{label::kTabPresort}, switch_date::kRate017, {.caption = "Ground"}, {.caption = "  Presort"}},
    {{label::kTabRetailGround},
     switch_date::kRate017,
     {.caption = "  Retail Ground"},
     {.caption = "  Standard Post"}},
    {{"?OPT_C_PS_LW:IRREGULAR"}, switch_date::kRate017, {.hidden = true}, {.hidden = false}},
    {{"?OPT_C_PS_LW:SORT", 1},
     switch_date::kRate017,
     {.caption = "Mixed NDC"},
     {.caption = "Mixed NDC / Single Piece"}},
    {{"?OPT_C_FCP:PREP"}, switch_date::kRate017, {.hidden = true, .choose = 1}, {.hidden = false}},
    {{"?OPT_R_EX:PIECE", 6},
     switch_date::kRate017,
     {.disabled = true, .moveTo = 1},
     {.disabled = false}},
    {{"?OPT_C_EX:PIECE", 6},
     switch_date::kRate017,
     {.disabled = true, .moveTo = 1},
     {.disabled = false}},
    {{"?OPT_C_PS_PRS:SORT"},
     switch_date::kRate017,
     {.hidden = true, .choose = 1},
     {.hidden = false}},
    {{"?OPT_C_PM_RG:PIECE", 3},
     switch_date::kRate017,
     {.hidden = true, .moveTo = 1},
     {.hidden = false}},
    {{label::kReturnEntry, 1},
     switch_date::kRate017,
     {.hidden = true, .moveTo = 2},
     {.hidden = false}},
    {{label::kTabCritical}, switch_date::kRate017, {.hidden = true}, {.hidden = false}},
};

// The choices of the date option: today (or the newest rate case when none serves today),
// the newest rate cases, a fixed older date, and the calendar's date (today until the
// calendar gives another; a date the user picks is rated as it stands).
enum class DateSource { TodayOrNewest, Today, RateCase, Fixed };
// One radio of the date option and where its date comes from. beforeNewest is read only for
// RateCase and month, day and year only for Fixed; the other sources take the defaults.
struct DateChoice {
    int radio;
    DateSource source;
    size_t beforeNewest = 0;  // a rate case: the newest of the list, or one this far before it
    int month = 0, day = 0, year = 0;
};
// The initialisers are positional, so a Fixed entry needs the 0 for beforeNewest ahead of its
// date: radio 5 reads as month 10, day 18, year 2020.
constexpr DateChoice kDateChoices[] = {
    {1, DateSource::TodayOrNewest},
    {2, DateSource::RateCase, 0},
    {3, DateSource::RateCase, 1},
    {4, DateSource::RateCase, 2},
    {5, DateSource::Fixed, 0, 10, 18, 2020},
    {6, DateSource::Today},
};

// Must stay the number of the Today entry in kDateChoices.
constexpr int kCalendarRadio = 6;
// The calendar radio while it holds no date of its own.
constexpr const char* kOtherDateCaption = " Other date";

// The parse result is dereferenced directly, so pass only pictures that parse.
std::string formatDate(std::string_view picture, int32_t date) {
    return rt::Picture::parse(picture)->format(date);
}

}  // namespace

// Finds the radio's entry by search, not by index. Radio 1 has a side effect: when today has a
// rate case, that becomes the calling thread's current one.
common::TodayChoice mailingDateOfChoice(int radio) {
    for (const DateChoice& c : kDateChoices) {
        if (c.radio != radio) {
            continue;
        }
        switch (c.source) {
            case DateSource::TodayOrNewest: {
                const int32_t today = rt::today();
                // SETCURRRATECASE gives 0 and changes nothing when no rate case covers today; that
                // answer and the newest effective date let todayChoice settle between the two.
                return common::todayChoice(today, SETCURRRATECASE(today) != 0,
                                           TARIFF_LATESTSUPPORTEDRATECASEDATE());
            }
            case DateSource::Today:
                return {.date = rt::today()};
            case DateSource::RateCase:
                // The identifier is copied into a std::string because the C interface needs
                // NUL-terminated text; the temporary lives until the call has returned.
                return {.date = TARIFF_EFFECTIVEDATEOFRATECASE(
                            std::string(tariff::rate_cases::newest(c.beforeNewest).id).c_str())};
            case DateSource::Fixed:
                return {.date = rt::date(c.month, c.day, c.year)};
        }
    }
    // A radio without an entry gives a value-initialised result.
    return {};
}

// Drops the newest flag, so a caller that must know whether the newest rate case stands in for
// today needs mailingDateOfChoice.
int32_t dateOfChoice(int radio) {
    return mailingDateOfChoice(radio).date;
}

common::MailingDateRange ratedMailingDates() {
    const std::string oldest(tariff::rate_cases::oldest().id);
    return {TARIFF_EFFECTIVEDATEOFRATECASE(oldest.c_str()),
            tariff::rate_cases::lastRatedDay(TARIFF_LATESTSUPPORTEDRATECASEDATE())};
}

// Takes the first three characters of the D3 text as the month and adds the year: 10 July 2022
// gives " Jul 2022 Rate".
std::string rateCaseCaption(int32_t date) {
    const std::string d3 = formatDate("D3", date);  // "Jul 10, 2022"
    return " " + d3.substr(0, 3) + " " + std::to_string(rt::year(date)) + " Rate";
}

std::vector<std::pair<int, std::string>> dateOptionCaptions() {
    std::vector<std::pair<int, std::string>> captions;
    for (const DateChoice& c : kDateChoices) {
        // Radios 1 and 6 are left out because their dates follow the current day; the calendar
        // radio gets its caption in setMailingDate and checkMailingDate.
        if (c.source == DateSource::RateCase || c.source == DateSource::Fixed) {
            captions.emplace_back(c.radio, rateCaseCaption(dateOfChoice(c.radio)));
        }
    }
    return captions;
}

std::string longDateText(int32_t date) {
    static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
    // Months count from 1 and the array from 0, so month 7 reads entry 6, "July".
    return std::string(kMonths[rt::month(date) - 1]) + " " + std::to_string(rt::day(date)) + ", " +
           std::to_string(rt::year(date));
}

// ---- Routines -----------------------------------------------------------------------------

void OptionRoutines::showMailingDate(int32_t date, bool fullMonth) {
    // A date of 0 stands for no date and must not reach the formatting below.
    if (date == 0) {
        w_.setText(label::kShowDate, "ERR! No date Specified ");
        return;
    }
    const std::string text = fullMonth ? longDateText(date) : formatDate("D3", date);
    w_.setText(label::kShowDate, "Date of mailing = " + text + " ");
}

// Derives the date afresh from the chosen radio, so callers choose the radio first. A true from
// applyRateCaseOptions skips selectPriceTab and is passed on.
bool OptionRoutines::setMailingDate() {
    // The calendar's radio holds a date only while the calendar chose it.
    captionRadio(label::kDateOption, kCalendarRadio, kOtherDateCaption);
    s_.mailingDate = 0;
    const common::TodayChoice date = mailingDateOfChoice(choice(label::kDateOption));
    s_.mailingDate = date.date;
    s_.newestForToday = date.newest ? 1 : 0;
    showMailingDate(s_.mailingDate, false);
    return applyRateCaseOptions() || selectPriceTab();
}

bool OptionRoutines::checkMailingDate() {
    // The calendar opens on the mailing date and gives it back when it is cancelled: the same
    // date changes nothing.
    const int32_t chosen = common::CalendarPop().Popup({}, s_.mailingDate, 0, 1, 1);
    if (chosen == 0 || chosen == s_.mailingDate) {
        return false;
    }
    // Tested before the range of rated dates, since today may lie past the last rated day and the
    // Today choice can still use the newest rate case.
    if (chosen == rt::today()) {
        // Today from the calendar is the Today choice, with its newest rate case when none
        // serves today.
        choose(label::kDateOption, 1);
        return setMailingDate();
    }
    if (!ratedMailingDates().take(chosen)) {
        // A refused date leaves the mailing date and its choice as they were.
        return false;
    }
    // The date is stored here and not through setMailingDate, which would turn radio 6 into today
    // and put back its " Other date" caption.
    choose(label::kDateOption, kCalendarRadio);
    captionRadio(label::kDateOption, kCalendarRadio, " " + formatDate("D2", chosen));
    s_.mailingDate = chosen;
    s_.newestForToday = 0;
    showMailingDate(chosen, true);
    // A true result ends the routine before a computation is requested.
    if (applyRateCaseOptions() || selectPriceTab()) {
        return true;
    }
    requestCompute();
    if (choice(label::kSheetGeneral) == 2 &&
        choice(label::kSheetCommercial) == commercial_tab::kSimpleSamples) {
        // The call fills exactly seven characters without a terminator, hence the explicit length
        // in the string_view below. It also makes the date's rate case the thread's current one.
        char id[7];
        TARIFF_RATECASEFORDATE(id, chosen);
        w_.setText(label::kRateCaseLine, "Using Rate Case of " + formatDate("D2", chosen) + " (" +
                                             rt::clip(std::string_view(id, 7)) + ")");
    }
    return false;
}

// Every rule applies one of its two sides on each run, so moving back to an older date restores
// the earlier state. For example, the kRate017 caption turns from "  Retail Ground" back to "
// Standard Post".
void OptionRoutines::applyDateRules(std::span<const DateRule> rules) {
    for (const DateRule& rule : rules) {
        apply(rule.target, since(rule.since) ? rule.from : rule.before);
    }
}

// Radio 0 means the labelled control itself; another number means that radio within the option.
win::ControlId OptionRoutines::resolve(const Target& target) const {
    return target.radio == 0 ? w_.id(target.label) : radio(target.label, target.radio);
}

// Carries out only the parts a Change sets. hidden and disabled are optional, so false is an order
// to show or enable, while an absent value leaves the control alone; an empty caption and a 0 in
// choose or moveTo also mean no change.
void OptionRoutines::apply(const Target& target, const Change& change) {
    const win::ControlId id = resolve(target);
    if (change.hidden) {
        w_.setHidden(id, *change.hidden);
    }
    if (change.disabled) {
        w_.setDisabled(id, *change.disabled);
    }
    if (!change.caption.empty()) {
        w_.setText(id, std::string(change.caption));
    }
    if (change.choose != 0) {
        choose(target.label, change.choose);
    }
    // Needs a target with a radio number, as that radio is the one to move from: the rule for
    // "?OPT_R_EX:PIECE" radio 6 passes 6 and 1.
    if (change.moveTo != 0) {
        moveChoice(target.label, target.radio, change.moveTo);
    }
}

bool OptionRoutines::applyRateCaseOptions() {
    applyDateRules(kRateCaseRules);
    applyMarketingDateOptions();
    if (since(switch_date::kRate019)) {
        moveChoice("?OPT_C_FCM:PREP", 4, 2);
    } else {
        w_.setText("?PRMP:EXSVC:COD", "Collect on Delivery . . . .");
    }
    w_.setText(label::kTabRetailParcel, "  First-Class Parcel");
    // Before kRate016 the rule table has disabled the extras group, so the extra services are
    // reset too, and that result becomes this routine's.
    if (!since(switch_date::kRate016)) {
        return resetExtraServices();
    }
    return false;
}

// The 3-Digit, 5-Digit and carrier-route FSS radios of Standard / Marketing Mail by the date,
// the shape and the preparation chosen.
void OptionRoutines::applyMarketingDateOptions() {
    constexpr int kThreeDigit = 3;
    constexpr int kFiveDigit = 4;
    if (!since(switch_date::kRate019)) {
        enableRadio(kStdSort, kThreeDigit, true);
        showRadio(kStdSort, 10, true);
        return;
    }
    const int shape = choice(kStdPiece);
    const bool flat = shape == 2;
    // Both radios are enabled first and then disabled case by case, so nothing lingers from an
    // earlier shape or preparation.
    enableRadio(kStdSort, kThreeDigit, true);
    enableRadio(kStdSort, kFiveDigit, true);
    showRadio(kStdSort, 10, flat);
    showRadio(kStdSort, 13, flat && since(switch_date::kRate026));
    // Disabling goes together with moveChoice to radio 1, so that a disabled radio does not stay
    // the chosen one.
    const auto disable = [this](int r) {
        enableRadio(kStdSort, r, false);
        moveChoice(kStdSort, r, 1);
    };
    const bool automation = choice(kStdAutomation) == 1;
    const bool nonMachinable = checked(kStdNonMachinable);
    // Read before any disable call can move the choice, so the tests below judge the sort as it
    // stood on entry.
    const int sort = choice(kStdSort);
    const bool carrierRoute = sort == 9 || sort == 12 || sort == 15 || sort == 18 || sort == 19;
    // For shape 1, automation loses only 3-Digit. Otherwise both radios stay only for a
    // nonmachinable piece outside the carrier-route sorts: with the box checked, sort 4 keeps them
    // and sort 9 disables both.
    if (shape == 1) {
        if (automation) {
            disable(kThreeDigit);
        } else if (!nonMachinable || carrierRoute) {
            disable(kThreeDigit);
            disable(kFiveDigit);
        }
    }
    // Shape 4 loses 3-Digit only while rateTypeSecond is set and the piece is not nonmachinable;
    // 5-Digit stays enabled.
    if (s_.rateTypeSecond != 0 && shape == 4) {
        if (nonMachinable) {
            enableRadio(kStdSort, kThreeDigit, true);
        } else {
            disable(kThreeDigit);
        }
    }
}

}  // namespace qm::tariffdesk::options
