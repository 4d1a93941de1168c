#include "testkit/program/tour_drop_lists.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>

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

// Enter as the window system delivers it: the widget with the keyboard (in the open list)
// is asked first whether it takes the key before any shortcut does, and the key then goes to
// whichever widget has the keyboard by then.
void pressEnter() {
    const auto receiver = [] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup != nullptr) {
            return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
        }
        return QApplication::focusWidget();
    };
    if (QWidget* first = receiver()) {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(first, &override);
    }
    if (QWidget* at = receiver()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(at, &press);
    }
    if (QWidget* at = receiver()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(at, &release);
    }
}

// The events the window has waiting, left waiting in their order.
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

}  // namespace

std::vector<std::string> enterInOpenLists(const std::string& name, win::Window& w, qtui::QtUi& ui) {
    std::vector<std::string> faults;
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        auto* list = qobject_cast<QComboBox*>(ui.widget(w, id));
        if (w.kind(id) != win::ControlKind::DropList || !w.onFront(id) || list == nullptr ||
            !list->isVisible() || !list->isEnabled() || w.disabled(id) || list->count() == 0) {
            continue;
        }
        const std::string what = name + ": drop list " + w.control(id).label;
        list->window()->activateWindow();
        list->setFocus(Qt::OtherFocusReason);
        list->showPopup();
        if (!pumpUntil([list] { return list->view()->isVisible(); })) {
            faults.push_back(what + " does not open");
            continue;
        }
        const size_t before = waitingEvents(w).size();
        pressEnter();
        if (!pumpUntil([list] { return !list->view()->isVisible(); })) {
            faults.push_back(what + " stays open after Enter");
            list->hidePopup();
        }
        const std::vector<win::Event> after = waitingEvents(w);
        for (size_t i = before; i < after.size(); ++i) {
            const win::ControlId pressed = after[i].control;
            if (pressed != win::kNoControl && pressed != id) {
                faults.push_back(what + ": Enter in the open list pressed " +
                                 w.control(pressed).label);
            }
        }
        if (w.control(id).selectedRow != list->currentIndex() + 1) {
            faults.push_back(what + ": Enter in the open list did not take item " +
                             std::to_string(list->currentIndex() + 1));
        }
    }
    return faults;
}

}  // namespace qm::program
