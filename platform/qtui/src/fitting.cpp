// The layout rules of the window model applied to the widgets: which grid rows take extra
// height, which widgets keep their natural height, how wide an entry must stay, and how large
// a window may be on its screen.

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "platform/qtui/src/adapter.hpp"
#include "platform/qtui/src/map_keeper.hpp"
#include "platform/window/layout_rules.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::ControlKind;
namespace layout = win::layout;

namespace {

QGridLayout* gridAt(Shown& s, ControlId host) {
    QWidget* w = host == layout::kWindowGrid ? s.content : s.at(host);
    return w != nullptr ? qobject_cast<QGridLayout*>(w->layout()) : nullptr;
}

void setStretch(QGridLayout* grid, const layout::GridStretch& g) {
    for (int row = 0; row < std::max(grid->rowCount(), static_cast<int>(g.rows.size())); ++row) {
        const size_t r = static_cast<size_t>(row);
        const int stretch = r < g.rows.size() ? g.rows[r] : 0;
        // The grid knows no stretch of a row it does not have yet (reading one is out of range).
        if (row >= grid->rowCount() || grid->rowStretch(row) != stretch) {
            grid->setRowStretch(row, stretch);
        }
    }
}

// The width of the widest text a control must show, in the control's font.
int textRoom(QWidget* w, const win::Control& c) {
    const QFontMetrics fm = w->fontMetrics();
    int widest = 0;
    for (const std::string& t : layout::widestTexts(c)) {
        widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(t)));
    }
    if (const int chars = layout::roomInCharacters(c); chars > 0) {
        widest = std::max(widest, chars * fm.averageCharWidth());
    }
    return widest;
}

// An entry is never narrower than the widest text of its picture; without one, than the
// width it asks for.
int entryWidth(QLineEdit* e, int text) {
    // What the line edit adds around its text: its natural width less the text it makes room
    // for (seventeen x's, as Qt measures it), plus a pixel for the cursor.
    const int around = e->sizeHint().width() - 17 * e->fontMetrics().horizontalAdvance('x');
    return text > 0 ? text + around + 1 : e->sizeHint().width();
}

int spinWidth(QAbstractSpinBox* spin, int text) {
    if (text <= 0) {
        return spin->sizeHint().width();
    }
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.frame = spin->hasFrame();
    opt.buttonSymbols = spin->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                      QStyle::SC_SpinBoxDown;
    const QSize inside(text + 4, spin->fontMetrics().height());
    return spin->style()->sizeFromContents(QStyle::CT_SpinBox, &opt, inside, spin).width();
}

void keepEntryRoom(Shown& s, ControlId id, QWidget* w) {
    const win::Control& c = s.c(id);
    if (c.rect.width != win::kAuto) {
        return;  // the window's table gives its width
    }
    const int text = textRoom(w, c);
    int least = 0;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        least = spinWidth(spin, text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        least = entryWidth(e, text);
    }
    if (least > 0 && w->minimumWidth() != least) {
        w->setMinimumWidth(least);
    }
}

void standInCell(QWidget* widget, bool atTop) {
    QLayout* grid = widget->parentWidget() != nullptr ? widget->parentWidget()->layout() : nullptr;
    const int index = grid != nullptr ? grid->indexOf(widget) : -1;
    if (index < 0) {
        return;
    }
    const Qt::Alignment want = atTop ? Qt::AlignTop : Qt::Alignment();
    if (grid->itemAt(index)->alignment() != want) {
        grid->setAlignment(widget, want);
    }
}

void keepListRows(QAbstractItemView* view) {
    auto* tree = qobject_cast<QTreeView*>(view);
    const int heading =
        tree != nullptr && !tree->isHeaderHidden() ? tree->header()->sizeHint().height() : 0;
    const int row = view->fontMetrics().height() + 2;
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int least = heading + layout::kLeastListRows * row + bar + 2 * view->frameWidth();
    if (view->minimumHeight() != least) {
        view->setMinimumHeight(least);
    }
}

// The height of the menu bar and toolbars over the content.
int chromeHeight(Shown& s) {
    QLayout* l = s.top->layout();
    int h = l->menuBar() != nullptr ? l->menuBar()->sizeHint().height() : 0;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (item->widget() != s.body && item->widget() != nullptr && !item->widget()->isHidden()) {
            h += item->sizeHint().height() + l->spacing();
        }
    }
    return h;
}

