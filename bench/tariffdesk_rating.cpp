// One rating of TariffDesk's main window with its screen update: user event 1222 through the
// window procedure, from the option state into the rate query, the engine on the shipped rate
// data, and every result text, line and list back into the window. Headless (the window model
// alone) and on the Qt backend offscreen, where the widgets are updated and drawn.
// Target: under 16 ms for one rating with the screen update (one frame at 60 Hz); the window
// must stay responsive while the user types.
//
// Beside it, what a person does with the real option routines on screen: a weight typed with
// Enter, and a step of the zone spin box (which reruns the Priority Mail tab's routine before
// it rates). Both under the same 16 ms, and a zone step no slower than a weight: its routines
// hide and show the dimensions group and a rate-type radio again within one step, which the
// window shows only where it ends, once the step's events are taken.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>

#include "bench/shipped_rates.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffdesk/plugin.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"
#include "testkit/pool_wakeups.hpp"

namespace {

using qm::bench::startEngine;

using qm::tariffdesk::TariffDeskWindow;

// The window opened (its opening and first rating run), on a Priority Mail flat-rate envelope at
// retail.
void openOnPriorityMail(TariffDeskWindow& desk) {
    desk.Init();
    desk.dispatch({.code = qm::win::events::OpenWindow});
    qm::tariffdesk::OptionState& s = desk.state();
    s.mailingDate = qm::rt::date(3, 1, 2023);
    s.priceType = "101";
    s.mailClass = "204";
    s.mailPiece = "306";  // the flat-rate envelope: no weight unit needed
    s.mailPrep = "401";
    s.mailSort = "506";
    s.mailEntry = "601";
}

// A benchmark whose last rating priced nothing fails with the window's own message.
void failUnpriced(benchmark::State& state, TariffDeskWindow& desk) {
    if (desk.window().text("?SPOSTAGE") == "N/A") {
        state.SkipWithError(desk.window().text("?PROMPT:ERRMSG").c_str());
    }
}

// Qt without a screen, for the benchmarks that draw the window.
class OffscreenApp {
  public:
    OffscreenApp() : offscreen_(qputenv("QT_QPA_PLATFORM", "offscreen")), app_(argc_, argv_) {}

  private:
    bool offscreen_;
    int argc_ = 1;
    char name_[24] = "bench_tariffdesk_rating";
    char* argv_[2] = {name_, nullptr};
    QApplication app_;
};

// The rating on the window model; the zone changes each time so that no two in a row agree.
void ratingOnTheModel(benchmark::State& state) {
    if (!startEngine(state)) {
        return;
    }
    qm::win::HeadlessUi ui;
    TariffDeskWindow desk({}, {});
    openOnPriorityMail(desk);
    int zone = 1;
    for (auto _ : state) {
        desk.window().setValue("?NZONE", zone);
        zone = zone % 8 + 1;
        desk.dispatch({.code = qm::tariffdesk::kComputeRateEvent});
    }
    failUnpriced(state, desk);
}
BENCHMARK(ratingOnTheModel)->Unit(benchmark::kMillisecond);

// The same with the widgets updated and the whole window drawn again after each rating (a
// full repaint, which costs some five hundred times the rating).
void ratingWithFullRepaint(benchmark::State& state) {
    if (!startEngine(state)) {
        return;
    }
    const OffscreenApp app;
    {
        qm::qtui::Desktop desktop;
        TariffDeskWindow desk({}, {});
        openOnPriorityMail(desk);
        QWidget* top = desktop.ui().topWidget(desk.window());
        int zone = 1;
        for (auto _ : state) {
            desk.window().setValue("?NZONE", zone);
            zone = zone % 8 + 1;
            desk.dispatch({.code = qm::tariffdesk::kComputeRateEvent});
            if (top != nullptr) {
                top->repaint();
            }
            QApplication::processEvents();
        }
        failUnpriced(state, desk);
    }
}
BENCHMARK(ratingWithFullRepaint)->Unit(benchmark::kMillisecond);

// Every event waiting for the window, and those they post, as the window's run takes them.
void drain(TariffDeskWindow& desk) {
    qm::win::Event e;
    while (desk.window().takeEvent(e)) {
        desk.dispatch(e);
    }
}

// The window with its option routines, opened on screen on its first tab (commercial Priority
// Mail) on a mailing date the shipped rate data serves, its opening events taken.
class DeskOnScreen {
  public:
    DeskOnScreen()
        : now_(qm::rt::date(3, 1, 2023), qm::rt::timeOf(10, 0)),
          desk_({}, qm::tariffdesk::optionPlugin()) {
        desk_.Init();
        drain(desk_);
        top_ = desktop_.ui().topWidget(desk_.window());
        QApplication::processEvents();
    }

