#include "testkit/program/tour_letters.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "testkit/program/tour_drop_lists.hpp"

namespace qm::program {

QString readText(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

namespace {

// How long a letter may take to reach its control.
constexpr int kPatienceMs = 1500;

template <class Done>
bool pumpUntil(Done done, int patienceMs = kPatienceMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < patienceMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

QChar letterOf(const QString& text) {
    const QKeySequence m = QKeySequence::mnemonic(text);
    return m.isEmpty() ? QChar() : QChar(m[0].key()).toUpper();
}

bool hasLetters(const QString& read) {
    return std::any_of(read.begin(), read.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A control that takes an Alt letter (a null one where it shows none): the widget that holds the
// letter, and for a tab its index in the strip.
struct Taker {
    QChar letter;
    QString read;  // the caption as the user reads it
    QWidget* widget = nullptr;
    int tab = -1;
};

// Whether the widget is one of the window's own and takes its letter now: shown, enabled, and
// not inside a child window of a frame, whose letters work inside that child only.
bool takesLetterIn(const QWidget* top, const QWidget* w, bool inFront = true) {
    if (inFront && (!w->isVisibleTo(top) || !w->isEnabled())) {
        return false;
    }
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != top; p = p->parentWidget()) {
        if (p->windowType() == Qt::SubWindow) {
            return false;
        }
    }
    return true;
}

// The controls of the window that take letters: in front (or, not in front, all of them,
// hidden and disabled ones too), each with a caption that has a letter or digit to take.
std::vector<Taker> takersIn(QWidget* top, bool inFront = true) {
    std::vector<Taker> out;
    const auto take = [&out](const QString& text, QWidget* w, int tab = -1) {
        if (const QString read = readText(text); hasLetters(read)) {
            out.push_back({.letter = letterOf(text), .read = read, .widget = w, .tab = tab});
        }
    };
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
        if (takesLetterIn(top, b, inFront)) {
            take(b->text(), b);
        }
    }
    for (QLabel* l : top->findChildren<QLabel*>()) {
        if (l->buddy() != nullptr && takesLetterIn(top, l, inFront)) {
            take(l->text(), l);
        }
    }
    for (QGroupBox* g : top->findChildren<QGroupBox*>()) {
        if (takesLetterIn(top, g, inFront)) {
            take(g->title(), g);
        }
    }
    for (QTabBar* bar : top->findChildren<QTabBar*>()) {
        if (takesLetterIn(top, bar, inFront)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (!inFront || (bar->isTabVisible(i) && bar->isTabEnabled(i))) {
                    take(bar->tabText(i), bar, i);
                }
            }
        }
    }
    return out;
}

// The menu bar whose letters work in the window: its own, or for a child window its frame's.
QMenuBar* menuBarOver(const QWidget* top) {
    const QWidget* holder = top->isWindow() ? top : top->window();
    for (QMenuBar* bar : holder->findChildren<QMenuBar*>()) {
        if (takesLetterIn(holder, bar)) {
            return bar;
        }
    }
    return nullptr;
}

// A radio whose group, or a radio beside it, shows a letter: that letter and the arrow keys
// reach it.
bool reachedBeside(const QWidget* top, const QWidget* w) {
    if (qobject_cast<const QRadioButton*>(w) == nullptr) {
        return false;
    }
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != top; p = p->parentWidget()) {
        if (const auto* g = qobject_cast<const QGroupBox*>(p);
            g != nullptr && !letterOf(g->title()).isNull()) {
            return true;
        }
    }
    const QList<QRadioButton*> beside =
        w->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(beside.begin(), beside.end(), [&](const QRadioButton* r) {
        return r != w && r->isVisibleTo(top) && !letterOf(r->text()).isNull();
    });
}

// The menus whose letters must differ among themselves: the bar's, then each menu's items.
std::vector<std::pair<std::string, std::vector<QAction*>>> menusOf(QMenuBar* bar) {
    std::vector<std::pair<std::string, std::vector<QAction*>>> out;
    std::vector<std::pair<std::string, QList<QAction*>>> open{{"menu bar", bar->actions()}};
    while (!open.empty()) {
        auto [where, actions] = open.back();
        open.pop_back();
        std::vector<QAction*> shown;
        for (QAction* a : actions) {
            if (!a->isVisible() || a->isSeparator() || !hasLetters(readText(a->text()))) {
                continue;
            }
            shown.push_back(a);
            if (a->menu() != nullptr) {
                open.emplace_back("menu '" + readText(a->text()).toStdString() + "'",
                                  a->menu()->actions());
            }
        }
        out.emplace_back(where, std::move(shown));
    }
    return out;
}

class Letters {
  public:
    Letters(const std::string& name, win::Window& w, QWidget* top)
        : name_(name), w_(w), top_(top) {}
    void checkTakers();
    void checkMenus();
    void checkReach();
    std::vector<std::string> faults;

  private:
    void fault(const std::string& text) { faults.push_back(name_ + ": " + text); }
    void checkOneReaches(const Taker& t);
    std::string name_;
    win::Window& w_;
    QWidget* top_;
};

// Whether the captions in front could each show a letter of its own, whatever the program's
// texts mark: a matching of captions to letters (Kuhn's augmenting paths) that holds them all.
// Where none does, the window has more captions than their letters can serve, and which of
// them go without is the layer's choice.
bool everyOneCouldHaveOne(const std::vector<QString>& captions, const std::set<QChar>& others) {
    std::map<QChar, size_t> holder;
    const std::function<bool(size_t, std::set<QChar>&)> place = [&](size_t i,
                                                                    std::set<QChar>& seen) {
        for (const QChar c : captions[i]) {
            const QChar l = c.toUpper();
            if (!c.isLetterOrNumber() || others.contains(l) || !seen.insert(l).second) {
                continue;
            }
            if (const auto at = holder.find(l); at == holder.end() || place(at->second, seen)) {
                holder[l] = i;
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < captions.size(); ++i) {
        std::set<QChar> seen;
        if (!place(i, seen)) {
            return false;
        }
    }
    return true;
}

// Alt and a letter that two controls in front take, or a menu of the window's bar (or of its
// frame's bar for a child window) and a control in front, would only move the focus between
// them: the typing meant for one field goes into the other.
void Letters::checkTakers() {
    std::multimap<QChar, QString> held;
    for (const Taker& t : takersIn(top_, false)) {
        held.emplace(t.letter, t.read);
    }
    QMenuBar* bar = menuBarOver(top_);
    if (bar != nullptr) {
        for (const QAction* menu : bar->actions()) {
            held.emplace(letterOf(menu->text()), readText(menu->text()));
        }
    }
    std::multimap<QChar, QString> own;
    const std::vector<Taker> takers = takersIn(top_);
    for (const Taker& t : takers) {
        if (!t.letter.isNull()) {
            own.emplace(t.letter, t.read);
        }
    }
    // The radios a letter beside them reaches need none; the menus of the bar keep theirs.
    // The controls off the page in front count too: a control outside a sheet stands in front
    // with every page of it, and its letter must be none of theirs.
    std::vector<QString> captions;
    for (const Taker& t : takersIn(top_, false)) {
        if (!t.letter.isNull() || !reachedBeside(top_, t.widget)) {
            captions.push_back(t.read);
        }
    }
    std::set<QChar> bars;
    if (bar != nullptr) {
        for (const QAction* menu : bar->actions()) {
            if (menu->isVisible()) {
                bars.insert(letterOf(menu->text()));
            }
        }
    }
    const bool couldAll = everyOneCouldHaveOne(captions, bars);
    for (const Taker& t : takers) {
        if (!t.letter.isNull()) {
            continue;
        }
        const auto free = std::find_if(t.read.begin(), t.read.end(), [&held](QChar c) {
            return c.isLetterOrNumber() && !held.contains(c.toUpper());
        });
        if (free != t.read.end()) {
            fault("its '" + t.read.toStdString() + "' has no Alt letter, though Alt+" +
                  QString(free->toUpper()).toStdString() + " is free");
        } else if (!reachedBeside(top_, t.widget) && couldAll) {
            fault("its '" + t.read.toStdString() +
                  "' has no Alt letter, though every caption in front could have one of its own");
        }
    }
    for (auto it = own.begin(); it != own.end(); it = own.upper_bound(it->first)) {
        const auto [first, last] = own.equal_range(it->first);
        if (std::next(first) == last) {
            continue;
        }
        std::string takers;
        for (auto taker = first; taker != last; ++taker) {
            takers += std::string(taker == first ? "'" : " and by its '") +
                      taker->second.toStdString() + "'";
        }
        fault("Alt+" + QString(it->first).toStdString() + " is taken by its " + takers);
    }
    if (bar == nullptr) {
        return;
    }
    for (const QAction* menu : bar->actions()) {
        const QChar l = letterOf(menu->text());
        if (const auto it = own.find(l); !l.isNull() && menu->isVisible() && it != own.end()) {
            fault("Alt+" + QString(l).toStdString() + " is taken by its '" +
                  it->second.toStdString() +
                  (top_->isWindow() ? "' and by its menu '" : "' and by the frame's menu '") +
                  readText(menu->text()).toStdString() + "'");
        }
    }
}

// Within one menu (the bar's menus among themselves, the items of an open menu) a letter opens
// or runs one entry; an entry without one is reached by the arrow keys alone.
void Letters::checkMenus() {
    QMenuBar* bar = menuBarOver(top_);
    if (bar == nullptr || !top_->isWindow()) {
        return;  // a child window's frame is looked at as a window of its own
    }
    // A frame's menu gives its letter up to a child window's control whose caption marks it;
    // the letters the bar's menus and the children's controls show are not free to it.
    std::set<QChar> held;
    for (const QAction* menu : bar->actions()) {
        held.insert(letterOf(menu->text()));
    }
    if (const auto* area = top_->findChild<QMdiArea*>()) {
        for (QMdiSubWindow* sub : area->subWindowList()) {
            for (const Taker& t : takersIn(sub->widget())) {
                held.insert(t.letter);
            }
        }
    }
    for (const auto& [where, entries] : menusOf(bar)) {
        std::map<QChar, QString> taken;
        for (const QAction* a : entries) {
            const QString read = readText(a->text());
            const QChar l = letterOf(a->text());
            if (l.isNull()) {
                const auto free = std::find_if(read.begin(), read.end(), [&](QChar c) {
                    return c.isLetterOrNumber() && !held.contains(c.toUpper());
                });
                if (where != "menu bar" || free != read.end()) {
                    fault("the " + where + "'s '" + read.toStdString() + "' has no Alt letter");
                }
                continue;
            }
            if (const auto [at, fresh] = taken.emplace(l, read); !fresh) {
                fault("in the " + where + " Alt+" + QString(l).toStdString() + " is taken by '" +
                      at->second.toStdString() + "' and by '" + read.toStdString() + "'");
            }
        }
    }
}

// The events a shortcut sends while a letter is typed: to which widget, and whether it found
// more than one widget for the key. A button's press is caught before it acts (its action
// would close the window or print): that the press came to the button is what is checked.
class ShortcutWatch : public QObject {
  public:
    ShortcutWatch() { qApp->installEventFilter(this); }
    ~ShortcutWatch() override { qApp->removeEventFilter(this); }
    ShortcutWatch(const ShortcutWatch&) = delete;
    ShortcutWatch& operator=(const ShortcutWatch&) = delete;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Shortcut) {
            return false;
        }
        receiver = o;
        ambiguous = static_cast<QShortcutEvent*>(e)->isAmbiguous();
        return qobject_cast<QAbstractButton*>(o) != nullptr;
    }
    QPointer<QObject> receiver;
    bool ambiguous = false;
};

// The keyboard's place in the window, put back after a letter moved it.
class KeyboardPlace {
  public:
    explicit KeyboardPlace(QWidget* top) : at_(top->window()->focusWidget()) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(at_.data())) {
            selection_ = {edit->selectionStart(), edit->selectionLength()};
            caret_ = edit->cursorPosition();
        }
    }
    void putBack() const {
        if (at_ == nullptr) {
            return;
        }
        at_->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(at_.data())) {
            edit->setCursorPosition(caret_);
            if (selection_.first >= 0) {
                edit->setSelection(selection_.first, selection_.second);
            }
        }
    }

  private:
    QPointer<QWidget> at_;
    std::pair<int, int> selection_{-1, 0};
    int caret_ = 0;
};

