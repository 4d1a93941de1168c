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

constexpr int32_t kFirstYear = 1801;
constexpr int32_t kLastYear = 9999;

// ---- Engine ---------------------------------------------------------------------------

// Numbers elements 2..42 on from element 1 when element 1 is set and element 2 is not.
void numberOn(std::array<int32_t, kCalendarCells>& controls) {
    if (controls[0] != 0 && controls[1] == 0) {
        for (int i = 1; i < kCalendarCells; ++i) {
            controls[static_cast<size_t>(i)] = controls[0] + i;
        }
    }
}

}  // namespace

cCalendar::cCalendar() = default;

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

void cCalendar::Init(win::Window& window, int32_t startDate, CALMONTHTYP* current,
                     CALMONTHTYP* previous, CALMONTHTYP* next) {
    window_ = &window;
    M_DATE = startDate != 0 ? startDate : rt::today();
    TMONTH = current;
    PMONTH = previous;
    NMONTH = next;
    for (CALMONTHTYP* p : {TMONTH, PMONTH, NMONTH}) {
        if (p != nullptr) {
            numberOn(p->DAYCONTROL);
            BQ.insert(p->DAYCONTROL.begin(), p->DAYCONTROL.end());
        }
    }
    BQ.erase(0);
    M_FIRSTCONTROL = TMONTH != nullptr ? TMONTH->DAYCONTROL[0] : 0;
    for (const int32_t parent : {THISMONTHPARENT, PREVMONTHPARENT, NEXTMONTHPARENT}) {
        if (parent != 0) {
            BQ.insert(parent);
        }
    }
    SetDate(M_DATE, true);
}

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

int16_t cCalendar::FirstWeekday(int32_t month, int32_t year) {
    return static_cast<int16_t>(rt::weekday(rt::date(month, 1, year)));
}

