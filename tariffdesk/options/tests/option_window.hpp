#pragma once
// TariffDesk's main window with its real option routines, headless, rating on the rate data
// file the build ships. A test gives steps; each runs when the window waits, after the events
// of the step before (and the ratings they asked for) have run.
//
//   run(day(3, 1, 2022), {
//       [](Desk& d) { tab(d, "?SHEETGENERAL", 1); tab(d, "?SHEETRETAIL", 6); },
//       [](Desk& d) { EXPECT_EQ(codes(d), "101 209 303 401 506 601"); },
//   });

#include <gtest/gtest.h>

#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "tariffdesk/plugin.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_cases.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariffdesk::options::test {

using Desk = TariffDeskWindow;
using Step = std::function<void(Desk&)>;
// One step, or several, each run after the events of the one before.
struct Steps {
    template <class F>
    requires std::invocable<F, Desk&> Steps(F f)
        : steps{Step(std::move(f))} {}  // NOLINT: a single step reads as itself
    Steps(std::initializer_list<Step> l) : steps(l) {}
    std::vector<Step> steps;
};
using testkit::day;

// The six codes of the option state, blank-separated: "101 209 303 401 506 601".
inline std::string codes(Desk& d) {
    const OptionState& s = d.state();
    return s.priceType.str() + " " + s.mailClass.str() + " " + s.mailPiece.str() + " " +
           s.mailPrep.str() + " " + s.mailSort.str() + " " + s.mailEntry.str();
}

// A person's clicks: a tab of a sheet, a radio or check box; each must be within reach.
inline void tab(Desk& d, std::string_view sheet, int n) {
    EXPECT_TRUE(win::user::chooseTab(d.window(), sheet, n)) << sheet << " " << n;
}
inline void click(Desk& d, std::string_view control) {
    EXPECT_TRUE(win::user::click(d.window(), control)) << control;
}
// Radio n of an option ("?OPT_R_PM:PIECE", 3).
inline void radio(Desk& d, std::string_view option, int n) {
    const std::vector<win::ControlId> radios = d.window().members(option);
    ASSERT_TRUE(n >= 1 && n <= static_cast<int>(radios.size())) << option << " " << n;
    EXPECT_TRUE(win::user::click(d.window(), radios[static_cast<size_t>(n - 1)]))
        << option << " " << n;
}
inline bool reachable(Desk& d, std::string_view control) {
    return d.window().reachable(control);
}
// The last rating succeeded with a price.
inline bool rated(Desk& d) {
    return d.query().group().H_COMPLETIONCODE > 0 && d.query().GetPostage() > 0;
}

// One row of a tab's table: the clicks from the window's start on a mailing date, and the
// option state, indicator bits and controls they must give; `priced` when the engine must
// price the piece.
struct Case {
    const char* name;
    int32_t date;
    int zone;
    Steps acts;
    const char* codes;
    int32_t bits;
    Step check = [](Desk&) {};
    bool priced = true;
};

class OptionWindowTest : public testkit::ShippedRateData {
  protected:
    void runCases(std::span<const Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<Step> steps = {[&c](Desk& d) { d.window().setValue("?NZONE", c.zone); }};
            steps.insert(steps.end(), c.acts.steps.begin(), c.acts.steps.end());
            steps.push_back([&c](Desk& d) {
                EXPECT_EQ(codes(d), c.codes);
                EXPECT_EQ(d.state().indicatorsA, c.bits);
                EXPECT_EQ(rated(d), c.priced) << d.window().text("?PROMPT:ERRMSG");
                EXPECT_EQ(+d.query().group().I_BINARYINDICATORSA, c.bits);
                c.check(d);
            });
            run(c.date, steps);
        }
    }

    // Runs the window on a mailing date (today for the window) with the steps, then closes it.
    void run(int32_t date, std::vector<Step> steps) {
        today = date;
        win::HeadlessUi ui;
        Desk desk({.error = &error, .settings = &settings, .programFolder = env.root()},
                  optionPlugin());
        for (Step& s : steps) {
            ui.then([&desk, s](win::Window&) { s(desk); });
        }
        ui.then([](win::Window& w) { win::user::closeBox(w); });
        desk.Run();
        EXPECT_EQ(ui.problems(), std::vector<std::string>{});
    }
    int32_t today = day(3, 1, 2022);
    rt::FixedNow now{[this] { return rt::Moment{today, rt::timeOf(10, 0)}; }};
    testkit::TempEnv env;
    win::ErrorClass error;
    win::WindowSettings settings{env.path("TariffCore.ini")};
    rt::HookRecorder hooks;
};

}  // namespace qm::tariffdesk::options::test