layout::Size sizeOf(QSize q) {
    return {q.width(), q.height()};
}

}  // namespace

int captionRoom(const QWidget* top) {
    // The title bar draws the caption in the desktop's face, not the window's own (a program's
    // smaller one), and often bold: measured in the bold of the desktop's, the wider of the two.
    QFont face = QApplication::font();
    face.setBold(true);
    const QFontMetrics fm(face);
    constexpr int kTitleBarButtonLines = 8;  // the window's icon and buttons, in text lines
    return fm.horizontalAdvance(top->windowTitle()) + kTitleBarButtonLines * fm.height();
}

QSize frameOf(const QWidget* top) {
    const QSize known = top->frameGeometry().size() - top->size();
    if (top->isVisible() && (known.width() > 0 || known.height() > 0)) {
        return known;
    }
    const int title = top->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, top);
    const int border = top->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, top) * 2;
    return {2 * border, title + 2 * border};
}

QRect availableArea(const QWidget* w) {
    QScreen* screen = w->screen() != nullptr ? w->screen() : QApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize roomInFrame(const QMdiSubWindow& child) {
    const QMdiArea* area = child.mdiArea();
    if (area == nullptr) {
        return availableArea(&child).size();
    }
    // The frame's area is what it has now and what its window may still grow by on its screen.
    const QWidget* frame = area->window();
    const QSize grow = availableArea(frame).size() - frameOf(frame) - frame->size();
    return (area->viewport()->size() + grow.expandedTo(QSize(0, 0))).expandedTo(QSize(0, 0));
}

void keepInFrame(QMdiSubWindow& child) {
    const QMdiArea* area = child.mdiArea();
    if (area == nullptr) {
        return;
    }
    const QSize room = area->viewport()->size();
    const QRect at = child.geometry();
    // Its left and top edges stay in the area above all, where the title bar and the first
    // controls are.
    const QPoint fitted(std::clamp(at.x(), 0, std::max(0, room.width() - at.width())),
                        std::clamp(at.y(), 0, std::max(0, room.height() - at.height())));
    if (fitted != at.topLeft()) {
        child.move(fitted);
    }
}

namespace {

// The frame's own size, before a child made it grow (kept with the frame while one that did
// is open), and whether a child made it grow (kept with the child).
constexpr const char* kOwnSize = "qmOwnSize";
constexpr const char* kGrewFrame = "qmGrewFrame";

}  // namespace

void makeRoomFor(QMdiSubWindow& child) {
    QMdiArea* mdi = child.mdiArea();
    if (mdi == nullptr) {
        return;
    }
    QWidget* area = mdi->viewport();
    QWidget* frame = mdi->window();
    const QSize need = child.geometry().united(QRect(QPoint(0, 0), area->size())).size();
    const QSize grow = (need - area->size()).expandedTo(QSize(0, 0));
    if (grow.width() > 0 || grow.height() > 0) {
        const QRect screen = availableArea(frame);
        const QSize extra = frameOf(frame);  // the desktop's own frame
        const QSize size = (frame->size() + grow).boundedTo(screen.size() - extra);
        if (size != frame->size()) {
            if (!frame->property(kOwnSize).isValid()) {
                frame->setProperty(kOwnSize, frame->size());
            }
            child.setProperty(kGrewFrame, true);
        }
        frame->resize(size);
        // Kept on the screen: moved back as far as it now reaches over an edge. The desktop
        // may frame the new size a moment later: the frame's place is reckoned with it.
        const QRect outer(frame->frameGeometry().topLeft(), size + extra);
        QPoint at = outer.topLeft();
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - outer.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - outer.height())));
        if (at != outer.topLeft()) {
            if (auto* top = dynamic_cast<TopWidget*>(frame)) {
                placeFrame(top->shown(), at);
            } else {
                frame->move(at);
            }
        }
    }
    keepInFrame(child);
}

void giveRoomBack(QMdiSubWindow& child) {
    QMdiArea* mdi = child.mdiArea();
    if (mdi == nullptr || !child.property(kGrewFrame).toBool()) {
        return;
    }
    QWidget* frame = mdi->window();
    const QVariant own = frame->property(kOwnSize);
    if (!own.isValid()) {
        return;
    }
    child.setProperty(kGrewFrame, QVariant());
    frame->setProperty(kOwnSize, QVariant());
    frame->resize(own.toSize());
    for (QMdiSubWindow* other : mdi->subWindowList()) {
        if (other != &child && other->isVisible()) {
            makeRoomFor(*other);
        }
    }
}

