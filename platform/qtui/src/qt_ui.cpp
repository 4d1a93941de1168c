#include "platform/qtui/qt_ui.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/qtui/icons.hpp"
#include "platform/qtui/src/widgets.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui {

using win::Control;
using win::ControlId;
using win::ControlKind;
using win::Prop;
namespace user = win::user;

namespace {

class TabWidget final : public QTabWidget {
  public:
    explicit TabWidget(QWidget* parent) : QTabWidget(parent), bar_(new detail::ColourTabBar(this)) {
        setTabBar(bar_);
    }
    detail::ColourTabBar* bar() const { return bar_; }

  private:
    detail::ColourTabBar* bar_;
};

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

bool isFocusable(ControlKind k) {
    return k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::Check ||
           k == ControlKind::Option || k == ControlKind::List || k == ControlKind::Button;
}

// A prompt without a field to name shows its text without the mnemonic mark ("&&" is "&").
QString withoutMnemonic(const std::string& text) {
    const QString in = QString::fromStdString(text);
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

}  // namespace

// ---- Per-window state -----------------------------------------------------------------

class TopWidget;

struct QtUi::Shown {
    QtUi* ui = nullptr;
    win::Window* window = nullptr;
    TopWidget* top = nullptr;
    QWidget* content = nullptr;
    QMenuBar* menuBar = nullptr;
    std::vector<QPointer<QWidget>> widgets;  // by control number - 1
    std::vector<QPointer<QAction>> actions;  // menus and their items
    std::map<ControlId, QShortcut*> shortcuts;
    std::map<ControlId, detail::ListModel*> models;
    std::map<QWidget*, int> nextRow;  // grid rows taken per container
    QTimer* timer = nullptr;
    QEventLoop* loop = nullptr;
    double du = 1;
    double dv = 1;
    int applying = 0;  // programmatic changes under way: the widgets' signals are not the user's
    bool allowClose = false;
    bool layoutQueued = false;

    QWidget* at(ControlId id) const {
        return id >= 1 && static_cast<size_t>(id) <= widgets.size()
                   ? widgets[static_cast<size_t>(id - 1)].data()
                   : nullptr;
    }
    QAction* actionAt(ControlId id) const {
        return id >= 1 && static_cast<size_t>(id) <= actions.size()
                   ? actions[static_cast<size_t>(id - 1)].data()
                   : nullptr;
    }
    const Control& c(ControlId id) const { return window->control(id); }
};

namespace {

using Shown = QtUi::Shown;

struct Applying {
    explicit Applying(Shown& s) : s_(s) { ++s_.applying; }
    ~Applying() { --s_.applying; }
    Shown& s_;
};

}  // namespace

class TopWidget final : public QWidget {
  public:
    TopWidget(Shown* s, QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f), s_(s) {}
    void layoutSoon();

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (s_->allowClose) {
            e->accept();
            return;
        }
        e->ignore();
        user::closeBox(*s_->window);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const win::Key k = fromQt(*e);
        if (!k.empty() && user::press(*s_->window, k)) {
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && s_->applying == 0) {
            user::activate(*s_->window);
        }
        QWidget::changeEvent(e);
    }
    void moveEvent(QMoveEvent* e) override {
        reportPlace();
        QWidget::moveEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        reportPlace();
        layoutSoon();
        QWidget::resizeEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        layoutSoon();
        QWidget::showEvent(e);
    }

  private:
    void reportPlace() {
        if (s_->applying != 0 || !isVisible()) {
            return;
        }
        const QRect r = geometry();
        const QSize client = s_->content->size();
        s_->window->userMovedTo(win::Rect{static_cast<int>(std::lround(r.x() / s_->du)),
                                          static_cast<int>(std::lround(r.y() / s_->dv)),
                                          static_cast<int>(std::lround(client.width() / s_->du)),
                                          static_cast<int>(std::lround(client.height() / s_->dv))});
    }
    Shown* s_;
};

