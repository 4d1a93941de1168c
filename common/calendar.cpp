/*
 * Keeps one date, draws it in up to three month panels of 42 cells, and runs the popup in which
 * the user picks a date. Buttons and day clicks pass through the engine's TakeEvent to SetDate,
 * which holds the date in range, refills the panels or just moves the highlight, and posts an
 * event on which the popup renews its captions and focus. The popup's table fixes both the control
 * numbers and the places in its two views. The engine needs its controls and parents before Init,
 * and its pointers are dropped in Kill.
 */
#include "common/calendar.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "common/date_text.hpp"
#include "platform/runtime/dates.hpp"

namespace qm::common {

namespace {

using win::ControlDef;
using win::ControlKind;
using win::Rect;

// These years bound the steps by month and year and the panels that can be filled; ClampDate goes
// by the runtime's own date limits.
constexpr int32_t kFirstYear = 1801;
constexpr int32_t kLastYear = 9999;

// ---- Engine ---------------------------------------------------------------------------

// Numbers elements 2..42 on from element 1 when element 1 is set and element 2 is not.
void numberOn(std::array<int32_t, kCalendarCells>& controls) {
    // A caller can give just the first number if its 42 controls are numbered without a gap: 93
    // gives 94 to 134. An array whose second element is set is left as the caller filled it.
    if (controls[0] != 0 && controls[1] == 0) {
        for (int i = 1; i < kCalendarCells; ++i) {
            controls[static_cast<size_t>(i)] = controls[0] + i;
        }
    }
}

}  // namespace

cCalendar::cCalendar() = default;

// Zero stands for a control the window does not have. It stays out of BQ, the set of controls that
// TakeEvent answers to, so its branch there is not reached. Numbers from an earlier call stay in
// the set until Kill.
void cCalendar::SetNavigationControls(int32_t today, int32_t previousMonth, int32_t nextMonth,
                                      int32_t spin, int32_t nextYear, int32_t previousYear) {
    TODAYCONTROL = today;
    PREVIOUSMONTHCONTROL = previousMonth;
    NEXTMONTHCONTROL = nextMonth;
    SPINCONTROL = spin;
    NEXTYEARCONTROL = nextYear;
    PREVIOUSYEARCONTROL = previousYear;
    for (const int32_t c : {today, previousMonth, nextMonth, spin, nextYear, previousYear}) {
        if (c != 0) {
            BQ.insert(c);
        }
    }
}

// The window and panels remain the caller's; the engine keeps plain pointers to them until Kill,
// so they must live that long. A panel may be null and is then skipped. A start date of 0 means
// today.
void cCalendar::Init(win::Window& window, int32_t startDate, CALMONTHTYP* current,
                     CALMONTHTYP* previous, CALMONTHTYP* next) {
    window_ = &window;
    M_DATE = startDate != 0 ? startDate : rt::today();
    TMONTH = current;
    PMONTH = previous;
    NMONTH = next;
    for (CALMONTHTYP* p : {TMONTH, PMONTH, NMONTH}) {
        if (p != nullptr) {
            // The cells are numbered before they go into BQ, because TakeEvent drops a click on a
            // control that is not in the set.
            numberOn(p->DAYCONTROL);
            BQ.insert(p->DAYCONTROL.begin(), p->DAYCONTROL.end());
        }
    }
    // Cells left at 0 would otherwise make 0 a control that TakeEvent answers to.
    BQ.erase(0);
    M_FIRSTCONTROL = TMONTH != nullptr ? TMONTH->DAYCONTROL[0] : 0;
    // A parent assigned after this point is missing from BQ, and its events would be dropped.
    for (const int32_t parent : {THISMONTHPARENT, PREVMONTHPARENT, NEXTMONTHPARENT}) {
        if (parent != 0) {
            BQ.insert(parent);
        }
    }
    // The redraw is forced because the new panels are still unfilled, even if the month equals the
    // one the engine already holds.
    SetDate(M_DATE, true);
}

// True means that the date was in range and is unchanged. False covers two cases: 0, which is left
// as it is, and a date outside the limits, which is moved to the nearer one.
bool cCalendar::ClampDate(int32_t& date) {
    if (date == 0) {
        return false;
    }
    if (date < rt::kFirstDate) {
        date = rt::kFirstDate;
        return false;
    }
    if (date > rt::kLastDate) {
        date = rt::kLastDate;
        return false;
    }
    return true;
}

rt::FixedText<9> cCalendar::MonthName(int32_t date) const {
    return cDateText().MonthName(date);
}

int16_t cCalendar::DaysInMonth(int32_t month, int32_t year) {
    return static_cast<int16_t>(rt::daysInMonth(year, month));
}

// Serves as the number of blank cells before day 1, since the columns of a panel begin with
// Sunday.
int16_t cCalendar::FirstWeekday(int32_t month, int32_t year) {
    return static_cast<int16_t>(rt::weekday(rt::date(month, 1, year)));
}

// Cells count from 1. In a month that begins on a Wednesday (3), the 15th is cell 18. The highest
// possible is 6 + 31 = 37, so a day always fits into the 42 cells.
int16_t cCalendar::SelectedCell() const {
    return static_cast<int16_t>(FirstWeekday(M_MONTH, M_YEAR) + M_DAY);
}

// Carries at most one year, which is enough for the offsets -1 and +1 used here: January 2024 with
// -1 gives December 2023. Month and year are written even when the result is false, as for January
// 1801 with -1, and FillSidePanel relies on that.
bool cCalendar::monthAt(int offset, int32_t& month, int32_t& year) const {
    month = M_MONTH + offset;
    year = M_YEAR;
    if (month < 1) {
        month += 12;
        --year;
    } else if (month > 12) {
        month -= 12;
        ++year;
    }
    return year >= kFirstYear && year <= kLastYear;
}

void cCalendar::fillPanel(CALMONTHTYP& panel, int32_t month, int32_t year, bool current) {
    win::Window& w = *window_;
    // For a year out of range both counts stay 0, so the loop blanks every cell and no date is
    // computed for that year.
    const bool inRange = year >= kFirstYear && year <= kLastYear;
    const int first = inRange ? FirstWeekday(month, year) : 0;
    const int days = inRange ? DaysInMonth(month, year) : 0;
    for (int cell = 1; cell <= kCalendarCells; ++cell) {
        const size_t i = static_cast<size_t>(cell - 1);
        const int32_t control = panel.DAYCONTROL[i];
        // With 3 blanks and 31 days, cells 1 to 3 give -2 to 0 and stay empty, cell 4 is day 1,
        // cell 34 is day 31, and cells 35 to 42 are empty again.
        const int day = cell - first;
        if (day < 1 || day > days) {
            // 0 marks an empty cell; TakeEvent checks it to ignore clicks there.
            panel.DAY[i] = 0;
            w.setText(control, "");
            if (HIDEUNUSEDCONTROLS) {
                w.hide(control);
            }
            continue;
        }
        panel.DAY[i] = static_cast<uint8_t>(day);
        w.setText(control, std::to_string(day));
        // The month shown before may have hidden this cell.
        if (HIDEUNUSEDCONTROLS) {
            w.unhide(control);
        }
        // Wipes the highlight left by the month shown before. FillThisMonth colours the chosen day
        // after this loop, as the loop would undo it.
        if (current) {
            w.setFontColour(control, CONTROLFONTCOLOR);
        }
    }
    if (inRange) {
        panel.DESCRIPTION =
            std::string(MonthName(rt::date(month, 1, year)).view()) + " " + std::to_string(year);
    } else {
        panel.DESCRIPTION.clear();
    }
}

// Splits M_DATE into the month, day and year from which the side panels, the stepping and
// SelectedCell work. It therefore has to run before FillSidePanel.
int32_t cCalendar::FillThisMonth() {
    M_MONTH = static_cast<uint8_t>(rt::month(M_DATE));
    M_DAY = static_cast<uint8_t>(rt::day(M_DATE));
    M_YEAR = static_cast<int16_t>(rt::year(M_DATE));
    M_CHOICE = M_DAY;
    // Without a current panel the date parts are set all the same, so the side panels can still be
    // filled.
    if (TMONTH == nullptr) {
        return SELECTEDCONTROL;
    }
    fillPanel(*TMONTH, M_MONTH, M_YEAR, true);
    const size_t cell = static_cast<size_t>(SelectedCell() - 1);
    SELECTEDCONTROL = TMONTH->DAYCONTROL[cell];
    window_->setFontColour(SELECTEDCONTROL, SELECTEDDAYFONTCOLOR);
    return SELECTEDCONTROL;
}

void cCalendar::FillSidePanel(CALMONTHTYP* panel, int offset) {
    if (panel == nullptr) {
        return;
    }
    int32_t month = 0;
    int32_t year = 0;
    monthAt(offset, month, year);  // a month outside the range fills an empty panel
    fillPanel(*panel, month, year, false);
}

// Moves the mark within the month already drawn, without refilling a panel. It reads the day from
// the panel, so the panel must show M_MONTH of M_YEAR; SetDate calls it only when the month has
// not changed.
int32_t cCalendar::HighlightDay(int cell) {
    if (TMONTH == nullptr || cell < 1 || cell > kCalendarCells) {
        return SELECTEDCONTROL;
    }
    const int first = FirstWeekday(M_MONTH, M_YEAR);
    M_CHOICE = TMONTH->DAY[static_cast<size_t>(cell - 1)];
    M_DAY = static_cast<uint8_t>(M_CHOICE);
    M_DATE = rt::date(M_MONTH, M_DAY, M_YEAR);
    // M_LASTCHOICE is a day and not a cell, so the blanks are added: the 15th after 3 blanks has
    // index 17. The old day loses its colour before the new one gets it, so choosing the same day
    // twice leaves it marked.
    if (M_LASTCHOICE != 0) {
        window_->setFontColour(TMONTH->DAYCONTROL[static_cast<size_t>(first + M_LASTCHOICE - 1)],
                               CONTROLFONTCOLOR);
    }
    const int32_t control = TMONTH->DAYCONTROL[static_cast<size_t>(cell - 1)];
    window_->setFontColour(control, SELECTEDDAYFONTCOLOR);
    return control;
}

// Every change of date ends here. A date of 0 means today, and without a window nothing happens.
// The result is the control of the chosen day, or the former one when there is no current panel.
int32_t cCalendar::SetDate(int32_t date, bool redraw) {
    if (window_ == nullptr) {
        return SELECTEDCONTROL;
    }
    M_DATE = date != 0 ? date : rt::today();
    // Dates are held within the calendar's range, whatever the caller or the Go To box gives.
    ClampDate(M_DATE);
    // Compared with the parts of the month last drawn, so this must come before FillThisMonth
    // overwrites them. A new month forces a redraw even when the caller asked for none.
    const bool monthChanged = rt::month(M_DATE) != M_MONTH || rt::year(M_DATE) != M_YEAR;
    const bool redrawn = redraw || monthChanged;
    if (redrawn) {
        SELECTEDCONTROL = FillThisMonth();
        FillSidePanel(PMONTH, -1);
        FillSidePanel(NMONTH, +1);
    } else {
        SELECTEDCONTROL = HighlightDay(FirstWeekday(M_MONTH, M_YEAR) + rt::day(M_DATE));
    }
    // HighlightDay needs this day next time to take the colour off it.
    M_LASTCHOICE = M_CHOICE;
    if (SPINCONTROL != 0) {
        window_->setValue(SPINCONTROL, win::Value(M_DATE));
    }
    // Posted after the panels are filled, so that the window finds the new descriptions when it
    // handles the event.
    window_->post(redrawn ? kCalendarRedrawn : kCalendarMarkMoved);
    return SELECTEDCONTROL;
}

// Shortens the day to fit the new month: 31 January steps to 28 February in 2023. The shorter day
// becomes the date, so a further step gives 28 March and not the 31st.
int32_t cCalendar::stepTo(int32_t month, int32_t year) {
    int32_t d = rt::date(month, std::min<int32_t>(M_DAY, DaysInMonth(month, year)), year);
    ClampDate(d);
    return SetDate(d, true);
}

// No redraw is asked for: if today lies in the month shown, just the mark moves.
int32_t cCalendar::Today() {
    return SetDate(rt::today(), false);
}

int32_t cCalendar::PreviousMonth() {
    int32_t month = 0;
    int32_t year = 0;
    // At the first month of the range the date stays, nothing is posted, and the control already
    // chosen is returned.
    return monthAt(-1, month, year) ? stepTo(month, year) : SELECTEDCONTROL;
}

int32_t cCalendar::NextMonth() {
    int32_t month = 0;
    int32_t year = 0;
    return monthAt(+1, month, year) ? stepTo(month, year) : SELECTEDCONTROL;
}

int32_t cCalendar::PreviousYear() {
    // The year is tested before the step, so 1801 stays where it is; NextYear does the same at
    // 9999.
    return M_YEAR > kFirstYear ? stepTo(M_MONTH, M_YEAR - 1) : SELECTEDCONTROL;
}

int32_t cCalendar::NextYear() {
    return M_YEAR < kLastYear ? stepTo(M_MONTH, M_YEAR + 1) : SELECTEDCONTROL;
}

// Gives the cell from 1 to 42, or 0 for a control outside the panel. It counts from the first
// control only, so the cells must be numbered in sequence: with 93 as the first, control 110 is
// cell 18.
int cCalendar::cellOf(const CALMONTHTYP& panel, int32_t control) const {
    const int32_t first = panel.DAYCONTROL[0];
    if (first == 0 || control < first || control >= first + kCalendarCells) {
        return 0;
    }
    return control - first + 1;
}

// Reacts only to accepted controls registered in BQ. Other events pass without effect, so a window
// can hand over each event it gets.
void cCalendar::TakeEvent(const win::Event& e) {
    if (window_ == nullptr || e.code != win::events::Accepted || BQ.count(e.control) == 0) {
        return;
    }
    const int32_t c = e.control;
    if (c == TODAYCONTROL) {
        Today();
    } else if (c == PREVIOUSMONTHCONTROL) {
        PreviousMonth();
    } else if (c == NEXTMONTHCONTROL) {
        NextMonth();
    } else if (c == PREVIOUSYEARCONTROL) {
        PreviousYear();
    } else if (c == NEXTYEARCONTROL) {
        NextYear();
    } else if (c == THISMONTHPARENT && TMONTH != nullptr) {
        // A day of the current month arrives as an event of the option group, so the cell comes
        // from the chosen radio. An accepted event of the radio itself matches no branch and
        // changes nothing.
        const int cell = cellOf(*TMONTH, window_->chosen(c));
        if (cell != 0 && TMONTH->DAY[static_cast<size_t>(cell - 1)] != 0) {
            SetDate(rt::date(M_MONTH, TMONTH->DAY[static_cast<size_t>(cell - 1)], M_YEAR), false);
        }
    } else {
        // Any other control is looked up in the two side panels, where each day is a button of its
        // own.
        for (const auto& [panel, offset] : {std::pair{PMONTH, -1}, std::pair{NMONTH, +1}}) {
            const int cell = panel != nullptr ? cellOf(*panel, c) : 0;
            int32_t month = 0;
            int32_t year = 0;
            if (cell != 0 && panel->DAY[static_cast<size_t>(cell - 1)] != 0 &&
                monthAt(offset, month, year)) {
                // The date lies in another month, so SetDate redraws although false is passed:
                // with January 2024 shown, a day of the left panel leads to December 2023.
                SetDate(rt::date(month, panel->DAY[static_cast<size_t>(cell - 1)], year), false);
                return;
            }
        }
    }
}

// Forgets the window and panels without freeing them. Afterwards TakeEvent and SetDate return at
// once, because window_ is null, until Init is called again.
void cCalendar::Kill() {
    TMONTH = nullptr;
    PMONTH = nullptr;
    NMONTH = nullptr;
    BQ.clear();
    window_ = nullptr;
}

// ---- The popup window -----------------------------------------------------------------

namespace {

// Control numbers of the popup window, in the order of its table.
namespace ctl {
// setView takes a control's number to be its index in the table plus 1, so these must match the
// table. The three runs of 42 days fill 6 to 47, 50 to 91 and 93 to 134; the 11 grid lines and the
// panel take 135 to 146. A row added or moved shifts each number after it.
constexpr int32_t Exit = 1, GoTo = 2, Switch = 3;
constexpr int32_t PrevParent = 4, PrevHeader = 5, FirstPrev = 6;
constexpr int32_t NextParent = 48, NextHeader = 49, FirstNext = 50;
constexpr int32_t ThisParent = 92, FirstThis = 93;
constexpr int32_t MonthYear = 147;
constexpr int32_t PrevYear = 156, PrevMonth = 157, Today = 158, NextMonth = 159, NextYear = 160,
                  Select = 161, Cancel = 162;
}  // namespace ctl

constexpr win::Colour kLightGrey = win::rgb(192, 192, 192);
constexpr win::Colour kGrey = win::rgb(128, 128, 128);
const char* const kHeader = "  S    M     T    W    T     F    S  ";
const std::string kIcons = "Classes\\Calendar\\";

win::Font arial(int points, bool bold = false, win::Colour colour = win::kNoColour,
                bool underline = false) {
    return win::Font{"Arial", points,    bold ? win::kWeightBold : win::kWeightRegular,
                     false,   underline, colour};
}

// Where the first control of a row stands in one view, and how far each next one of its run
// stands from the one before: across within a line of the run, down from line to line.
struct Spot {
    Rect at{};
    int across = 0;
    int down = 0;
};

// One row of the window's table: a control, or a run of `count` alike controls laid out
// `columns` to a line and numbered from `first` in their labels ("?Day{n}"). A control
// without a place in the one-month view keeps its three-month place there (it is hidden).
struct Row {
    ControlDef def;
    Spot three;
    Spot one{};
    int count = 1;
    int columns = 1;
    int first = 1;
};

// The calendar's table, in control-number order (the window's ctl numbers above).
std::vector<Row> calendarTable(bool saveCaption) {
    using win::Key;
    using win::KeyCode;
    constexpr int kAuto = win::kAuto;
    return {
        {.def = {.kind = ControlKind::Button, .label = "?ExitButton", .text = "&Cancel"},
         .three = {{0, 0, 34, 11}}},
        {.def = {.kind = ControlKind::Button, .label = "?GoToButton", .text = "&Go To"},
         .three = {{34, 0, 34, 11}}},
        {.def = {.kind = ControlKind::Button, .label = "?DisplayMonth", .text = "&Display 1 Month"},
         .three = {{68, 0, 71, 11}}},
        // The months before and after: the three-month view only.
        {.def = {.kind = ControlKind::Group, .label = "?PrevMonthParent", .font = arial(8, true)},
         .three = {{3, 11, 104, 71}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?PrevMonthHeader",
                 .text = kHeader,
                 .parent = "?PrevMonthParent",
                 .font = arial(8, true, kGrey, true)},
         .three = {{8, 18, kAuto, kAuto}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?PrevDay{n}",
                 .parent = "?PrevMonthParent",
                 .flat = true},
         .three = {{7, 26, 13, 9}, 14, 9},
         .count = kCalendarCells,
         .columns = 7},
        {.def = {.kind = ControlKind::Group, .label = "?NextMonthParent", .font = arial(8, true)},
         .three = {{111, 11, 104, 71}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?NextMonthHeader",
                 .text = kHeader,
                 .parent = "?NextMonthParent",
                 .font = arial(8, true, kGrey, true)},
         .three = {{116, 18, kAuto, kAuto}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?NextDay{n}",
                 .parent = "?NextMonthParent",
                 .flat = true},
         .three = {{115, 26, 13, 9}, 14, 9},
         .count = kCalendarCells,
         .columns = 7},
        // The month in hand: a radio per day cell, the grid over it, the month and the days.
        {.def = {.kind = ControlKind::Option, .label = "?ThisMonthParent", .font = arial(10, true)},
         .three = {{3, 110, 212, 80}},
         .one = {{7, 38, 142, 92}}},
        {.def = {.kind = ControlKind::Radio,
                 .label = "?Day{n}",
                 .parent = "?ThisMonthParent",
                 .font = arial(10, true),
                 .flat = true},
         .three = {{4, 111, 30, 13}, 30, 13},
         .one = {{8, 39, 20, 15}, 20, 15},
         .count = kCalendarCells,
         .columns = 7},
        {.def = {.kind = ControlKind::Line, .label = "?Line{n}", .lineColour = kGrey},
         .three = {{3, 124, 212, 0}, 0, 13},
         .one = {{7, 54, 141, 0}, 0, 15},
         .count = 5},
        {.def = {.kind = ControlKind::Line, .label = "?Line{n}", .lineColour = kGrey},
         .three = {{34, 111, 0, 78}, 30, 0},
         .one = {{27, 38, 0, 90}, 20, 0},
         .count = 6,
         .columns = 6,
         .first = 6},
        {.def = {.kind = ControlKind::Panel,
                 .label = "?Panel",
                 .fill = win::colours::ActiveCaption},
         .three = {{3, 85, 212, 25}},
         .one = {{7, 13, 142, 25}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?MonthYear",
                 .font = arial(12, true, kLightGrey),
                 .align = win::Align::Centre},
         .three = {{3, 87, 212, kAuto}},
         .one = {{11, 15, 134, kAuto}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?Sunday",
                 .text = "Sun",
                 .font = arial(8, true, kLightGrey, true)},
         .three = {{9, 99, 20, 10}},
         .one = {{8, 27, 19, 10}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?Monday",
                 .text = "Mon",
                 .font = arial(8, true, kLightGrey, true)},
         .three = {{39, 99, 20, 10}},
         .one = {{28, 27, 19, 10}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?Tuesday",
                 .text = "Tue",
                 .font = arial(8, true, kLightGrey, true)},
         .three = {{69, 99, 20, 10}},
         .one = {{48, 27, 19, 10}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?Wednesday",
                 .text = "Wed",
                 .font = arial(8, true, kLightGrey, true)},
         .three = {{99, 99, 20, 10}},
         .one = {{68, 27, 19, 10}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?Thursday",
                 .text = "Thu",
                 .font = arial(8, true, kLightGrey, true)},
         .three = {{129, 99, 20, 10}},
         .one = {{88, 27, 19, 10}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?Friday",
                 .text = "Fri",
                 .font = arial(8, true, kLightGrey, true)},
         .three = {{159, 99, 20, 10}},
         .one = {{108, 27, 19, 10}}},
        {.def = {.kind = ControlKind::String,
                 .label = "?Saturday",
                 .text = "Sat",
                 .font = arial(8, true, kLightGrey, true)},
         .three = {{188, 99, 20, 10}},
         .one = {{128, 27, 19, 10}}},
        // The buttons at the side.
        {.def = {.kind = ControlKind::Group, .label = "?ButtonGrp", .boxed = false},
         .three = {{215, 15, 68, 175}},
         .one = {{149, 13, 68, 117}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?PrevYear",
                 .text = "&Prev Year",
                 .parent = "?ButtonGrp",
                 .icon = kIcons + "Left2.gif",
                 .tip = "Display previous year, same month [Ctrl-PgUp]",
                 .message = "Display previous year, same month",
                 .key = Key{KeyCode::PageUp, win::Ctrl}},
         .three = {{216, 15, 67, 15}},
         .one = {{150, 13, 67, 15}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?PrevMonth",
                 .text = "Pre&v Month",
                 .parent = "?ButtonGrp",
                 .icon = kIcons + "Left.gif",
                 .tip = "Display previous month [PgUp]",
                 .message = "Display previous month",
                 .key = Key{KeyCode::PageUp, win::NoModifier}},
         .three = {{216, 30, 67, 15}},
         .one = {{150, 28, 67, 15}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?TodayButton",
                 .text = "&Today",
                 .parent = "?ButtonGrp",
                 .icon = kIcons + "today.gif",
                 .tip = "Return to today [Home]",
                 .message = "Return to today",
                 .key = Key{KeyCode::Home, win::NoModifier}},
         .three = {{216, 44, 67, 15}},
         .one = {{150, 43, 67, 15}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?NextMonth",
                 .text = "Next &Month",
                 .parent = "?ButtonGrp",
                 .icon = kIcons + "Right.gif",
                 .tip = "Display next month [PgDn]",
                 .message = "Display next month",
                 .key = Key{KeyCode::PageDown, win::NoModifier}},
         .three = {{216, 59, 67, 15}},
         .one = {{150, 58, 67, 15}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?NextYear",
                 .text = "Next &Year",
                 .parent = "?ButtonGrp",
                 .icon = kIcons + "Right2.gif",
                 .tip = "Display next year, same month [Ctrl-PgDn]",
                 .message = "Display next year, same month",
                 .key = Key{KeyCode::PageDown, win::Ctrl}},
         .three = {{216, 74, 67, 15}},
         .one = {{150, 72, 67, 15}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?SelectButton",
                 .text = saveCaption ? "&Save" : "&Close",
                 .parent = "?ButtonGrp",
                 .font = arial(10, true, win::colours::Blue),
                 .icon = kIcons + "Select.gif",
                 .tip = saveCaption ? "Save current date and close calendar" : "Close the calendar",
                 .message = "Select current date and close calendar",
                 // Enter takes the day under the focus, which the arrow keys choose.
                 .key = Key{KeyCode::Enter, win::NoModifier}},
         .three = {{216, 160, 67, 15}},
         .one = {{150, 100, 67, 15}}},
        {.def = {.kind = ControlKind::Button,
                 .label = "?Cancel",
                 .text = "&Cancel",
                 .parent = "?ButtonGrp",
                 .icon = kIcons + "Cancel.gif",
                 .tip = "Cancel and close calendar",
                 .message = "Cancel and close calendar"},
         .three = {{216, 174, 67, 15}},
         .one = {{150, 115, 67, 15}}},
    };
}

// Where a control stands in each view; a side-panel control has no place in the one-month
// view (it is hidden there).
struct Place {
    Rect three;
    Rect one;
};

// The window's table and the two places of each control, in control-number order.
struct CalendarLayout {
    // Both vectors have one entry per control: index i describes control i + 1 in each.
    std::vector<ControlDef> defs;
    std::vector<Place> places;
};

Rect nth(const Spot& s, int column, int line) {
    Rect r = s.at;
    r.x += column * s.across;
    r.y += line * s.down;
    return r;
}

// "?Day{n}" with 18 becomes "?Day18"; a label without the mark comes back unchanged, as for single
// controls.
std::string numbered(std::string label, int n) {
    const size_t at = label.find("{n}");
    return at == std::string::npos ? label : label.replace(at, 3, std::to_string(n));
}

CalendarLayout calendarLayout(bool saveCaption) {
    CalendarLayout l;
    for (const Row& row : calendarTable(saveCaption)) {
        // A row without a one-month place falls back on its three-month spot, so its two places
        // are equal and setView has nothing to move.
        const Spot& one = row.one.at.placed() ? row.one : row.three;
        for (int i = 0; i < row.count; ++i) {
            // With one column, each control of a run goes a line further down, as the horizontal
            // grid lines do; with six columns the vertical ones stay on one line and go across.
            const int column = i % row.columns;
            const int line = i / row.columns;
            ControlDef def = row.def;
            // Counting from row.first keeps labels apart when two runs share a pattern: the grid
            // lines are ?Line1 to ?Line5 and then ?Line6 to ?Line11.
            def.label = numbered(def.label, row.first + i);
            def.at = nth(row.three, column, line);
            // The place is stored before the definition is moved away, because it reads def.at.
            l.places.push_back(Place{def.at, nth(one, column, line)});
            l.defs.push_back(std::move(def));
        }
    }
    return l;
}

// The modal popup around the engine. It owns the three panels the engine fills, turns the engine's
// posted events into captions and focus, and keeps the date to return apart from the date being
// browsed.
class CalendarWindow final : public win::WindowManager {
  public:
    CalendarWindow(bool saveCaption, int32_t startDate, bool allowSwitching, bool threeMonths)
        : layout_(calendarLayout(saveCaption)),
          start_(startDate),
          allowSwitching_(allowSwitching),
          threeMonths_(threeMonths) {}

