#pragma once
// The backend without a window system. A test hands it a script: steps that run, one by one,
// whenever the window in front waits for the user. A step looks at the window and acts on it
// through qm::win::user (click, type, press ...); the events it causes run before the next
// step. When the script has no step left for a waiting window, the window is closed (its
// close box; if it refuses, the session ends for it), so a run never blocks. While a window
// waits, the modeless windows run their events, the windows held under it take their timer
// ticks, and a window with work in hand on a worker
// thread waits for it before the next step. A step whose caption names an open modeless
// window acts on that window.
//
//   qm::win::HeadlessUi ui;                       // installs itself for its life
//   ui.then("Calendar", [](qm::win::Window& w) { qm::win::user::click(w, "?NextMonth"); });
//   ui.then("Calendar", [](qm::win::Window& w) { qm::win::user::click(w, "?Select"); });
//   int32_t chosen = pop.Popup(...);
//   EXPECT_TRUE(ui.problems().empty());

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/ui.hpp"

namespace qm::win {

class HeadlessUi final : public Ui {
  public:
    using Step = std::function<void(Window&)>;

    // Installs itself as the process's backend (install = true) until destroyed.
    explicit HeadlessUi(bool install = true);
    ~HeadlessUi() override;

    // A step for whichever window waits next.
    void then(Step step);
    // A step that expects the waiting window to carry this caption; another window waiting
    // instead is a problem of the script (recorded, and that window is closed).
    void then(std::string caption, Step step);
    size_t stepsLeft() const { return steps_.size(); }

    // Windows open now, front last: the one opened or shown last, or brought to the front,
    // is the one with the focus.
    const std::vector<Window*>& windows() const { return open_; }
    // Captions of the windows opened so far, in order.
    const std::vector<std::string>& opened() const { return openedCaptions_; }
    // Script problems: a step meant for another window, a window closed for want of steps.
    const std::vector<std::string>& problems() const { return problems_; }
    // Windows closed because the script had no step for them.
    int unscriptedCloses() const { return unscriptedCloses_; }
    // Property changes seen, for tests of what a backend is told.
    size_t changes() const { return changes_; }

    // Fires the timer of a window that has one running.
    static bool fireTimer(Window& w);

    void opened(Window& w) override;
    void closed(Window& w) override;
    void changed(Window& w, ControlId id, Prop prop) override;
    void added(Window& w, ControlId id) override;
    void wait(Window& w) override;
    void wake(Window& w) override;
    void setCursor(Cursor c) override { cursor_ = c; }
    Cursor cursor() const override { return cursor_; }

  private:
    struct Scripted {
        std::string caption;  // empty: any window
        Step step;
    };

    void closeUnscripted(Window& w);
    void waitForWork(Window& w);
    Window* modelessWith(const std::string& caption) const;

    bool installed_ = false;
    Ui* previous_ = nullptr;
    std::deque<Scripted> steps_;
    std::vector<Window*> open_;
    std::vector<std::string> openedCaptions_;
    std::vector<std::string> problems_;
    std::vector<Window*> askedToClose_;
    int unscriptedCloses_ = 0;
    size_t changes_ = 0;
    Cursor cursor_ = Cursor::Normal;
    std::mutex wakeMutex_;
    std::condition_variable woken_;
};

}  // namespace qm::win