namespace {

// ---- Building widgets -----------------------------------------------------------------

QWidget* hostOf(Shown& s, ControlId parent) {
    if (parent == win::kNoControl) {
        return s.content;
    }
    switch (s.c(parent).kind) {
        case ControlKind::Tab:
        case ControlKind::Group:
        case ControlKind::Option:
        case ControlKind::Panel:
            if (QWidget* w = s.at(parent)) {
                return w;
            }
            break;
        default:
            break;
    }
    return hostOf(s, s.c(parent).parent);
}

QGridLayout* gridOf(QWidget* host) {
    if (auto* g = qobject_cast<QGridLayout*>(host->layout())) {
        return g;
    }
    if (host->layout() != nullptr) {
        return nullptr;
    }
    return new QGridLayout(host);
}

TabWidget* sheetOf(Shown& s, ControlId tab) {
    return dynamic_cast<TabWidget*>(s.at(s.c(tab).parent));
}

int tabIndex(Shown& s, ControlId tab) {
    const std::vector<ControlId> m = s.window->members(s.c(tab).parent);
    const auto it = std::find(m.begin(), m.end(), tab);
    return it == m.end() ? -1 : static_cast<int>(it - m.begin());
}

QMenu* menuOf(Shown& s, ControlId parent) {
    return qobject_cast<QMenu*>(s.at(parent));
}

QMenuBar* menuBarOf(Shown& s) {
    if (s.menuBar == nullptr) {
        s.menuBar = new QMenuBar(s.top);
        static_cast<QVBoxLayout*>(s.top->layout())->setMenuBar(s.menuBar);
    }
    return s.menuBar;
}

void connectUser(Shown& s, ControlId id, QWidget* w);

void build(Shown& s, ControlId id) {
    const Control& c = s.c(id);
    win::Window& win = *s.window;
    QWidget* host = hostOf(s, c.parent);
    QWidget* made = nullptr;
    QAction* action = nullptr;
    switch (c.kind) {
        case ControlKind::Prompt:
        case ControlKind::String:
        case ControlKind::Image:
            made = new QLabel(host);
            break;
        case ControlKind::Text: {
            auto* l = new QLabel(host);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            made = l;
            break;
        }
        case ControlKind::Entry:
            made = new QLineEdit(host);
            break;
        case ControlKind::Spin:
            made = new detail::SpinEdit(host);
            break;
        case ControlKind::Check:
            made = new QCheckBox(host);
            break;
        case ControlKind::Option:
        case ControlKind::Group:
            if (c.boxed) {
                made = new QGroupBox(host);
            } else {
                made = new QWidget(host);
            }
            break;
        case ControlKind::Radio:
            if (c.flat) {
                auto* b = new QToolButton(host);
                b->setCheckable(true);
                b->setAutoRaise(true);
                made = b;
            } else {
                auto* r = new QRadioButton(host);
                r->setAutoExclusive(false);
                made = r;
            }
            break;
        case ControlKind::Button:
            if (c.flat) {
                auto* b = new QToolButton(host);
                b->setAutoRaise(true);
                made = b;
            } else {
                auto* b = new QPushButton(host);
                b->setAutoDefault(false);
                made = b;
            }
            break;
        case ControlKind::List: {
            auto* view = new QTreeView(host);
            view->setHeader(new detail::GroupHeader(view));
            view->setRootIsDecorated(false);
            view->setUniformRowHeights(true);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            auto* model = new detail::ListModel(win, id, view);
            view->setModel(model);
            s.models[id] = model;
            made = view;
            break;
        }
        case ControlKind::Sheet:
            made = new TabWidget(host);
            break;
        case ControlKind::Tab: {
            auto* page = new QWidget();
            if (TabWidget* sheet = sheetOf(s, id)) {
                sheet->addTab(page, QString());
            }
            made = page;
            break;
        }
        case ControlKind::Panel:
        case ControlKind::Box:
            made = new detail::AreaWidget(host);
            break;
        case ControlKind::Line:
            made = new detail::LineWidget(host);
            break;
        case ControlKind::Menu: {
            QMenu* menu = c.parent != win::kNoControl && menuOf(s, c.parent) != nullptr
                              ? menuOf(s, c.parent)->addMenu(QString())
                              : menuBarOf(s)->addMenu(QString());
            made = menu;
            action = menu->menuAction();
            break;
        }
        case ControlKind::Item:
        case ControlKind::Separator: {
            QMenu* parent = menuOf(s, c.parent);
            if (c.kind == ControlKind::Separator) {
                action = parent != nullptr ? parent->addSeparator() : nullptr;
            } else {
                action = parent != nullptr ? parent->addAction(QString())
                                           : menuBarOf(s)->addAction(QString());
                QObject::connect(action, &QAction::triggered, [sp = &s, id] {
                    if (sp->applying == 0) {
                        user::click(*sp->window, id);
                    }
                });
            }
            break;
        }
    }
    const size_t slot = static_cast<size_t>(id - 1);
    if (s.widgets.size() <= slot) {
        s.widgets.resize(slot + 1);
        s.actions.resize(slot + 1);
    }
    s.widgets[slot] = made;
    s.actions[slot] = action;
    if (made == nullptr || action != nullptr) {
        return;
    }
    if (c.kind != ControlKind::Tab && !c.rect.placed()) {
        if (QGridLayout* grid = gridOf(host)) {
            int& next = s.nextRow[host];
            const int row = c.cell.row >= 0 ? c.cell.row : next;
            grid->addWidget(made, row, c.cell.column, c.cell.rowSpan, c.cell.columnSpan);
            next = std::max(next, row + c.cell.rowSpan);
        }
    }
    connectUser(s, id, made);
}

// ---- The user's actions ---------------------------------------------------------------

void resyncOption(Shown& s, ControlId option);
void apply(Shown& s, ControlId id, Prop prop);

void connectUser(Shown& s, ControlId id, QWidget* w) {
    Shown* sp = &s;
    win::Window* win = s.window;
    const ControlKind kind = s.c(id).kind;
    auto mine = [sp] { return sp->applying == 0; };
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(b, &QAbstractButton::clicked, [=] {
            if (!mine()) {
                return;
            }
            user::click(*win, id);
            // The widget may have changed its own state; the model decides.
            if (kind == ControlKind::Radio) {
                resyncOption(*sp, win->parent(id));
            } else if (kind == ControlKind::Check) {
                apply(*sp, id, Prop::Value);
            }
        });
    }
    // Typing keeps the model's value current; a field marked immediate reports every edit.
    auto edited = [=](const QString& text) {
        if (!mine()) {
            return;
        }
        win->userTyped(id, win::readValue(win->picture(id), text.toStdString()));
        if (win->control(id).immediate) {
            win->post(win::events::NewSelection, id);
        }
    };
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(e, &QLineEdit::textEdited, [=](const QString& text) {
            e->setModified(true);
            edited(text);
        });
        QObject::connect(e, &QLineEdit::editingFinished, [=] {
            if (mine() && e->isModified()) {
                e->setModified(false);
                user::enter(*win, id, e->text().toStdString());
            }
        });
    }
    if (auto* spin = dynamic_cast<detail::SpinEdit*>(w)) {
        spin->onStep = [=](int steps) {
            if (mine()) {
                user::spin(*win, id, steps);
            }
        };
        QLineEdit* e = spin->findChild<QLineEdit*>();
        QObject::connect(e, &QLineEdit::textEdited, [=](const QString& text) {
            e->setModified(true);
            edited(text);
        });
        QObject::connect(spin, &QAbstractSpinBox::editingFinished, [=] {
            if (mine() && e->isModified()) {
                e->setModified(false);
                user::enter(*win, id, e->text().toStdString());
            }
        });
    }
    if (auto* view = qobject_cast<QTreeView*>(w)) {
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged,
                         [=](const QModelIndex& now) {
                             if (mine() && now.isValid()) {
                                 user::selectRow(*win, id, now.row() + 1);
                             }
                         });
        QObject::connect(view, &QAbstractItemView::doubleClicked, [=] {
            if (mine()) {
                user::doubleClick(*win, id);
            }
        });
    }
    if (auto* sheet = dynamic_cast<TabWidget*>(w)) {
        QObject::connect(sheet, &QTabWidget::currentChanged, [=](int index) {
            if (!mine()) {
                return;
            }
            if (!user::chooseTab(*win, id, index + 1)) {
                apply(*sp, id, Prop::Choice);
            }
        });
    }
}

