// The menu bar: menus, submenus, items and separators, shown as Qt actions.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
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

// The standard edit commands act on the text field that has the keyboard focus, whichever
// window it is in; the field reports the edit to its model as typing would.
void runStandard(win::StandardAction a) {
    QWidget* focus = QApplication::focusWidget();
    const char* slot = a == win::StandardAction::Cut    ? "cut"
                       : a == win::StandardAction::Copy ? "copy"
                                                        : "paste";
    if (focus != nullptr && (qobject_cast<QLineEdit*>(focus) != nullptr ||
                             qobject_cast<QAbstractSpinBox*>(focus) != nullptr)) {
        auto* edit = qobject_cast<QLineEdit*>(focus);
        if (edit == nullptr) {
            edit = focus->findChild<QLineEdit*>();
        }
        if (edit != nullptr) {
            QMetaObject::invokeMethod(edit, slot);
        }
    } else if (focus != nullptr && (qobject_cast<QTextEdit*>(focus) != nullptr ||
                                    qobject_cast<QPlainTextEdit*>(focus) != nullptr)) {
        QMetaObject::invokeMethod(focus, slot);
    }
}

Made makeItem(Shown& s, ControlId id, QWidget*) {
    QMenu* parent = menuOf(s, s.c(id).parent);
    QAction* action =
        parent != nullptr ? parent->addAction(QString()) : menuBarOf(s)->addAction(QString());
    Shown* sp = &s;
    QObject::connect(action, &QAction::triggered, [sp, id] {
        if (!sp->users()) {
            return;
        }
        const win::StandardAction a = sp->c(id).standard;
        if (a != win::StandardAction::None && sp->window->reachable(id)) {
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

bool applyMenu(Shown& s, ControlId id, QWidget*, Prop prop) {
    QAction* a = s.actionAt(id);
    if (a == nullptr) {
        return true;
    }
    const win::Control& c = s.c(id);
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
