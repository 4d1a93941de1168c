// What the user types into: entries and spin boxes. Typing keeps the model's value current;
// leaving the field (or Enter) accepts it; a field marked immediate reports every edit. A field
// holds at most what its picture shows and takes only the characters the picture reads; when
// the program gives it the focus, its whole text is selected, so that typing replaces it.

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>
#include <algorithm>
#include <functional>

#include "platform/qtui/src/adapter.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;
namespace user = win::user;

namespace {

bool takesAll(const std::string& picture, const QString& text) {
    const std::string t = text.toStdString();
    return std::all_of(t.begin(), t.end(),
                       [&picture](char c) { return win::pictureTakes(picture, c); });
}

// Refuses a keystroke or a paste that the picture cannot read.
class PictureValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    std::string picture;
    State validate(QString& text, int&) const override {
        return takesAll(picture, text) ? Acceptable : Invalid;
    }
};

// The field holds at most what its picture shows. The edit line starts its text afresh when its
// length is set, dropping the selection and the caret: it is set only when it changes, so that
// a value shown back keeps the text selected for the next typing to replace.
void fitLength(QLineEdit* e, const std::string& picture) {
    const size_t length = win::pictureLength(picture);
    const int most = length == 0 ? 32767 : static_cast<int>(length);
    if (e->maxLength() != most) {
        e->setMaxLength(most);
    }
}

void fitPicture(QLineEdit* e, const std::string& picture) {
    fitLength(e, picture);
    auto* v = e->findChild<PictureValidator*>();
    if (v == nullptr) {
        v = new PictureValidator(e);
        e->setValidator(v);
    }
    v->picture = picture;
}

// The text the model shows; a field whose whole text was selected keeps it selected, so that
// a value the program puts in after giving it the focus is still replaced by typing.
void showText(QLineEdit* e, const QString& text) {
    if (e->text() == text) {
        return;
    }
    const bool whole = e->hasSelectedText() && e->selectedText() == e->text();
    e->setText(text);
    if (whole) {
        e->selectAll();
    }
}

// The program gives the field the focus. A field that has it already (the user clicked into
// it) keeps its caret.
void takeFocus(QWidget* field, QLineEdit* e) {
    if (field->hasFocus()) {
        return;
    }
    field->setFocus(Qt::TabFocusReason);
    e->selectAll();
}

// A line edit that selects its whole text whenever the focus comes to it from the keyboard,
// the program or the window's coming to the front; only a click places the caret. Enter ends
// the value as a spin box's Enter does: its whole text is selected, so that the next value
// typed replaces it instead of running on after the caret (the text the program shows back
// through the picture, "2" become "2.0000", or a full ZIP Code that takes no more).
class EntryEdit final : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason) {
            selectAll();
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        QLineEdit::keyPressEvent(e);  // takes the value and shows it back through its picture
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            selectAll();
        }
    }
};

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
        if (win->userTyped(id, text.toStdString()) && win->control(id).immediate) {
            win->post(win::events::NewSelection, id);
        }
    });
    finished([=] {
        if (sp->users() && e->isModified()) {
            e->setModified(false);
            QWidget* f = QApplication::focusWidget();
            if (f != nullptr && (f == e || f->isAncestorOf(e))) {
                sp->entered = id;  // Enter, not a focus that left
            }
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
        win->userTyped(id, text);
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
    auto* e = new EntryEdit(host);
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
        fitPicture(e, s.c(id).picture);
        showText(e, QString::fromStdString(s.window->displayText(id)));
        return true;
    }
    if (prop == Prop::Focus) {
        takeFocus(e, e);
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
    auto* spin = static_cast<SpinEdit*>(w);
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    if (prop == Prop::Focus) {
        takeFocus(spin, edit);
        return true;
    }
    if (!showsValue(prop)) {
        return false;
    }
    const std::string picture = s.c(id).picture;
    fitLength(edit, picture);
    spin->takes = [picture](const QString& text) { return takesAll(picture, text); };
    showText(edit, QString::fromStdString(s.window->displayText(id)));

    const win::Range r = s.c(id).range;
    const double v = s.c(id).value.real();
    spin->setLimits(!r.set() || v > std::min(r.low, r.high),
                    !r.set() || v < std::max(r.low, r.high));
    return true;
}

}  // namespace

void endTyping(Shown& s) {
    const QWidget* f = s.top->window()->focusWidget();
    if (f == nullptr || !s.users()) {
        return;
    }
    for (size_t i = 1; i <= s.widgets.size(); ++i) {
        const auto id = static_cast<ControlId>(i);
        QWidget* w = s.at(id);
        const win::ControlKind k = s.c(id).kind;
        if (w == nullptr || (w != f && !w->isAncestorOf(f)) ||
            (k != win::ControlKind::Entry && k != win::ControlKind::Spin)) {
            continue;
        }
        auto* e = qobject_cast<QLineEdit*>(w);
        if (e == nullptr) {
            e = w->findChild<QLineEdit*>();
        }
        if (e != nullptr && e->isModified()) {
            e->setModified(false);
            user::enter(*s.window, id, e->text().toStdString());
        }
        return;
    }
}

constinit const Adapter kEntryAdapter{.kind = win::ControlKind::Entry,
                                      .make = makeEntry,
                                      .connect = connectEntry,
                                      .apply = applyEntry};
constinit const Adapter kSpinAdapter{
    .kind = win::ControlKind::Spin, .make = makeSpin, .connect = connectSpin, .apply = applySpin};

}  // namespace qm::qtui::detail