void growToContent(QWidget* top) {
    if (!top->isVisible() || !top->isWindow()) {
        return;
    }
    const QSize want =
        top->sizeHint().expandedTo(top->size()).boundedTo(availableArea(top).size() - frameOf(top));
    if (want != top->size()) {
        top->resize(want);
    }
}

void applyGrowth(Shown& s) {
    const win::Window& w = *s.window;
    const size_t n = w.count();
    const layout::Growth growth(w);
    const std::map<ControlId, layout::GridStretch> stretches = layout::gridStretches(w);
    const std::set<ControlId> lines = layout::gridsOfLines(w);
    if (QGridLayout* grid = gridAt(s, layout::kWindowGrid)) {
        setStretch(grid, layout::stretchOf(stretches, layout::kWindowGrid));
    }
    for (size_t i = 1; i <= n; ++i) {
        const ControlId id = static_cast<ControlId>(i);
        const win::Control& c = s.c(id);
        QWidget* widget = s.at(id);
        if (widget == nullptr || s.actionAt(id) != nullptr) {
            continue;
        }
        if (layout::holdsGrid(c.kind)) {
            if (QGridLayout* grid = gridAt(s, id)) {
                setStretch(grid, layout::stretchOf(stretches, id));
                const int gap = lines.contains(id) ? 0 : rowGap(widget);
                if (grid->verticalSpacing() != gap) {
                    grid->setVerticalSpacing(gap);
                }
            }
        }
        if (c.kind == ControlKind::Entry || c.kind == ControlKind::Spin) {
            keepEntryRoom(s, id, widget);
        }
        if (c.kind == ControlKind::List && c.rect.height == win::kAuto) {
            if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
                keepListRows(view);
            }
        }
        if (!layout::inGrid(w, id)) {
            continue;
        }
        standInCell(widget, growth.atTop(id));
        QSizePolicy policy = widget->sizePolicy();
        // A drawn box marks what shares its cell (a chosen radio's caption): it takes that
        // height and asks for none of its own, which as a fixed height would be nothing.
        const QSizePolicy::Policy down = growth.tall(id)              ? QSizePolicy::Expanding
                                         : c.kind == ControlKind::Box ? QSizePolicy::Ignored
                                                                      : QSizePolicy::Fixed;
        if (policy.verticalPolicy() != down) {
            policy.setVerticalPolicy(down);
            widget->setSizePolicy(policy);
        }
    }
}

namespace {

// A child window stands in its frame's area, its size that of its place there, title bar and
// border included; the frame grows to hold it (makeRoomFor), as far as the frame's screen lets
// it, so that a child is never larger than the area its frame can have. A size it was given (a
// saved one) never makes it smaller than the least its content needs, nor narrower than its
// caption in its title bar. Within that it takes the size given: the children of one frame
// share its area, and what a child's content would like beyond its least scrolls.
void fitChild(Shown& s, std::optional<QSize> given) {
    s.body->updateGeometry();  // what the content asks for may have changed since
    s.top->layout()->invalidate();
    s.top->layout()->activate();
    const QMargins m = s.sub->contentsMargins();
    const QSize around(m.left() + m.right(), m.top() + m.bottom());
    const QSize least = s.top->layout()->minimumSize() + around;
    const QSize wanted = given.value_or(s.top->layout()->sizeHint() + around)
                             .expandedTo(least)
                             .expandedTo(QSize(captionRoom(s.top) + around.width(), 0));
    const QSize room = roomInFrame(*s.sub);
    const layout::Fit f = layout::fit(sizeOf(wanted), sizeOf(least), sizeOf(room));
    s.sub->resize(f.size.width, f.size.height);
    // A child shown already gets its room now; one still hidden gets it once the frame has
    // placed it.
    if (s.sub->isVisible()) {
        makeRoomFor(*s.sub);
    }
}

}  // namespace

