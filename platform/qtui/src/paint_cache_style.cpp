#include "platform/qtui/src/paint_cache_style.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>
#include <functional>
#include <optional>

namespace qm::qtui::detail {

namespace {

// Rows of a picture copied at once: fewer than Qt hands to its thread pool.
constexpr int kBand = 64;
// Spans of one fill that Qt's raster painter keeps on the calling thread.
constexpr int kMostSpans = 95;
// Room for the pictures of a window's sheets (a frame of 800 by 400 pixels takes 1.3 MB) in
// every state they are drawn in, besides what Qt keeps: with Qt's 10 MB they pushed one
// another out and were drawn anew at every repaint.
constexpr int kCacheKiB = 40 * 1024;

QString rectKey(const QRect& r) {
    return QStringLiteral("%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The colours the style draws with, by value: a window that sets a colour of its own gives
// its children a new palette of the same colours every time.
QString coloursKey(const QPalette& palette) {
    QString key;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        key += QString::number(palette.color(static_cast<QPalette::ColorRole>(role)).rgba(), 36);
        key += ':';
    }
    return key;
}

// What every kept picture shows: the element, its place, state, direction and colours, and
// the device's pixel ratio.
QString commonKey(const char* element, const QStyleOption& o, qreal ratio) {
    return QStringLiteral("qm-%1-%2-%3-%4-%5-%6")
        .arg(QLatin1String(element), rectKey(o.rect))
        .arg(static_cast<int>(o.state))
        .arg(static_cast<int>(o.direction))
        .arg(coloursKey(o.palette))
        .arg(ratio);
}

QString sliderKey(const QStyleOptionSlider& o, qreal ratio) {
    return commonKey("scrollbar", o, ratio) + QStringLiteral("-%1-%2:%3-%4:%5-%6-%7-%8-%9-%10")
                                                  .arg(static_cast<int>(o.orientation))
                                                  .arg(o.minimum)
                                                  .arg(o.maximum)
                                                  .arg(o.sliderPosition)
                                                  .arg(o.sliderValue)
                                                  .arg(o.pageStep)
                                                  .arg(o.singleStep)
                                                  .arg(o.upsideDown ? 1 : 0)
                                                  .arg(static_cast<int>(o.subControls))
                                                  .arg(static_cast<int>(o.activeSubControls));
}

QString tabFrameKey(const QStyleOptionTabWidgetFrame& o, qreal ratio) {
    return commonKey("tabframe", o, ratio) +
           QStringLiteral("-%1-%2-%3-%4-%5-%6-%7-%8")
               .arg(static_cast<int>(o.shape))
               .arg(o.lineWidth)
               .arg(o.midLineWidth)
               .arg(rectKey(o.tabBarRect), rectKey(o.selectedTabRect))
               .arg(QStringLiteral("%1x%2").arg(o.tabBarSize.width()).arg(o.tabBarSize.height()))
               .arg(QStringLiteral("%1x%2")
                        .arg(o.leftCornerWidgetSize.width())
                        .arg(o.leftCornerWidgetSize.height()))
               .arg(QStringLiteral("%1x%2")
                        .arg(o.rightCornerWidgetSize.width())
                        .arg(o.rightCornerWidgetSize.height()));
}

// A group's frame, which the platform draws from tiles of its own picture, stretched down
// the frame's sides in one fill.
QString groupFrameKey(const QStyleOptionFrame& o, qreal ratio) {
    return commonKey("groupframe", o, ratio) + QStringLiteral("-%1-%2-%3-%4")
                                                   .arg(o.lineWidth)
                                                   .arg(o.midLineWidth)
                                                   .arg(static_cast<int>(o.features))
                                                   .arg(static_cast<int>(o.frameShape));
}

// At most as many pieces on one row as the paint region and the painter's clip have pieces
// where rect lies.
int piecesPerRow(QPainter& painter, const QRect& rect) {
    int pieces = 1;
    if (const QPaintEngine* engine = painter.paintEngine(); engine != nullptr) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty()) {
            pieces *= std::max(
                1, static_cast<int>(
                       system.intersected(painter.deviceTransform().mapRect(rect)).rectCount()));
        }
    }
    if (painter.hasClipping()) {
        pieces *= std::max(1, static_cast<int>(painter.clipRegion().intersected(rect).rectCount()));
    }
    return pieces;
}

// Draws what `draw` paints into rect from the picture kept under the key, made first when
// there is none.
template <class Draw>
void fromPicture(QPainter* painter, const QRect& rect, qreal ratio, const QString& key, Draw draw) {
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.translate(-rect.topLeft());
        draw(&p);
        p.end();
        QPixmapCache::insert(key, picture);
    }
    // In bands: a copy onto a paint region that is not one rectangle is filled row by row,
    // a span for each piece of the region on the row, so a band has fewer rows the more pieces
    // a row may have.
    const int band = std::max(1, std::min(kBand, kMostSpans / piecesPerRow(*painter, rect)));
    for (int y = 0; y < rect.height(); y += band) {
        const int h = std::min(band, rect.height() - y);
        painter->drawPixmap(QRectF(rect.x(), rect.y() + y, rect.width(), h), picture,
                            QRectF(0, y * ratio, rect.width() * ratio, h * ratio));
    }
}