int16_t cCalendar::SelectedCell() const {
    return static_cast<int16_t>(FirstWeekday(M_MONTH, M_YEAR) + M_DAY);
}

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
    const bool inRange = year >= kFirstYear && year <= kLastYear;
    const int first = inRange ? FirstWeekday(month, year) : 0;
    const int days = inRange ? DaysInMonth(month, year) : 0;
    for (int cell = 1; cell <= kCalendarCells; ++cell) {
        const size_t i = static_cast<size_t>(cell - 1);
        const int32_t control = panel.DAYCONTROL[i];
        const int day = cell - first;
        if (day < 1 || day > days) {
            panel.DAY[i] = 0;
            w.setText(control, "");
            if (HIDEUNUSEDCONTROLS) {
                w.hide(control);
            }
            continue;
        }
        panel.DAY[i] = static_cast<uint8_t>(day);
        w.setText(control, std::to_string(day));
        if (HIDEUNUSEDCONTROLS) {
            w.unhide(control);
        }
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

int32_t cCalendar::FillThisMonth() {
    M_MONTH = static_cast<uint8_t>(rt::month(M_DATE));
    M_DAY = static_cast<uint8_t>(rt::day(M_DATE));
    M_YEAR = static_cast<int16_t>(rt::year(M_DATE));
    M_CHOICE = M_DAY;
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

int32_t cCalendar::HighlightDay(int cell) {
    if (TMONTH == nullptr || cell < 1 || cell > kCalendarCells) {
        return SELECTEDCONTROL;
    }
    const int first = FirstWeekday(M_MONTH, M_YEAR);
    M_CHOICE = TMONTH->DAY[static_cast<size_t>(cell - 1)];
    M_DAY = static_cast<uint8_t>(M_CHOICE);
    M_DATE = rt::date(M_MONTH, M_DAY, M_YEAR);
    if (M_LASTCHOICE != 0) {
        window_->setFontColour(TMONTH->DAYCONTROL[static_cast<size_t>(first + M_LASTCHOICE - 1)],
                               CONTROLFONTCOLOR);
    }
    const int32_t control = TMONTH->DAYCONTROL[static_cast<size_t>(cell - 1)];
    window_->setFontColour(control, SELECTEDDAYFONTCOLOR);
    return control;
}

int32_t cCalendar::SetDate(int32_t date, bool redraw) {
    if (window_ == nullptr) {
        return SELECTEDCONTROL;
    }
    M_DATE = date != 0 ? date : rt::today();
    // Dates are held within the calendar's range, whatever the caller or the Go To box gives.
    ClampDate(M_DATE);
    const bool monthChanged = rt::month(M_DATE) != M_MONTH || rt::year(M_DATE) != M_YEAR;
    const bool redrawn = redraw || monthChanged;
    if (redrawn) {
        SELECTEDCONTROL = FillThisMonth();
        FillSidePanel(PMONTH, -1);
        FillSidePanel(NMONTH, +1);
    } else {
        SELECTEDCONTROL = HighlightDay(FirstWeekday(M_MONTH, M_YEAR) + rt::day(M_DATE));
    }
    M_LASTCHOICE = M_CHOICE;
    if (SPINCONTROL != 0) {
        window_->setValue(SPINCONTROL, win::Value(M_DATE));
    }
    window_->post(redrawn ? kCalendarRedrawn : kCalendarMarkMoved);
    return SELECTEDCONTROL;
}

int32_t cCalendar::stepTo(int32_t month, int32_t year) {
    int32_t d = rt::date(month, std::min<int32_t>(M_DAY, DaysInMonth(month, year)), year);
    ClampDate(d);
    return SetDate(d, true);
}

int32_t cCalendar::Today() {
    return SetDate(rt::today(), false);
}

int32_t cCalendar::PreviousMonth() {
    int32_t month = 0;
    int32_t year = 0;
    return monthAt(-1, month, year) ? stepTo(month, year) : SELECTEDCONTROL;
}

int32_t cCalendar::NextMonth() {
    int32_t month = 0;
    int32_t year = 0;
    return monthAt(+1, month, year) ? stepTo(month, year) : SELECTEDCONTROL;
}

int32_t cCalendar::PreviousYear() {
    return M_YEAR > kFirstYear ? stepTo(M_MONTH, M_YEAR - 1) : SELECTEDCONTROL;
}

int32_t cCalendar::NextYear() {
    return M_YEAR < kLastYear ? stepTo(M_MONTH, M_YEAR + 1) : SELECTEDCONTROL;
}

int cCalendar::cellOf(const CALMONTHTYP& panel, int32_t control) const {
    const int32_t first = panel.DAYCONTROL[0];
    if (first == 0 || control < first || control >= first + kCalendarCells) {
        return 0;
    }
    return control - first + 1;
}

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
        const int cell = cellOf(*TMONTH, window_->chosen(c));
        if (cell != 0 && TMONTH->DAY[static_cast<size_t>(cell - 1)] != 0) {
            SetDate(rt::date(M_MONTH, TMONTH->DAY[static_cast<size_t>(cell - 1)], M_YEAR), false);
        }
    } else {
        for (const auto& [panel, offset] : {std::pair{PMONTH, -1}, std::pair{NMONTH, +1}}) {
            const int cell = panel != nullptr ? cellOf(*panel, c) : 0;
            int32_t month = 0;
            int32_t year = 0;
            if (cell != 0 && panel->DAY[static_cast<size_t>(cell - 1)] != 0 &&
                monthAt(offset, month, year)) {
                SetDate(rt::date(month, panel->DAY[static_cast<size_t>(cell - 1)], year), false);
                return;
            }
        }
    }
}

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
constexpr int32_t Exit = 1, GoTo = 2, Switch = 3;
constexpr int32_t PrevParent = 4, PrevHeader = 5, FirstPrev = 6;
constexpr int32_t NextParent = 48, NextHeader = 49, FirstNext = 50;
constexpr int32_t ThisParent = 92, FirstThis = 93;
constexpr int32_t FirstLine = 135, Panel = 146, MonthYear = 147, Sunday = 148;
constexpr int32_t ButtonGroup = 155, PrevYear = 156, PrevMonth = 157, Today = 158, NextMonth = 159,
                  NextYear = 160, Select = 161, Cancel = 162;
}  // namespace ctl

constexpr win::Colour kLightGrey = win::rgb(192, 192, 192);
constexpr win::Colour kGrey = win::rgb(128, 128, 128);
const char* const kHeader = "  S    M     T    W    T     F    S  ";
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kIconFolder = "Classes\\Calendar\\";