// ---- Properties -----------------------------------------------------------------------

void setForeground(QWidget* w, QColor c) {
    QPalette p = w->palette();
    const QPalette base =
        w->parentWidget() != nullptr ? w->parentWidget()->palette() : QApplication::palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        p.setColor(role, c.isValid() ? c : base.color(role));
    }
    w->setPalette(p);
}

void setBackground(QWidget* w, QColor c) {
    QPalette p = w->palette();
    const QPalette base =
        w->parentWidget() != nullptr ? w->parentWidget()->palette() : QApplication::palette();
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
        p.setColor(role, c.isValid() ? c : base.color(role));
    }
    w->setPalette(p);
    w->setAutoFillBackground(c.isValid());
}

void applyTab(Shown& s, ControlId id, Prop prop) {
    TabWidget* sheet = sheetOf(s, id);
    const int i = tabIndex(s, id);
    if (sheet == nullptr || i < 0) {
        return;
    }
    const Control& c = s.c(id);
    switch (prop) {
        case Prop::Text:
            sheet->setTabText(i, QString::fromStdString(c.text));
            break;
        case Prop::Hide:
            sheet->setTabVisible(i, !c.hidden);
            break;
        case Prop::Disable:
            sheet->setTabEnabled(i, !c.disabled);
            break;
        case Prop::Background:
        case Prop::Font:
            sheet->bar()->setTabLook(i, qcolour(c.background, sheet->palette()),
                                     qcolour(c.font.colour, sheet->palette()), c.font.bold());
            break;
        case Prop::Tip:
            sheet->setTabToolTip(i, QString::fromStdString(c.tip));
            break;
        default:
            break;
    }
}

