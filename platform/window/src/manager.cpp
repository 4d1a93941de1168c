/*
 * Runs a window from opening to closing: Run calls Init, takes events until closing_ is set, then
 * calls Kill. Each event goes through dispatch, which stores it in event_ for TakeEvent and the
 * handlers it selects. Handlers ask for the end through closing_ or a Fatal level; the closing
 * itself is done by close, which opened_ keeps from running twice.
 */
#include "platform/window/manager.hpp"

#include "platform/report/report.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/running.hpp"
#include "platform/window/src/frames.hpp"
#include "platform/window/ui.hpp"

namespace qm::win {

WindowManager::WindowManager() = default;

WindowManager::~WindowManager() {
    if (opened_) {
        // Kill leaves opened_ false, so this closes only a window that is still open.
        close();
    }
}

Level WindowManager::begin() {
    closing_ = false;
    wasOpened_ = false;
    return Init();
}

Level WindowManager::Run() {
    const Level init = begin();
    // Init has to call Open for the loop to run; the base Init does not, and then Run goes
    // straight to Kill.
    if (init == Level::Benign && opened_) {
        while (!closing_) {
            Event e;
            if (!window_.takeEvent(e)) {
                const RunningWindows::Frame waiting(this, true);
                ui().wait(window_);
                continue;
            }
            dispatch(e);
        }
    }
    Kill();
    // The caller gets the level of Init, not that of the last event or of Kill.
    return init;
}

namespace {

// The backend is told where the handling of one event begins and ends.
class Handling {
  public:
    explicit Handling(Window& w) : window_(w), ui_(w.ui()) {
        if (ui_ != nullptr) {
            ui_->eventBegins(window_);
        }
    }
    ~Handling() {
        if (ui_ != nullptr) {
            ui_->eventEnds(window_);
        }
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

  private:
    Window& window_;
    // Kept from construction, so the backend told of the beginning is also told of the end, even
    // if the window is detached while the event is handled.
    Ui* ui_;
};

}  // namespace

Level WindowManager::dispatch(const Event& e) {
    // Declared before handling and so destroyed after it: the backend hears the event's end while
    // this frame still stands.
    const RunningWindows::Frame inHand(this, false);
    const Handling handling(window_);
    event_ = e;
    const Level l = TakeEvent();
    // Only Fatal ends the loop from here; Notify merely keeps TakeEvent from going on to
    // TakeFieldEvent.
    if (l == Level::Fatal) {
        closing_ = true;
    }
    // The runtime shows every list afresh after each event: a list reads its queue in place.
    window_.refreshLists();
    return l;
}

Level WindowManager::Init() {
    return Level::Benign;
}

Level WindowManager::Kill() {
    if (opened_) {
        close();
    }
    return Level::Benign;
}

void WindowManager::Open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    wasOpened_ = true;
    closing_ = false;
    // Posted ahead of the backend's attachment, so the event is already there when the backend
    // learns of the window.
    window_.postFirst(events::OpenWindow);
    if (window_.frame()) {
        detail::frameOpened(window_);
    }
    RunningWindows::opened(*this);
    Ui& u = ui();
    window_.attach(&u);
    u.opened(window_);
}

void WindowManager::addCloseListener(CloseListener* listener) {
    closeListeners_.push_back(listener);
}

void WindowManager::removeCloseListener(CloseListener* listener) {
    // Removes every entry equal to the pointer, so a listener added twice is gone after one call,
    // and an unknown one changes nothing. The listeners themselves are not owned here.
    std::erase(closeListeners_, listener);
}

void WindowManager::close() {
    if (window_.frame()) {
        // Children close before the window's own frame does, and both before the listeners hear of
        // it.
        detail::closeChildren(window_);
        detail::frameClosed(window_);
    }
    for (CloseListener* l : closeListeners_) {
        l->windowClosed();
    }
    // Read before attach(nullptr) drops it, as the backend must still be told once the window is
    // detached.
    Ui* u = window_.ui();
    window_.attach(nullptr);
    if (u != nullptr) {
        u->closed(window_);
    }
    window_.discardEvents();
    // Cleared late: until here a call to Open, from a listener for instance, returns without
    // effect.
    opened_ = false;
    RunningWindows::closed(*this);
}

Level WindowManager::TakeEvent() {
    // An event without a control belongs to the window itself and never reaches the control
    // handlers or TakeFieldEvent.
    if (event_.control == kNoControl) {
        return TakeWindowEvent();
    }
    Level l = Level::Benign;
    switch (event_.code) {
        case events::Accepted:
            l = TakeAccepted();
            break;
        case events::NewSelection:
            l = TakeNewSelection();
            break;
        case events::Selected:
            l = TakeSelected();
            break;
        case events::Refused:
            l = TakeRefused();
            break;
        default:
            break;
    }
    if (l == Level::Notify || l == Level::Fatal) {
        return l;
    }
    return TakeFieldEvent();
}

Level WindowManager::TakeAccepted() {
    if (closeControl_ != kNoControl && event_.control == closeControl_) {
        // The window does not close at once: closing_ is set when TakeWindowEvent gets this event,
        // so the rest of this handling still runs.
        post(events::CloseWindow);
    }
    switch (window_.control(event_.control).standard) {
        case Standard::TileWindows:
            arrangeChildren(window_, Arrangement::Tile);
            break;
        case Standard::TileVertically:
            arrangeChildren(window_, Arrangement::TileVertically);
            break;
        case Standard::TileHorizontally:
            arrangeChildren(window_, Arrangement::TileHorizontally);
            break;
        case Standard::CascadeWindows:
            arrangeChildren(window_, Arrangement::Cascade);
            break;
        case Standard::PrintSetup:
            report::printer().pageSetup();
            break;
        case Standard::Cut:
        case Standard::Copy:
        case Standard::Paste:  // the backend's, on the field with the focus
        case Standard::None:
            break;
    }
    return Level::Benign;
}

Level WindowManager::TakeNewSelection() {
    return Level::Benign;
}

Level WindowManager::TakeSelected() {
    return Level::Benign;
}

Level WindowManager::TakeRefused() {
    const std::string why = window_.refusal(event_.control);
    if (!why.empty()) {
        // The focus stays where the user went (Tab or a click that left the field): the text
        // stays for correction, and the field takes it whole when the user comes back.
        rt::message(why, window_.caption(), static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Exclamation);
    }
    return Level::Benign;
}

Level WindowManager::TakeFieldEvent() {
    return Level::Benign;
}

Level WindowManager::TakeWindowEvent() {
    switch (event_.code) {
        case events::OpenWindow:
            if (window_.firstField() != kNoControl) {
                window_.select(window_.firstField());
            }
            break;
        case events::CloseWindow:
        case events::CloseDown:
            // Only marks the end. Run leaves its loop after this dispatch, and Kill then closes
            // the window and discards the events still queued.
            closing_ = true;
            break;
        case events::BringToFront:
            window_.bringToFront();
            break;
        default:
            break;
    }
    return Level::Benign;
}

}  // namespace qm::win