// Where a control stands in each view; a side-panel control has no place in the one-month
// view (it is hidden there).
struct Place {
    Rect three;
    Rect one;
};

win::Font arial(int points, bool bold = false, win::Colour colour = win::kNoColour,
                bool underline = false) {
    return win::Font{"Arial", points,    bold ? win::kWeightBold : win::kWeightRegular,
                     false,   underline, colour};
}

struct NavButton {
    int32_t id;
    const char* label;
    const char* text;
    const char* icon;
    const char* message;
    win::Key key;
    Rect three;
    Rect one;
};

const win::Key kPgUp{win::KeyCode::PageUp, win::NoModifier};
const win::Key kPgDn{win::KeyCode::PageDown, win::NoModifier};

const NavButton kNavButtons[] = {
    {ctl::PrevYear,
     "?PrevYear",
     "&Prev Year",
     "Left2.gif",
     "Display previous year, same month",
     {win::KeyCode::PageUp, win::Ctrl},
     {216, 15, 67, 15},
     {150, 13, 67, 15}},
    {ctl::PrevMonth,
     "?PrevMonth",
     "Pre&v Month",
     "Left.gif",
     "Display previous month",
     kPgUp,
     {216, 30, 67, 15},
     {150, 28, 67, 15}},
    {ctl::Today,
     "?TodayButton",
     "&Today",
     "today.gif",
     "Return to today",
     {win::KeyCode::Home, win::NoModifier},
     {216, 44, 67, 15},
     {150, 43, 67, 15}},
    {ctl::NextMonth,
     "?NextMonth",
     "Next &Month",
     "Right.gif",
     "Display next month",
     kPgDn,
     {216, 59, 67, 15},
     {150, 58, 67, 15}},
    {ctl::NextYear,
     "?NextYear",
     "Next &Year",
     "Right2.gif",
     "Display next year, same month",
     {win::KeyCode::PageDown, win::Ctrl},
     {216, 74, 67, 15},
     {150, 72, 67, 15}},
};

// The window's table and the two places of each control, in control-number order.
struct CalendarLayout {
    std::vector<ControlDef> defs;
    std::vector<Place> places;

    void add(ControlDef def, Rect three, Rect one) {
        def.at = three;
        defs.push_back(std::move(def));
        places.push_back(Place{three, one});
    }
    void add(ControlDef def, Rect both) { add(std::move(def), both, both); }
};

void addSidePanel(CalendarLayout& l, const char* prefix, int groupX, int cellX) {
    const std::string p(prefix);
    const Rect group{groupX, 11, 104, 71};
    l.add({.kind = ControlKind::Group, .label = "?" + p + "MonthParent", .font = arial(8, true)},
          group);
    l.add({.kind = ControlKind::String,
           .label = "?" + p + "MonthHeader",
           .text = kHeader,
           .parent = "?" + p + "MonthParent",
           .font = arial(8, true, kGrey, true)},
          {groupX + 5, 18, win::kAuto, win::kAuto});
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 7; ++c) {
            const int n = (r - 1) * 7 + c;
            l.add({.kind = ControlKind::Button,
                   .label = "?" + p + "Day" + std::to_string(n),
                   .parent = "?" + p + "MonthParent",
                   .flat = true},
                  {cellX + 14 * (c - 1), 26 + 9 * (r - 1), 13, 9});
        }
    }
}

