/*
 * Runs windows without a display by playing a queue of scripted steps in place of a user. opened,
 * closed and changed keep the list of open windows, with the front one last. When a window waits
 * for events, wait first lets other windows' events, timers and background work go on, then plays
 * the next step. A window that waits with no step left for it is closed, so that a run comes to an
 * end.
 */
#include "platform/window/headless.hpp"

#include <algorithm>

#include "platform/runtime/hooks.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/session.hpp"

namespace qm::win {

HeadlessUi::HeadlessUi(bool install) : installed_(install) {
    if (installed_) {
        // The interface found here is put back by the destructor, so installed objects have to be
        // destroyed in the reverse of their order of creation.
        previous_ = setUi(this);
    }
}

HeadlessUi::~HeadlessUi() {
    if (installed_) {
        setUi(previous_);
    }
}

void HeadlessUi::then(Step step) {
    steps_.push_back(Scripted{{}, std::move(step)});
}

void HeadlessUi::then(std::string caption, Step step) {
    steps_.push_back(Scripted{std::move(caption), std::move(step)});
}

// Posts one tick at once, without waiting for the interval; a window with no timer set gets none.
bool HeadlessUi::fireTimer(Window& w) {
    if (w.timer() <= 0) {
        return false;
    }
    w.postTimer();
    return true;
}

void HeadlessUi::opened(Window& w) {
    open_.push_back(&w);
    openedCaptions_.push_back(w.caption());
}

void HeadlessUi::closed(Window& w) {
    open_.erase(std::remove(open_.begin(), open_.end(), &w), open_.end());
    // A later window could be allocated at the same address and would otherwise count as already
    // asked to close.
    askedToClose_.erase(std::remove(askedToClose_.begin(), askedToClose_.end(), &w),
                        askedToClose_.end());
}

void HeadlessUi::changed(Window& w, ControlId id, Prop prop) {
    ++changes_;
    // A window shown or brought to the front stands in front of the others, as the desktop
    // puts it there with the focus.
    const bool toFront =
        prop == Prop::WindowFront || (prop == Prop::WindowHide && !w.windowHidden());
    if (id == kNoControl && toFront) {
        const auto it = std::find(open_.begin(), open_.end(), &w);
        if (it != open_.end()) {
            open_.erase(it);
            open_.push_back(&w);
        }
    }
}

void HeadlessUi::added(Window&, ControlId) {
    ++changes_;
}

void HeadlessUi::wake(Window&) {
    // Holding the lock keeps the notification from falling between the check in waitForWork and
    // its sleep.
    std::lock_guard<std::mutex> lock(wakeMutex_);
    woken_.notify_all();
}

void HeadlessUi::waitForWork(Window& w) {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // The time limit brings wait back to its loop even without a wake, so modeless windows and
    // held timers keep running while work is in hand.
    woken_.wait_for(lock, std::chrono::milliseconds(50),
                    [&w] { return w.hasEvents() || w.workInHand() <= 0; });
}

// Where two modeless windows share a caption, the one further back is found, since the list runs
// from back to front.
Window* HeadlessUi::modelessWith(const std::string& caption) const {
    for (Window* w : open_) {
        if (w->modeless() && w->caption() == caption) {
            return w;
        }
    }
    return nullptr;
}

void HeadlessUi::closeUnscripted(Window& w) {
    // The first time the close box; a window that refuses to close (it hides itself instead)
    // is ended the way a session end ends it.
    const bool again =
        std::find(askedToClose_.begin(), askedToClose_.end(), &w) != askedToClose_.end();
    if (!again) {
        askedToClose_.push_back(&w);
        ++unscriptedCloses_;
        if (!installed_) {
            rt::debugOut("window '" + w.caption() + "' closed: no window system to show it");
        }
    }
    w.post(again ? events::CloseDown : events::CloseWindow);
}

// Steps come last, so a step meets its window after waiting events, ticks and work are done. The
// loop ends as soon as the window itself has an event to handle.
void HeadlessUi::wait(Window& w) {
    while (!w.hasEvents()) {
        if (runModeless() || runTimersUnderModal()) {
            continue;
        }
        if (w.workInHand() > 0) {
            waitForWork(w);
            continue;
        }
        if (steps_.empty()) {
            closeUnscripted(w);
            return;
        }
        Scripted s = std::move(steps_.front());
        // The step leaves the queue before it runs, so that a wait nested inside it takes the
        // following step and not the same one again.
        steps_.pop_front();
        Window* target = &w;
        if (!s.caption.empty() && s.caption != w.caption()) {
            target = modelessWith(s.caption);
        }
        if (target == nullptr) {
            const std::string problem = "a step for '" + s.caption + "' met '" + w.caption() + "'";
            problems_.push_back(problem);
            rt::debugOut("headless ui: " + problem);
            // The step goes back to the front, where the window it names can still take it once
            // this one has closed.
            steps_.push_front(std::move(s));
            closeUnscripted(w);
            return;
        }
        s.step(*target);
    }
}

}  // namespace qm::win
