/*
 * Draws the windows of the Qt interface and takes their input: a scroll area that sizes itself
 * from its content, labels that elide or wrap, a coloured tab strip, a list and a few small
 * controls. Sizes travel upward through size hints, so a change that alters one ends in
 * updateGeometry or a new fixed height. In the list, the model reads cells and styles from the
 * window on demand and keeps only counts, the column layout and the texts of the row being edited.
 * The delegate paints those cells and remembers the open editor, which the view closes or moves
 * along the row. Because counts and layout are kept, the model has to be told through
 * formatChanged or rowsChanged when the window's data changes.
 */
#include "platform/qtui/src/widgets.hpp"

#include "platform/qtui/src/paint_cache_style.hpp"
#include "platform/qtui/src/shown.hpp"
#include "platform/window/wrap.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtGui/QHelpEvent>
#include <algorithm>
#include <utility>

namespace qm::qtui::detail {

// Gives the horizontal part only; the list model adds the vertical centring. Left leaves the
// switch, so a value outside the enumeration ends up left-aligned too.
Qt::Alignment qtAlign(win::Align a) {
    switch (a) {
        case win::Align::Centre:
            return Qt::AlignHCenter;
        case win::Align::Right:
            return Qt::AlignRight;
        case win::Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

// ---- The window's content --------------------------------------------------------------

int Content::heightForWidth(int width) const {
    // Minus one is Qt's answer for a widget whose height does not depend on its width. The total
    // includes the layout's margins, and the minimum is asked for, not the preferred height.
    const QLayout* l = layout();
    return l != nullptr && l->hasHeightForWidth() ? l->totalMinimumHeightForWidth(width) : -1;
}

ContentArea::ContentArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The area stretches the content to its viewport, so scroll bars appear only once the viewport
    // is smaller than the content's least size.
    setWidgetResizable(true);
    // The content's controls take the keyboard, never the area round them: a stop of its own
    // showed nothing that had the focus.
    setFocusPolicy(Qt::NoFocus);
}

// QScrollArea::setWidget installs the area as a filter on its content, which is how the content's
// layout requests arrive here.
bool ContentArea::eventFilter(QObject* o, QEvent* e) {
    if (o == widget() && e->type() == QEvent::LayoutRequest) {
        // Compared before the layout is activated below, as that may already resize this area.
        // With the area 400 wide and content that now needs 460, outgrown is true and the window
        // is grown.
        const QSize least = leastOfContent(viewport()->width());
        const bool outgrown = least.width() > width() || least.height() > height();
        updateGeometry();
        // The window takes the content's new least size at once: left to its own posted
        // request it kept the least it had when it was fitted, and content that grew after
        // (a longer text set by a routine) scrolled sideways by the difference.
        QWidget* top = window();
        if (QLayout* l = top->layout()) {
            l->activate();
        }
        // Rather than scroll in both directions at its least size.
        if (outgrown) {
            growToContent(top);
        }
    }
    // The base class still needs the event to bring its scroll bars up to date.
    return QScrollArea::eventFilter(o, e);
}

void ContentArea::setCap(QSize cap) {
    if (cap != cap_) {
        cap_ = cap;
        updateGeometry();
    }
}

// The given height is a floor: with 100 passed in and a layout that needs 140 at this width the
// result is 140, with one that needs 80 it stays 100. Content without a layout, or whose height
// does not follow its width, keeps the given height.
int ContentArea::heightAt(int width, int height, bool least) const {
    const QWidget* w = widget();
    const QLayout* l = w != nullptr ? w->layout() : nullptr;
    if (l == nullptr || width <= 0 || !l->hasHeightForWidth()) {
        return height;
    }
    return std::max(height,
                    least ? l->totalMinimumHeightForWidth(width) : l->totalHeightForWidth(width));
}

// Taken from the content and the cap, not from the area's present width, so the size hints do not
// shift while the area is being resized. Content 900 wide under a cap of 800 gives 800.
int ContentArea::widthToBe() const {
    const QWidget* w = widget();
    return w == nullptr
               ? 0
               : std::min(w->sizeHint().expandedTo(w->minimumSizeHint()).width(), cap_.width());
}

QSize ContentArea::leastOfContent(int width) const {
    const QWidget* w = widget();
    if (w == nullptr) {
        return {0, 0};
    }
    // A widget without a layout reports a least size of -1 by -1; the last step lifts that to
    // zero.
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize()).expandedTo({0, 0});
    // The content is not laid out narrower than its least width, it scrolls sideways instead. So
    // for a width of 200 and a least width of 300 the height is worked out at 300.
    return {least.width(), heightAt(std::max(width, least.width()), least.height(), true)};
}

// Cuts a wished size to the cap and makes room for the scroll bar that the cut brings. With a cap
// of 800 by 600, a wish of 500 by 900, a least size of 400 by 700 and a bar of 15, the height
// becomes 600, which is under 700, so the width grows to 515.
QSize ContentArea::capped(QSize want, QSize least) const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize out = want.boundedTo(cap_);
    if (out.height() < least.height()) {
        out.setWidth(std::min(out.width() + bar, cap_.width()));
    }
    // Tested after the width may have gained the bar's extent, so a bar is allowed for below only
    // if the widened area is still too narrow. The cap holds for both additions.
    if (out.width() < least.width()) {
        out.setHeight(std::min(out.height() + bar, cap_.height()));
    }
    return out;
}