void fitWindow(Shown& s, std::optional<QSize> client) {
    if (s.sub != nullptr) {
        fitChild(s, client);
        return;
    }
    const QSize room = availableArea(s.top).size() - frameOf(s.top);
    const int chrome = chromeHeight(s);
    s.body->setCap(QSize(room.width(), std::max(0, room.height() - chrome)));
    s.body->updateGeometry();  // what the content asks for may have changed since
    s.top->layout()->invalidate();
    s.top->layout()->activate();  // the window's minimum follows its content before resizing
    // A size the window was given (a saved one) never makes it smaller than what its content
    // asks for: a dialog whose content grew since keeps its fields and buttons whole.
    const QSize asked = s.top->layout()->sizeHint();
    // Nor narrower than its caption: the desktop's title bar would cut it.
    const QSize wanted =
        (client ? QSize(client->width(), client->height() + chrome).expandedTo(asked) : asked)
            .expandedTo(QSize(captionRoom(s.top), 0));
    const layout::Fit f =
        layout::fit(sizeOf(wanted), sizeOf(s.top->layout()->minimumSize()), sizeOf(room));
    s.top->resize(f.size.width, f.size.height);
}

void centre(Shown& s) {
    QWidget* over = s.top->parentWidget();
    const QRect area = over != nullptr ? over->frameGeometry() : availableArea(s.top);
    placeFrame(s, area.center() - s.top->rect().center());
    keepOnScreen(s);
}

qreal pixelRatio(const Shown& s) {
    return s.top->devicePixelRatioF();
}

QPoint desktopPixels(const Shown& s, QPointF at) {
    const qreal ratio = pixelRatio(s);
    return {qRound(at.x() * ratio), qRound(at.y() * ratio)};
}