// An icon that the style makes when it is first used, and that then is that icon.
class LaterIconEngine : public QIconEngine {
  public:
    explicit LaterIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString iconName() override { return icon().name(); }
    QString key() const override { return QStringLiteral("qm-later"); }
    QIconEngine* clone() const override { return new LaterIconEngine(*this); }

  private:
    const QIcon& icon() {
        if (!icon_) {
            icon_ = make_();
        }
        return *icon_;
    }

    std::function<QIcon()> make_;
    std::optional<QIcon> icon_;
};

bool kept(const QStyleOption* option, const QPainter* painter) {
    return option != nullptr && painter != nullptr && painter->device() != nullptr &&
           std::max(option->rect.height(), option->rect.width()) >= PaintCacheStyle::kKeptFrom;
}

}  // namespace

PaintCacheStyle::PaintCacheStyle(const QString& base) : QProxyStyle(base) {}

void PaintCacheStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || slider == nullptr || !kept(option, painter)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // A flat tool button (a shell's) shows that it has the keyboard: Space presses it.
        if (control == CC_ToolButton && (option->state & State_HasFocus) != 0) {
            drawFocusMark(painter, option->rect, option->palette);
        }
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    fromPicture(painter, option->rect, ratio, sliderKey(*slider, ratio),
                [&](QPainter* p) { QProxyStyle::drawComplexControl(control, option, p, widget); });
}

void drawFocusMark(QPainter* painter, const QRect& rect, const QPalette& palette) {
    painter->save();
    QPen pen(palette.color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(2, 2, -2, -2));
    painter->restore();
}

void PaintCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    QString key;
    const qreal ratio = painter != nullptr && painter->device() != nullptr
                            ? painter->device()->devicePixelRatio()
                            : 1;
    if (const auto* tabs = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
        element == PE_FrameTabWidget && tabs != nullptr) {
        key = tabFrameKey(*tabs, ratio);
    } else if (const auto* box = qstyleoption_cast<const QStyleOptionFrame*>(option);
               element == PE_FrameGroupBox && box != nullptr) {
        key = groupFrameKey(*box, ratio);
    }
    if (key.isEmpty() || !kept(option, painter)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    fromPicture(painter, option->rect, ratio, key,
                [&](QPainter* p) { QProxyStyle::drawPrimitive(element, option, p, widget); });
}

QIcon PaintCacheStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
    if (option != nullptr) {
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    const QPointer<const PaintCacheStyle> style(this);
    const QPointer<const QWidget> from(widget);
    return QIcon(new LaterIconEngine([style, from, standardIcon] {
        return style != nullptr ? style->QProxyStyle::standardIcon(standardIcon, nullptr, from)
                                : QIcon();
    }));
}

void useDesktopStyle() {
    if (dynamic_cast<PaintCacheStyle*>(QApplication::style()) == nullptr) {
        QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), kCacheKiB));
        QApplication::setStyle(new PaintCacheStyle(QApplication::style()->name()));
    }
}

}  // namespace qm::qtui::detail