void applyMenu(Shown& s, ControlId id, QAction* a, Prop prop) {
    const Control& c = s.c(id);
    switch (prop) {
        case Prop::Text:
            a->setText(QString::fromStdString(c.text));
            break;
        case Prop::Hide:
            a->setVisible(!c.hidden);
            break;
        case Prop::Disable:
            a->setEnabled(!c.disabled);
            break;
        case Prop::Key:
            a->setShortcut(sequence(c.key));
            break;
        case Prop::Tip:
            a->setStatusTip(QString::fromStdString(c.tip));
            break;
        default:
            break;
    }
}

void resyncOption(Shown& s, ControlId option) {
    Applying guard(s);
    const std::vector<ControlId> m = s.window->members(option);
    const int choice = s.c(option).choice;
    for (size_t i = 0; i < m.size(); ++i) {
        if (auto* b = qobject_cast<QAbstractButton*>(s.at(m[i]))) {
            b->setChecked(static_cast<int>(i) + 1 == choice);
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
    win::Window* win = s.window;
    QObject::connect(sc, &QShortcut::activated, [win, k] { user::press(*win, k); });
    s.shortcuts[id] = sc;
}

void layoutAll(Shown& s);

void apply(Shown& s, ControlId id, Prop prop) {
    if (QAction* a = s.actionAt(id)) {
        applyMenu(s, id, a, prop);
        return;
    }
    QWidget* w = s.at(id);
    if (w == nullptr) {
        return;
    }
    const Control& c = s.c(id);
    if (c.kind == ControlKind::Tab) {
        applyTab(s, id, prop);
        return;
    }
    Applying guard(s);
    win::Window& win = *s.window;
    const QString text = QString::fromStdString(c.text);
    switch (prop) {
        case Prop::Text:
        case Prop::Value:
        case Prop::Picture:
        case Prop::Range:
            if (auto* l = qobject_cast<QLabel*>(w)) {
                if (c.kind == ControlKind::Prompt) {
                    l->setText(l->buddy() != nullptr ? text : withoutMnemonic(c.text));
                } else {
                    l->setText(QString::fromStdString(win.displayText(id)));
                }
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                e->setText(QString::fromStdString(win.displayText(id)));
            } else if (auto* spin = dynamic_cast<detail::SpinEdit*>(w)) {
                spin->findChild<QLineEdit*>()->setText(QString::fromStdString(win.displayText(id)));
                const win::Range r = c.range;
                const double v = c.value.real();
                spin->setLimits(!r.set() || v > std::min(r.low, r.high),
                                !r.set() || v < std::max(r.low, r.high));
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                box->setText(text);
                box->setChecked(c.value.real() != 0);
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                b->setText(text);
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                g->setTitle(text);
            } else if (auto* m = qobject_cast<QMenu*>(w)) {
                m->setTitle(text);
            }
            break;
        case Prop::Hide:
            w->setVisible(!c.hidden);
            break;
        case Prop::Disable:
            w->setEnabled(!c.disabled);
            break;
        case Prop::Background:
            setBackground(w, qcolour(c.background, w->palette()));
            break;
        case Prop::Fill:
        case Prop::LineColour:
            if (auto* area = dynamic_cast<detail::AreaWidget*>(w)) {
                area->setColours(qcolour(c.fill, w->palette()),
                                 qcolour(c.lineColour, w->palette()));
            } else if (auto* line = dynamic_cast<detail::LineWidget*>(w)) {
                const QColor lc = qcolour(c.lineColour, w->palette());
                line->setColour(lc.isValid() ? lc : QColor(Qt::black));
            }
            break;
        case Prop::Font:
            w->setFont(qfont(c.font, s.top->font()));
            setForeground(w, qcolour(c.font.colour, w->palette()));
            break;
        case Prop::Rect:
            s.top->layoutSoon();
            break;
        case Prop::Choice:
            if (c.kind == ControlKind::Option) {
                resyncOption(s, id);
            } else if (auto* sheet = dynamic_cast<TabWidget*>(w)) {
                if (c.choice >= 1 && c.choice <= sheet->count()) {
                    sheet->setCurrentIndex(c.choice - 1);
                }
            }
            break;
        case Prop::SelectedRow:
            if (auto* view = qobject_cast<QTreeView*>(w)) {
                if (c.selectedRow >= 1) {
                    view->setCurrentIndex(view->model()->index(c.selectedRow - 1, 0));
                } else {
                    view->clearSelection();
                }
            }
            break;
        case Prop::Format:
            if (auto* view = qobject_cast<QTreeView*>(w)) {
                s.models[id]->formatChanged();
                const auto& cols = c.format.columns;
                for (size_t i = 0; i < cols.size(); ++i) {
                    view->setColumnWidth(static_cast<int>(i),
                                         static_cast<int>(std::lround(cols[i].width * s.du)));
                }
                static_cast<detail::GroupHeader*>(view->header())->setGroups(c.format.groups);
                apply(s, id, Prop::SelectedRow);
            }
            break;
        case Prop::Rows:
            if (auto it = s.models.find(id); it != s.models.end()) {
                it->second->rowsChanged();
                apply(s, id, Prop::SelectedRow);
            }
            break;
        case Prop::Icon:
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                b->setIcon(icon(c.icon));
                if (auto* tb = qobject_cast<QToolButton*>(w); tb != nullptr && !c.icon.empty()) {
                    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                }
            } else if (auto* l = qobject_cast<QLabel*>(w);
                       l != nullptr && c.kind == ControlKind::Image) {
                // Drawn large and scaled to the control, whatever size it gets.
                const QIcon i = icon(c.icon);
                l->setScaledContents(true);
                l->setPixmap(i.isNull() ? QPixmap(QString::fromStdString(c.icon))
                                        : i.pixmap(QSize(64, 64)));
            }
            break;
        case Prop::Tip:
            w->setToolTip(QString::fromStdString(c.tip));
            w->setStatusTip(QString::fromStdString(c.message));
            break;
        case Prop::Key:
            applyShortcut(s, id);
            break;
        case Prop::Align:
            if (auto* l = qobject_cast<QLabel*>(w)) {
                l->setAlignment(detail::qtAlign(c.align) |
                                (c.kind == ControlKind::Text ? Qt::AlignTop : Qt::AlignVCenter));
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                e->setAlignment(detail::qtAlign(c.align));
            }
            break;
        case Prop::Focus:
            if (c.kind == ControlKind::Option) {
                if (QWidget* radio = s.at(win.chosen(id))) {
                    radio->setFocus();
                }
            } else {
                w->setFocus();
            }
            break;
        default:
            break;
    }
}

void applyAll(Shown& s, ControlId id) {
    for (const Prop p :
         {Prop::Font, Prop::Text, Prop::Value, Prop::Background, Prop::Fill, Prop::Icon, Prop::Tip,
          Prop::Key, Prop::Align, Prop::Format, Prop::Choice, Prop::Hide, Prop::Disable}) {
        apply(s, id, p);
    }
}

// Prompts name the field that follows them: their mnemonic moves the focus there.
void setBuddies(Shown& s) {
    const size_t n = s.window->count();
    for (size_t i = 1; i <= n; ++i) {
        const ControlId id = static_cast<ControlId>(i);
        auto* label = qobject_cast<QLabel*>(s.at(id));
        if (label == nullptr || s.c(id).kind != ControlKind::Prompt) {
            continue;
        }
        for (size_t j = i + 1; j <= n; ++j) {
            if (isFocusable(s.c(static_cast<ControlId>(j)).kind)) {
                label->setBuddy(s.at(static_cast<ControlId>(j)));
                break;
            }
        }
    }
}

void applyWindow(Shown& s, Prop prop) {
    Applying guard(s);
    win::Window& w = *s.window;
    switch (prop) {
        case Prop::Caption:
            s.top->setWindowTitle(QString::fromStdString(w.caption()));
            break;
        case Prop::WindowFont: {
            const QFont f = qfont(w.windowFont(), QApplication::font());
            s.top->setFont(f);
            const QFontMetricsF fm(f);
            s.du = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                   52.0 / 4.0;
            s.dv = fm.height() / 8.0;
            break;
        }
        case Prop::WindowBackground:
            setBackground(s.top, qcolour(w.windowBackground(), s.top->palette()));
            break;
        case Prop::WindowIcon:
            s.top->setWindowIcon(icon(w.windowIcon()));
            break;
        case Prop::WindowRect: {
            const win::Rect r = w.windowRect();
            if (r.width != win::kAuto && r.height != win::kAuto) {
                const QSize client(static_cast<int>(std::lround(r.width * s.du)),
                                   static_cast<int>(std::lround(r.height * s.dv)));
                s.content->setMinimumSize(client);
                const int menu = s.menuBar != nullptr ? s.menuBar->sizeHint().height() : 0;
                s.top->resize(client.width(), client.height() + menu);
            }
            if (r.placed()) {
                s.top->move(static_cast<int>(std::lround(r.x * s.du)),
                            static_cast<int>(std::lround(r.y * s.dv)));
            }
            s.top->layoutSoon();
            break;
        }
        case Prop::WindowHide:
            s.top->setVisible(!w.windowHidden());
            if (!w.windowHidden()) {
                s.top->raise();
                s.top->activateWindow();
            }
            break;
        case Prop::Timer:
            if (w.timer() > 0) {
                s.timer->start(w.timer() * 10);
            } else {
                s.timer->stop();
            }
            break;
        default:
            break;
    }
}

// Controls with coordinates stand at their window coordinates, measured from the container
// that holds their widget.
void layoutAll(Shown& s) {
    Applying guard(s);
    s.layoutQueued = false;
    const size_t n = s.window->count();
    for (size_t i = 1; i <= n; ++i) {
        const ControlId id = static_cast<ControlId>(i);
        const Control& c = s.c(id);
        QWidget* w = s.at(id);
        if (w == nullptr || s.actionAt(id) != nullptr || c.kind == ControlKind::Tab) {
            continue;
        }
        const QSize hint = w->sizeHint();
        const bool line = c.kind == ControlKind::Line;
        const int width = c.rect.width != win::kAuto
                              ? std::max(1, static_cast<int>(std::lround(c.rect.width * s.du)))
                              : hint.width();
        const int height =
            c.rect.height != win::kAuto
                ? std::max(line ? 1 : 2, static_cast<int>(std::lround(c.rect.height * s.dv)))
                : hint.height();
        if (!c.rect.placed()) {
            if (c.rect.width != win::kAuto) {
                w->setFixedWidth(width);
            }
            if (c.rect.height != win::kAuto) {
                w->setFixedHeight(height);
            }
            continue;
        }
        QWidget* host = w->parentWidget();
        const QPoint origin = host == s.content || host == nullptr
                                  ? QPoint(0, 0)
                                  : host->mapTo(s.content, QPoint(0, 0));
        w->setGeometry(static_cast<int>(std::lround(c.rect.x * s.du)) - origin.x(),
                       static_cast<int>(std::lround(c.rect.y * s.dv)) - origin.y(), width, height);
    }
}

}  // namespace

