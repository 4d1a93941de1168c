#include "platform/qtui/qt_ui.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/qtui/icons.hpp"
#include "platform/qtui/src/adapter.hpp"
#include "platform/qtui/src/map_keeper.hpp"
#include "platform/qtui/src/shown.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/layout_rules.hpp"
#include "platform/window/mnemonics.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/session.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui {

using win::Control;
using win::ControlId;
using win::ControlKind;
using win::Prop;
using namespace detail;
namespace user = win::user;

namespace {

// Maps the window (back from the task bar when minimised; again when the desktop's window
// manager dropped it), in front and with the focus. The manager takes the request as the
// user's: a second start of the program is the user asking for this window, and an
// application's own request it may leave behind the window the user works in.
void present(Shown& s) {
    QWidget* w = s.outer();
    if (w->isMinimized()) {
        w->showNormal();
    } else {
        w->show();
    }
    w->raise();
    if (s.sub != nullptr && s.sub->mdiArea() != nullptr) {
        s.sub->mdiArea()->setActiveSubWindow(s.sub);
    } else {
        s.keeper->bringUp(w);
        w->activateWindow();
        activateAsUser(w);
    }
}

bool hasPlacedContent(const win::Window& w) {
    for (size_t i = 1; i <= w.count(); ++i) {
        const ControlId id = static_cast<ControlId>(i);
        if (w.parent(id) == win::kNoControl && w.control(id).rect.placed()) {
            return true;
        }
    }
    return false;
}

// The row of dialog buttons stands under the content, out of the area that scrolls: on a
// screen too small for the window, OK and Cancel stay in sight. Controls at coordinates of
// their own stand where the table puts them, buttons among them; a child window inside a
// frame keeps its buttons in its content, the size its frame gave it and keeps for it.
void makeFoot(Shown& s, QVBoxLayout& layout) {
    const win::Window& w = *s.window;
    const int row = win::layout::buttonRow(w);
    if (row == win::layout::kNoButtonRow || hasPlacedContent(w) || s.sub != nullptr) {
        return;
    }
    s.footRow = row;
    s.footSpare = std::numeric_limits<int>::max();
    const std::vector<win::Cell> cells = win::layout::gridCells(w);
    for (size_t i = 1; i <= w.count(); ++i) {
        const ControlId id = static_cast<ControlId>(i);
        const win::Cell& cell = cells[i - 1];
        if (w.kind(id) == win::ControlKind::Button && w.parent(id) == win::kNoControl &&
            win::layout::inGrid(w, id) && cell.row == row) {
            s.footSpare = std::min(s.footSpare, cell.column);
        }
    }
    s.foot = new QWidget(s.top);
    layout.addWidget(s.foot);
}

// A window whose own arrangement is wider than its screen stands in its narrow form, chosen
// once, before anything is laid out, by the width of the screen it opens on. A child window
// keeps its own: its frame's area, not the screen, gives its room.
void chooseForm(Shown& s) {
    if (s.sub != nullptr || s.du <= 0) {
        return;
    }
    const int room = availableArea(s.top).width() - frameOf(s.top).width();
    if (win::layout::takesNarrowForm(*s.window, static_cast<int>(room / s.du))) {
        s.window->takeNarrowForm();
    }
}

// The window's place and size as the model keeps them, in dialog units.
void keepPlace(Shown& s) {
    const QWidget* outer = s.outer();
    const QRect r = outer->geometry();
    // A child window's size is its place's in the frame; a window's own, its client area's.
    const QSize client = s.sub != nullptr ? r.size() : s.body->size();
    // The place is where the window manager's frame stands, as placeFrame() takes it back:
    // the client area's corner lies a title bar lower, and a window kept by it would creep
    // down the screen at every start. While the window is still being put at its place, that
    // place is its own, not where the desktop shows it on its way there.
    const QPoint pixel = framePixel(s);
    const QPointF at = QPointF(pixel) / pixelRatio(s);
    const auto units = [&s](QSize q) {
        return win::Extent{.width = static_cast<int>(std::lround(q.width() / s.du)),
                           .height = static_cast<int>(std::lround(q.height() / s.dv))};
    };
    const win::Extent now = units(client);
    // A child is sized only by the user and its frame's arrangements; a window's own size is
    // kept only where the user gave it one: what the layer fitted to a text of the moment is
    // not the size it reopens at.
    const std::optional<win::Extent> given =
        s.sub != nullptr ? std::optional(now)
                         : (s.userClient ? std::optional(units(*s.userClient)) : std::nullopt);
    s.window->userMovedTo(
        win::Rect{static_cast<int>(std::lround(at.x() / s.du)),
                  static_cast<int>(std::lround(at.y() / s.dv)), now.width, now.height},
        win::PixelPlace{pixel.x(), pixel.y()}, given);
}

// Where a place in dialog units puts the window, in the desktop's pixels: at the pixels it
// stands for where they were measured and still round to it (another font makes other dialog
// units), else at the place in dialog units. Pixels an earlier build kept in the window's own
// are reckoned in the desktop's here, once: the next place kept is in the desktop's.
QPoint placeOf(const Shown& s, const win::Rect& r, std::optional<win::PixelPlace> pixels) {
    if (pixels) {
        const QPoint at = pixels->windowPixels ? desktopPixels(s, QPointF(pixels->x, pixels->y))
                                               : QPoint(pixels->x, pixels->y);
        const QPointF inWindow = QPointF(at) / pixelRatio(s);
        if (std::lround(inWindow.x() / s.du) == r.x && std::lround(inWindow.y() / s.dv) == r.y) {
            return at;
        }
    }
    return desktopPixels(s, QPointF(std::lround(r.x * s.du), std::lround(r.y * s.dv)));
}

// A child that the frame placed where another child already stands would hide it (children
// too large to stand side by side all get the area's corner): it moves down and right by a
// title bar, as Cascade places them, until it stands where none does; true when it moved.
bool standApart(QMdiSubWindow& child) {
    const QMdiArea* area = child.mdiArea();
    if (area == nullptr) {
        return false;
    }
    const int step =
        std::max(1, child.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &child));
    const QList<QMdiSubWindow*> others = area->subWindowList();
    const auto taken = [&](QPoint p) {
        return std::any_of(others.begin(), others.end(), [&](const QMdiSubWindow* o) {
            return o != &child && o->isVisible() && o->pos() == p;
        });
    };
    QPoint at = child.pos();
    for (qsizetype i = 0; i < others.size() && taken(at); ++i) {
        at += QPoint(step, step);
    }
    if (at == child.pos()) {
        return false;
    }
    child.move(at);
    return true;
}