    int32_t result() const { return result_; }
    const cCalendar& engine() const { return engine_; }

    win::Level Init() override {
        win::Window& w = window();
        w.setCaption("Calendar");
        w.setWindowFont(arial(8));
        w.add(layout_.defs);
        // Closing without a selection returns this start date, which may be 0 even though the
        // engine then opens on today.
        result_ = start_;
        Open();
        // Kept hidden while the controls are placed and the panels filled, and shown again once
        // the engine is ready.
        w.hideWindow();
        if (!allowSwitching_) {
            w.disable(ctl::Switch);
            w.hide(ctl::Switch);
        }
        setView(threeMonths_);
        // Parent, buttons and first day cells are all set before the engine's Init, which
        // registers them for its events. The 0 among the buttons says that this window has no spin
        // control.
        engine_.THISMONTHPARENT = ctl::ThisParent;
        engine_.SetNavigationControls(ctl::Today, ctl::PrevMonth, ctl::NextMonth, 0, ctl::NextYear,
                                      ctl::PrevYear);
        // One number per panel is enough, as Init numbers the other 41 cells on from it.
        thisMonth_.DAYCONTROL[0] = ctl::FirstThis;
        prevMonth_.DAYCONTROL[0] = ctl::FirstPrev;
        nextMonth_.DAYCONTROL[0] = ctl::FirstNext;
        engine_.Init(w, start_, &thisMonth_, &prevMonth_, &nextMonth_);
        w.showWindow();
        post(kCalendarFocusDay);
        return win::Level::Benign;
    }