void TopWidget::layoutSoon() {
    if (s_->layoutQueued) {
        return;
    }
    s_->layoutQueued = true;
    QTimer::singleShot(0, this, [this] { layoutAll(*s_); });
}

// ---- QtUi -----------------------------------------------------------------------------

QtUi::QtUi() : dispatcher_(std::make_unique<QObject>()) {
    if (qApp == nullptr) {
        throw std::logic_error("qm::qtui::QtUi needs a QApplication");
    }
    focusConnection_ = QObject::connect(
        qApp, &QApplication::focusChanged, dispatcher_.get(), [this](QWidget*, QWidget* now) {
            for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
                for (const auto& s : shown_) {
                    const auto it = std::find(s->widgets.begin(), s->widgets.end(), w);
                    if (it != s->widgets.end()) {
                        if (s->applying == 0) {
                            user::focus(*s->window,
                                        static_cast<ControlId>(it - s->widgets.begin()) + 1);
                        }
                        return;
                    }
                }
            }
        });
}

QtUi::~QtUi() {
    QObject::disconnect(focusConnection_);
    for (auto& s : shown_) {
        s->allowClose = true;
        delete s->top;
    }
}

QtUi::Shown* QtUi::find(const win::Window* w) const {
    for (const auto& s : shown_) {
        if (s->window == w) {
            return s.get();
        }
    }
    return nullptr;
}

