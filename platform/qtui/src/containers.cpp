// What holds other controls: option groups, frames, sheets with their tabs, and toolbars.

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "platform/qtui/src/adapter.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;

namespace {

TabWidget* sheetOf(Shown& s, ControlId tab) {
    return dynamic_cast<TabWidget*>(s.at(s.c(tab).parent));
}

int tabIndex(Shown& s, ControlId tab) {
    const std::vector<ControlId> m = s.window->members(s.c(tab).parent);
    const auto it = std::find(m.begin(), m.end(), tab);
    return it == m.end() ? -1 : static_cast<int>(it - m.begin());
}

// A frame's letter takes the keyboard to the first stop of Tab in it (a group of radios to its
// chosen one), wherever in the frame it was: the toolkit's own box goes back to the control of
// it that had the keyboard last, so a letter pressed from the frame's second entry went nowhere.
class LetteredFrame final : public QGroupBox {
  public:
    LetteredFrame(QWidget* host, std::function<QWidget*()> firstStop)
        : QGroupBox(host), firstStop_(std::move(firstStop)) {}

  protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Shortcut && !isCheckable()) {
            if (QWidget* first = firstStop_()) {
                first->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        }
        return QGroupBox::event(e);
    }

  private:
    std::function<QWidget*()> firstStop_;
};

// A frame with its caption, or a bare area when it has no box: an area only arranges its
// children, and adds no margin round them beside its neighbours' own.
Made makeFrame(Shown& s, ControlId id, QWidget* host) {
    if (s.c(id).boxed) {
        return {new LetteredFrame(host, [sp = &s, id] { return firstStopIn(*sp, id); })};
    }
    auto* area = new QWidget(host);
    gridOf(area)->setContentsMargins(0, 0, 0, 0);
    return {area};
}

bool applyFrame(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (!showsValue(prop)) {
        return false;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(captionOf(s, id));
    }
    return true;
}

// The focus of an option is on its chosen radio.
bool applyOption(Shown& s, ControlId id, QWidget* w, Prop prop) {
    switch (prop) {
        case Prop::Choice:
            resyncOption(s, id);
            return true;
        case Prop::Focus:
            if (QWidget* radio = s.at(s.window->chosen(id))) {
                radio->setFocus();
            }
            return true;
        default:
            return applyFrame(s, id, w, prop);
    }
}

Made makeSheet(Shown& s, ControlId id, QWidget* host) {
    auto* sheet = new TabWidget(host);
    // Pages the program chooses itself show without captions to click, and the keyboard
    // passes by the hidden strip instead of stopping on it for ever.
    sheet->showStrip(s.c(id).tabStrip);
    return {sheet};
}

// A tab the model refuses (hidden, disabled) does not come to the front.
void connectSheet(Shown& s, ControlId id, QWidget* w) {
    Shown* sp = &s;
    QObject::connect(static_cast<TabWidget*>(w), &QTabWidget::currentChanged, [sp, id](int i) {
        // A page comes to the front with its controls.
        const std::vector<ControlId> tabs = sp->window->members(id);
        if (i >= 0 && static_cast<size_t>(i) < tabs.size()) {
            makeFrontPage(*sp, tabs[static_cast<size_t>(i)], sp->users());
        }
        if (!sp->users()) {
            return;
        }
        if (!win::user::chooseTab(*sp->window, id, i + 1)) {
            apply(*sp, id, Prop::Choice);
        }
    });
}

bool applySheet(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (prop != Prop::Choice) {
        return false;
    }
    auto* sheet = static_cast<TabWidget*>(w);
    const int choice = s.c(id).choice;
    if (choice >= 1 && choice <= sheet->count()) {
        sheet->setCurrentIndex(choice - 1);
    }
    return true;
}

// The gap a page keeps round its controls, as a share of a text line's height: the sheet's
// frame already sets the page apart, and sheets inside sheets would otherwise add the style's
// margin at every level.
constexpr int kPageMarginPerLine = 4;

Made makeTab(Shown& s, ControlId id, QWidget*) {
    auto* page = new Page();
    const int margin = page->fontMetrics().height() / kPageMarginPerLine;
    gridOf(page)->setContentsMargins(margin, margin, margin, margin);
    if (TabWidget* sheet = sheetOf(s, id)) {
        sheet->addTab(page, QString());
    }
    return {page};
}

bool applyTab(Shown& s, ControlId id, QWidget*, Prop prop) {
    TabWidget* sheet = sheetOf(s, id);
    const int i = tabIndex(s, id);
    if (sheet == nullptr || i < 0) {
        return true;
    }
    const win::Control& c = s.c(id);
    switch (prop) {
        case Prop::Text:
            sheet->setTabText(i, captionOf(s, id));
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
            return true;
    }
    sheet->tabsChanged();
    return true;
}

// Toolbars stand along the top of the window, under the menu bar, in table order.
Made makeToolbar(Shown& s, ControlId, QWidget*) {
    auto* bar = new QToolBar(s.top);
    bar->setMovable(false);
    auto* layout = static_cast<QVBoxLayout*>(s.top->layout());
    layout->insertWidget(layout->indexOf(s.body), bar);
    return {bar};
}

}  // namespace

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

constinit const Adapter kOptionAdapter{
    .kind = win::ControlKind::Option, .make = makeFrame, .apply = applyOption};
constinit const Adapter kGroupAdapter{
    .kind = win::ControlKind::Group, .make = makeFrame, .apply = applyFrame};
constinit const Adapter kSheetAdapter{.kind = win::ControlKind::Sheet,
                                      .make = makeSheet,
                                      .connect = connectSheet,
                                      .apply = applySheet};
constinit const Adapter kTabAdapter{
    .kind = win::ControlKind::Tab, .make = makeTab, .apply = applyTab, .ownsEverything = true};
constinit const Adapter kToolbarAdapter{
    .kind = win::ControlKind::Toolbar, .make = makeToolbar, .placesItself = true};

}  // namespace qm::qtui::detail