QSize ContentArea::sizeHint() const {
    const QWidget* w = widget();
    if (w == nullptr) {
        return QScrollArea::sizeHint();
    }
    const int width = widthToBe();
    const QSize least = leastOfContent(width);
    // A content's preferred size can be smaller than its least size; the larger of the two is what
    // the window should open with.
    const QSize want = w->sizeHint().expandedTo(least);
    return capped({want.width(), heightAt(width, want.height(), false)}, least);
}

// The least size is both wish and limit here, so only the cap can reduce it, and then the area
// scrolls.
QSize ContentArea::minimumSizeHint() const {
    const QSize least = leastOfContent(widthToBe());
    return capped(least, least);
}

// ---- Display texts --------------------------------------------------------------------

namespace {

// The least width of a display text whose text is longer: what it keeps on a screen too small
// for its window, the rest elided.
constexpr int kLeastDisplayCharacters = 20;

// Automatic format is settled with Qt's own test for markup. Only plain text may be elided, since
// an ellipsis put into markup could cut a tag in two.
bool plainText(const QLabel& l) {
    return l.textFormat() == Qt::PlainText ||
           (l.textFormat() == Qt::AutoText && !Qt::mightBeRichText(l.text()));
}

}  // namespace

// Tells whether some line is wider than the label; both the tooltip and the painting depend on it.
// A text that wraps is never cut.
bool DisplayLabel::cut() const {
    if (wordWrap()) {
        return false;
    }
    // A negative indent means that Qt picks one, and counts as none here. With contents 100 wide,
    // a margin of 2 and no indent, a line may be 96 wide.
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    for (const QString& line : text().split('\n')) {
        if (fontMetrics().horizontalAdvance(line) > room) {
            return true;
        }
    }
    return false;
}

// The floor for all three height answers below, so that a label without text keeps the height of
// one line.
int DisplayLabel::oneLine() const {
    return fontMetrics().height() + 2 * margin() + contentsMargins().top() +
           contentsMargins().bottom();
}

QSize DisplayLabel::sizeHint() const {
    const QSize natural = QLabel::sizeHint();
    return {width_.of(natural.width()), std::max(natural.height(), oneLine())};
}

// Lets the label shrink below its text, but not below twenty average characters. At 7 pixels a
// character that is 140: a text of 300 may go down to 140, while one of 90 still asks for 90,
// unless width_ answers with less.
QSize DisplayLabel::minimumSizeHint() const {
    const QSize natural = QLabel::minimumSizeHint();
    const int least = kLeastDisplayCharacters * fontMetrics().averageCharWidth();
    const int width = std::min({natural.width(), least, width_.of(natural.width())});
    return {width, std::max(natural.height(), oneLine())};
}

int DisplayLabel::heightForWidth(int width) const {
    // A base result below one line, including Qt's -1 for no preference, is raised to one line.
    return std::max(QLabel::heightForWidth(width), oneLine());
}

bool DisplayLabel::event(QEvent* e) {
    if (e->type() == QEvent::Show) {
        width_.place();
    }
    // A tooltip set on the label goes first. Without one, the full text is shown, and only while
    // part of it is hidden; the event is then used up.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && cut()) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(e);
}

// A line longer than its place ends in an ellipsis, so that the user sees it goes on.
void DisplayLabel::paintEvent(QPaintEvent* e) {
    // Rich text that does not fit is left to the base class, without an ellipsis.
    if (!cut() || !plainText(*this)) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const int m = margin();
    // The same margins and indent as in cut(), so a line judged too long there is also shortened
    // here.
    const QRect room = contentsRect().adjusted(m + std::max(indent(), 0), m, -m, -m);
    QStringList lines;
    for (const QString& line : text().split('\n')) {
        // Each line is shortened by itself, and one that fits comes back unchanged.
        lines.push_back(fontMetrics().elidedText(line, Qt::ElideRight, room.width()));
    }
    // drawItemText takes left and right literally, so the alignment is first mirrored for
    // right-to-left layouts.
    style()->drawItemText(&p, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), lines.join('\n'), foregroundRole());
}

// ---- Wrapped texts --------------------------------------------------------------------

WrappedText::WrappedText(QWidget* parent)
    : QLabel(parent), bar_(new QScrollBar(Qt::Vertical, this)) {
    // The label's own wrapping would break at a hyphen; it keeps the flag so that what asks
    // a label whether it wraps is told so.
    setWordWrap(true);
    // The text is measured character by character in linesAt, so it must not be read as markup
    // when shown.
    setTextFormat(Qt::PlainText);
    // The bar is worked with the wheel or the mouse and must not become a stop for the Tab key.
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->hide();
    // Scrolling changes only the offset at which paintEvent starts, so the broken lines can stay
    // as they are.
    QObject::connect(bar_, &QScrollBar::valueChanged, this, [this] { update(); });
}

void WrappedText::showText(const QString& text) {
    if (text != QLabel::text()) {
        setText(text);
    }
    // setText does not touch lines_, from which the text is painted; relayout breaks the text
    // again and settles bar and height.
    relayout();
}

