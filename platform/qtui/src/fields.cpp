// What the user types into: entries and spin boxes. Typing keeps the model's value current;
// leaving the field (or Enter) accepts it; a field marked immediate reports every edit.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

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

// A text box: it tells when the user leaves it.
class TextBox final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> onLeave;

  protected:
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        if (onLeave) {
            onLeave();
        }
    }
};

// The box shows a line break wherever the text has CR LF or LF; what the user types comes back
// with its breaks written the way the text wrote them before.
QString boxText(const std::string& text) {
    QString q = QString::fromStdString(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

std::string typedText(const QString& shown, const std::string& before) {
    QString q = shown;
    if (before.find("\r\n") != std::string::npos) {
        q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    }
    return q.toStdString();
}

void connectTextBox(Shown& s, ControlId id, TextBox* box) {
    Shown* sp = &s;
    win::Window* win = s.window;
    QObject::connect(box, &QPlainTextEdit::textChanged, [=] {
        if (!sp->users() || sp->applying != 0) {
            return;
        }
        box->document()->setModified(true);
        const std::string text = typedText(box->toPlainText(), win->value(id).text());
        win->userTyped(id, win::Value(text));
        if (win->control(id).immediate) {
            win->post(win::events::NewSelection, id);
        }
    });
    box->onLeave = [=] {
        if (sp->users() && box->document()->isModified()) {
            box->document()->setModified(false);
            user::enter(*win, id, win->value(id).text());
        }
    };
}

Made makeEntry(Shown& s, ControlId id, QWidget* host) {
    if (s.c(id).multiLine) {
        return {new TextBox(host)};
    }
    auto* e = new QLineEdit(host);
    if (s.c(id).masked) {
        e->setEchoMode(QLineEdit::Password);
    }
    return {e};
}

void connectEntry(Shown& s, ControlId id, QWidget* w) {
    if (auto* box = dynamic_cast<TextBox*>(w)) {
        connectTextBox(s, id, box);
        return;
    }
    auto* e = static_cast<QLineEdit*>(w);
    connectEdit(s, id, e,
                [e](auto slot) { QObject::connect(e, &QLineEdit::editingFinished, slot); });
}

bool applyEntry(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (auto* box = dynamic_cast<TextBox*>(w)) {
        if (showsValue(prop)) {
            const QString text = boxText(s.window->displayText(id));
            if (box->toPlainText() != text) {
                box->setPlainText(text);
            }
            return true;
        }
        return false;
    }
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
