// The table of adapters and what every kind of control shares: where its widget goes, and
// the properties that every widget shows alike.

#include <QApplication>
#include <QGridLayout>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/qtui/src/adapter.hpp"
#include "platform/qtui/src/shown.hpp"
#include "platform/window/layout_rules.hpp"
#include "platform/window/mnemonics.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::ControlKind;
using win::Prop;

namespace {

constexpr size_t kKinds = static_cast<size_t>(ControlKind::Progress) + 1;

std::array<const Adapter*, kKinds> makeTable() {
    std::array<const Adapter*, kKinds> table{};
    for (const Adapter* a :
         {&kPromptAdapter, &kStringAdapter, &kTextAdapter,     &kImageAdapter, &kProgressAdapter,
          &kEntryAdapter,  &kSpinAdapter,   &kCheckAdapter,    &kRadioAdapter, &kButtonAdapter,
          &kOptionAdapter, &kGroupAdapter,  &kSheetAdapter,    &kTabAdapter,   &kToolbarAdapter,
          &kPanelAdapter,  &kBoxAdapter,    &kLineAdapter,     &kListAdapter,  &kDropListAdapter,
          &kMenuAdapter,   &kItemAdapter,   &kSeparatorAdapter}) {
        table[static_cast<size_t>(a->kind)] = a;
    }
    for (const Adapter* a : table) {
        if (a == nullptr) {
            throw std::logic_error("qm::qtui: a kind of control has no adapter");
        }
    }
    return table;
}

win::Cell cellOf(const Shown& s, ControlId id) {
    return static_cast<size_t>(id) <= s.cells.size() ? s.cells[static_cast<size_t>(id - 1)]
                                                     : win::layout::gridCell(*s.window, id);
}

// The foot's grid, made with the first button: the same margins as the content's at the sides
// and bottom, none above, where the content's own margin stands already.
QGridLayout* footGrid(Shown& s) {
    if (auto* grid = qobject_cast<QGridLayout*>(s.foot->layout())) {
        return grid;
    }
    QGridLayout* grid = gridOf(s.foot);
    const QMargins m = grid->contentsMargins();
    grid->setContentsMargins(m.left(), 0, m.right(), m.bottom());
    grid->setColumnStretch(s.footSpare, 1);
    return grid;
}

bool inFoot(const Shown& s, ControlId id) {
    const win::Control& c = s.c(id);
    return s.foot != nullptr && c.parent == win::kNoControl && win::layout::inGrid(*s.window, id) &&
           cellOf(s, id).row == s.footRow;
}

// A control inside a toolbar is one of its actions; elsewhere it goes into its container's
// grid at its cell, unless it stands at coordinates of its own.
void place(Shown& s, ControlId id, QWidget* host, QWidget* made) {
    const win::Control& c = s.c(id);
    if (auto* bar = qobject_cast<QToolBar*>(host)) {
        s.toolActions[id] = bar->addWidget(made);
        return;
    }
    if (c.rect.placed()) {
        return;
    }
    const win::Cell cell = cellOf(s, id);
    if (host == s.foot && s.foot != nullptr) {
        // The buttons keep their order and stand at the right, what stands before them at the
        // left.
        const int column = cell.column >= s.footSpare ? cell.column + 1 : cell.column;
        footGrid(s)->addWidget(made, 0, column, 1, cell.columnSpan);
        return;
    }
    if (QGridLayout* grid = gridOf(host)) {
        grid->addWidget(made, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    }
}

}  // namespace

const Adapter& adapterFor(ControlKind kind) {
    static const std::array<const Adapter*, kKinds> table = makeTable();
    return *table.at(static_cast<size_t>(kind));
}

QWidget* hostOf(Shown& s, ControlId parent) {
    if (parent == win::kNoControl) {
        return s.content;
    }
    if (win::layout::hostsChildren(s.c(parent).kind)) {
        if (QWidget* w = s.at(parent)) {
            return w;
        }
    }
    return hostOf(s, s.c(parent).parent);
}

// The gap between grid rows as a share of a text line's height.
constexpr int kRowGapPerLine = 5;

QGridLayout* gridOf(QWidget* host) {
    if (auto* g = qobject_cast<QGridLayout*>(host->layout())) {
        return g;
    }
    if (host->layout() != nullptr) {
        return nullptr;
    }
    // Rows of check boxes, radios and entries stand closer than the style's spacing between
    // whole widgets would put them: a window of many options stays within a laptop's screen.
    auto* grid = new QGridLayout(host);
    grid->setVerticalSpacing(rowGap(host));
    return grid;
}

int rowGap(const QWidget* host) {
    return std::max(2, host->fontMetrics().height() / kRowGapPerLine);
}

QMenuBar* menuBarOf(Shown& s) {
    if (s.menuBar == nullptr) {
        s.menuBar = new QMenuBar(s.top);
        static_cast<QVBoxLayout*>(s.top->layout())->setMenuBar(s.menuBar);
    }
    return s.menuBar;
}

void build(Shown& s, ControlId id) {
    const win::Control& c = s.c(id);
    const Adapter& a = adapterFor(c.kind);
    QWidget* host = inFoot(s, id) ? s.foot : hostOf(s, c.parent);
    const Made made = a.make(s, id, host);
    const size_t slot = static_cast<size_t>(id - 1);
    if (s.widgets.size() <= slot) {
        s.widgets.resize(slot + 1);
        s.actions.resize(slot + 1);
    }
    s.widgets[slot] = made.widget;
    s.actions[slot] = made.action;
    if (made.widget == nullptr || made.action != nullptr) {
        return;
    }
    if (!a.ownsEverything && !a.placesItself) {
        place(s, id, host, made.widget);
    }
    if (c.reserved) {
        QSizePolicy policy = made.widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        made.widget->setSizePolicy(policy);
    }
    if (a.connect != nullptr) {
        a.connect(s, id, made.widget);
    }
}

namespace {

// A tab strip that the user walks with the keys keeps the keyboard: a move of the focus that
// the program asks for meanwhile (to the weight, after a tab was chosen) waits until he leaves
// the strip by the keyboard, and one he leaves by a click drops it.
bool heldByWalk(Shown& s, ControlId id) {
    auto* strip = dynamic_cast<ColourTabBar*>(QApplication::focusWidget());
    QWidget* to = s.at(id);
    if (strip == nullptr || !strip->walked || to == nullptr || to == strip ||
        to->isAncestorOf(strip) || strip->window() != s.top->window()) {
        return false;
    }
    strip->onLeave = [sp = &s, id] { apply(*sp, id, Prop::Focus); };
    return true;
}

}  // namespace

void apply(Shown& s, ControlId id, Prop prop) {
    if (prop == Prop::Focus && heldByWalk(s, id)) {
        return;
    }
    const Adapter& a = adapterFor(s.c(id).kind);
    QWidget* w = s.at(id);
    if (a.ownsEverything) {
        a.apply(s, id, w, prop);
        return;
    }
    if (w == nullptr) {
        return;
    }
    Applying guard(s);
    if (a.apply == nullptr || !a.apply(s, id, w, prop)) {
        applyCommon(s, id, w, prop);
    }
}

void applyCommon(Shown& s, ControlId id, QWidget* w, Prop prop) {
    const win::Control& c = s.c(id);
    switch (prop) {
        case Prop::Hide:
            // A toolbar shows and hides what it holds through its action.
            if (auto it = s.toolActions.find(id); it != s.toolActions.end() && it->second) {
                it->second->setVisible(!c.hidden);
            } else if (c.hidden || w->isHidden()) {
                // A control that is not hidden shows with its window: shown one by one while
                // the window is built, each would lay out and polish what holds it first. A
                // hidden one is hidden in so many words, or a layout that takes it in while
                // its window is on the screen would show it.
                w->setVisible(!c.hidden);
            }
            layoutSoon(s);  // what takes the extra height may have changed
            break;
        case Prop::Disable:
            w->setEnabled(!c.disabled);
            break;
        case Prop::Background:
            setBackground(w, qcolour(c.background, w->palette()));
            break;
        case Prop::Font:
            w->setFont(qfont(c.font, s.top->font()));
            setForeground(w, qcolour(c.font.colour, w->palette()));
            break;
        case Prop::Rect:
            layoutSoon(s);
            break;
        case Prop::Tip:
            // A new tip is told to the widget by an event: the many controls of a window
            // without one are spared it while the window is built.
            if (QString tip = QString::fromStdString(c.tip); tip != w->toolTip()) {
                w->setToolTip(tip);
            }
            w->setStatusTip(QString::fromStdString(c.message));
            break;
        case Prop::Key:
            applyShortcut(s, id);
            break;
        case Prop::Focus:
            w->setFocus();
            break;
        default:
            break;
    }
}

void showHeld(Shown& s) {
    std::map<ControlId, bool> held;
    held.swap(s.heldHidden);
    bool lettered = false;
    for (const auto& [id, widgetHidden] : held) {
        if (s.c(id).hidden != widgetHidden) {
            apply(s, id, Prop::Hide);
            // A group shown or hidden shows or hides the letters of what it holds.
            lettered =
                lettered || win::takesLetter(*s.window, id) || !s.window->members(id).empty();
        }
    }
    if (lettered) {
        shareLetters(s);  // a control shown or hidden chooses its letter again
    }
    fitHeldColumns(s);
}

void showHeldAround(Shown& s, ControlId id) {
    for (ControlId i = id; i != win::kNoControl; i = s.c(i).parent) {
        const auto it = s.heldHidden.find(i);
        if (it == s.heldHidden.end()) {
            continue;
        }
        const bool widgetHidden = it->second;
        s.heldHidden.erase(it);
        if (s.c(i).hidden != widgetHidden) {
            apply(s, i, Prop::Hide);
        }
    }
}

void applyShortcut(Shown& s, ControlId id) {
    const win::Key k = s.c(id).key;
    if (auto it = s.shortcuts.find(id); it != s.shortcuts.end()) {
        delete it->second;
        s.shortcuts.erase(it);
    }
    const QKeySequence seq = sequence(k);
    if (seq.isEmpty()) {
        return;
    }
    auto* sc = new QShortcut(seq, s.top);
    sc->setContext(Qt::WindowShortcut);
    QObject::connect(sc, &QShortcut::activated, [sp = &s, k] {
        endTyping(*sp);
        win::user::press(*sp->window, k);
    });
    s.shortcuts[id] = sc;
}

void applyAll(Shown& s, ControlId id) {
    for (const Prop p :
         {Prop::Font, Prop::Text, Prop::Value, Prop::Background, Prop::Fill, Prop::Icon, Prop::Tip,
          Prop::Key, Prop::Align, Prop::Format, Prop::Choice, Prop::Hide, Prop::Disable}) {
        apply(s, id, p);
    }
}

}  // namespace qm::qtui::detail