namespace {

// The window's own window on the desktop, where it has one that shows.
QWindow* shownNative(const Shown& s) {
    const QWidget* top = s.top;
    return top->isVisible() && top->testAttribute(Qt::WA_WState_Created) ? top->windowHandle()
                                                                         : nullptr;
}

// Whether the window manager has framed the window with its frame's corner at a place, to the
// desktop's pixel.
bool standsAt(const Shown& s, QPoint pixel) {
    const std::optional<ManagedFrame> frame = managedFrame(s.top);
    return frame && frame->corner == pixel;
}

// The frame the window manager put round the window, once it has framed it, in the desktop's
// pixels.
std::optional<QSize> knownFrame(const Shown& s) {
    const std::optional<ManagedFrame> frame =
        shownNative(s) != nullptr ? managedFrame(s.top) : std::nullopt;
    if (!frame) {
        return std::nullopt;
    }
    const QMargins m = frame->extents;
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Asks for the frame's corner at a pixel. A window that no manager has framed (none runs, or
// it has not got to the window yet) is moved by the toolkit's own request for its frame's
// place, which the X server or the manager that frames it later takes, to the window's pixel;
// the watch mends the rest once a manager has framed it. A framed window's manager is asked
// for the very pixel. A request for the place the client window stands at is taken by some
// managers (openbox) for a move to where it already is, the place compared under the
// window's own gravity and not the request's: the frame first steps a pixel aside, toward the
// middle of the screen, so that the request moves it.
void askFrameAt(const Shown& s, QWindow& native, QPoint pixel) {
    const std::optional<ManagedFrame> frame = managedFrame(s.top);
    if (!frame) {
        const qreal ratio = pixelRatio(s);
        native.setFramePosition(QPoint(qRound(pixel.x() / ratio), qRound(pixel.y() / ratio)));
        return;
    }
    const QPoint client = frame->corner + QPoint(frame->extents.left(), frame->extents.top());
    if (client == pixel) {
        const int aside = pixel.y() > desktopPixels(s, availableArea(s.top).topLeft()).y() ? -1 : 1;
        askFrameCorner(s.top, pixel + QPoint(0, aside));
    }
    askFrameCorner(s.top, pixel);
}

}  // namespace

void keepOnScreen(Shown& s) {
    if (s.sub != nullptr) {
        return;
    }
    QWidget* top = s.top;
    const QRect area = availableArea(top);
    const QSize frame = frameOf(top);
    const QSize size = top->size()
                           .boundedTo(area.size() - frame)
                           .expandedTo(top->minimumSize())
                           .expandedTo(top->minimumSizeHint());
    if (size != top->size()) {
        top->resize(size);
    }
    // Reckoned in the desktop's pixels, where the frame's corner is kept: the window's own are
    // too coarse at a larger scale to tell whether a frame one of the desktop's pixels from
    // the edge reaches over it.
    const QPoint at = s.askedAt.value_or(framePixel(s));
    // The frame's corner stays on the screen, where the title bar is. Its far edges are
    // reckoned with the frame once the manager has put one round the window: the style's
    // guess at it may be wider, and would pull a window as wide as the screen away from where
    // it was put.
    const QSize outer =
        (QSizeF(size) * pixelRatio(s)).toSize() + knownFrame(s).value_or(QSize(0, 0));
    const QPoint least = desktopPixels(s, area.topLeft());
    const QPoint most = desktopPixels(s, QPointF(area.right() + 1, area.bottom() + 1)) -
                        QPoint(outer.width(), outer.height());
    const QPoint fitted(std::clamp(at.x(), least.x(), std::max(least.x(), most.x())),
                        std::clamp(at.y(), least.y(), std::max(least.y(), most.y())));
    if (fitted != at) {
        placeFrameAtPixel(s, fitted);
    }
}

QPoint framePixel(const Shown& s) {
    if (s.sub != nullptr) {
        return desktopPixels(s, s.sub->pos());
    }
    if (s.askedAt && s.framing != nullptr) {
        return *s.askedAt;
    }
    // Where the frame stands on the desktop now, as the X server has it: Qt's own idea lags
    // behind a request for the frame's place until the manager's answer has come, and is in
    // the window's pixels, which at a larger scale round a border of the desktop's.
    if (const QWindow* native = shownNative(s)) {
        if (const std::optional<ManagedFrame> frame = managedFrame(s.top)) {
            return frame->corner;
        }
        return desktopPixels(s, native->framePosition());
    }
    return desktopPixels(s, s.top->pos());
}

void placeFrame(Shown& s, QPoint at) {
    placeFrameAtPixel(s, desktopPixels(s, at));
}

// A shown window's frame is asked for by its own corner, in the desktop's pixels, which the
// window manager puts the frame at whenever it takes the request, framed or not yet, exact at
// any scale. A move of the widget would reckon the client's place from the frame Qt knows,
// which is nothing until the manager has framed the window (the client would stand where the
// frame was to), and in the window's pixels.
void placeFrameAtPixel(Shown& s, QPoint pixel) {
    if (s.sub != nullptr) {
        const qreal ratio = pixelRatio(s);
        s.sub->move(qRound(pixel.x() / ratio), qRound(pixel.y() / ratio));
        return;
    }
    s.askedAt = pixel;
    QWindow* native = shownNative(s);
    if (native == nullptr) {
        // Qt takes the place of a window not yet shown as its frame's, and asks the desktop
        // for it so when it shows the window: to the window's pixel, which the watch mends
        // once the manager has framed it.
        const qreal ratio = pixelRatio(s);
        s.top->move(qRound(pixel.x() / ratio), qRound(pixel.y() / ratio));
        return;
    }
    if (!standsAt(s, pixel)) {
        askFrameAt(s, *native, pixel);
    }
    watchFraming(s);
}

void keepAskedPlace(Shown& s) {
    // Only while the layer waits for the frame: once a watch gave up, no manager answers.
    QWindow* native =
        s.sub == nullptr && s.askedAt && s.framing != nullptr ? shownNative(s) : nullptr;
    if (native != nullptr) {
        askFrameAt(s, *native, *s.askedAt);
    }
}

namespace {

// How often and how long a shown window waits for the desktop's frame.
constexpr int kFramingStepMs = 20;
constexpr int kFramingSteps = 100;

}  // namespace

void watchFraming(Shown& s) {
    if (s.sub != nullptr || s.framing != nullptr) {
        return;
    }
    auto* watch = new QTimer(s.top);
    watch->setInterval(kFramingStepMs);
    s.framing = watch;
    QObject::connect(watch, &QTimer::timeout, [sp = &s, watch, left = kFramingSteps]() mutable {
        QWindow* native = shownNative(*sp);
        const bool framed = native != nullptr && !native->frameMargins().isNull() &&
                            managedFrame(sp->top).has_value();
        const bool last = --left <= 0;
        if (!framed && !last) {
            return;
        }
        // Framed, the window may still stand elsewhere: the window manager took a request
        // made before it framed the window, or framed it where it stood before the manager
        // started. It is asked again until it stands at its place.
        if (framed && sp->askedAt && !standsAt(*sp, *sp->askedAt) && !last) {
            askFrameAt(*sp, *native, *sp->askedAt);
            return;
        }
        watch->stop();
        watch->deleteLater();
        sp->framing = nullptr;
        if (!framed) {
            // No window manager frames it: it stands where it was put, and goes where it was
            // asked to stand once one takes over and frames it.
            return;
        }
        sp->askedAt.reset();
        keepOnScreen(*sp);
    });
    watch->start();
}

}  // namespace qm::qtui::detail