    win::Level Kill() override {
        // The engine drops its pointers to the window and panels before the manager ends the
        // window.
        engine_.Kill();
        return WindowManager::Kill();
    }

    win::Level TakeEvent() override {
        // The engine goes first, so a navigation button or day click has already changed the date
        // when the window handles the same event.
        engine_.TakeEvent(event());
        win::Window& w = window();
        switch (eventCode()) {
            case win::events::GainFocus:
                // Handled like a redraw by the engine: the captions are renewed and the focus
                // returns to the chosen day.
                post(kCalendarRedrawn);
                break;
            case kCalendarRedrawn:
            case kCalendarMarkMoved:
                w.setText(ctl::MonthYear, thisMonth_.DESCRIPTION.str());
                w.setText(ctl::PrevParent, prevMonth_.DESCRIPTION.str());
                w.setText(ctl::NextParent, nextMonth_.DESCRIPTION.str());
                // In the one-month view the side months are still filled at each redraw, so their
                // groups are hidden again here.
                if (!threeMonths_) {
                    showSidePanels(false);
                }
                if (w.windowHidden()) {
                    w.showWindow();
                }
                focusChosenDay();
                break;
            case kCalendarFocusDay:
                focusChosenDay();
                break;
            case win::events::DoubleClick:
                // A double click on the group or on a day cell of the current month selects. The
                // date returned is the one the engine holds, not one worked out from the cell.
                if (field() == ctl::ThisParent ||
                    (field() >= ctl::FirstThis && field() < ctl::FirstThis + kCalendarCells)) {
                    select();
                }
                break;
            case win::events::Accepted:
                // Handles just the popup's own buttons; the navigation buttons were dealt with by
                // the engine above and fall through to the default there.
                takeButton(field());
                break;
            default:
                break;
        }
        return WindowManager::TakeEvent();
    }