// A child window's place in its frame: moves and resizes by the user go to the model.
class ChildFrame final : public QMdiSubWindow {
  public:
    explicit ChildFrame(Shown* s) : s_(s) { setWindowIcon(QApplication::windowIcon()); }
    Shown* shown() const { return s_; }

  protected:
    void showEvent(QShowEvent* e) override {
        QMdiSubWindow::showEvent(e);
        if (!shown_) {
            shown_ = true;
            // Where the frame placed it (or moved it apart), it gets the room it would get if
            // it were opened there.
            standApart(*this);
            makeRoomFor(*this);
            // The place the frame chose is the child's own from now on: kept when it closes,
            // it comes back there, not wherever the frame would place a new child then.
            keepPlace(*s_);
        }
    }
    void moveEvent(QMoveEvent* e) override {
        QMdiSubWindow::moveEvent(e);
        s_->top->reportPlace();
    }
    void resizeEvent(QResizeEvent* e) override {
        QMdiSubWindow::resizeEvent(e);
        s_->top->reportPlace();
    }

  private:
    Shown* s_;
    bool shown_ = false;
};

// The caption a control shows with its Alt letter marked.
const std::string& markedCaption(const Shown& s, ControlId id) {
    const auto at = static_cast<size_t>(id - 1);
    return at < s.markedCaptions.size() ? s.markedCaptions[at] : s.c(id).text;
}