// Breaks the text at a width in pixels, with the label's own font as the measure, so that the
// lines found are the lines painted. The pieces handed to the measure are views without a closing
// null, hence the explicit size.
QStringList WrappedText::linesAt(int width) const {
    const QFontMetrics fm = fontMetrics();
    const std::vector<std::string> lines =
        win::wrapLines(text().toStdString(), width, [&fm](std::string_view piece) {
            return fm.horizontalAdvance(
                QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
        });
    QStringList out;
    for (const std::string& line : lines) {
        out.push_back(QString::fromStdString(line));
    }
    return out;
}

namespace {

// The height of n lines: the last needs no leading under it.
int linesHeight(const QFontMetrics& fm, qsizetype n) {
    // With a line spacing of 18 and a font height of 15, three lines take 2 * 18 + 15 = 51. No
    // lines take no height.
    return n <= 0 ? 0 : static_cast<int>(n - 1) * fm.lineSpacing() + fm.height();
}

}  // namespace

// Margin and frame are taken off the width before breaking and put back onto the height. When a
// room is held the answer stops at it: a text of 120 in a room of 80 gives 80, and the rest
// scrolls.
int WrappedText::heightForWidth(int width) const {
    const int around = 2 * margin() + frameWidth() * 2;
    const int all =
        linesHeight(fontMetrics(), linesAt(std::max(1, width - around)).size()) + around;
    return room_ > 0 ? std::min(all, room_) : all;
}

// Limits the text to a room and names who is told how much of it stays free. A repeated call with
// the same room does nothing and keeps the callback already held.
void WrappedText::holdLines(int room, std::function<void()> spareChanged) {
    if (room == room_ && spareChanged_) {
        return;
    }
    room_ = room;
    spareChanged_ = std::move(spareChanged);
    // The free height is not negative once the lines are laid out in a room, so -1 differs from it
    // and the relayout below reports to the new callback at once.
    toldSpare_ = -1;
    relayout();
}

int WrappedText::spare() const {
    // The maximum height is the fixed height that relayout sets, so this is right only after a
    // relayout. A room of 80 with lines of 51 leaves 29.
    return room_ > 0 ? room_ - maximumHeight() : 0;
}

QSize WrappedText::sizeHint() const {
    const int width = width_.of(QLabel::sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const {
    const int around = 2 * margin() + frameWidth() * 2;
    const int natural = QLabel::minimumSizeHint().width();
    // One line is enough as a least height, because a taller text gets the scroll bar.
    return {std::min(natural, width_.of(natural)), fontMetrics().height() + around};
}

bool WrappedText::event(QEvent* e) {
    if (e->type() == QEvent::Show) {
        width_.place();
    }
    return QLabel::event(e);
}

bool WrappedText::scrolls() const {
    // isHidden reports the bar's own state. isVisible would also be false while the window is not
    // shown yet, and the lines would then be laid out as if there were no bar.
    return !bar_->isHidden();
}

// The place of the lines, narrowed by the bar when it shows. paintEvent clips to it.
QRect WrappedText::textRect() const {
    QRect r = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    if (scrolls()) {
        r.setRight(r.right() - bar_->width());
    }
    return r;
}

// The lines at the whole width, or, when they are taller than the label, at the width the
// bar leaves them.
void WrappedText::relayout() {
    // A line of a box takes the height of its lines at its width, as a fixed height: the box's
    // grid then needs no height for a width, which it would work out for the whole window.
    if (room_ > 0) {
        // Without a width of its own yet, the label is measured at the width it asks for.
        const int across = width() > 0 ? width() : sizeHint().width();
        // Setting the height can resize the label and so lead back here through resizeEvent. The
        // second pass finds the height already set and goes no deeper.
        if (const int lines = heightForWidth(across); lines != maximumHeight()) {
            setFixedHeight(lines);
        }
    }
    const QRect whole =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const int line = fontMetrics().lineSpacing();
    QStringList lines = linesAt(std::max(1, whole.width()));
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_);
    // Judged at the whole width first, so the bar appears only for a text that does not fit
    // without it.
    const bool tall = linesHeight(fontMetrics(), lines.size()) > whole.height();
    if (tall) {
        lines = linesAt(std::max(1, whole.width() - barWidth));
        const QRect c = contentsRect();
        // QRect's right edge is the last pixel inside. With contents from 0 to 99 and a bar of 15,
        // the bar starts at 99 + 1 - 15 = 85 and ends at 99.
        bar_->setGeometry(c.right() + 1 - barWidth, c.top(), barWidth, c.height());
        bar_->setSingleStep(line);
        bar_->setPageStep(std::max(line, whole.height()));
        // The furthest scroll puts the last line at the lower edge: lines of 200 in a height of 80
        // scroll by at most 120.
        bar_->setRange(0, std::max(0, linesHeight(fontMetrics(), lines.size()) - whole.height()));
    } else {
        // Back to the top, so that the next text that needs the bar starts at its first line.
        bar_->setValue(0);
    }
    bar_->setHidden(!tall);
    if (lines != lines_) {
        lines_ = lines;
        update();
    }
    // Reported only when the value has changed. It is noted before the call, so a callback that
    // causes another relayout is not called again for the same value.
    if (spareChanged_ && spare() != toldSpare_) {
        toldSpare_ = spare();
        spareChanged_();
    }
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = textRect();
    // Lines that are partly scrolled out must not run into the margin.
    p.setClipRect(r);
    const int line = fontMetrics().lineSpacing();
    const int all = linesHeight(fontMetrics(), lines_.size());
    int y = r.top() - (scrolls() ? bar_->value() : 0);
    // Vertical alignment counts only while everything fits; a scrolled text is placed by the bar
    // alone. In a height of 100, centred lines of 60 start 20 below the top.
    if (!scrolls() && (alignment() & Qt::AlignBottom) != 0) {
        y = r.bottom() + 1 - all;
    } else if (!scrolls() && (alignment() & Qt::AlignVCenter) != 0) {
        y = r.top() + (r.height() - all) / 2;
    }
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString& l : lines_) {
        // The lines are already broken, so each is drawn in a strip of its own, with only the
        // horizontal alignment left to the style.
        style()->drawItemText(&p, QRect(r.left(), y, r.width(), line), across | Qt::AlignTop,
                              palette(), isEnabled(), l, foregroundRole());
        y += line;
    }
}

void WrappedText::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    relayout();
}

