// The menu bar: menus, submenus, items and separators, shown as Qt actions.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "platform/qtui/src/adapter.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;

namespace {

QMenu* menuOf(Shown& s, ControlId parent) {
    return qobject_cast<QMenu*>(s.at(parent));
}

constexpr const char* kListed = "qm.childWindow";

// A frame's Window menu ends with its open child windows, numbered, the active one checked;
// choosing one brings it to the front. Made afresh each time the menu opens.
void listChildWindows(Shown& s, QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (a->property(kListed).toBool()) {
            menu->removeAction(a);
            delete a;
        }
    }
    std::vector<win::Window*> children = win::childWindows(*s.window);
    std::erase_if(children, [](const win::Window* w) { return w->windowHidden(); });
    if (children.empty()) {
        return;
    }
    menu->addSeparator()->setProperty(kListed, true);
    const QMdiSubWindow* active = s.mdi != nullptr ? s.mdi->activeSubWindow() : nullptr;
    int n = 0;
    for (win::Window* child : children) {
        ++n;
        const QString caption = QString::fromStdString(child->caption()).trimmed();
        QAction* a = menu->addAction(QString("&%1 %2").arg(n).arg(caption));
        a->setProperty(kListed, true);
        a->setCheckable(true);
        a->setChecked(active != nullptr && active->widget() == s.ui->topWidget(*child));
        QObject::connect(a, &QAction::triggered, [child] { child->bringToFront(); });
    }
}

// A menu of the menu bar, or a submenu of the menu it names as its parent.
Made makeMenu(Shown& s, ControlId id, QWidget*) {
    QMenu* parent = menuOf(s, s.c(id).parent);
    QMenu* menu = s.c(id).parent != win::kNoControl && parent != nullptr
                      ? parent->addMenu(QString())
                      : menuBarOf(s)->addMenu(QString());
    if (s.c(id).windowList) {
        Shown* sp = &s;
        QObject::connect(menu, &QMenu::aboutToShow, [sp, menu] { listChildWindows(*sp, menu); });
    }
    return {menu, menu->menuAction()};
}

// The text field a standard edit command acts on: the one with the keyboard focus, else the
// one that had it last (a frame's menu is used from another window than its field's).
QWidget* textField(QWidget* w) {
    if (w == nullptr) {
        return nullptr;
    }
    if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr ||
        qobject_cast<QPlainTextEdit*>(w) != nullptr) {
        return w;
    }
    return qobject_cast<QAbstractSpinBox*>(w) != nullptr ? w->findChild<QLineEdit*>() : nullptr;
}

QPointer<QWidget>& lastTextField() {
    static QPointer<QWidget> last;
    static const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
            if (QWidget* field = textField(now)) {
                last = field;
            }
        });
    return last;
}

// The field reports the edit to its model as typing would.
void runStandard(win::Standard a) {
    QWidget* field = textField(QApplication::focusWidget());
    if (field == nullptr) {
        field = lastTextField().data();
    }
    const char* slot = a == win::Standard::Cut    ? "cut"
                       : a == win::Standard::Copy ? "copy"
                                                  : "paste";
    if (field != nullptr) {
        QMetaObject::invokeMethod(field, slot);
    }
}

Made makeItem(Shown& s, ControlId id, QWidget*) {
    if (win::isEditCommand(s.c(id).standard)) {
        lastTextField();  // watching from now on
    }
    QMenu* parent = menuOf(s, s.c(id).parent);
    QAction* action =
        parent != nullptr ? parent->addAction(QString()) : menuBarOf(s)->addAction(QString());
    Shown* sp = &s;
    QObject::connect(action, &QAction::triggered, [sp, id] {
        if (!sp->users()) {
            return;
        }
        const win::Standard a = sp->c(id).standard;
        if (win::isEditCommand(a) && sp->window->reachable(id)) {
            runStandard(a);
        } else {
            win::user::click(*sp->window, id);
        }
    });
    return {nullptr, action};
}

Made makeSeparator(Shown& s, ControlId id, QWidget*) {
    QMenu* parent = menuOf(s, s.c(id).parent);
    return {nullptr, parent != nullptr ? parent->addSeparator() : nullptr};
}

// A menu shows while it has something to choose: an item hidden or shown again may hide or
// bring back the menus that hold it.
void showMenus(Shown& s, ControlId from) {
    for (ControlId m = from; m != win::kNoControl && s.c(m).kind == win::ControlKind::Menu;
         m = s.c(m).parent) {
        if (QAction* a = s.actionAt(m)) {
            a->setVisible(!s.c(m).hidden && s.window->offersChoice(m));
        }
    }
}

bool applyMenu(Shown& s, ControlId id, QWidget*, Prop prop) {
    QAction* a = s.actionAt(id);
    if (a == nullptr) {
        return true;
    }
    const win::Control& c = s.c(id);
    switch (prop) {
        case Prop::Text:
            a->setText(captionOf(s, id));
            break;
        case Prop::Hide:
            if (c.kind == win::ControlKind::Menu) {
                showMenus(s, id);
            } else {
                a->setVisible(!c.hidden);
                showMenus(s, c.parent);
            }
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
    return true;
}

}  // namespace

constinit const Adapter kMenuAdapter{
    .kind = win::ControlKind::Menu, .make = makeMenu, .apply = applyMenu, .ownsEverything = true};
constinit const Adapter kItemAdapter{
    .kind = win::ControlKind::Item, .make = makeItem, .apply = applyMenu, .ownsEverything = true};
constinit const Adapter kSeparatorAdapter{.kind = win::ControlKind::Separator,
                                          .make = makeSeparator,
                                          .apply = applyMenu,
                                          .ownsEverything = true};

}  // namespace qm::qtui::detail