  private:
    void takeButton(win::ControlId c) {
        switch (c) {
            case ctl::Switch:
                // Hidden while the controls move to their other places. The date stays the same,
                // but the forced redraw makes the captions and the side panels follow the new
                // view.
                window().hideWindow();
                setView(!threeMonths_);
                window().showWindow();
                post(kCalendarFocusDay);
                engine_.SetDate(engine_.GetDate(), true);
                break;
            case ctl::GoTo:
                // The Go To box runs modally inside this call. Its date may lie in any month;
                // SetDate clamps it and redraws if the month differs.
                engine_.SetDate(GoToDate(engine_.GetDate()), false);
                break;
            case ctl::Select:
                select();
                break;
            case ctl::Cancel:
            case ctl::Exit:
                // result_ is not touched, so the caller gets the start date back.
                post(win::events::CloseWindow);
                break;
            default:
                break;
        }
    }

    void select() {
        // Apart from Init, this is the one place that sets the result; browsing alone does not
        // change what the caller gets.
        result_ = engine_.GetDate();
        post(win::events::CloseWindow);
    }

    // The option group takes the focus on the chosen day, which makes it the chosen radio.
    void focusChosenDay() {
        // The cell counts from 1, both as the group's choice and as an offset from the first
        // radio: cell 18 is choice 18 and control 93 + 17 = 110.
        const int cell = engine_.SelectedCell();
        window().setChoice(ctl::ThisParent, cell);
        window().select(ctl::FirstThis + cell - 1);
    }