void WrappedText::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    // Both can change the width of the words or of the bar, and so where the lines break.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        relayout();
    }
}

void WrappedText::wheelEvent(QWheelEvent* e) {
    // Without a bar the base class leaves the wheel unused, and it goes on to the parent, such as
    // a scroll area around the label.
    if (scrolls()) {
        QCoreApplication::sendEvent(bar_, e);
        return;
    }
    QLabel::wheelEvent(e);
}

// ---- Areas and lines ------------------------------------------------------------------

void AreaWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // An outline one pixel wide covers one pixel more than its rectangle in each direction, so the
    // rectangle is made smaller to keep the right and lower edges inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // An invalid colour means no fill, and likewise no outline below.
    if (fill_.isValid()) {
        p.fillRect(rect(), fill_);
    }
    if (line_.isValid()) {
        p.setPen(line_);
        p.drawRect(r);
    }
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(colour_, 1));
    // The shape decides the direction: up to two pixels high is a horizontal line, up to two wide
    // a vertical one, and a larger area gets a diagonal from its upper left to its lower right.
    if (height() <= 2) {
        p.drawLine(0, 0, width() - 1, 0);
    } else if (width() <= 2) {
        p.drawLine(0, 0, 0, height() - 1);
    } else {
        p.drawLine(0, 0, width() - 1, height() - 1);
    }
}

// ---- Tab bar --------------------------------------------------------------------------

ColourTabBar::Look ColourTabBar::look(int index) const {
    // Looks are stored only up to the highest tab that was given one; tabs beyond that have the
    // default look.
    return index >= 0 && static_cast<size_t>(index) < looks_.size()
               ? looks_[static_cast<size_t>(index)]
               : Look{};
}

void ColourTabBar::setTabLook(int index, Look l) {
    if (index < 0) {
        return;
    }
    if (looks_.size() <= static_cast<size_t>(index)) {
        // Tabs passed over by the growth get default looks.
        looks_.resize(static_cast<size_t>(index) + 1);
    }
    const bool resized = looks_[static_cast<size_t>(index)].bold != l.bold;
    looks_[static_cast<size_t>(index)] = l;
    if (resized) {
        updateGeometry();
        // QTabBar caches its tab sizes; a caption change makes it measure again.
        setTabText(index, tabText(index));
    }
    update();
}

QColor ColourTabBar::tabBackground(int index) const {
    return look(index).background;
}

bool ColourTabBar::tabBold(int index) const {
    return look(index).bold;
}

int ColourTabBar::captionsWidth() const {
    int width = 0;
    for (int i = 0; i < count(); ++i) {
        // Hidden tabs take no room in the strip and are left out of the sum.
        if (isTabVisible(i)) {
            width += tabSizeHint(i).width();
        }
    }
    return width;
}

void ColourTabBar::mousePressEvent(QMouseEvent* e) {
    // A click ends a walk by keyboard, and the pending onLeave is dropped without being called.
    walked = false;
    onLeave = nullptr;
    QTabBar::mousePressEvent(e);
}

// Decides what becomes of a keyboard walk when the strip loses the focus: it is kept, handed to
// the next strip, or ended. Only leaving by Tab or Shift+Tab calls onLeave.
void ColourTabBar::focusOutEvent(QFocusEvent* e) {
    QTabBar::focusOutEvent(e);
    const bool byKeys = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        return;  // the window went to the back: the walk goes on when it comes back
    }
    // The keyboard went on into another strip or row (Ctrl+Tab, an arrow into the next row):
    // the walk goes on there.
    if (auto* next = dynamic_cast<ColourTabBar*>(QApplication::focusWidget());
        next != nullptr && next != this && walked) {
        // Flag and callback move together and are cleared here, so that one strip at a time owns
        // the walk.
        next->walked = std::exchange(walked, false);
        next->onLeave = std::exchange(onLeave, nullptr);
        return;
    }
    walked = false;
    // Taken out of the member before the call, so the callback can set a new one or move the focus
    // without being run twice.
    std::function<void()> leave = std::exchange(onLeave, nullptr);
    if (byKeys && leave) {
        leave();
    }
}

void ColourTabBar::keyPressEvent(QKeyEvent* e) {
    walked = true;
    const bool across = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right;
    // Arrow keys of the numeric pad carry the keypad modifier, so it is allowed. With another
    // modifier, or without onStep, the base class handles the key.
    if (!onStep || !across || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QTabBar::keyPressEvent(e);
        return;
    }
    // In a left-to-right layout Left gives -1 and Right gives 1; from right to left the two change
    // places, so a step follows what the user sees.
    onStep((e->key() == Qt::Key_Left) != isRightToLeft() ? -1 : 1);
}

