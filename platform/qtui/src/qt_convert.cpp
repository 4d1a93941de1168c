/*
 * Translates between the window model's values and Qt's, and keeps the letters marked in captions
 * in step with the model. Colours, fonts and keys are converted by functions that hold no state.
 * Every reading of a caption goes through readCaption(), so what is shown, what is stripped and
 * which letter is marked follow the same rules. The marked captions live in Shown::markedCaptions:
 * shareLetters() refreshes them and captionOf() reads them. An invalid QColor stands for "no
 * colour" from qcolour() through to setForeground() and setBackground(), which then give the
 * palette back.
 */
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "platform/qtui/src/shown.hpp"
#include "platform/window/mnemonics.hpp"

namespace qm::qtui::detail {

namespace {

// Named keys are matched first, and the rest by range: F3 is F1 + 2 and gives Qt::Key_F1 + 2,
// while Char + 65 gives 65, which is Qt::Key_A. The result 0 means no Qt key, and sequence() turns
// it into an empty sequence.
int qtKey(win::KeyCode k) {
    switch (k) {
        case win::KeyCode::Enter:
            return Qt::Key_Return;
        case win::KeyCode::Escape:
            return Qt::Key_Escape;
        case win::KeyCode::Tab:
            return Qt::Key_Tab;
        case win::KeyCode::PageUp:
            return Qt::Key_PageUp;
        case win::KeyCode::PageDown:
            return Qt::Key_PageDown;
        case win::KeyCode::Home:
            return Qt::Key_Home;
        case win::KeyCode::End:
            return Qt::Key_End;
        case win::KeyCode::Left:
            return Qt::Key_Left;
        case win::KeyCode::Right:
            return Qt::Key_Right;
        case win::KeyCode::Up:
            return Qt::Key_Up;
        case win::KeyCode::Down:
            return Qt::Key_Down;
        case win::KeyCode::Delete:
            return Qt::Key_Delete;
        default:
            break;
    }
    const auto code = static_cast<int32_t>(k);
    if (code >= static_cast<int32_t>(win::KeyCode::F1) &&
        code <= static_cast<int32_t>(win::KeyCode::F12)) {
        return Qt::Key_F1 + (code - static_cast<int32_t>(win::KeyCode::F1));
    }
    if (code >= static_cast<int32_t>(win::KeyCode::Char)) {
        return code - static_cast<int32_t>(win::KeyCode::Char);
    }
    return 0;
}

Qt::KeyboardModifiers qtModifiers(int32_t m) {
    Qt::KeyboardModifiers q;
    if ((m & win::Shift) != 0) {
        q |= Qt::ShiftModifier;
    }
    if ((m & win::Ctrl) != 0) {
        q |= Qt::ControlModifier;
    }
    if ((m & win::Alt) != 0) {
        q |= Qt::AltModifier;
    }
    return q;
}

}  // namespace

// An invalid colour comes back both for no colour and for a system colour without a case here.
// System colours are read from the palette passed in, so the result is fixed at the time of the
// call and does not follow a later palette change.
QColor qcolour(win::Colour c, const QPalette& pal) {
    if (c == win::kNoColour) {
        return {};
    }
    if (win::isSystemColour(c)) {
        switch (static_cast<win::SystemColour>(c & 0xFFFF)) {
            case win::SystemColour::ButtonFace:
                return pal.color(QPalette::Button);
            case win::SystemColour::ActiveCaption:
                return pal.color(QPalette::Highlight);
            case win::SystemColour::Window:
                return pal.color(QPalette::Base);
            case win::SystemColour::WindowText:
                return pal.color(QPalette::WindowText);
        }
        return {};
    }
    return QColor(win::redOf(c), win::greenOf(c), win::blueOf(c));
}

// An empty face or a size of 0 keeps the base font's. Bold, italic and underline are set either
// way, so a bold base does not make the result bold.
QFont qfont(const win::Font& f, const QFont& base) {
    QFont q = base;
    if (!f.face.empty()) {
        q.setFamily(QString::fromStdString(f.face));
    }
    if (f.points > 0) {
        q.setPointSizeF(f.points);
    }
    q.setBold(f.bold());
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

// Tab and the arrow keys have no entry here although qtKey() knows them: they give a default key,
// which TopWidget::keyPressEvent() leaves to Qt when it is empty. Return and the keypad's Enter
// become the same key.
win::Key fromQt(const QKeyEvent& e) {
    static const std::pair<int, win::KeyCode> named[] = {
        {Qt::Key_Return, win::KeyCode::Enter},      {Qt::Key_Enter, win::KeyCode::Enter},
        {Qt::Key_Escape, win::KeyCode::Escape},     {Qt::Key_PageUp, win::KeyCode::PageUp},
        {Qt::Key_PageDown, win::KeyCode::PageDown}, {Qt::Key_Home, win::KeyCode::Home},
        {Qt::Key_End, win::KeyCode::End},           {Qt::Key_Delete, win::KeyCode::Delete},
    };
    int32_t mods = win::NoModifier;
    if ((e.modifiers() & Qt::ShiftModifier) != 0) {
        mods |= win::Shift;
    }
    if ((e.modifiers() & Qt::ControlModifier) != 0) {
        mods |= win::Ctrl;
    }
    if ((e.modifiers() & Qt::AltModifier) != 0) {
        mods |= win::Alt;
    }
    for (const auto& [q, k] : named) {
        if (e.key() == q) {
            return win::Key{k, mods};
        }
    }
    if (e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F12) {
        return win::Key{static_cast<win::KeyCode>(static_cast<int32_t>(win::KeyCode::F1) +
                                                  (e.key() - Qt::Key_F1)),
                        mods};
    }
    // Qt gives a letter key its upper-case code whether or not Shift is down, so "a" arrives as 65
    // and only the modifiers tell the two apart. The upper bound keeps the code within a char.
    if (e.key() >= Qt::Key_Space && e.key() <= Qt::Key_AsciiTilde) {
        return win::Key::character(static_cast<char>(e.key()), mods);
    }
    return {};
}

QKeySequence sequence(win::Key k) {
    const int key = qtKey(k.code);
    return key == 0
               ? QKeySequence()
               : QKeySequence(QKeyCombination(qtModifiers(k.modifiers), static_cast<Qt::Key>(key)));
}

namespace {

// Walks a caption as the Parts write it: "&" before a letter or digit marks the mnemonic,
// "&&" is one ampersand, and so is any other "&" ("Keys & IDs"), which marks nothing. Each
// character shown goes to `shown`, the marked one to `marked` instead.
template <class Shown, class Marked>
void readCaption(const std::string& text, Shown shown, Marked marked) {
    // The walk is over UTF-16 units, not bytes, so an accented letter after "&" can be the marked
    // one.
    const QString in = QString::fromStdString(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        // An "&" at the very end has nothing to mark and is shown as it is.
        const bool amp = in[i] == '&' && i + 1 < in.size();
        if (amp && in[i + 1] == '&') {
            // Stepping over the second "&" keeps it from marking what follows: "&&&File" shows one
            // ampersand and then marks F.
            shown(in[++i]);
        } else if (amp && in[i + 1].isLetterOrNumber()) {
            marked(in[++i]);
        } else {
            shown(in[i]);
        }
    }
}

}  // namespace

// Writes the caption for Qt, which takes a lone "&" as a mark: "Keys & IDs" becomes "Keys && IDs",
// while "&File" stays as it is.
QString caption(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()) + 2);
    readCaption(
        text,
        [&out](QChar c) {
            if (c == '&') {
                out += QLatin1Char('&');
            }
            out += c;
        },
        [&out](QChar c) {
            out += QLatin1Char('&');
            out += c;
        });
    return out;
}

