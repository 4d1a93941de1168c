// What the user clicks: check boxes, radios and push buttons. The model decides what a click
// does; the widget is set back to what the model holds.

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/qtui/icons.hpp"
#include "platform/qtui/src/adapter.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;

namespace {

Made makeCheck(Shown&, ControlId, QWidget* host) {
    return {new QCheckBox(host)};
}

Made makeRadio(Shown& s, ControlId id, QWidget* host) {
    if (s.c(id).flat) {
        auto* b = new QToolButton(host);
        b->setCheckable(true);
        b->setAutoRaise(true);
        return {b};
    }
    auto* r = new QRadioButton(host);
    r->setAutoExclusive(false);
    return {r};
}

Made makeButton(Shown& s, ControlId id, QWidget* host) {
    if (s.c(id).flat) {
        auto* b = new QToolButton(host);
        b->setAutoRaise(true);
        return {b};
    }
    auto* b = new QPushButton(host);
    b->setAutoDefault(false);
    return {b};
}

// The arrow keys walk the radios of an option, each one chosen as the keyboard comes to it,
// as a click would choose it: a focus that moved without the choice left the old one to be
// saved (the calendar's day). The arrow keys go to the radio beside in their direction where
// the radios stand in a grid (Up and Down a week of the calendar's days), else to the one
// before or after.
class RadioKeys final : public QObject {
  public:
    RadioKeys(Shown* s, ControlId radio, QObject* parent) : QObject(parent), s_(s), radio_(radio) {}

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) {
            return QObject::eventFilter(o, e);
        }
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool back = k->key() == Qt::Key_Left || k->key() == Qt::Key_Up;
        const bool on = k->key() == Qt::Key_Right || k->key() == Qt::Key_Down;
        if ((!back && !on) || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return QObject::eventFilter(o, e);
        }
        const bool vertical = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down;
        const ControlId to = nextTo(vertical, on);
        walkTo(to != win::kNoControl ? to : beside(back));
        return true;  // the first or last radio keeps the keyboard
    }

  private:
    bool reachable(ControlId id) const {
        const QWidget* w = s_->at(id);
        return w != nullptr && s_->window->reachable(id) && w->isVisible();
    }
    QPoint where(ControlId id) const {
        const QWidget* w = s_->at(id);
        return w->mapTo(w->window(), w->rect().center());
    }
    // The radio before or after in the option's order that the user can reach.
    ControlId beside(bool back) const {
        const std::vector<ControlId> m = s_->window->members(s_->c(radio_).parent);
        auto at = std::find(m.begin(), m.end(), radio_);
        while (at != m.end()) {
            if (back && at == m.begin()) {
                break;
            }
            at = back ? std::prev(at) : std::next(at);
            if (at != m.end() && reachable(*at)) {
                return *at;
            }
        }
        return win::kNoControl;
    }
    // The radio nearest in the direction of the key that stands in the same column (Up,
    // Down) or row (Left, Right), or none (the radios stand in one column or one row).
    ControlId nextTo(bool vertical, bool forward) const {
        const QPoint here = where(radio_);
        ControlId best = win::kNoControl;
        int bestAway = 0;
        for (const ControlId id : s_->window->members(s_->c(radio_).parent)) {
            if (id == radio_ || !reachable(id)) {
                continue;
            }
            const QPoint p = where(id);
            const int along = vertical ? p.y() - here.y() : p.x() - here.x();
            const int away = forward ? along : -along;
            const int off = vertical ? std::abs(p.x() - here.x()) : std::abs(p.y() - here.y());
            const QWidget* w = s_->at(id);
            const int half = std::max(1, (vertical ? w->width() : w->height()) / 2);
            if (away > 0 && off < half && (best == win::kNoControl || away < bestAway)) {
                best = id;
                bestAway = away;
            }
        }
        return best;
    }
    void walkTo(ControlId id) {
        if (id == win::kNoControl) {
            return;
        }
        s_->at(id)->setFocus(Qt::TabFocusReason);
        win::user::click(*s_->window, id);
        resyncOption(*s_, s_->c(id).parent);
    }

    Shown* s_;
    ControlId radio_;
};

// After the click the widget may show a state of its own making: the model's is shown again.
void connectButton(Shown& s, ControlId id, QWidget* w) {
    Shown* sp = &s;
    if (s.c(id).kind == win::ControlKind::Radio) {
        w->installEventFilter(new RadioKeys(sp, id, w));
    }
    QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, [sp, id] {
        if (!sp->users()) {
            return;
        }
        win::user::click(*sp->window, id);
        switch (sp->c(id).kind) {
            case win::ControlKind::Radio:
                resyncOption(*sp, sp->c(id).parent);
                break;
            case win::ControlKind::Check:
                apply(*sp, id, Prop::Value);
                break;
            default:
                break;
        }
    });
}

bool applyButton(Shown& s, ControlId id, QWidget* w, Prop prop) {
    auto* b = static_cast<QAbstractButton*>(w);
    const win::Control& c = s.c(id);
    if (showsValue(prop)) {
        b->setText(captionOf(s, id));
        return true;
    }
    if (prop == Prop::Icon) {
        b->setIcon(icon(c.icon));
        if (auto* tb = qobject_cast<QToolButton*>(w); tb != nullptr && !c.icon.empty()) {
            tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return true;
    }
    return false;
}

bool applyCheck(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (showsValue(prop)) {
        static_cast<QCheckBox*>(w)->setChecked(s.c(id).value.real() != 0);
    }
    return applyButton(s, id, w, prop);
}

}  // namespace

constinit const Adapter kCheckAdapter{.kind = win::ControlKind::Check,
                                      .make = makeCheck,
                                      .connect = connectButton,
                                      .apply = applyCheck};
constinit const Adapter kRadioAdapter{.kind = win::ControlKind::Radio,
                                      .make = makeRadio,
                                      .connect = connectButton,
                                      .apply = applyButton};
constinit const Adapter kButtonAdapter{.kind = win::ControlKind::Button,
                                       .make = makeButton,
                                       .connect = connectButton,
                                       .apply = applyButton};

}  // namespace qm::qtui::detail
