// The calendar shown for real, through the smoke-test harness: a small program on the
// program kit opens it for its date entry, a day is clicked, the screenshot saved, and the
// chosen date comes back into the entry; and the Go To window over the calendar.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>

#include "common/calendar.hpp"
#include "testkit/program/smoke.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/runtime/dates.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::common {
namespace {

using win::ControlKind;

// The optional suffix from the environment goes between name and extension, so runs with different
// suffixes keep separate files: with "-a", "calendar" ends in calendar-a.png.
std::string screenshotPath(const char* name) {
    const char* suffix = std::getenv("QM_SCREENSHOT_SUFFIX");
    QDir().mkpath(QM_SCREENSHOT_DIR);
    return std::string(QM_SCREENSHOT_DIR) + "/" + name + (suffix != nullptr ? suffix : "") + ".png";
}

// The cast gives null when the widget is not a button, which is why the first test asserts on the
// pointer before it reads the day's text.
QAbstractButton* button(qtui::QtUi& ui, win::Window& w, const std::string& label) {
    return qobject_cast<QAbstractButton*>(ui.widget(w, label));
}

// A date entry with a button that opens the calendar for it.
class DateWindow final : public win::WindowManager {
  public:
    win::Level Init() override {
        window().setCaption("Mailing Date");
        window().add({
            {.kind = ControlKind::Prompt, .label = "?DATEPROMPT", .text = "&Date:", .cell = {0, 0}},
            {.kind = ControlKind::Entry, .label = "?DATE", .cell = {0, 1}, .picture = "@d2"},
            {.kind = ControlKind::Button, .label = "?PICK", .text = "...", .cell = {0, 2}},
        });
        Open();
        return win::Level::Benign;
    }
    win::Level TakeAccepted() override {
        if (field() == window().id("?PICK")) {
            // The calendar takes its start from ?DATE and writes the choice back there, so the
            // returned date is not needed. The first 0 gives no start date of its own; the last
            // two arguments allow the view switch and open with three months.
            CalendarPop().Popup({&window(), window().id("?DATE")}, 0, 0, 1, 1);
        }
        return WindowManager::TakeAccepted();
    }
};

program::ProgramSpec datePicker() {
    return {.name = "DatePicker",
            .mainWindow = [](program::Context&) { return std::make_unique<DateWindow>(); }};
}

TEST(CalendarSmoke, ClickADaySelectAndGetTheDateBack) {
    testkit::qtApp();
    testkit::TempEnv env;
    rt::FixedNow now(rt::date(3, 3, 2014), rt::timeOf(9, 0));
    const std::string shot = screenshotPath("calendar");
    std::string title;
    program::Smoke smoke;
    // The chain queues steps, each bound to a window by its caption, and run plays them in this
    // order. What the lambdas take by reference has to live until then.
    smoke.set("Mailing Date", "?DATE", "03/03/2014")
        .press("Mailing Date", "?PICK")
        .then("Calendar",
              [&](win::Window& w, qtui::QtUi& ui) {
                  title = qobject_cast<QLabel*>(ui.widget(w, "?MonthYear"))->text().toStdString();
                  // 1 March 2014 is a Saturday: the 21st stands in cell 27.
                  QAbstractButton* day = button(ui, w, "?Day27");
                  // A failed assertion leaves this lambda only, not the test; it guards the two
                  // lines that use the pointer.
                  ASSERT_NE(day, nullptr);
                  EXPECT_EQ(day->text().toStdString(), "21");
                  EXPECT_TRUE(day->isVisible());
                  // With the 1st in cell 7, cells 1 to 6 have no day and are hidden.
                  EXPECT_FALSE(button(ui, w, "?Day1")->isVisible());  // before the 1st
              })
        .press("Calendar", "?Day27")
        .then("Calendar",
              [](win::Window& w, qtui::QtUi& ui) {
                  // The press in the step before has moved the choice: cell 9 held 3 March, the
                  // start date (cell 7 for the 1st, plus 2), and has to lose its check.
                  EXPECT_TRUE(button(ui, w, "?Day27")->isChecked());
                  EXPECT_FALSE(button(ui, w, "?Day9")->isChecked());
              })
        .screenshot("Calendar", shot)
        .press("Calendar", "?SelectButton")
        .then("Mailing Date",
              [](win::Window& w, qtui::QtUi& ui) {
                  // The entry is checked twice: the stored day number, then the text its picture
                  // makes of it.
                  EXPECT_EQ(w.value("?DATE").toLong(), rt::date(3, 21, 2014));
                  auto* entry = qobject_cast<QLineEdit*>(ui.widget(w, "?DATE"));
                  EXPECT_EQ(entry->text().toStdString(), "03/21/2014");
              })
        .close("Mailing Date");
    EXPECT_EQ(smoke.run(datePicker()), program::kExitOk);
    // Comparing with an empty list, rather than asking empty(), makes a failure print the problems
    // themselves.
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(title, "March 2014");
    EXPECT_EQ(smoke.screenshots(), std::vector<std::string>{shot});
}

TEST(CalendarSmoke, TheGoToWindowOpensOverTheCalendarAndItsDateIsTaken) {
    testkit::qtApp();
    qtui::Desktop desktop;
    rt::FixedNow now(rt::date(3, 3, 2014), rt::timeOf(9, 0));
    bool modal = false;
    int32_t chosen = 0;
    program::Smoke smoke;
    smoke.screenshot("Calendar", screenshotPath("calendar-one-month"))
        .press("Calendar", "?GoToButton")
        .then("Go To Date",
              [&](win::Window& go, qtui::QtUi& ui) {
                  // Kept in a variable and checked after the run, so a step that was never played
                  // fails the test too.
                  modal = ui.topWidget(go)->isModal();
                  // The text sits in a line edit inside the control's widget, so it is searched
                  // for among the children.
                  QLineEdit* edit = ui.widget(go, "?GoToDate")->findChild<QLineEdit*>();
                  ASSERT_NE(edit, nullptr);
                  EXPECT_EQ(edit->text().toStdString(), "03/03/2014");
              })
        .set("Go To Date", "?GoToDate", "07/04/2019")
        .press("Go To Date", "?GoButton")
        .then("Calendar",
              [](win::Window& w, qtui::QtUi&) { EXPECT_EQ(w.text("?MonthYear"), "July 2019"); })
        .press("Calendar", "?SelectButton");
    // Popup returns only when the calendar closes, so it is called inside during, which plays the
    // steps meanwhile. With no control and start 0 it begins at the fixed today, hence 03/03/2014
    // in the Go To window; the final 0 opens the one-month view.
    smoke.during([&] { chosen = CalendarPop().Popup({}, 0, 0, 1, 0); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(chosen, rt::date(7, 4, 2019));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(desktop.ui().windows().empty());
}

}  // namespace
}  // namespace qm::common
