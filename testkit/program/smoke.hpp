#pragma once
// The smoke-test harness: runs a program as its main() does, on the offscreen Qt platform,
// and acts on its real windows through their widgets, step by step, as a person would: sets a
// control, presses a button, looks, takes a screenshot, closes. A step waits until a window
// with its caption is shown and has taken every event queued for it, and until the control it
// sets or presses is within reach (shown, enabled, on the tab in front); each one runs a moment
// after the one before, so that the windows draw in between. Work that ends on a worker is
// waited for with until(). A window that does not show up, or a
// program still running after its last step, is a problem: the harness then ends every window, so a
// smoke test never hangs.
//
//   qm::program::Smoke smoke;
//   smoke.set("TariffDesk", "?WEIGHT", "2").press("TariffDesk", "?COMPUTE")
//        .screenshot("TariffDesk", dir + "/tariffdesk.png").close("TariffDesk");
//   EXPECT_EQ(smoke.run(tariffDeskProgram()), 0);
//   EXPECT_TRUE(smoke.problems().empty());
//
// Needs the QApplication of the test program (made before, offscreen); GUI thread only.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "kit/program/program.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "platform/window/window.hpp"

namespace qm::program {

class Smoke {
  public:
    // What a step does with the window it waited for.
    using Act = std::function<void(win::Window& window, qtui::QtUi& ui)>;
    // Whether the window has come to the state the next steps need.
    using Ready = std::function<bool(const win::Window& window)>;

    // Acts on the window that carries the caption.
    Smoke& then(std::string caption, Act act);
    // A step taken again and again, each time once the window has taken the events the one
    // before queued, a moment apart, for as long as it answers true (a walk through the
    // window's tabs, one choice at a time).
    using Again = std::function<bool(win::Window& window, qtui::QtUi& ui)>;
    Smoke& repeat(std::string caption, Again act);
    // Acts on the open window that carries the caption, also while it is hidden (a program
    // that starts without showing its window until it is asked to).
    Smoke& whenOpen(std::string caption, Act act);
    // Types into an entry or spin box (and leaves it, which accepts it), checks or clears a
    // check box ("1" or "0"), or picks the row of a drop list that shows the text.
    Smoke& set(std::string caption, std::string label, std::string value);
    // Clicks a button, radio, check box or menu item.
    Smoke& press(std::string caption, std::string label);
    // Saves a picture of the window (PNG).
    Smoke& screenshot(std::string caption, std::string path);
    // The window's close box.
    Smoke& close(std::string caption);
    // Waits until ready() holds for the window (an answer that comes back on a worker, say)
    // before the steps after it run.
    Smoke& until(std::string caption, Ready ready);

    // Runs the program with the steps; its exit code. Arguments follow the program's name.
    int run(const ProgramSpec& spec, std::vector<std::string> arguments = {});
    // Runs a call that opens windows modally (a popup of the shared helpers) with the steps.
    void during(const std::function<void()>& call);

    // What went wrong: a step whose window never showed or never became ready for it, a widget
    // that was not there, windows still open after the last step.
    const std::vector<std::string>& problems() const { return problems_; }
    // Screenshots that were saved.
    const std::vector<std::string>& screenshots() const { return saved_; }

    // How long a step waits for its window (5 s, longer in a build whose programs run
    // slower: under the sanitizers a reply that crosses a serial line, say, takes several
    // times as long), and the pause after each step.
    std::chrono::milliseconds patience = defaultPatience();
    std::chrono::milliseconds pause{100};

  private:
    static std::chrono::milliseconds defaultPatience();

    struct Step {
        std::string caption;
        Act act;
        Ready ready;  // none: the window being shown is enough
        bool hiddenToo = false;
        Again again{};        // a step that repeats (then act is unused)
        std::string label{};  // the control it sets or presses, named when it stays out of reach
    };
    class Driver;

    void problem(std::string text) { problems_.push_back(std::move(text)); }
    Smoke& add(std::string caption, Act act, Ready ready, bool hiddenToo = false);
    Smoke& addFor(std::string label, std::string caption, Act act);

    std::vector<Step> steps_;
    std::vector<std::string> problems_;
    std::vector<std::string> saved_;
};

}  // namespace qm::program