CalendarLayout calendarLayout(bool saveCaption) {
    CalendarLayout l;
    l.add({.kind = ControlKind::Button, .label = "?ExitButton", .text = "&Cancel"}, {0, 0, 34, 11});
    l.add({.kind = ControlKind::Button, .label = "?GoToButton", .text = "&Go To"}, {34, 0, 34, 11});
    l.add({.kind = ControlKind::Button, .label = "?DisplayMonth", .text = "&Display 1 Month"},
          {68, 0, 71, 11});
    addSidePanel(l, "Prev", 3, 7);
    addSidePanel(l, "Next", 111, 115);

    l.add({.kind = ControlKind::Option, .label = "?ThisMonthParent", .font = arial(10, true)},
          {3, 110, 212, 80}, {7, 38, 142, 92});
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 7; ++c) {
            const int n = (r - 1) * 7 + c;
            l.add({.kind = ControlKind::Radio,
                   .label = "?Day" + std::to_string(n),
                   .parent = "?ThisMonthParent",
                   .font = arial(10, true),
                   .flat = true},
                  {30 * c - 26, 13 * r + 98, 30, 13}, {20 * c - 12, 15 * r + 24, 20, 15});
        }
    }
    int line = 1;
    for (int i = 0; i < 5; ++i, ++line) {
        l.add({.kind = ControlKind::Line,
               .label = "?Line" + std::to_string(line),
               .lineColour = kGrey},
              {3, 124 + 13 * i, 212, 0}, {7, 54 + 15 * i, 141, 0});
    }
    for (int i = 0; i < 6; ++i, ++line) {
        l.add({.kind = ControlKind::Line,
               .label = "?Line" + std::to_string(line),
               .lineColour = kGrey},
              {34 + 30 * i, 111, 0, 78}, {27 + 20 * i, 38, 0, 90});
    }
    l.add({.kind = ControlKind::Panel, .label = "?Panel", .fill = win::colours::ActiveCaption},
          {3, 85, 212, 25}, {7, 13, 142, 25});
    l.add({.kind = ControlKind::String,
           .label = "?MonthYear",
           .font = arial(12, true, kLightGrey),
           .align = win::Align::Centre},
          {3, 87, 212, win::kAuto}, {11, 15, 134, win::kAuto});
    for (int i = 0; i < 7; ++i) {
        const Rect three = i < 6 ? Rect{9 + 30 * i, 99, 20, 10} : Rect{188, 99, 20, 10};
        l.add({.kind = ControlKind::String,
               .label = std::string("?") + (i == 0   ? "Sunday"
                                            : i == 1 ? "Monday"
                                            : i == 2 ? "Tuesday"
                                            : i == 3 ? "Wednesday"
                                            : i == 4 ? "Thursday"
                                            : i == 5 ? "Friday"
                                                     : "Saturday"),
               .text = kDayNames[i],
               .font = arial(8, true, kLightGrey, true)},
              three, {8 + 20 * i, 27, 19, 10});
    }
    l.add({.kind = ControlKind::Group, .label = "?ButtonGrp", .boxed = false}, {215, 15, 68, 175},
          {149, 13, 68, 117});
    for (const NavButton& b : kNavButtons) {
        l.add({.kind = ControlKind::Button,
               .label = b.label,
               .text = b.text,
               .parent = "?ButtonGrp",
               .icon = std::string(kIconFolder) + b.icon,
               .tip = std::string(b.message) + " [" + win::keyName(b.key) + "]",
               .message = b.message,
               .key = b.key},
              b.three, b.one);
    }
    l.add({.kind = ControlKind::Button,
           .label = "?SelectButton",
           .text = saveCaption ? "&Save" : "&Close",
           .parent = "?ButtonGrp",
           .font = arial(10, true, win::colours::Blue),
           .icon = std::string(kIconFolder) + "Select.gif",
           .tip = saveCaption ? "Save current date and close calendar" : "Close the calendar",
           .message = "Select current date and close calendar"},
          {216, 160, 67, 15}, {150, 100, 67, 15});
    l.add({.kind = ControlKind::Button,
           .label = "?Cancel",
           .text = "&Cancel",
           .parent = "?ButtonGrp",
           .icon = std::string(kIconFolder) + "Cancel.gif",
           .tip = "Cancel and close calendar",
           .message = "Cancel and close calendar"},
          {216, 174, 67, 15}, {150, 115, 67, 15});
    return l;
}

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
        result_ = start_;
        Open();
        w.hideWindow();
        if (!allowSwitching_) {
            w.disable(ctl::Switch);
            w.hide(ctl::Switch);
        }
        setView(threeMonths_);
        engine_.THISMONTHPARENT = ctl::ThisParent;
        engine_.SetNavigationControls(ctl::Today, ctl::PrevMonth, ctl::NextMonth, 0, ctl::NextYear,
                                      ctl::PrevYear);
        thisMonth_.DAYCONTROL[0] = ctl::FirstThis;
        prevMonth_.DAYCONTROL[0] = ctl::FirstPrev;
        nextMonth_.DAYCONTROL[0] = ctl::FirstNext;
        engine_.Init(w, start_, &thisMonth_, &prevMonth_, &nextMonth_);
        w.showWindow();
        post(kCalendarFocusDay);
        return win::Level::Benign;
    }

    win::Level Kill() override {
        engine_.Kill();
        return WindowManager::Kill();
    }

    win::Level TakeEvent() override {
        engine_.TakeEvent(event());
        win::Window& w = window();
        switch (eventCode()) {
            case win::events::GainFocus:
                post(kCalendarRedrawn);
                break;
            case kCalendarRedrawn:
            case kCalendarMarkMoved:
                w.setText(ctl::MonthYear, thisMonth_.DESCRIPTION.str());
                w.setText(ctl::PrevParent, prevMonth_.DESCRIPTION.str());
                w.setText(ctl::NextParent, nextMonth_.DESCRIPTION.str());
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
                if (field() == ctl::ThisParent ||
                    (field() >= ctl::FirstThis && field() < ctl::FirstThis + kCalendarCells)) {
                    select();
                }
                break;
            case win::events::Accepted:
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
                window().hideWindow();
                setView(!threeMonths_);
                window().showWindow();
                post(kCalendarFocusDay);
                engine_.SetDate(engine_.GetDate(), true);
                break;
            case ctl::GoTo:
                engine_.SetDate(GoToDate(engine_.GetDate()), false);
                break;
            case ctl::Select:
                select();
                break;
            case ctl::Cancel:
            case ctl::Exit:
                post(win::events::CloseWindow);
                break;
            default:
                break;
        }
    }

    void select() {
        result_ = engine_.GetDate();
        post(win::events::CloseWindow);
    }

    // The option group takes the focus on the chosen day, which makes it the chosen radio.
    void focusChosenDay() {
        const int cell = engine_.SelectedCell();
        window().setChoice(ctl::ThisParent, cell);
        window().select(ctl::FirstThis + cell - 1);
    }

    void showSidePanels(bool show) {
        for (const int32_t c :
             {ctl::PrevParent, ctl::PrevHeader, ctl::NextParent, ctl::NextHeader}) {
            window().setHidden(c, !show);
        }
    }

    void setView(bool three) {
        threeMonths_ = three;
        win::Window& w = window();
        if (three) {
            w.setWindowSize(288, 193);
        } else {
            w.setWindowSize(225, 138);
        }
        for (size_t i = 0; i < layout_.places.size(); ++i) {
            const win::ControlId c = static_cast<win::ControlId>(i + 1);
            const Place& p = layout_.places[i];
            const Rect& r = three ? p.three : p.one;
            if (!(w.rect(c) == r)) {
                w.setRect(c, r);
            }
        }
        showSidePanels(three);
        w.setText(ctl::Switch, three ? "&Display 1 Month" : "&Display 3 Months");
    }

    CalendarLayout layout_;
    int32_t start_;
    bool allowSwitching_;
    bool threeMonths_;
    int32_t result_ = 0;
    cCalendar engine_;
    CALMONTHTYP thisMonth_;
    CALMONTHTYP prevMonth_;
    CALMONTHTYP nextMonth_;
};

class GoToWindow final : public win::WindowManager {
  public:
    explicit GoToWindow(int32_t date) : date_(date != 0 ? date : rt::today()) {}

    int32_t result() const {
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
            {.kind = ControlKind::Button,
             .label = "?GoButton",
             .text = "&Go",
             .at = {116, 6, 17, 14}},
        });
        w.setFirstField("?GoToDate");
        setCloseControl("?GoButton");
        Open();
        return win::Level::Benign;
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

int32_t CalendarPop::Popup(DateControl dateControl, int32_t startDate, uint8_t secondVariant,
                           uint8_t allowSwitching, uint8_t startWithThreeMonths) {
    int32_t start = startDate;
    if (start == 0 && dateControl.given()) {
        start = dateControl.window->value(dateControl.control).toLong();
    }
    const bool save = secondVariant != 0 || build_ == Build::Calculator;
    CalendarWindow w(save, start, allowSwitching != 0, startWithThreeMonths != 0);
    w.Run();
    const int32_t result = w.result();
    if (dateControl.given()) {
        dateControl.window->setValue(dateControl.control, win::Value(result));
    }
    return result;
}

}  // namespace qm::common
