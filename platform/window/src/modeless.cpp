/*
 * Keeps a process-wide list that owns the managers of open modeless windows, while callers hold
 * links that reach a window through a shared box. Starting a window begins its manager and lists
 * it; its queued events are dispatched later, when one of the run functions reaches its entry. A
 * window that has ended is taken off the list, its box emptied under the box's mutex and its
 * manager destroyed, so a link may outlive its window and then reports it closed. The mutex guards
 * the box's pointer, not the list.
 */
#include "platform/window/modeless.hpp"

#include <algorithm>
#include <vector>

#include "platform/window/frame.hpp"
#include "platform/window/src/frames.hpp"
#include "platform/window/ui.hpp"

namespace qm::win {

bool WindowLink::open() const {
    if (!box_) {
        return false;
    }
    std::lock_guard<std::mutex> lock(box_->mutex);
    return box_->window != nullptr;
}

bool WindowLink::post(EventCode code, ControlId control) const {
    if (!box_) {
        return false;
    }
    // Held through the post, so finish cannot clear the pointer and destroy the window between the
    // test and the call.
    std::lock_guard<std::mutex> lock(box_->mutex);
    if (box_->window == nullptr) {
        return false;
    }
    box_->window->post(Event{code, control, Key{}});
    return true;
}

class ModelessWindows {
  public:
    struct Entry {
        std::unique_ptr<WindowManager> procedure;
        std::shared_ptr<WindowLink::Box> box;
        bool busy = false;
    };

    // One list per process, with the windows that the suite's libraries open.
    static std::vector<std::shared_ptr<Entry>>& entries() {
        // Never destroyed, so that libraries may still use it from their unload code.
        static auto* object = new std::vector<std::shared_ptr<Entry>>();
        return *object;
    }

    static WindowLink start(std::unique_ptr<WindowManager> procedure) {
        WindowLink link;
        if (!procedure) {
            return link;
        }
        procedure->window().setModeless(true);
        // Opened while a frame is open, it is one of the frame's children.
        if (!procedure->window().frame()) {
            procedure->window().setHost(openFrame());
        }
        const Level init = procedure->begin();
        if (init != Level::Benign || procedure->ended()) {
            procedure->Kill();
            return link;
        }
        auto entry = std::make_shared<Entry>();
        entry->box = std::make_shared<WindowLink::Box>();
        // The box keeps a plain pointer to the window; moving the unique_ptr below leaves the
        // manager where it is, so the pointer stays good.
        entry->box->window = &procedure->window();
        entry->procedure = std::move(procedure);
        link.box_ = entry->box;
        entries().push_back(entry);
        // Its opening event waits for the GUI thread like any other, not for the caller's
        // handler to call it.
        if (Ui* u = entry->procedure->window().ui()) {
            u->wake(entry->procedure->window());
        }
        return link;
    }

    static bool run(const std::shared_ptr<Entry>& e) {
        // A handler that calls runModeless again gets false for its own window; the outer loop
        // takes what is still queued.
        if (e->busy || !e->procedure) {
            return false;
        }
        bool ran = false;
        e->busy = true;
        WindowManager& p = *e->procedure;
        Event event;
        while (!p.ended() && p.window().takeEvent(event)) {
            p.dispatch(event);
            ran = true;
        }
        e->busy = false;
        if (p.ended()) {
            finish(e);
        }
        return ran;
    }

    // The reference must not be to an element of the list itself, since the erase shifts those and
    // e is used after it.
    static void finish(const std::shared_ptr<Entry>& e) {
        {
            std::lock_guard<std::mutex> lock(e->box->mutex);
            e->box->window = nullptr;
        }
        std::erase(entries(), e);
        // Moved out before Kill, so code that Kill runs finds no entry for this window, and loops
        // over a copy of the list see a null procedure. The mutex is already released, so such
        // code may also use a link.
        std::unique_ptr<WindowManager> p = std::move(e->procedure);
        p->Kill();
    }

    static std::shared_ptr<Entry> entryOf(const Window& w) {
        for (const auto& e : entries()) {
            if (e->procedure && &e->procedure->window() == &w) {
                return e;
            }
        }
        return nullptr;
    }
};

std::vector<Window*> childWindows(const Window& frame) {
    std::vector<Window*> out;
    for (const auto& e : ModelessWindows::entries()) {
        if (e->procedure && e->procedure->window().host() == &frame) {
            out.push_back(&e->procedure->window());
        }
    }
    return out;
}

void detail::closeChildren(Window& frame) {
    const auto children = [&frame] {
        std::vector<std::shared_ptr<ModelessWindows::Entry>> out;
        for (const auto& e : ModelessWindows::entries()) {
            if (e->procedure && e->procedure->window().host() == &frame) {
                out.push_back(e);
            }
        }
        return out;
    };
    for (const auto& e : children()) {
        e->procedure->window().post(events::CloseDown);
        ModelessWindows::run(e);
    }
    // One that is still open (its handler is in hand) is no longer the frame's.
    for (const auto& e : children()) {
        // A busy entry has its dispatch loop further up the stack, so destroying its manager here
        // would pull it from under its own handler.
        if (!e->busy) {
            ModelessWindows::finish(e);
        } else {
            e->procedure->window().setHost(nullptr);
        }
    }
}

WindowLink startModeless(std::unique_ptr<WindowManager> procedure) {
    return ModelessWindows::start(std::move(procedure));
}

bool runModeless() {
    bool ran = false;
    // A handler may start or end modeless windows: walk a copy.
    const std::vector<std::shared_ptr<ModelessWindows::Entry>> now = ModelessWindows::entries();
    for (const auto& e : now) {
        // run stands first because || would otherwise skip the remaining windows once one had run.
        ran = ModelessWindows::run(e) || ran;
    }
    return ran;
}

bool runModeless(Window& window) {
    const auto e = ModelessWindows::entryOf(window);
    return e != nullptr && ModelessWindows::run(e);
}

size_t modelessCount() {
    return ModelessWindows::entries().size();
}

void closeModeless() {
    const std::vector<std::shared_ptr<ModelessWindows::Entry>> now = ModelessWindows::entries();
    for (const auto& e : now) {
        if (e->procedure) {
            e->procedure->window().post(events::CloseDown);
        }
    }
    // The windows get to handle their CloseDown first; what is still open after that is finished
    // by force, unless its handler is in hand.
    runModeless();
    const std::vector<std::shared_ptr<ModelessWindows::Entry>> left = ModelessWindows::entries();
    for (const auto& e : left) {
        if (!e->busy && e->procedure) {
            ModelessWindows::finish(e);
        }
    }
}

}  // namespace qm::win
