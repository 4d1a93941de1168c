#include "platform/window/headless.hpp"

#include <algorithm>

#include "platform/runtime/hooks.hpp"

namespace qm::win {

HeadlessUi::HeadlessUi(bool install) : installed_(install) {
    if (installed_) {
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
    askedToClose_.erase(std::remove(askedToClose_.begin(), askedToClose_.end(), &w),
                        askedToClose_.end());
}

void HeadlessUi::changed(Window&, ControlId, Prop) {
    ++changes_;
}

void HeadlessUi::added(Window&, ControlId) {
    ++changes_;
}

void HeadlessUi::wake(Window&) {}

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

void HeadlessUi::wait(Window& w) {
    while (!w.hasEvents()) {
        if (steps_.empty()) {
            closeUnscripted(w);
            return;
        }
        Scripted s = std::move(steps_.front());
        steps_.pop_front();
        if (!s.caption.empty() && s.caption != w.caption()) {
            const std::string problem = "a step for '" + s.caption + "' met '" + w.caption() + "'";
            problems_.push_back(problem);
            rt::debugOut("headless ui: " + problem);
            steps_.push_front(std::move(s));
            closeUnscripted(w);
            return;
        }
        s.step(w);
    }
}

}  // namespace qm::win