std::vector<win::Window*> QtUi::windows() const {
    std::vector<win::Window*> out;
    for (const auto& s : shown_) {
        out.push_back(s->window);
    }
    return out;
}

QWidget* QtUi::topWidget(const win::Window& w) const {
    Shown* s = find(&w);
    return s != nullptr ? s->top : nullptr;
}

QWidget* QtUi::widget(const win::Window& w, win::Ref control) const {
    Shown* s = find(&w);
    return s != nullptr ? s->at(w.id(control)) : nullptr;
}

QAction* QtUi::action(const win::Window& w, win::Ref control) const {
    Shown* s = find(&w);
    return s != nullptr ? s->actionAt(w.id(control)) : nullptr;
}

std::pair<double, double> QtUi::dialogUnit(const win::Window& w) const {
    Shown* s = find(&w);
    return s != nullptr ? std::make_pair(s->du, s->dv) : std::make_pair(0.0, 0.0);
}

void QtUi::opened(win::Window& w) {
    auto owned = std::make_unique<Shown>();
    Shown& s = *owned;
    s.ui = this;
    s.window = &w;
    QWidget* parent = shown_.empty() ? nullptr : shown_.back()->top;
    s.top = new TopWidget(&s, parent, parent != nullptr ? Qt::Dialog : Qt::Window);
    if (parent != nullptr) {
        s.top->setWindowModality(Qt::ApplicationModal);
    }
    auto* layout = new QVBoxLayout(s.top);
    layout->setContentsMargins(0, 0, 0, 0);
    s.content = new QWidget(s.top);
    layout->addWidget(s.content);
    s.timer = new QTimer(s.top);
    QObject::connect(s.timer, &QTimer::timeout, [win = &w] { win->postTimer(); });
    shown_.push_back(std::move(owned));

    {
        Applying guard(s);
        applyWindow(s, Prop::WindowFont);
        applyWindow(s, Prop::Caption);
        applyWindow(s, Prop::WindowBackground);
        applyWindow(s, Prop::WindowIcon);
        for (size_t i = 1; i <= w.count(); ++i) {
            build(s, static_cast<ControlId>(i));
        }
        setBuddies(s);
        for (size_t i = 1; i <= w.count(); ++i) {
            applyAll(s, static_cast<ControlId>(i));
        }
        applyWindow(s, Prop::WindowRect);
        if (w.windowRect().width == win::kAuto) {
            s.top->adjustSize();
        }
        if (!w.windowRect().placed()) {
            const QRect area =
                parent != nullptr ? parent->frameGeometry() : s.top->screen()->availableGeometry();
            s.top->move(area.center() - s.top->rect().center());
        }
        applyWindow(s, Prop::Timer);
    }
    applyWindow(s, Prop::WindowHide);
    layoutAll(s);
}