    void showSidePanels(bool show) {
        // Only the groups and headers are named; the day buttons have the groups as their parents.
        for (const int32_t c :
             {ctl::PrevParent, ctl::PrevHeader, ctl::NextParent, ctl::NextHeader}) {
            window().setHidden(c, !show);
        }
    }

    // Also called from Init, so it has to work before the engine has a date: it sets sizes, places
    // and captions and leaves the panels' contents alone.
    void setView(bool three) {
        threeMonths_ = three;
        win::Window& w = window();
        if (three) {
            // Each size leaves room for the buttons at the side: they end at 216 + 67 = 283 here
            // and at 150 + 67 = 217 in the one-month view.
            w.setWindowSize(288, 193);
        } else {
            w.setWindowSize(225, 138);
        }
        for (size_t i = 0; i < layout_.places.size(); ++i) {
            const win::ControlId c = static_cast<win::ControlId>(i + 1);
            const Place& p = layout_.places[i];
            const Rect& r = three ? p.three : p.one;
            // Controls already in place are passed over, which includes the side-panel controls,
            // whose two places are equal.
            if (!(w.rect(c) == r)) {
                w.setRect(c, r);
            }
        }
        showSidePanels(three);
        // The caption names the view the button leads to, not the one on show.
        w.setText(ctl::Switch, three ? "&Display 1 Month" : "&Display 3 Months");
    }