// Control ids start at 1, so the caption of control i stands at index i - 1.
std::vector<std::string> markedCaptionsOf(const win::Window& w) {
    const win::Mnemonics m(w);
    std::vector<std::string> out(w.count());
    for (size_t i = 1; i <= w.count(); ++i) {
        out[i - 1] = m.shown(static_cast<win::ControlId>(i));
    }
    return out;
}

QString captionOf(const Shown& s, win::ControlId id) {
    const auto at = static_cast<size_t>(id - 1);
    const std::string& text = s.c(id).text;
    // A letter given out for another caption than the one now standing is not shown.
    const bool current =
        at < s.markedCaptions.size() && win::plainCaption(s.markedCaptions[at]) == win::plainCaption(text);
    return caption(current ? s.markedCaptions[at] : text);
}

// One changed caption can move the letters of other controls, so all are worked out again and only
// those that differ are applied.
void shareLetters(Shown& s) {
    std::vector<std::string> marked = markedCaptionsOf(*s.window);
    if (marked == s.markedCaptions) {
        return;
    }
    std::vector<win::ControlId> changed;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (i >= s.markedCaptions.size() || marked[i] != s.markedCaptions[i]) {
            changed.push_back(static_cast<win::ControlId>(i + 1));
        }
    }
    // The comparison must be done by now, as the move empties the new list; and the list must be
    // in place before apply(), because captionOf() reads it.
    s.markedCaptions = std::move(marked);
    for (const win::ControlId id : changed) {
        apply(s, id, win::Prop::Text);
    }
}

QString withoutMnemonic(const std::string& text) {
    QString out;
    const auto add = [&out](QChar c) { out += c; };
    readCaption(text, add, add);
    return out;
}

// The first marked letter counts, in upper case so that it compares with the letters
// yieldMenuLetters() collects; a null character means there is none.
QChar mnemonicOf(const std::string& text) {
    QChar letter;
    readCaption(
        text, [](QChar) {},
        [&letter](QChar c) {
            if (letter.isNull()) {
                letter = c.toUpper();
            }
        });
    return letter;
}

namespace {

// Sets the roles to c where the control is in use and leaves the disabled look to the
// palette it stands in, so a disabled control still looks disabled; an invalid c takes every
// group back from that palette. A widget that was never given colours of its own stands in
// that palette already: a window's many controls without colours set nothing.
void setRoles(QWidget* w, std::initializer_list<QPalette::ColorRole> roles, QColor c) {
    if (!c.isValid() && !w->testAttribute(Qt::WA_SetPalette)) {
        return;
    }
    // Starting from the widget's own palette keeps roles set earlier, so a foreground survives a
    // change of background.
    QPalette p = w->palette();
    const QPalette base =
        w->parentWidget() != nullptr ? w->parentWidget()->palette() : QApplication::palette();
    for (const auto role : roles) {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const bool own = c.isValid() && group != QPalette::Disabled;
            p.setColor(group, role, own ? c : base.color(group, role));
        }
    }
    w->setPalette(p);
}

}  // namespace

void setForeground(QWidget* w, QColor c) {
    setRoles(w, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, c);
}

void setBackground(QWidget* w, QColor c) {
    setRoles(w, {QPalette::Window, QPalette::Button, QPalette::Base}, c);
    // A plain child widget does not paint its palette's background by itself; without a colour the
    // fill is switched off and the parent shows through again.
    w->setAutoFillBackground(c.isValid());
}

}  // namespace qm::qtui::detail