// What a letter made a control of the window post (a page shown, the keyboard moved) goes
// unseen by its procedure: the window goes on as it stood.
void dropEventsAfter(win::Window& w, size_t waiting) {
    std::vector<win::Event> events;
    for (win::Event e; w.takeEvent(e);) {
        events.push_back(e);
    }
    for (size_t i = 0; i < events.size(); ++i) {
        if (i < waiting || events[i].control == win::kNoControl) {
            w.post(events[i]);  // the program's own (a timer's, a posted one) stay
        }
    }
}

// A widget as a fault names it: its class, and its caption where it is a button.
std::string described(const QObject* o) {
    if (o == nullptr) {
        return "nothing";
    }
    const auto* b = qobject_cast<const QAbstractButton*>(o);
    return std::string(o->metaObject()->className()) +
           (b != nullptr ? " '" + readText(b->text()).toStdString() + "'" : std::string());
}

// The tabs in front in each strip of the window, put back after a letter showed another page.
// A sheet whose tabs stand in rows shows its current tab in one row; that row's strip takes
// it back, and the others follow it.
class ShownPages {
  public:
    explicit ShownPages(QWidget* top) {
        for (QTabBar* bar : top->findChildren<QTabBar*>()) {
            shown_.emplace_back(bar, bar->currentIndex());
        }
    }
    void putBack() const {
        for (const auto& [bar, index] : shown_) {
            if (bar != nullptr && bar->currentIndex() != index && index >= 0 &&
                bar->isTabVisible(index)) {
                bar->setCurrentIndex(index);
            }
        }
    }

  private:
    std::vector<std::pair<QPointer<QTabBar>, int>> shown_;
};

bool holdsFocus(const QWidget* w) {
    const QWidget* f = QApplication::focusWidget();
    return f != nullptr && (f == w || w->isAncestorOf(f));
}

void closePopups() {
    for (int i = 0; i < 10 && QApplication::activePopupWidget() != nullptr; ++i) {
        QApplication::activePopupWidget()->close();
        QApplication::processEvents();
    }
}

void Letters::checkOneReaches(const Taker& t) {
    const std::string what =
        "Alt+" + QString(t.letter).toStdString() + " for its '" + t.read.toStdString() + "'";
    const KeyboardPlace place(top_);
    const size_t waiting = waitingEvents(w_).size();
    auto* strip = qobject_cast<QTabBar*>(t.widget);
    const ShownPages pages(top_);
    ShortcutWatch watch;
    if (!typeOnTheServer("alt+" + QString(t.letter.toLower()).toStdString())) {
        fault("xdotool could not type " + what);
        return;
    }
    if (!pumpUntil([&watch] { return watch.receiver != nullptr; })) {
        fault(what + " reaches no control");
    } else if (watch.receiver != t.widget) {
        fault(what + " reaches " + described(watch.receiver) + " instead of " +
              described(t.widget));
    } else if (watch.ambiguous) {
        fault(what + " reaches more than one control");
    } else if (auto* label = qobject_cast<QLabel*>(t.widget);
               label != nullptr && !pumpUntil([label] { return holdsFocus(label->buddy()); })) {
        fault(what + " does not put the keyboard into its field");
    } else if (auto* group = qobject_cast<QGroupBox*>(t.widget);
               group != nullptr && !group->isCheckable() &&
               !pumpUntil([group] { return holdsFocus(group); })) {
        fault(what + " does not put the keyboard into the group");
    } else if (strip != nullptr && !pumpUntil([&] { return strip->currentIndex() == t.tab; })) {
        fault(what + " does not show its page");
    }
    pages.putBack();
    pumpUntil([] { return false; }, 30);
    place.putBack();
    dropEventsAfter(w_, waiting);
}