// Leaves room for a bold caption whether or not the tab is bold now. A caption 50 wide that takes
// 56 in bold adds 6; a bold form that is narrower adds nothing.
QSize ColourTabBar::measure(int index) const {
    QSize s = QTabBar::tabSizeHint(index);
    const QString text = tabText(index);
    QFont bold = font();
    bold.setBold(true);
    s.rwidth() += std::max(
        0, QFontMetrics(bold).horizontalAdvance(text) - fontMetrics().horizontalAdvance(text));
    return s;
}

// Sizes are remembered by caption, so tabs with the same text share one entry and a renamed tab
// finds or makes its own.
QSize ColourTabBar::measured(int index) const {
    // A tab with an icon or buttons is measured with them, each time.
    if (index < 0 || index >= count() || !tabIcon(index).isNull() ||
        tabButton(index, LeftSide) != nullptr || tabButton(index, RightSide) != nullptr) {
        return measure(index);
    }
    // A remembered size is good for one shape and document mode only; when either has changed all
    // are measured afresh.
    if (Measure now{shape(), documentMode()}; !(now == measure_)) {
        sizes_.clear();
        measure_ = now;
    }
    const QString text = tabText(index);
    if (const auto known = sizes_.constFind(text); known != sizes_.constEnd()) {
        return *known;
    }
    const QSize s = measure(index);
    sizes_.insert(text, s);
    return s;
}

QSize ColourTabBar::tabSizeHint(int index) const {
    return measured(index);
}

void ColourTabBar::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // Cleared before the base class runs, because that lays the tabs out again and would
        // otherwise be given sizes of the old font or style.
        sizes_.clear();
    }
    QTabBar::changeEvent(e);
}

void ColourTabBar::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) {
            continue;
        }
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        // A disabled tab looks disabled: the window's colours mark the tabs in use only.
        const bool enabled = isTabEnabled(i);
        // Of a disabled tab's look only the weight is kept; its colours come from the palette's
        // disabled group.
        const Look l = enabled ? look(i) : Look{QColor(), QColor(), look(i).bold};
        if (!enabled) {
            opt.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        // Which of the two roles the tab is drawn from depends on the style, so both are set.
        if (l.background.isValid()) {
            opt.palette.setColor(QPalette::Button, l.background);
            opt.palette.setColor(QPalette::Window, l.background);
        }
        if (l.text.isValid()) {
            opt.palette.setColor(QPalette::WindowText, l.text);
            opt.palette.setColor(QPalette::ButtonText, l.text);
        }
        p.drawControl(QStyle::CE_TabBarTabShape, opt);
        if (l.background.isValid()) {
            // Laid over the shape for styles that do not take the colour from the palette, with a
            // border left free. It has to come before the caption, which it would cover.
            p.fillRect(opt.rect.adjusted(3, 3, -3, -1), l.background);
        }
        if (l.bold) {
            QFont f = font();
            f.setBold(true);
            p.setFont(f);
        } else {
            // The painter keeps its font from tab to tab, so the bold of an earlier one has to be
            // undone.
            p.setFont(font());
        }
        p.drawControl(QStyle::CE_TabBarTabLabel, opt);
        // A coloured tab hides the style's own mark: the current one shows it can be seen.
        if (hasFocus() && i == currentIndex()) {
            drawFocusMark(&p, opt.rect, palette());
        }
    }
}

// ---- List header ----------------------------------------------------------------------

void GroupHeader::setGroups(std::vector<win::ListGroup> groups) {
    groups_ = std::move(groups);
    // The header is taller with groups than without, so its height must be asked for again.
    updateGeometry();
    viewport()->update();
}

const win::ListGroup* GroupHeader::groupOf(int column) const {
    for (const win::ListGroup& g : groups_) {
        // Columns count from 0 here and from 1 in the group: a group with first column 3 and 2
        // columns holds columns 2 and 3. The first group that matches is taken, and the pointer
        // lasts until the groups are replaced.
        if (column + 1 >= g.firstColumn && column + 1 < g.firstColumn + g.columns) {
            return &g;
        }
    }
    return nullptr;
}

int GroupHeader::groupWidth(const win::ListGroup& g) const {
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return fontMetrics().horizontalAdvance(QString::fromStdString(g.heading)) + 4 * margin;
}

QSize GroupHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (hasGroups()) {
        // The same height as the band in paintSection; the two must stay equal, or the column
        // headings lose or gain room.
        s.rheight() += fontMetrics().height() + 4;
    }
    return s;
}

void GroupHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!hasGroups()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int band = fontMetrics().height() + 4;
    QRect lower = rect;
    // Only the upper edge moves, so the ordinary heading is drawn in what is left under the band.
    lower.setTop(rect.top() + band);
    QHeaderView::paintSection(painter, lower, logicalIndex);

    // The group band: each column paints its slice of the group's whole rectangle, so the
    // heading reads across the group.
    const win::ListGroup* g = groupOf(logicalIndex);
    QRect upper(rect.left(), rect.top(), rect.width(), band);
    painter->save();
    painter->setClipRect(upper);
    QRect whole = upper;
    if (g != nullptr) {
        const int first = g->firstColumn - 1;
        // A group that reaches past the last column ends there: first column 2 with 3 columns, in
        // a list of three, covers columns 1 and 2 counted from 0.
        const int last = std::min(first + g->columns - 1, count() - 1);
        whole.setLeft(sectionViewportPosition(first));
        // Less one because QRect counts its right edge in: a last section at 100 with a size of 50
        // ends at 149.
        whole.setRight(sectionViewportPosition(last) + sectionSize(last) - 1);
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = whole;
    opt.section = logicalIndex;
    // A column outside the groups still gets an empty header piece, so the band runs on without a
    // gap.
    opt.text = g != nullptr ? QString::fromStdString(g->heading) : QString();
    opt.textAlignment = Qt::AlignCenter;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

// ---- List model -----------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children: for a valid parent both counts are zero, which keeps the list flat in
    // a tree view.
    return parent.isValid() ? 0 : rows_;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto& cols = window_->format(list_).columns;
    const size_t at = static_cast<size_t>(index.column());
    if (at >= lines_.columns.size()) {
        return {};
    }
    // The view's columns are places in lines_, whose entries are column numbers of the format,
    // counted from 1 as the window's rows are. If the first entry is 2, the view's first cell
    // reads row 1, column 2.
    const int column = lines_.columns[at];
    const size_t row = static_cast<size_t>(index.row() + 1);
    // The format is read now, but lines_ dates from the last formatChanged; a column that has gone
    // since then yields nothing.
    if (column > static_cast<int>(cols.size())) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The row edited in place shows what the user has typed so far.
            if (index.row() + 1 == editRow_ && static_cast<size_t>(column) <= edits_.size()) {
                return QString::fromStdString(edits_[static_cast<size_t>(column - 1)]);
            }
            return QString::fromStdString(window_->cell(list_, row, column));
        case Qt::TextAlignmentRole:
            return static_cast<int>(qtAlign(cols[static_cast<size_t>(column - 1)].align) |
                                    Qt::AlignVCenter);
        case kRowLinesRole:
            // Tells the delegate how many text lines the row has.
            return lines_.lines;
        case kFirstLineRole:
            // Zero means that no other column's text stands above this one.
            return lines_.over[at] != 0 ? QVariant(QString::fromStdString(
                                              window_->cell(list_, row, lines_.over[at])))
                                        : QVariant();
        default:
            break;
    }
    const win::ListStyle* style = window_->cellStyle(list_, row, column);
    // Without a style of its own the cell gets the view's defaults.
    return style != nullptr ? styleData(*style, role) : QVariant();
}

QVariant ListModel::styleData(const win::ListStyle& style, int role) const {
    // The view is expected as the model's parent and lends its palette and font. The class is
    // named because the table model has a parent(index) that hides the plain one.
    const auto* view = qobject_cast<const QWidget*>(QObject::parent());
    const QPalette pal = view != nullptr ? view->palette() : QPalette();
    const auto colour = [&](win::Colour c) {
        const QColor q = qcolour(c, pal);
        // An empty value, not an invalid colour, makes the view fall back on its own.
        return q.isValid() ? QVariant(q) : QVariant();
    };
    switch (role) {
        case Qt::ForegroundRole:
            return colour(style.text);
        case Qt::BackgroundRole:
            return colour(style.background);
        case kSelectedTextRole:
            return colour(style.selectedText);
        case kSelectedBackgroundRole:
            return colour(style.selectedBackground);
        case Qt::FontRole:
            if (style.font == win::Font()) {
                return {};
            }
            return qfont(style.font, view != nullptr ? view->font() : QFont());
        default:
            return {};
    }
}

// Cells of one line are left to the base class. In taller rows the cell's own text goes on the
// last line and the text of the column above it, if there is one, on the first.
void StyledCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // A model that does not know the role gives 0, which counts as one line.
    const int lines = std::max(1, index.data(kRowLinesRole).toInt());
    if (lines == 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* view = opt.widget;
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    const QString text = opt.text;
    // With the text taken out, the style draws only the rest of the cell, and the texts follow at
    // their own lines.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);  // background, selection
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int line = opt.rect.height() / lines;
    const QRect first(opt.rect.left() + margin, opt.rect.top(), opt.rect.width() - 2 * margin,
                      line);
    // In a cell 40 high with two lines, the first covers 0 to 19 and the last starts at 39 + 1 -
    // 20 = 20. With three lines the middle one stays empty.
    const QRect last(first.left(), opt.rect.bottom() + 1 - line, first.width(), line);
    // initStyleOption has already put the cell's own selection colour into the palette, so the
    // role is enough here.
    const QPalette::ColorRole ink =
        (opt.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setFont(opt.font);
    style->drawItemText(painter, last, static_cast<int>(opt.displayAlignment), opt.palette, true,
                        text, ink);
    if (const QString over = index.data(kFirstLineRole).toString(); !over.isEmpty()) {
        style->drawItemText(painter, first, Qt::AlignLeft | Qt::AlignVCenter, opt.palette, true,
                            over, ink);
    }
    painter->restore();
}

namespace {

// A cell's text without the leader of dots that follows it ("005 . . . ." in a chart): the
// leader fills whatever its column has and asks no room of its own. Fewer than two dots are
// the text's own ("Misc.").
QString withoutLeader(const QString& text) {
    qsizetype end = text.size();
    int dots = 0;
    // Spaces are passed over but not counted. "005 . . . ." has four dots and becomes "005", while
    // "Misc." has one and is returned whole.
    while (end > 0 && (text[end - 1] == u'.' || text[end - 1] == u' ')) {
        dots += text[end - 1] == u'.' ? 1 : 0;
        --end;
    }
    return dots >= 2 ? text.left(end) : text;
}

}  // namespace

QSize StyledCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (const QString bare = withoutLeader(opt.text); bare.size() != opt.text.size()) {
        // Only the leader's share is taken off, so the margins in the base width remain: a hint of
        // 100 with a text of 90, or 25 without its leader, becomes 35.
        s.setWidth(s.width() - opt.fontMetrics.horizontalAdvance(opt.text) +
                   opt.fontMetrics.horizontalAdvance(bare));
    }
    const int lines = std::max(1, index.data(kRowLinesRole).toInt());
    if (lines > 1) {
        // The base height already holds one line: 24 with a font height of 16 makes 40 for two
        // lines.
        s.setHeight(s.height() + (lines - 1) * option.fontMetrics.height());
    }
    return s;
}

