#include "platform/window/session.hpp"

#include <algorithm>
#include <vector>

#include "platform/window/manager.hpp"
#include "platform/window/running.hpp"

namespace qm::win {

namespace {

struct SessionState {
    bool ending = false;
    int programs = 0;  // ProgramSession objects alive
    WindowManager* target = nullptr;
};

SessionState& session() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new SessionState();
    return *object;
}

}  // namespace

// ---- The windows that run, and the handlers and modal waits in hand -----------------------

RunningWindows::State& RunningWindows::state() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new State();
    return *object;
}

void RunningWindows::opened(WindowManager& m) {
    state().windows.push_back(&m);
    if (session().ending) {
        m.window().post(events::CloseDown);
    }
}

void RunningWindows::closed(WindowManager& m) {
    std::erase(state().windows, &m);
    if (session().target == &m) {
        session().target = nullptr;
    }
    if (state().windows.empty() && session().programs == 0) {
        session().ending = false;
    }
}

RunningWindows::Frame::Frame(WindowManager* m, bool waiting) {
    state().frames.push_back({m, waiting});
}

RunningWindows::Frame::~Frame() {
    state().frames.pop_back();
}

bool RunningWindows::runTimers() {
    const std::vector<Entry> frames = state().frames;
    const auto wait =
        std::find_if(frames.rbegin(), frames.rend(), [](const Entry& e) { return e.waiting; });
    if (wait == frames.rend()) {
        return false;
    }
    // The handlers in hand below the innermost modal wait; a window whose own tick is in hand
    // (perhaps the one that opened the modal window) takes no other.
    std::vector<WindowManager*> held;
    std::vector<WindowManager*> ticking;
    for (auto it = frames.begin(); it != wait.base() - 1; ++it) {
        if (it->manager == nullptr || it->waiting) {
            continue;
        }
        if (it->manager->event_.code == events::Timer) {
            ticking.push_back(it->manager);
        } else if (std::find(held.begin(), held.end(), it->manager) == held.end()) {
            held.push_back(it->manager);
        }
    }
    bool ran = false;
    for (WindowManager* m : held) {
        const auto& running = state().windows;
        if (std::find(ticking.begin(), ticking.end(), m) != ticking.end() ||
            std::find(running.begin(), running.end(), m) == running.end() || m->ended()) {
            continue;
        }
        Event tick;
        if (!m->window().takeEventOf(events::Timer, tick)) {
            continue;
        }
        // The handler under the modal window reads its own event again when it goes on.
        const Event inHand = m->event_;
        m->dispatch(tick);
        m->event_ = inHand;
        ran = true;
    }
    return ran;
}

WindowManager* RunningWindows::current() {
    const auto& frames = state().frames;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->manager != nullptr && !it->waiting) {
            return it->manager;
        }
    }
    const auto& windows = state().windows;
    return windows.empty() ? nullptr : windows.back();
}

// ---- The session ----------------------------------------------------------------------------

void requestSessionEnd() {
    SessionState& s = session();
    s.ending = s.programs > 0 || !RunningWindows::state().windows.empty();
    if (s.target != nullptr) {
        s.target->window().postFirst(events::CloseDown);
    }
    const std::vector<WindowManager*> now = RunningWindows::state().windows;
    for (WindowManager* m : now) {
        if (m != s.target) {
            m->window().post(events::CloseDown);
        }
    }
}

bool sessionEnding() {
    return session().ending;
}

ProgramSession::ProgramSession() {
    ++session().programs;
}

ProgramSession::~ProgramSession() {
    SessionState& s = session();
    if (--s.programs == 0 && RunningWindows::state().windows.empty()) {
        s.ending = false;
    }
}

void setSessionEndTarget() {
    session().target = RunningWindows::current();
}

bool runTimersUnderModal() {
    return RunningWindows::runTimers();
}

ModalWait::ModalWait() {
    RunningWindows::state().frames.push_back({nullptr, true});
}

ModalWait::~ModalWait() {
    RunningWindows::state().frames.pop_back();
}

}  // namespace qm::win
