#include "platform/qtui/src/paint_cache_style.hpp"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOptionSlider>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

namespace qm::qtui::detail {

namespace {

// Rows of a picture copied at once: fewer than Qt hands to its thread pool.
constexpr int kBand = 64;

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
    // In bands: a copy onto a paint region that is not one rectangle is filled row by row.
    for (int y = 0; y < rect.height(); y += kBand) {
        const int h = std::min(kBand, rect.height() - y);
        painter->drawPixmap(QRectF(rect.x(), rect.y() + y, rect.width(), h), picture,
                            QRectF(0, y * ratio, rect.width() * ratio, h * ratio));
    }
}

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
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    fromPicture(painter, option->rect, ratio, sliderKey(*slider, ratio),
                [&](QPainter* p) { QProxyStyle::drawComplexControl(control, option, p, widget); });
}

void PaintCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
    if (element != PE_FrameTabWidget || frame == nullptr || !kept(option, painter)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    fromPicture(painter, option->rect, ratio, tabFrameKey(*frame, ratio),
                [&](QPainter* p) { QProxyStyle::drawPrimitive(element, option, p, widget); });
}

void useDesktopStyle() {
    if (dynamic_cast<PaintCacheStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new PaintCacheStyle(QApplication::style()->name()));
    }
}

}  // namespace qm::qtui::detail