QWidget* StyledCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    // Remembered so that ListView::dropEditor can close the editor from outside; closeEditor makes
    // the delegate forget it.
    editor_ = QStyledItemDelegate::createEditor(parent, option, index);
    return editor_;
}

// The base class calls this for its own painting as well, so the cell's selection colours also
// reach rows of one line.
void StyledCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (const QVariant c = index.data(kSelectedTextRole); c.isValid()) {
        option->palette.setColor(QPalette::HighlightedText, c.value<QColor>());
    }
    if (const QVariant c = index.data(kSelectedBackgroundRole); c.isValid()) {
        option->palette.setColor(QPalette::Highlight, c.value<QColor>());
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) {
        return {};
    }
    const auto& cols = window_->format(list_).columns;
    // Sections are mapped to format columns in the same way as in data(), so headings and cells
    // stay together.
    if (section < 0 || section >= static_cast<int>(lines_.columns.size())) {
        return {};
    }
    const int column = lines_.columns[static_cast<size_t>(section)];
    if (column > static_cast<int>(cols.size())) {
        return {};
    }
    const win::ListColumn& c = cols[static_cast<size_t>(column - 1)];
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(c.heading);
    }
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(qtAlign(c.headingAlign) | Qt::AlignVCenter);
    }
    return {};
}

// Zero stands for no column, which cannot be mistaken for a real one because format columns count
// from 1.
int ListModel::formatColumn(const QModelIndex& index) const {
    const size_t at = static_cast<size_t>(index.column());
    return index.isValid() && at < lines_.columns.size() ? lines_.columns[at] : 0;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int column = formatColumn(index);
    const auto& cols = window_->format(list_).columns;
    // Only the row being edited can be changed, and in it only the columns bound to a field.
    if (column != 0 && index.row() + 1 == editRow_ && column <= static_cast<int>(cols.size()) &&
        cols[static_cast<size_t>(column - 1)].field != 0) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int column = formatColumn(index);
    if (role != Qt::EditRole || column == 0 || index.row() + 1 != editRow_ ||
        static_cast<size_t>(column) > edits_.size()) {
        return false;
    }
    // The text goes into the edit buffer only; the window's own cell is not written here.
    edits_[static_cast<size_t>(column - 1)] = value.toString().toStdString();
    emit dataChanged(index, index);
    return true;
}

// Starts editing a row, counted from 1; a number outside the list ends the edit. The buffer is
// filled with every column of the format, so that it can be indexed by column number.
void ListModel::editRow(int row) {
    const int was = editRow_;
    editRow_ = row >= 1 && row <= rows_ ? row : 0;
    edits_.clear();
    if (editRow_ != 0) {
        const int columns = static_cast<int>(window_->format(list_).columns.size());
        for (int c = 1; c <= columns; ++c) {
            const QString shown =
                QString::fromStdString(window_->cell(list_, static_cast<size_t>(editRow_), c));
            // Blanks around a cell's text are for show and are not put before the user.
            edits_.push_back(shown.trimmed().toStdString());
        }
    }
    // The old row has to show the window's texts again and the new one its buffer. The old row may
    // no longer exist, hence the check against the count.
    for (const int r : {was, editRow_}) {
        if (r != 0 && r <= rows_) {
            rowDataChanged(r - 1, r - 1);
        }
    }
}

// Takes rows counted from 0, both ends included. An empty range such as 0 to -1 is ignored, and
// callers rely on that.
void ListModel::rowDataChanged(int first, int last) {
    if (first <= last && columns_ > 0) {
        emit dataChanged(index(first, 0), index(last, columns_ - 1));
    }
}

void ListModel::formatChanged() {
    beginResetModel();
    // Layout and counts change together between begin and end of the reset, so a view does not see
    // new columns with old rows.
    lines_ = win::rowLines(window_->format(list_));
    columns_ = static_cast<int>(lines_.columns.size());
    rows_ = static_cast<int>(window_->rows(list_));
    endResetModel();
}

void ListModel::rowsChanged() {
    const int rows = static_cast<int>(window_->rows(list_));
    // A new count resets the model, which makes the view drop its current cell and selection; with
    // the same count the cells are only announced as changed.
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        // The edited row has fallen off the end, so its buffer goes with it.
        if (editRow_ > rows_) {
            editRow_ = 0;
            edits_.clear();
        }
        endResetModel();
        return;
    }
    // The row edited in place keeps the user's texts (and its editor) until the edit ends.
    if (editRow_ == 0) {
        rowDataChanged(0, rows_ - 1);
    } else {
        // With row 3 being edited, rows 0 to 1 and 3 onward are announced, counted from 0, and row
        // 2 is passed over.
        rowDataChanged(0, editRow_ - 2);
        rowDataChanged(editRow_, rows_ - 1);
    }
}

