// The menu bar: menus, submenus, items and separators, shown as Qt actions.

#include <QMenu>

#include "platform/qtui/src/adapter.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;

namespace {

QMenu* menuOf(Shown& s, ControlId parent) {
    return qobject_cast<QMenu*>(s.at(parent));
}

// A menu of the menu bar, or a submenu of the menu it names as its parent.
Made makeMenu(Shown& s, ControlId id, QWidget*) {
    QMenu* parent = menuOf(s, s.c(id).parent);
    QMenu* menu = s.c(id).parent != win::kNoControl && parent != nullptr
                      ? parent->addMenu(QString())
                      : menuBarOf(s)->addMenu(QString());
    return {menu, menu->menuAction()};
}

Made makeItem(Shown& s, ControlId id, QWidget*) {
    QMenu* parent = menuOf(s, s.c(id).parent);
    QAction* action =
        parent != nullptr ? parent->addAction(QString()) : menuBarOf(s)->addAction(QString());
    Shown* sp = &s;
    QObject::connect(action, &QAction::triggered, [sp, id] {
        if (sp->users()) {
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
