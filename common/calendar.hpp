#pragma once
// The calendar popup: a small window that shows one month, or the previous, the current and
// the next month, steps by month and by year, goes back to today or to a typed date, and
// returns the date the user chose.
//
//   qm::common::CalendarPop pop;                        // the calculators' build ("&Save")
//   int32_t d = pop.Popup({}, qm::rt::today(), 0, 1, 1);
//
// cCalendar is the engine behind the window: it fills the day cells of the month panels,
// marks the chosen day and answers the navigation buttons; it works on any window whose
// panels have 42 day cells with consecutive control numbers.

#include <array>
#include <cstdint>
#include <set>

#include "platform/runtime/fixed_text.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/window.hpp"

namespace qm::common {

// User events of the calendar window.
inline constexpr win::EventCode kCalendarRedrawn = 1352;    // SetDate redrew the panels
inline constexpr win::EventCode kCalendarMarkMoved = 1353;  // SetDate moved the mark only
inline constexpr win::EventCode kCalendarFocusDay = 1354;   // put the focus on the chosen day

inline constexpr int kCalendarCells = 42;  // 6 rows of 7, Sunday first

// One month panel.
struct CALMONTHTYP {
    rt::FixedText<50> DESCRIPTION;  // "January 2014"; blank for a month outside the range
    std::array<uint8_t, kCalendarCells> DAY{};  // day of month per cell, 0 for an empty cell
    std::array<int32_t, kCalendarCells> DAYCONTROL{};
};

class cCalendar {
  public:
    cCalendar();

    // Navigation buttons (0 when absent); each one joins the controls the engine answers for.
    void SetNavigationControls(int32_t today, int32_t previousMonth, int32_t nextMonth,
                               int32_t spin, int32_t nextYear, int32_t previousYear);
    // Starts on a window with its panels (previous and next may be null). A DAYCONTROL array
    // whose element 1 is set and element 2 is 0 is numbered on from element 1.
    void Init(win::Window& window, int32_t startDate, CALMONTHTYP* current, CALMONTHTYP* previous,
              CALMONTHTYP* next);
    // Chooses a date (0 is today; a date outside 1 January 1801 .. 31 December 9999 is held
    // at the nearer end). Redraws every panel when asked or when the month changes, else only
    // moves the mark; posts kCalendarRedrawn or kCalendarMarkMoved. The chosen day's cell.
    int32_t SetDate(int32_t date, bool redraw);
    int32_t GetDate() const { return M_DATE; }
    // The cell (1..42) of the chosen day.
    int16_t SelectedCell() const;

    int32_t Today();
    int32_t PreviousMonth();
    int32_t NextMonth();
    int32_t PreviousYear();
    int32_t NextYear();

    // An Accepted event of one of the engine's controls runs its operation; any other event
    // or control is left to the window.
    void TakeEvent(const win::Event& e);
    void Kill();

    rt::FixedText<9> MonthName(int32_t date) const;
    static int16_t DaysInMonth(int32_t month, int32_t year);
    // 0 Sunday .. 6 Saturday: the weekday of the first of the month.
    static int16_t FirstWeekday(int32_t month, int32_t year);
    // Holds a date within the range: 0 stays 0; below the first date or above the last it
    // becomes that end. False when the date was changed (or is 0).
    static bool ClampDate(int32_t& date);

    // The engine's state.
    int32_t M_DATE = 0;
    int16_t M_CHOICE = 0;
    int16_t M_LASTCHOICE = 0;
    uint8_t M_MONTH = 0;
    uint8_t M_DAY = 0;
    int16_t M_YEAR = 0;
    int32_t M_FIRSTCONTROL = 0;
    CALMONTHTYP* TMONTH = nullptr;
    CALMONTHTYP* PMONTH = nullptr;
    CALMONTHTYP* NMONTH = nullptr;
    int32_t PREVIOUSMONTHCONTROL = 0;
    int32_t NEXTMONTHCONTROL = 0;
    int32_t PREVIOUSYEARCONTROL = 0;
    int32_t NEXTYEARCONTROL = 0;
    int32_t TODAYCONTROL = 0;
    int32_t SPINCONTROL = 0;
    int32_t THISMONTHPARENT = 0;
    int32_t PREVMONTHPARENT = 0;
    int32_t NEXTMONTHPARENT = 0;
    int32_t SELECTEDCONTROL = 0;
    win::Colour CONTROLFONTCOLOR = win::kNoColour;
    win::Colour SELECTEDDAYFONTCOLOR = win::rgb(0, 0, 255);
    bool HIDEUNUSEDCONTROLS = true;
    std::set<int32_t> BQ;

  private:
    // The month shown `offset` months from the current one, or false outside the range.
    bool monthAt(int offset, int32_t& month, int32_t& year) const;
    void fillPanel(CALMONTHTYP& panel, int32_t month, int32_t year, bool current);
    int32_t FillThisMonth();
    void FillSidePanel(CALMONTHTYP* panel, int offset);
    int32_t HighlightDay(int cell);
    int32_t stepTo(int32_t month, int32_t year);
    int cellOf(const CALMONTHTYP& panel, int32_t control) const;

    win::Window* window_ = nullptr;
};

// A control of the calling window whose value is a date.
struct DateControl {
    win::Window* window = nullptr;
    win::ControlId control = win::kNoControl;
    bool given() const { return window != nullptr && control != win::kNoControl; }
};

class CalendarPop {
  public:
    // The shells' builds caption the select button "&Close", the calculators' "&Save".
    enum class Build { Shell, Calculator };
    explicit CalendarPop(Build build = Build::Calculator) : build_(build) {}

    // Opens the calendar and returns when it has closed: the chosen date when the user
    // selects one, else the start date argument (or the date control's value when that was
    // 0). A given date control receives the result.
    int32_t Popup(DateControl dateControl, int32_t startDate, uint8_t secondVariant,
                  uint8_t allowSwitching, uint8_t startWithThreeMonths);

  private:
    Build build_;
};

// The "Go To Date" window: a date spin box set to the date (today when 0); returns its date
// when the window closes, today when it was emptied.
int32_t GoToDate(int32_t date);

}  // namespace qm::common