// ---- List view ------------------------------------------------------------------------

bool ListView::viewportEvent(QEvent* event) {
    // The base class goes first, so the callback finds the view already adjusted to its new size.
    const bool taken = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Resize && onViewportResize) {
        onViewportResize();
    }
    return taken;
}

void ListView::editCell(const QModelIndex& index) {
    // closeEditor reads its place from the current cell, so the edited cell has to be the current
    // one.
    setCurrentIndex(index);
    edit(index);
}

// Closes the open editor without moving to another cell and without reporting an end of the edit,
// both of which dropping_ holds back in closeEditor.
void ListView::dropEditor() {
    auto* d = dynamic_cast<StyledCellDelegate*>(itemDelegate());
    if (d == nullptr || d->openEditor() == nullptr) {
        return;
    }
    dropping_ = true;
    closeEditor(d->openEditor(), QAbstractItemDelegate::NoHint);
    dropping_ = false;
}

// Ends or moves the edit in a row. Tab and Shift+Tab look for the next editable cell in their
// direction; when there is none, or the editor closes for another reason, onEditEnd is told.
void ListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    using Hint = QAbstractItemDelegate::EndEditHint;
    const QModelIndex at = currentIndex();
    // Closed where it stands: the row's own columns are the only ones to go on to.
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (auto* d = dynamic_cast<StyledCellDelegate*>(itemDelegate())) {
        // The view disposes of the closed editor, so the delegate must not keep pointing at it.
        d->forgetEditor();
    }
    if (dropping_) {
        return;
    }
    if (hint == Hint::EditNextItem || hint == Hint::EditPreviousItem) {
        const int step = hint == Hint::EditNextItem ? 1 : -1;
        // With columns 1 and 4 editable, Tab in column 1 passes over 2 and 3 and opens 4; Tab in 4
        // runs off the end and finishes the edit.
        for (int c = at.column() + step; c >= 0 && c < model()->columnCount(); c += step) {
            const QModelIndex next = model()->index(at.row(), c);
            if ((model()->flags(next) & Qt::ItemIsEditable) != 0) {
                // Opened once the closed editor has let the focus go, or its focus-out would
                // end the edit.
                QTimer::singleShot(0, this, [this, cell = QPersistentModelIndex(next)] {
                    // The model may be reset before the timer fires; the persistent index is then
                    // invalid and nothing is opened.
                    if (cell.isValid()) {
                        editCell(cell);
                    }
                });
                return;
            }
        }
    }
    if (onEditEnd) {
        // False only when the edit was abandoned, as with Escape.
        onEditEnd(hint != Hint::RevertModelCache);
    }
}

void SpinEdit::focusInEvent(QFocusEvent* e) {
    QAbstractSpinBox::focusInEvent(e);
    // A click puts the cursor where the user pointed, and a closing menu gives back the selection
    // it found, so neither selects everything.
    if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason) {
        selectAll();
    }
}

void SpinEdit::keyPressEvent(QKeyEvent* e) {
    // Both Enter keys bypass the base class and are finished here.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        QAbstractSpinBox::keyPressEvent(e);
        return;
    }
    selectAll();
    e->ignore();  // the window's own Enter (its default button) follows
    emit editingFinished();
}

// While hints are held the page answers with them instead of its layout's, so changes to its
// content do not move what is around it.
void Page::holdHints(const PageHints& hints) {
    held_ = hints;
    updateGeometry();
}

void Page::releaseHints() {
    // Without held hints nothing changes, and the surrounding layout is spared a pass.
    if (held_) {
        held_.reset();
        updateGeometry();
    }
}

QSize Page::sizeHint() const {
    return held_ ? held_->hint : QWidget::sizeHint();
}

QSize Page::minimumSizeHint() const {
    return held_ ? held_->least : QWidget::minimumSizeHint();
}

void DropList::showPopup() {
    // Ahead of the list's own handling, which closes it on the question.
    view()->installEventFilter(this);
    QComboBox::showPopup();
}

void DropList::hidePopup() {
    QComboBox::hidePopup();
    // The key that closed the list is delivered right after, in the handling of the same event.
    justClosed_ = true;
    // A timer of zero fires once control is back in the event loop, so the flag outlives the
    // current event but does not swallow a later Enter.
    QTimer::singleShot(0, this, [this] { justClosed_ = false; });
}

namespace {

bool isEnter(const QKeyEvent& e) {
    return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

}  // namespace

bool DropList::event(QEvent* e) {
    // Asked again for the key that closed the list (a key sent by the program, not the window
    // system), the list keeps it from the window's shortcuts too.
    if (e->type() == QEvent::ShortcutOverride && justClosed_ &&
        isEnter(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QComboBox::event(e);
}

bool DropList::eventFilter(QObject* watched, QEvent* e) {
    if (watched == view() && e->type() == QEvent::ShortcutOverride && view()->isVisible()) {
        e->accept();  // the open list takes the key (Enter, Escape): no shortcut of the window
    }
    // The base class still gets the event; accepting it above only keeps the window's shortcuts
    // from taking the key.
    return QComboBox::eventFilter(watched, e);
}

void DropList::keyPressEvent(QKeyEvent* e) {
    // The flag is cleared by the Enter it swallows, so a second Enter acts normally. Other keys
    // leave it alone, because the exchange is not reached for them.
    if (isEnter(*e) && std::exchange(justClosed_, false)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

}  // namespace qm::qtui::detail