    CalendarLayout layout_;
    int32_t start_;
    bool allowSwitching_;
    bool threeMonths_;
    int32_t result_ = 0;
    cCalendar engine_;
    // The engine points into these three panels from Init to Kill, and the captions are read from
    // their descriptions.
    CALMONTHTYP thisMonth_;
    CALMONTHTYP prevMonth_;
    CALMONTHTYP nextMonth_;
};

// A small modal box with one date field. It has no cancel result: however it is closed, result()
// reads the date from the field.
class GoToWindow final : public win::WindowManager {
  public:
    explicit GoToWindow(int32_t date) : date_(date != 0 ? date : rt::today()) {}

    int32_t result() const {
        // An emptied field gives 0, which is answered with today.
        const int32_t d = window().value("?GoToDate").toLong();
        return d != 0 ? d : rt::today();
    }

    win::Level Init() override {
        win::Window& w = window();
        w.setCaption("Go To Date");
        w.setWindowFont(arial(8));
        w.setWindowSize(145, 28);
        w.add({
            {.kind = ControlKind::Prompt,
             .label = "?GoToPrompt",
             .text = "Go To &Date:",
             .at = {9, 9, win::kAuto, win::kAuto}},
            {.kind = ControlKind::Spin,
             .label = "?GoToDate",
             .at = {52, 9, 60, 10},
             .picture = "@d2",
             .value = win::Value(date_),
             .range = {.low = 1, .high = 109211, .step = 1}},
            // Go is the box's default button: Enter on the date answers it.
            {.kind = ControlKind::Button,
             .label = "?GoButton",
             .text = "&Go",
             .at = {116, 6, 17, 14},
             .key = {win::KeyCode::Enter, win::NoModifier}},
        });
        w.setFirstField("?GoToDate");
        // Go thereby ends the box through the manager's own handling, which TakeAccepted can hold
        // back.
        setCloseControl("?GoButton");
        Open();
        return win::Level::Benign;
    }

