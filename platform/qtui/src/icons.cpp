/*
 * Turns an icon name into a QIcon that is drawn by code rather than loaded from an image. An empty
 * name gives a null icon and the program icon's name gives the application's window icon; other
 * names are reduced by keyOf and looked up in one shared table of painters. A match is wrapped in
 * a PaintedIcon, which runs the painter when Qt asks its engine to paint. Painters draw in a
 * square from 0 to side and give places as fractions of it.
 */
#include "platform/qtui/icons.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>
#include <string>

#include "platform/window/control.hpp"

namespace qm::qtui {

namespace {

// "Classes\Calendar\Left2.gif" -> "left2".
std::string keyOf(std::string_view name) {
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    // Searched only after the folders are gone, so a dot in a folder's name cannot cut the key:
    // "a.b\Left" gives "left".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        name = name.substr(0, dot);
    }
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

// Draws at whatever size the button asks for, so the icons stay sharp at any scale.
class PaintedIcon final : public QIconEngine {
  public:
    explicit PaintedIcon(IconPainter p) : painter_(std::move(p)) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The largest centred square: a 32 x 20 rect gives side 20, shifted 6 to the right.
        const int side = std::min(rect.width(), rect.height());
        // Keeps the shift, the opacity and the painter's pen and brush from leaking into the
        // caller's later drawing.
        p->save();
        p->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        p->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled) {
            p->setOpacity(0.35);
        }
        painter_(*p, side);
        p->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new QPixmap holds undefined pixels, and the painters leave parts of the square
        // untouched.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new PaintedIcon(painter_); }

  private:
    IconPainter painter_;
};

const QColor kArrow(30, 90, 170);
const QColor kArrowEdge(15, 50, 110);

// A triangle pointing left (dir -1) or right (dir +1), its tip at x (fractions of the side).
void arrow(QPainter& p, int side, double tip, int dir) {
    const double s = side;
    // The base lies behind the tip: tip 0.22 with dir -1 puts it at 0.64, tip 0.78 with dir +1 at
    // 0.36.
    const double base = tip - dir * 0.42;
    QPainterPath path;
    path.moveTo(tip * s, 0.5 * s);
    path.lineTo(base * s, 0.14 * s);
    path.lineTo(base * s, 0.86 * s);
    path.closeSubpath();
    p.setPen(QPen(kArrowEdge, std::max(1.0, s / 16)));
    p.setBrush(kArrow);
    p.drawPath(path);
}

void today(QPainter& p, int side) {
    const double s = side;
    const QRectF page(0.12 * s, 0.14 * s, 0.76 * s, 0.74 * s);
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, s / 16)));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.fillRect(QRectF(page.left(), page.top(), page.width(), 0.2 * s), QColor(200, 40, 40));
    p.setBrush(kArrow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0.5 * s, 0.6 * s), 0.13 * s, 0.13 * s);
}

void check(QPainter& p, int side) {
    const double s = side;
    QPainterPath path;
    path.moveTo(0.15 * s, 0.55 * s);
    path.lineTo(0.4 * s, 0.8 * s);
    path.lineTo(0.86 * s, 0.22 * s);
    p.setPen(QPen(QColor(20, 140, 40), 0.16 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void cross(QPainter& p, int side) {
    const double s = side;
    p.setPen(QPen(QColor(200, 30, 30), 0.16 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0.22 * s, 0.22 * s), QPointF(0.78 * s, 0.78 * s));
    p.drawLine(QPointF(0.78 * s, 0.22 * s), QPointF(0.22 * s, 0.78 * s));
}

// Filled once, read only afterwards, so threads need no lock to find an icon.
struct Registry {
    std::map<std::string, IconPainter> painters{
        {"left", [](QPainter& p, int s) { arrow(p, s, 0.22, -1); }},
        {"left2",
         [](QPainter& p, int s) {
             // Bases fall at 0.48 and 0.92, so the first arrow ends just before the second one's
             // tip at 0.5.
             arrow(p, s, 0.06, -1);
             arrow(p, s, 0.5, -1);
         }},
        {"right", [](QPainter& p, int s) { arrow(p, s, 0.78, +1); }},
        {"right2",
         [](QPainter& p, int s) {
             arrow(p, s, 0.5, +1);
             arrow(p, s, 0.94, +1);
         }},
        {"today", today},
        {"select", check},
        {"cancel", cross},
    };
};

const Registry& registry() {
    // Built on the first call; C++ makes other threads wait until that is done.
    static const Registry r;
    return r;
}

}  // namespace

QIcon icon(std::string_view name) {
    if (name.empty()) {
        return {};
    }
    if (name == win::kProgramIcon) {
        return QApplication::windowIcon();
    }
    const Registry& r = registry();
    const auto it = r.painters.find(keyOf(name));
    // An unknown name gives a null icon; otherwise the QIcon owns and deletes the engine.
    return it == r.painters.end() ? QIcon() : QIcon(new PaintedIcon(it->second));
}

}  // namespace qm::qtui