void QtUi::closed(win::Window& w) {
    const auto it =
        std::find_if(shown_.begin(), shown_.end(), [&](const auto& s) { return s->window == &w; });
    if (it == shown_.end()) {
        return;
    }
    std::unique_ptr<Shown> s = std::move(*it);
    shown_.erase(it);
    s->allowClose = true;
    s->applying = 1;
    if (s->loop != nullptr) {
        s->loop->quit();
    }
    s->timer->stop();
    s->top->hide();
    delete s->top;
}

void QtUi::changed(win::Window& w, ControlId id, Prop prop) {
    Shown* s = find(&w);
    if (s == nullptr) {
        return;
    }
    if (id == win::kNoControl) {
        applyWindow(*s, prop);
    } else {
        apply(*s, id, prop);
    }
}

void QtUi::added(win::Window& w, ControlId id) {
    Shown* s = find(&w);
    if (s == nullptr) {
        return;
    }
    build(*s, id);
    applyAll(*s, id);
    s->top->layoutSoon();
}

void QtUi::wait(win::Window& w) {
    Shown* s = find(&w);
    if (s == nullptr) {
        // Not shown by this backend: nobody can answer it.
        w.post(win::events::CloseDown);
        return;
    }
    while (!w.hasEvents()) {
        QEventLoop loop;
        s->loop = &loop;
        loop.exec();
        s = find(&w);
        if (s == nullptr) {
            return;
        }
        s->loop = nullptr;
    }
}

void QtUi::wake(win::Window& w) {
    const win::Window* key = &w;
    QMetaObject::invokeMethod(
        dispatcher_.get(),
        [this, key] {
            if (Shown* s = find(key); s != nullptr && s->loop != nullptr) {
                s->loop->quit();
            }
        },
        Qt::QueuedConnection);
}

void QtUi::setCursor(win::Cursor c) {
    cursor_ = c;
    if (c == win::Cursor::Normal) {
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
        }
        return;
    }
    const QCursor shape(c == win::Cursor::Wait ? Qt::WaitCursor : Qt::CrossCursor);
    if (QApplication::overrideCursor() != nullptr) {
        QApplication::changeOverrideCursor(shape);
    } else {
        QApplication::setOverrideCursor(shape);
    }
}

}  // namespace qm::qtui