    // Go does not close the box on a date that was refused: its message stands beside the
    // date typed, for correction.
    win::Level TakeAccepted() override {
        // Returning here skips the manager's step that closes the box; other accepted controls,
        // and Go on a good date, take the usual way.
        if (field() == window().id("?GoButton") && window().refusedField() != win::kNoControl) {
            return win::Level::Benign;
        }
        return WindowManager::TakeAccepted();
    }

  private:
    int32_t date_;
};

}  // namespace

int32_t GoToDate(int32_t date) {
    GoToWindow w(date);
    w.Run();
    return w.result();
}

// Picks the start date, runs the popup to its end and hands the result both to the caller and, if
// one is given, to the date control.
int32_t CalendarPop::Popup(DateControl dateControl, int32_t startDate, uint8_t secondVariant,
                           uint8_t allowSwitching, uint8_t startWithThreeMonths) {
    int32_t start = startDate;
    // A start date from the caller wins over the control's value. If both are 0, the calendar
    // opens on today, yet cancelling still returns 0.
    if (start == 0 && dateControl.given()) {
        start = dateControl.window->value(dateControl.control).toLong();
    }
    // Changes only the words on the select button, Save or Close; the button takes the chosen date
    // in both cases.
    const bool save = secondVariant != 0 || build_ == Build::Calculator;
    CalendarWindow w(save, start, allowSwitching != 0, startWithThreeMonths != 0);
    w.Run();
    const int32_t result = w.result();
    // Written after a cancel too. The control then receives the start date, which is its own
    // former value unless the caller passed a date.
    if (dateControl.given()) {
        dateControl.window->setValue(dateControl.control, win::Value(result));
    }
    return result;
}

}  // namespace qm::common