    TariffDeskWindow& desk() { return desk_; }
    QWidget* top() const { return top_; }
    QWidget* widget(qm::win::Ref control) { return desktop_.ui().widget(desk_.window(), control); }

  private:
    qm::rt::FixedNow now_;
    qm::qtui::Desktop desktop_;
    TariffDeskWindow desk_;
    QWidget* top_ = nullptr;
};

// Each iteration is one user action with its ratings and the window drawn after it.
template <class Act>
void actionOnScreen(benchmark::State& state, Act act) {
    if (!startEngine(state)) {
        return;
    }
    const OffscreenApp app;
    DeskOnScreen screen;
    TariffDeskWindow& desk = screen.desk();
    int n = 0;
    for (auto _ : state) {
        act(desk.window(), n++);
        drain(desk);
        if (screen.top() != nullptr) {
            screen.top()->repaint();
        }
        QApplication::processEvents();
    }
    failUnpriced(state, desk);
}

// A weight typed into the weight entry and accepted with Enter.
void weightEntryOnScreen(benchmark::State& state) {
    actionOnScreen(state, [](qm::win::Window& w, int n) {
        qm::win::user::enter(w, "?NWEIGHTINPUT", n % 2 == 0 ? "2" : "3");
    });
}
BENCHMARK(weightEntryOnScreen)->Unit(benchmark::kMillisecond);

// One step of the zone spin box, up from zone 1 to 8 and back to 1, the focus on it.
void zoneStepOnScreen(benchmark::State& state) {
    actionOnScreen(state, [](qm::win::Window& w, int n) {
        if (n == 0) {
            w.setValue("?NZONE", 1);
            qm::win::user::focus(w, "?NZONE");
        }
        qm::win::user::spin(w, "?NZONE", n % 8 == 7 ? -7 : 1);
    });
}
BENCHMARK(zoneStepOnScreen)->Unit(benchmark::kMillisecond);

// What a keystroke costs on screen: a digit typed into the weight entry and Enter, as key
// events to the entry's widget, with what Qt then repaints of itself (no forced repaint).
// Beside the time, the wake-ups of Qt's pool threads per keystroke (goal 0: a keystroke stays
// on the window thread).
void keystrokeOnScreen(benchmark::State& state) {
    if (!startEngine(state)) {
        return;
    }
    const OffscreenApp app;
    {
        DeskOnScreen screen;
        TariffDeskWindow& desk = screen.desk();
        QWidget* top = screen.top();
        QWidget* entry = screen.widget("?NWEIGHTINPUT");
        if (top == nullptr || entry == nullptr) {
            state.SkipWithError("no weight entry on screen");
            return;
        }
        top->show();
        entry->setFocus();
        QApplication::processEvents();
        const auto key = [entry](int code, const QString& text) {
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
            QApplication::sendEvent(entry, &press);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
            QApplication::sendEvent(entry, &release);
        };
        int n = 0;
        const auto keystroke = [&] {
            QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            QApplication::sendEvent(entry, &all);  // the whole weight, typed over
            const int digit = 2 + n++ % 2;
            key(Qt::Key_0 + digit, QString::number(digit));
            key(Qt::Key_Return, QStringLiteral("\r"));
            drain(desk);
            QApplication::processEvents();
        };
        // The first two draw what the window shows for each weight, and the style keeps it.
        keystroke();
        keystroke();
        const long wakeupsBefore = qm::testkit::settledPoolWakeups();
        for (auto _ : state) {
            keystroke();
        }
        state.counters["poolWakeups"] =
            benchmark::Counter(static_cast<double>(qm::testkit::poolWakeups() - wakeupsBefore),
                               benchmark::Counter::kAvgIterations);
        failUnpriced(state, desk);
    }
}
BENCHMARK(keystrokeOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace
