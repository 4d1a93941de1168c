// The calendar shown for real: open it, click a day with the mouse's signal path, save a
// screenshot, select, and get the date back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "common/calendar.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/qtui/tests/qt_app.hpp"
#include "platform/runtime/dates.hpp"

namespace qm::qtui {
namespace {

// The name gets the value of QM_SCREENSHOT_SUFFIX before its extension, so that runs with
// different suffixes keep separate pictures: "calendar" with "-b" gives calendar-b.png, and an
// unset variable adds nothing.
std::string screenshotPath(const char* name) {
    const char* suffix = std::getenv("QM_SCREENSHOT_SUFFIX");
    QDir().mkpath(QM_SCREENSHOT_DIR);
    return std::string(QM_SCREENSHOT_DIR) + "/" + name + (suffix != nullptr ? suffix : "") + ".png";
}

// Runs the steps one after another from the event loop of whatever window is open, each a
// moment after the one before, so that the window draws in between.
void schedule(std::vector<std::function<void()>> steps) {
    // The steps move to the heap because the timers run them after this function has returned.
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [shared, next](size_t i) {
        if (i >= shared->size()) {
            return;
        }
        // The timer for step i + 1 starts only once step i has returned, so a step must not block:
        // a click that ran an event loop of its own would hold up the steps meant to act inside
        // it.
        QTimer::singleShot(150, qApp, [shared, next, i] {
            (*shared)[i]();
            (*next)(i + 1);
        });
    };
    (*next)(0);
}

// Gives null when the widget under the label is not a button.
QAbstractButton* button(QtUi& ui, win::Window& w, const std::string& label) {
    return qobject_cast<QAbstractButton*>(ui.widget(w, label));
}

TEST(CalendarSmoke, ClickADaySelectAndGetTheDateBack) {
    test::app();
    Desktop desktop;
    rt::FixedNow now(rt::date(3, 3, 2014), rt::timeOf(9, 0));
    common::CalendarPop pop;
    std::string shot = screenshotPath("calendar");
    bool shotSaved = false;
    std::string title;
    // Scheduled before Popup, whose event loop runs the steps. They write to this test's locals by
    // reference, so they have to run before it returns. A failed ASSERT leaves only its own step,
    // and the next one still follows.
    schedule({
        [&] {
            ASSERT_EQ(desktop.ui().windows().size(), 1u);
            win::Window& w = *desktop.ui().windows().front();
            QWidget* top = desktop.ui().topWidget(w);
            ASSERT_NE(top, nullptr);
            EXPECT_TRUE(top->isVisible());
            EXPECT_EQ(top->windowTitle().toStdString(), "Calendar");
            // Copied out now, since the label is gone by the time the title is checked.
            title =
                qobject_cast<QLabel*>(desktop.ui().widget(w, "?MonthYear"))->text().toStdString();
            // 1 March 2014 is a Saturday: the 21st stands in cell 27.
            QAbstractButton* day = button(desktop.ui(), w, "?Day27");
            ASSERT_NE(day, nullptr);
            EXPECT_EQ(day->text().toStdString(), "21");
            EXPECT_TRUE(day->isVisible());
            EXPECT_FALSE(button(desktop.ui(), w, "?Day1")->isVisible());  // before the 1st
            day->click();
        },
        [&] {
            win::Window& w = *desktop.ui().windows().front();
            EXPECT_TRUE(button(desktop.ui(), w, "?Day27")->isChecked());
            // Cell 9 holds 3 March (3 + 6 blank cells), the date the calendar was opened on: the
            // click has moved the choice away from it.
            EXPECT_FALSE(button(desktop.ui(), w, "?Day9")->isChecked());
            shotSaved = desktop.ui().topWidget(w)->grab().save(QString::fromStdString(shot));
            button(desktop.ui(), w, "?SelectButton")->click();
        },
    });
    const int32_t chosen = pop.Popup({}, rt::date(3, 3, 2014), 0, 1, 1);
    EXPECT_EQ(chosen, rt::date(3, 21, 2014));
    EXPECT_EQ(title, "March 2014");
    EXPECT_TRUE(shotSaved) << shot;
    EXPECT_TRUE(desktop.ui().windows().empty());
}

TEST(CalendarSmoke, TheGoToWindowOpensOverTheCalendarAndItsDateIsTaken) {
    test::app();
    Desktop desktop;
    // Popup gets 0 as its date here, so the 03/03/2014 expected in the date field comes from this
    // fixed day.
    rt::FixedNow now(rt::date(3, 3, 2014), rt::timeOf(9, 0));
    common::CalendarPop pop;
    bool modal = false;
    schedule({
        [&] {
            win::Window& w = *desktop.ui().windows().front();
            desktop.ui().topWidget(w)->grab().save(
                QString::fromStdString(screenshotPath("calendar-one-month")));
            button(desktop.ui(), w, "?GoToButton")->click();
        },
        [&] {
            ASSERT_EQ(desktop.ui().windows().size(), 2u);
            win::Window& go = *desktop.ui().windows().back();
            EXPECT_EQ(go.caption(), "Go To Date");
            modal = desktop.ui().topWidget(go)->isModal();
            QWidget* spin = desktop.ui().widget(go, "?GoToDate");
            ASSERT_NE(spin, nullptr);
            // The line edit inside the field is what takes the typed text.
            auto* edit = spin->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text().toStdString(), "03/03/2014");
            // Month first: this is 4 July, not 7 April.
            edit->setText("07/04/2019");
            // setText clears the modified mark, so it is set again to make the text count as typed
            // by the user.
            edit->setModified(true);
            button(desktop.ui(), go, "?GoButton")->setFocus();  // leaving the field accepts it
            button(desktop.ui(), go, "?GoButton")->click();
        },
        [&] {
            // Only the date window has closed; the calendar now shows the new month and still
            // needs its own Select to return the date.
            ASSERT_EQ(desktop.ui().windows().size(), 1u);
            win::Window& w = *desktop.ui().windows().front();
            EXPECT_EQ(w.text("?MonthYear"), "July 2019");
            button(desktop.ui(), w, "?SelectButton")->click();
        },
    });
    EXPECT_EQ(pop.Popup({}, 0, 0, 1, 0), rt::date(7, 4, 2019));
    EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace qm::qtui