// The Alt letters of a window's controls, as its Mnemonics give them out (a child window's
// are asked for before its widgets show them).
std::set<QChar> lettersOf(const Shown& s) {
    std::set<QChar> letters;
    const win::Mnemonics m(*s.window);
    for (size_t i = 1; i <= s.window->count(); ++i) {
        const auto id = static_cast<ControlId>(i);
        const ControlKind k = s.c(id).kind;
        if (const char l = m.letter(id);
            l != 0 && k != ControlKind::Menu && k != ControlKind::Item) {
            letters.insert(QChar(l));
        }
    }
    return letters;
}

// The frame's menus of the bar and its buttons, whose letters work in its child windows too.
std::vector<ControlId> frameLetterHolders(Shown& frame) {
    std::vector<ControlId> out;
    for (size_t i = 1; i <= frame.window->count(); ++i) {
        const auto id = static_cast<ControlId>(i);
        const Control& c = frame.c(id);
        const bool barMenu = c.kind == ControlKind::Menu && c.parent == win::kNoControl &&
                             frame.actionAt(id) != nullptr;
        const bool button = c.kind != ControlKind::Menu && c.kind != ControlKind::Item &&
                            qobject_cast<QAbstractButton*>(frame.at(id)) != nullptr;
        if (barMenu || button) {
            out.push_back(id);
        }
    }
    return out;
}

// A frame's menus and buttons give way to the mnemonics of the child windows open in it: Alt
// and a letter that a child's control carries works that control, and the frame's menu or
// button of the same letter takes another of its caption that nothing in front holds, else
// shows its caption without one meanwhile (the frame's Close would have closed the frame for
// the child's Close).
void yieldMenuLetters(Shown& frame) {
    if (frame.mdi == nullptr) {
        return;
    }
    std::set<QChar> taken;
    for (QMdiSubWindow* sub : frame.mdi->subWindowList()) {
        if (const auto* child = dynamic_cast<const ChildFrame*>(sub)) {
            const std::set<QChar> letters = lettersOf(*child->shown());
            taken.insert(letters.begin(), letters.end());
        }
    }
    const std::vector<ControlId> holders = frameLetterHolders(frame);
    std::set<QChar> held = taken;
    for (const ControlId id : holders) {
        if (const QChar l = mnemonicOf(markedCaption(frame, id)); !taken.contains(l)) {
            held.insert(l);
        }
    }
    for (const ControlId id : holders) {
        std::string marked = markedCaption(frame, id);
        if (taken.contains(mnemonicOf(marked))) {
            const std::string plain = win::plainCaption(marked);
            const auto free = std::find_if(plain.begin(), plain.end(), [&held](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) != 0 &&
                       !held.contains(QChar(c).toUpper());
            });
            const char l = free != plain.end() ? *free : 0;
            held.insert(QChar(l).toUpper());
            marked = win::withLetter(marked, l);
        }
        if (QAction* a = frame.actionAt(id);
            a != nullptr && frame.c(id).kind == ControlKind::Menu) {
            a->setText(caption(marked));
        } else if (auto* b = qobject_cast<QAbstractButton*>(frame.at(id))) {
            b->setText(caption(marked));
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
        case Prop::WindowIcon: {
            // A name the desktop has no picture for is the program's own icon: every window of
            // the suite carries it, never the toolkit's blank one.
            const QIcon own = icon(w.windowIcon());
            s.top->setWindowIcon(own.isNull() ? QApplication::windowIcon() : own);
            s.ownIcon = !own.isNull();
            if (s.sub != nullptr) {
                s.sub->setWindowIcon(s.top->windowIcon());
            }
            break;
        }
        case Prop::WindowRect: {
            const win::Rect r = w.windowRect();
            if (r.width != win::kAuto && r.height != win::kAuto) {
                const QSize client(static_cast<int>(std::lround(r.width * s.du)),
                                   static_cast<int>(std::lround(r.height * s.dv)));
                const int menu = s.menuBar != nullptr ? s.menuBar->sizeHint().height() : 0;
                if (s.sub != nullptr) {
                    // A child's size is that of its place in the frame, title bar and border
                    // included, so that the frame's arrangements fill its area exactly.
                    const QMargins m = s.sub->contentsMargins();
                    s.content->setMinimumSize(QSize(client.width() - m.left() - m.right(),
                                                    client.height() - menu - m.top() - m.bottom())
                                                  .expandedTo(QSize(0, 0)));
                    fitWindow(s, client);
                } else {
                    // Controls at coordinates need the whole area the table gives them; a grid
                    // needs what its rows need, and takes the given size as its first size only.
                    if (hasPlacedContent(w)) {
                        s.content->setMinimumSize(client);
                    }
                    s.askedClient = client;
                    fitWindow(s, client);
                }
            }
            if (r.placed()) {
                s.askedPlace = true;
                placeFrameAtPixel(s, placeOf(s, r, w.pixelPlace()));
            }
            keepOnScreen(s);
            layoutSoon(s);
            break;
        }
        case Prop::WindowHide:
            if (w.windowHidden()) {
                s.outer()->hide();
            } else {
                present(s);
            }
            break;
        case Prop::WindowFront:
            if (!w.windowHidden()) {
                present(s);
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
// that holds their widget; the others follow the layout rules of their grids.
void layoutAll(Shown& s) {
    Applying guard(s);
    s.layoutQueued = false;
    applyGrowth(s);
    if (s.top->isVisible()) {
        keepOnScreen(s);
    }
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
            if (c.rect.height != win::kAuto && !holdLinesOfBox(s, id, w, height)) {
                w->setFixedHeight(height);
            }
            continue;
        }
        QWidget* host = w->parentWidget();
        // A control made without coordinates went into its container's grid; once given a
        // place it stands there, and the grid no longer moves it.
        if (host != nullptr && host->layout() != nullptr && host->layout()->indexOf(w) >= 0) {
            host->layout()->removeWidget(w);
        }
        const QPoint origin = host == s.content || host == nullptr
                                  ? QPoint(0, 0)
                                  : host->mapTo(s.content, QPoint(0, 0));
        w->setGeometry(static_cast<int>(std::lround(c.rect.x * s.du)) - origin.x(),
                       static_cast<int>(std::lround(c.rect.y * s.dv)) - origin.y(), width, height);
    }
}

// The procedure has set its window up (hidden what it does not show, opened its first
// page) when it first waits for the user: the window takes the size of what it shows then.
void settle(Shown& s) {
    s.settled = true;
    Applying guard(s);
    applyGrowth(s);
    fitWindow(s, s.askedClient);
    // A frame fitted to its own content keeps room for the child windows opened meanwhile.
    if (s.mdi != nullptr) {
        for (QMdiSubWindow* child : s.mdi->subWindowList()) {
            makeRoomFor(*child);
        }
    }
    if (!s.askedPlace) {
        centre(s);
    }
}

}  // namespace