// The menus of the window's own bar open by their letters.
void checkBarOpens(const std::string& name, win::Window& w, QWidget* top,
                   std::vector<std::string>& faults) {
    QMenuBar* bar = menuBarOver(top);
    if (bar == nullptr || !top->isWindow()) {
        return;
    }
    for (QAction* a : bar->actions()) {
        const QChar l = letterOf(a->text());
        if (l.isNull() || !a->isVisible() || !a->isEnabled() || a->menu() == nullptr) {
            continue;
        }
        const KeyboardPlace place(top);
        const size_t waiting = waitingEvents(w).size();
        const std::string what = name + ": Alt+" + QString(l).toStdString() + " for its menu '" +
                                 readText(a->text()).toStdString() + "'";
        if (!typeOnTheServer("alt+" + QString(l.toLower()).toStdString())) {
            faults.push_back(what + ": xdotool could not type it");
            return;
        }
        QMenu* menu = a->menu();
        if (!pumpUntil([menu] { return menu->isVisible(); })) {
            faults.push_back(what + " does not open it");
        }
        closePopups();
        place.putBack();
        dropEventsAfter(w, waiting);
    }
}

void Letters::checkReach() {
    std::map<QChar, int> count;
    const std::vector<Taker> takers = takersIn(top_);
    for (const Taker& t : takers) {
        ++count[t.letter];
    }
    for (const Taker& t : takers) {
        // A prompt over a field that is off (the country of a domestic address) has nowhere
        // to put the keyboard until the field is on again.
        const auto* prompt = qobject_cast<const QLabel*>(t.widget);
        const bool fieldOff = prompt != nullptr && (!prompt->buddy()->isEnabled() ||
                                                    !prompt->buddy()->isVisibleTo(top_));
        if (!t.letter.isNull() && count[t.letter] == 1 && !fieldOff) {
            checkOneReaches(t);
        }
    }
    checkBarOpens(name_, w_, top_, faults);
}

}  // namespace

std::vector<std::string> letterFaults(const std::string& name, win::Window& w, qtui::QtUi& ui) {
    Letters letters(name, w, ui.topWidget(w));
    letters.checkTakers();
    letters.checkMenus();
    letters.checkReach();
    return std::move(letters.faults);
}

}  // namespace qm::program
