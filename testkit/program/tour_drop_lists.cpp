#include "testkit/program/tour_drop_lists.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <future>

namespace qm::program {

namespace {

// How long a list may take to open or close.
constexpr int kPatienceMs = 2000;

template <class Done>
bool pumpUntil(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < kPatienceMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

}  // namespace

std::vector<win::Event> waitingEvents(win::Window& w) {
    std::vector<win::Event> events;
    for (win::Event e; w.takeEvent(e);) {
        events.push_back(e);
    }
    for (const win::Event& e : events) {
        w.post(e);
    }
    return events;
}

// From the X server (its test extension) the window system asks the widget with the keyboard
// (in an open list) whether it takes the key before any shortcut of the window does, as it does
// for a key of the keyboard and never for an event a test sends to a widget.
bool typeOnTheServer(const std::string& keys) {
    std::future<int> typed = std::async(std::launch::async, [keys] {
        return std::system(("xdotool key " + keys + " >/dev/null 2>&1").c_str());
    });
    pumpUntil([&] { return typed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return typed.get() == 0;
}

std::vector<std::string> keysInOpenLists(const std::string& name, win::Window& w, qtui::QtUi& ui) {
    struct Key {
        const char* name;   // as xdotool names it
        const char* said;   // as the fault names it
        bool takesTheItem;  // the item the open list is on becomes the choice
    };
    static constexpr Key kKeys[] = {{"Return", "Enter", true}, {"Escape", "Escape", false}};
    std::vector<std::string> faults;
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        auto* list = qobject_cast<QComboBox*>(ui.widget(w, id));
        if (w.kind(id) != win::ControlKind::DropList || !w.onFront(id) || list == nullptr ||
            !list->isVisible() || !list->isEnabled() || w.disabled(id) || list->count() == 0) {
            continue;
        }
        const std::string what = name + ": drop list " + w.control(id).label;
        for (const Key& key : kKeys) {
            list->window()->activateWindow();
            list->setFocus(Qt::OtherFocusReason);
            list->showPopup();
            if (!pumpUntil([list] { return list->view()->isVisible(); })) {
                faults.push_back(what + " does not open");
                break;
            }
            const int before = w.control(id).selectedRow;
            const size_t waiting = waitingEvents(w).size();
            if (!typeOnTheServer(key.name)) {
                faults.push_back(what + ": xdotool could not type " + key.said);
                list->hidePopup();
                break;
            }
            if (!pumpUntil([list] { return !list->view()->isVisible(); })) {
                faults.push_back(what + " stays open after " + key.said);
                list->hidePopup();
            }
            const std::vector<win::Event> after = waitingEvents(w);
            for (size_t i = waiting; i < after.size(); ++i) {
                const win::ControlId pressed = after[i].control;
                if (pressed != win::kNoControl && pressed != id) {
                    faults.push_back(what + ": " + key.said + " in the open list pressed " +
                                     w.control(pressed).label);
                }
            }
            const int chosen = w.control(id).selectedRow;
            if (key.takesTheItem && chosen != list->currentIndex() + 1) {
                faults.push_back(what + ": Enter in the open list did not take item " +
                                 std::to_string(list->currentIndex() + 1));
            } else if (!key.takesTheItem && chosen != before) {
                faults.push_back(what + ": " + key.said + " in the open list changed the choice");
            }
        }
    }
    return faults;
}

}  // namespace qm::program
