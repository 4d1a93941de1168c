// What the user clicks: check boxes, radios and push buttons. The model decides what a click
// does; the widget is set back to what the model holds.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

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

// After the click the widget may show a state of its own making: the model's is shown again.
void connectButton(Shown& s, ControlId id, QWidget* w) {
    Shown* sp = &s;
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