// ---- The window's own widget ------------------------------------------------------------

void TopWidget::closeEvent(QCloseEvent* e) {
    if (s_->allowClose) {
        e->accept();
        return;
    }
    e->ignore();
    user::closeBox(*s_->window);
}

void TopWidget::keyPressEvent(QKeyEvent* e) {
    const win::Key k = fromQt(*e);
    const ControlId entered = std::exchange(s_->entered, win::kNoControl);
    if (k == win::Key{win::KeyCode::Enter, win::NoModifier} && entered != win::kNoControl &&
        entered == s_->window->focus() && s_->window->controlForKey(k) == win::kNoControl) {
        e->accept();  // the entry took its Enter
        return;
    }
    if (!k.empty() && user::press(*s_->window, k)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Tab goes through the window as the screen reads it (the layout rules' order), whatever the
// order in which the widgets were made.
bool TopWidget::focusNextPrevChild(bool next) {
    if (QWidget* to = detail::nextInTabOrder(*s_, next)) {
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

bool TopWidget::event(QEvent* e) {
    // The program's icon arrives after the first windows open, and the toolkit tells only the
    // windows of their own: a frame hands it to its child windows that have none of their own,
    // which would show the toolkit's icon in their title bars.
    if (e->type() == QEvent::ApplicationWindowIconChange && s_->mdi != nullptr) {
        for (QMdiSubWindow* sub : s_->mdi->subWindowList()) {
            const auto* child = dynamic_cast<const ChildFrame*>(sub);
            if (child != nullptr && !child->shown()->ownIcon) {
                sub->setWindowIcon(QApplication::windowIcon());
            }
        }
    }
    return QWidget::event(e);
}

void TopWidget::changeEvent(QEvent* e) {
    // A child window inside a frame is activated by the frame's area instead.
    if (e->type() == QEvent::ActivationChange && s_->sub == nullptr && isActiveWindow() &&
        s_->applying == 0) {
        user::activate(*s_->window);
    }
    QWidget::changeEvent(e);
}

void TopWidget::moveEvent(QMoveEvent* e) {
    // The desktop placed a window still on its way to its place, however long it took.
    if (isWindow() && e->spontaneous() && s_->askedAt) {
        watchFraming(*s_);
    }
    reportPlace();
    QWidget::moveEvent(e);
}

void TopWidget::resizeEvent(QResizeEvent* e) {
    // The layer's own resizes come straight from it; the desktop's come back through the
    // window system, and one that is not the size the layer gave is the user's.
    if (!e->spontaneous()) {
        s_->laidSize = e->size();
        if (isWindow()) {
            keepAskedPlace(*s_);  // the program's own resize
        }
    } else if (isWindow() && e->size() != s_->laidSize && s_->applying == 0) {
        s_->userClient = s_->body->size();
    }
    reportPlace();
    layoutSoon(*s_);
    QWidget::resizeEvent(e);
}

void TopWidget::showEvent(QShowEvent* e) {
    layoutSoon(*s_);
    QWidget::showEvent(e);
    if (isWindow()) {
        watchFraming(*s_);
    }
}

void TopWidget::reportPlace() {
    if (s_->applying != 0 || !s_->outer()->isVisible()) {
        return;
    }
    keepPlace(*s_);
}

QWidget* QtUi::Shown::outer() const {
    return sub != nullptr ? static_cast<QWidget*>(sub) : static_cast<QWidget*>(top);
}

namespace detail {

// The widget that takes the keyboard for a control: the end of its chain of focus proxies
// (a sheet's strip, the row of the current tab).
QWidget* keyboardOf(QWidget* w) {
    while (w != nullptr && w->focusProxy() != nullptr) {
        w = w->focusProxy();
    }
    return w;
}

namespace {

bool takesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible() && w->isEnabled();
}

// The radio of an option that Tab comes to: the chosen one, else the first the user can reach.
ControlId radioStop(const Shown& s, ControlId option) {
    const std::vector<ControlId> members = s.window->members(option);
    const int chosen = s.window->choice(option);
    if (chosen >= 1 && static_cast<size_t>(chosen) <= members.size()) {
        const ControlId c = members[static_cast<size_t>(chosen - 1)];
        if (s.at(c) != nullptr && takesTab(s.at(c)) && s.window->reachable(c)) {
            return c;
        }
    }
    for (const ControlId c : members) {
        if (s.at(c) != nullptr && takesTab(s.at(c)) && s.window->reachable(c)) {
            return c;
        }
    }
    return members.empty() ? win::kNoControl : members.front();
}

}  // namespace

QWidget* firstStopIn(Shown& s, ControlId container) {
    if (s.tabOrder.empty()) {
        s.tabOrder = win::layout::tabOrder(*s.window);
    }
    const auto within = [&](ControlId id) {
        for (ControlId p = s.c(id).parent; p != win::kNoControl; p = s.c(p).parent) {
            if (p == container) {
                return true;
            }
        }
        return false;
    };
    for (const ControlId id : s.tabOrder) {
        if (!within(id) || s.actionAt(id) != nullptr) {
            continue;
        }
        const bool radio = s.c(id).kind == win::ControlKind::Radio;
        QWidget* w = keyboardOf(s.at(radio ? radioStop(s, s.c(id).parent) : id));
        if (w != nullptr && takesTab(w)) {
            return w;
        }
    }
    return nullptr;
}

QWidget* nextInTabOrder(Shown& s, bool forward) {
    if (s.tabOrder.empty()) {
        s.tabOrder = win::layout::tabOrder(*s.window);
    }
    // The window's own focus widget: it holds the keyboard also while another window is the
    // active one (a key sent to it then, as the desktop tests send it).
    const QWidget* now = s.top->window()->focusWidget();
    std::vector<QWidget*> stops;
    // The stop the keyboard is at: the last control whose widget holds it (a sheet holds its
    // strip, in one row or in several, and its pages; a page's control comes after it).
    std::ptrdiff_t at = -1;
    // The radios of an option are one stop, where the first of them stands in the order: its
    // chosen radio; the arrow keys walk the others.
    std::map<ControlId, std::ptrdiff_t> options;
    for (const ControlId id : s.tabOrder) {
        QWidget* own = s.at(id);
        const bool holds =
            now != nullptr && own != nullptr && (own == now || own->isAncestorOf(now));
        const bool radio = s.c(id).kind == win::ControlKind::Radio;
        if (radio) {
            const ControlId option = s.c(id).parent;
            if (const auto done = options.find(option); done != options.end()) {
                if (holds && done->second >= 0) {
                    at = done->second;
                }
                continue;
            }
            options[option] = -1;
            own = s.at(radioStop(s, option));
        }
        QWidget* w = keyboardOf(own);
        if (w == nullptr || s.actionAt(id) != nullptr || !takesTab(w) ||
            std::find(stops.begin(), stops.end(), w) != stops.end()) {
            continue;
        }
        if (radio) {
            options[s.c(id).parent] = static_cast<std::ptrdiff_t>(stops.size());
        }
        if (holds || (now != nullptr && (own == now || own->isAncestorOf(now)))) {
            at = static_cast<std::ptrdiff_t>(stops.size());
        }
        stops.push_back(w);
    }
    if (at < 0 || stops.size() < 2) {
        return nullptr;  // the toolkit's own chain: what else the window holds
    }
    const auto n = static_cast<std::ptrdiff_t>(stops.size());
    return stops[static_cast<size_t>((at + (forward ? 1 : n - 1)) % n)];
}

void layoutSoon(Shown& s) {
    if (s.layoutQueued) {
        return;
    }
    s.layoutQueued = true;
    QTimer::singleShot(0, s.top, [sp = &s] { layoutAll(*sp); });
}

}  // namespace detail

QtUi::QtUi() : dispatcher_(std::make_unique<QObject>()) {
    if (qApp == nullptr) {
        throw std::logic_error("qm::qtui::QtUi needs a QApplication");
    }
    // A window framed anew (a manager took over, or mapped it at last) goes where it was to
    // stand, its whole frame on the screen.
    keeper_ = std::make_unique<MapKeeper>([this](QWidget* top) {
        for (const auto& s : shown_) {
            if (s->top == top && s->sub == nullptr) {
                watchFraming(*s);
            }
        }
    });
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
    if (s == nullptr) {
        return nullptr;
    }
    makePageOf(*s, w.id(control));
    return s->at(w.id(control));
}

std::optional<QtUi::TextLines> QtUi::shownLines(const win::Window& w, win::Ref control) const {
    const auto* text = dynamic_cast<const detail::WrappedText*>(widget(w, control));
    if (text == nullptr) {
        return std::nullopt;
    }
    TextLines out{.lines = {}, .scrolls = text->scrolls()};
    for (const QString& line : text->lines()) {
        out.lines.push_back(line.toStdString());
    }
    return out;
}

QAction* QtUi::action(const win::Window& w, win::Ref control) const {
    Shown* s = find(&w);
    return s != nullptr ? s->actionAt(w.id(control)) : nullptr;
}

void QtUi::keepPageSizes(std::string path) {
    pageSizePath_ = std::move(path);
}

std::pair<double, double> QtUi::dialogUnit(const win::Window& w) const {
    Shown* s = find(&w);
    return s != nullptr ? std::make_pair(s->du, s->dv) : std::make_pair(0.0, 0.0);
}

void QtUi::opened(win::Window& w) {
    showHeldChanges();  // the windows under a new one show where their handlers stand
    auto owned = std::make_unique<Shown>();
    Shown& s = *owned;
    s.ui = this;
    s.keeper = keeper_.get();
    s.window = &w;
    s.pageSizePath = pageSizePath_;
    // A modal window stands over the one in front; a modeless one is a window of its own,
    // or a child window inside the frame it belongs to.
    QWidget* parent = shown_.empty() || w.modeless() ? nullptr : shown_.back()->top->window();
    Shown* frame = w.host() != nullptr ? find(w.host()) : nullptr;
    if (frame != nullptr && frame->mdi != nullptr) {
        s.top = new TopWidget(&s, nullptr, Qt::Widget);
        s.sub = new ChildFrame(&s);
        s.sub->setWidget(s.top);
        frame->mdi->addSubWindow(s.sub);
        yieldMenuLetters(*frame);
    } else {
        s.top = new TopWidget(&s, parent, parent != nullptr ? Qt::Dialog : Qt::Window);
    }
    if (parent != nullptr) {
        s.top->setWindowModality(Qt::ApplicationModal);
    }
    auto* layout = new QVBoxLayout(s.top);
    layout->setContentsMargins(0, 0, 0, 0);
    s.body = new ContentArea(s.top);
    s.content = new Content();
    s.body->setWidget(s.content);
    layout->addWidget(s.body);
    s.timer = new QTimer(s.top);
    QObject::connect(s.timer, &QTimer::timeout, [win = &w] { win->postTimer(); });
    shown_.push_back(std::move(owned));

    {
        Applying guard(s);
        applyWindow(s, Prop::WindowFont);
        applyWindow(s, Prop::Caption);
        applyWindow(s, Prop::WindowBackground);
        applyWindow(s, Prop::WindowIcon);
        chooseForm(s);
        makeFoot(s, *layout);
        s.cells = win::layout::gridCells(w);
        planPages(s);
        for (size_t i = 1; i <= w.count(); ++i) {
            if (!unmade(s, static_cast<ControlId>(i))) {
                build(s, static_cast<ControlId>(i));
            }
        }
        s.cells.clear();
        holdPages(s);
        setBuddies(s);
        s.markedCaptions = markedCaptionsOf(w);
        for (size_t i = 1; i <= w.count(); ++i) {
            if (!unmade(s, static_cast<ControlId>(i))) {
                applyAll(s, static_cast<ControlId>(i));
            }
        }
        applyGrowth(s);
        if (w.frame()) {
            s.mdi = new QMdiArea(s.content);
            QLayout* l =
                s.content->layout() != nullptr ? s.content->layout() : new QVBoxLayout(s.content);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(s.mdi);
            QObject::connect(s.mdi, &QMdiArea::subWindowActivated, [this](QMdiSubWindow* sub) {
                for (const auto& child : shown_) {
                    if (sub != nullptr && child->sub == sub && child->applying == 0) {
                        user::activate(*child->window);
                    }
                }
            });
        }
        applyWindow(s, Prop::WindowRect);
        if (w.windowRect().width == win::kAuto) {
            if (s.sub != nullptr) {
                s.top->adjustSize();
                s.sub->adjustSize();
            } else {
                fitWindow(s, std::nullopt);
            }
        }
        if (s.sub != nullptr) {
            // Its frame's area places it (or its own place does), and makes room for it once
            // its procedure has put it at its place and its layout has given it its first size:
            // the place the area gives a child still hidden is not where it will stand.
            QTimer::singleShot(0, s.sub, [sub = s.sub] { makeRoomFor(*sub); });
        } else if (!w.windowRect().placed()) {
            centre(s);
        }
        applyWindow(s, Prop::Timer);
    }
    applyWindow(s, Prop::WindowHide);
    watchFirstPaint(s);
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
    // The place it closes at is the one kept, whether or not the user moved it: the next
    // opening puts it back there rather than wherever a first opening would.
    if (s->outer()->isVisible()) {
        keepPlace(*s);
        notePages(*s);  // closed before its first paint was handled
    }
    s->allowClose = true;
    s->applying = 1;
    if (s->loop != nullptr) {
        s->loop->quit();
    }
    s->timer->stop();
    if (s->sub != nullptr) {
        giveRoomBack(*s->sub);
    }
    s->outer()->hide();
    // A window over this one (a modeless window may close under a dialog it opened) lives on.
    for (const auto& other : shown_) {
        if (other->top->parentWidget() == s->top) {
            other->top->setParent(nullptr, other->top->windowFlags());
        }
        // A child still in this frame's area (its frame closes first) becomes a window of its own.
        if (s->mdi != nullptr && other->sub != nullptr && other->sub->mdiArea() == s->mdi) {
            other->top->setParent(nullptr, Qt::Window);
            other->sub = nullptr;
        }
    }
    Shown* frame =
        s->sub != nullptr && s->window->host() != nullptr ? find(s->window->host()) : nullptr;
    delete s->outer();
    if (frame != nullptr) {
        yieldMenuLetters(*frame);
    }
}

void QtUi::changed(win::Window& w, ControlId id, Prop prop) {
    Shown* s = find(&w);
    if (s == nullptr) {
        return;
    }
    if (id == win::kNoControl) {
        applyWindow(*s, prop);
        return;
    }
    if (prop == Prop::Hide || prop == Prop::Rect) {
        s->tabOrder.clear();  // read again at the next Tab
    }
    // Tabs and menu items are hidden without a new layout: only widgets in grids are held.
    const bool laidOut = w.kind(id) != ControlKind::Tab && s->actionAt(id) == nullptr;
    if (prop == Prop::Hide && s->handling > 0 && laidOut) {
        // The model tells only real changes: the widget still shows the state before this one.
        s->heldHidden.try_emplace(id, !w.control(id).hidden);
        return;
    }
    if (s->handling == 0) {
        showHeld(*s);  // a change made outside the events comes after those held
    } else if (prop == Prop::Focus) {
        showHeldAround(*s, id);  // a control shown by a handler can take the focus
    }
    // The letters are shared out before the caption is shown, so that it shows its own.
    const bool lettered = (prop == Prop::Text || prop == Prop::Hide) && win::takesLetter(w, id);
    if (lettered && prop == Prop::Text) {
        shareLetters(*s);
    }
    apply(*s, id, prop);
    if (lettered && prop == Prop::Hide) {
        shareLetters(*s);
    }
}

void QtUi::eventBegins(win::Window& w) {
    if (Shown* s = find(&w)) {
        ++s->handling;
    }
}

void QtUi::eventEnds(win::Window& w) {
    Shown* s = find(&w);
    if (s == nullptr || s->handling == 0) {
        return;
    }
    // The window is drawn once its procedure has taken every event in hand, as the desktop
    // draws a window when its message queue is empty.
    if (--s->handling == 0 && !w.hasEvents()) {
        showHeld(*s);
    }
}

void QtUi::showHeldChanges() {
    for (const auto& s : shown_) {
        showHeld(*s);
    }
}

void QtUi::added(win::Window& w, ControlId id) {
    Shown* s = find(&w);
    if (s == nullptr) {
        return;
    }
    makePageOf(*s, w.parent(id));  // its page is made first
    build(*s, id);
    applyAll(*s, id);
    shareLetters(*s);
    layoutSoon(*s);
    s->tabOrder.clear();
}

void QtUi::wait(win::Window& w) {
    Shown* s = find(&w);
    if (s == nullptr) {
        // Not shown by this backend: nobody can answer it.
        w.post(win::events::CloseDown);
        return;
    }
    showHeldChanges();
    if (!s->settled) {
        settle(*s);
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
            Shown* s = find(key);
            if (s == nullptr) {
                return;
            }
            // A modal window's run waits in its own loop; a modeless window runs from here; a
            // window whose handler waits for a modal window above it takes its ticks from here.
            if (s->loop != nullptr) {
                s->loop->quit();
                return;
            }
            if (s->window->modeless()) {
                win::runModeless(*s->window);
            }
            win::runTimersUnderModal();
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
