// What the user types into: entries and spin boxes. Typing keeps the model's value current;
// leaving the field (or Enter) accepts it; a field marked immediate reports every edit.

#include <QLineEdit>

#include "platform/qtui/src/adapter.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;
namespace user = win::user;

namespace {

// The edit line of an entry or of a spin box, and the signal that says the user left it.
template <class Finished>
void connectEdit(Shown& s, ControlId id, QLineEdit* e, Finished finished) {
    Shown* sp = &s;
    win::Window* win = s.window;
    QObject::connect(e, &QLineEdit::textEdited, [=](const QString& text) {
        e->setModified(true);
        if (!sp->users()) {
            return;
        }
        win->userTyped(id, win::readValue(win->picture(id), text.toStdString()));
        if (win->control(id).immediate) {
            win->post(win::events::NewSelection, id);
        }
    });
    finished([=] {
        if (sp->users() && e->isModified()) {
            e->setModified(false);
            user::enter(*win, id, e->text().toStdString());
        }
    });
}

Made makeEntry(Shown& s, ControlId id, QWidget* host) {
    auto* e = new QLineEdit(host);
    if (s.c(id).masked) {
        e->setEchoMode(QLineEdit::Password);
    }
    return {e};
}

void connectEntry(Shown& s, ControlId id, QWidget* w) {
    auto* e = static_cast<QLineEdit*>(w);
    connectEdit(s, id, e,
                [e](auto slot) { QObject::connect(e, &QLineEdit::editingFinished, slot); });
}

bool applyEntry(Shown& s, ControlId id, QWidget* w, Prop prop) {
    auto* e = static_cast<QLineEdit*>(w);
    if (showsValue(prop)) {
        e->setText(QString::fromStdString(s.window->displayText(id)));
        return true;
    }
    if (prop == Prop::Align) {
        e->setAlignment(qtAlign(s.c(id).align));
        return true;
    }
    return false;
}

Made makeSpin(Shown&, ControlId, QWidget* host) {
    return {new SpinEdit(host)};
}

void connectSpin(Shown& s, ControlId id, QWidget* w) {
    auto* spin = static_cast<SpinEdit*>(w);
    Shown* sp = &s;
    spin->onStep = [sp, id](int steps) {
        if (sp->users()) {
            user::spin(*sp->window, id, steps);
        }
    };
    connectEdit(s, id, spin->findChild<QLineEdit*>(), [spin](auto slot) {
        QObject::connect(spin, &QAbstractSpinBox::editingFinished, slot);
    });
}

// The arrows step only while the value can still go that way within the range.
bool applySpin(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (!showsValue(prop)) {
        return false;
    }
    auto* spin = static_cast<SpinEdit*>(w);
    spin->findChild<QLineEdit*>()->setText(QString::fromStdString(s.window->displayText(id)));
    const win::Range r = s.c(id).range;
    const double v = s.c(id).value.real();
    spin->setLimits(!r.set() || v > std::min(r.low, r.high),
                    !r.set() || v < std::max(r.low, r.high));
    return true;
}

}  // namespace

constinit const Adapter kEntryAdapter{.kind = win::ControlKind::Entry,
                                      .make = makeEntry,
                                      .connect = connectEntry,
                                      .apply = applyEntry};
constinit const Adapter kSpinAdapter{
    .kind = win::ControlKind::Spin, .make = makeSpin, .connect = connectSpin, .apply = applySpin};

}  // namespace qm::qtui::detail
