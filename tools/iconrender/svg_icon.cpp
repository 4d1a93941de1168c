/*
 * Draws a small part of SVG, rectangles and straight-line paths, into a square transparent image.
 * renderSvgIcon walks the XML in document order, so later shapes cover earlier ones; the svg
 * element must come first because its viewBox sets the scale for them. Each shape gets its style
 * from styleOf, path data goes through pathOf, and draw paints the result. An unknown element,
 * path command, colour or line cap ends the work with a text in error and no image, rather than an
 * icon with parts left out.
 */
#include "tools/iconrender/svg_icon.hpp"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qm::tools {

namespace {

struct Style {
    QString fill = QStringLiteral("black");  // SVG's default fill
    QString stroke = QStringLiteral("none");
    double strokeWidth = 1.0;
    Qt::PenCapStyle cap = Qt::FlatCap;
};

// A missing or empty attribute yields the fallback and counts as success. False means text that is
// not a plain number, such as "12px".
bool number(const QXmlStreamAttributes& a, const char* name, double& out, double fallback) {
    const QString text = a.value(QLatin1String(name)).toString();
    if (text.isEmpty()) {
        out = fallback;
        return true;
    }
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

// Reads the element's own attributes only; fill or stroke set on the svg element is not passed
// down.
std::optional<Style> styleOf(const QXmlStreamAttributes& a, QString& error) {
    Style s;
    if (a.hasAttribute(QLatin1String("fill"))) {
        s.fill = a.value(QLatin1String("fill")).toString();
    }
    if (a.hasAttribute(QLatin1String("stroke"))) {
        s.stroke = a.value(QLatin1String("stroke")).toString();
    }
    if (!number(a, "stroke-width", s.strokeWidth, 1.0)) {
        error = QStringLiteral("a stroke width that is not a number");
        return std::nullopt;
    }
    const QString cap = a.value(QLatin1String("stroke-linecap")).toString();
    if (cap == QLatin1String("round")) {
        s.cap = Qt::RoundCap;
    } else if (cap == QLatin1String("square")) {
        s.cap = Qt::SquareCap;
    } else if (!cap.isEmpty() && cap != QLatin1String("butt")) {
        error = QStringLiteral("line cap ") + cap;
        return std::nullopt;
    }
    // "none" is let through first because it is no colour name; draw relies on this check when it
    // builds its colours.
    for (const QString* colour : {&s.fill, &s.stroke}) {
        if (*colour != QLatin1String("none") && !QColor::isValidColorName(*colour)) {
            error = QStringLiteral("colour ") + *colour;
            return std::nullopt;
        }
    }
    return s;
}

// "M x y L x y ... Z": absolute moves and lines, the command letter repeated or implied.
std::optional<QPainterPath> pathOf(const QString& d, QString& error) {
    // Signs and dots can part numbers without a blank: "10-5" gives 10 and -5, "1.5.5" gives 1.5
    // and .5.
    static const QRegularExpression token(QStringLiteral("[MLZmlz]|-?[0-9]*\\.?[0-9]+"));
    QPainterPath path;
    QChar command;
    double x = 0;
    bool haveX = false;  // a coordinate waits for its partner
    auto it = token.globalMatch(d);
    QString rest = d;
    // "M 1 2 3 4 Z" moves to (1,2), draws a line to (3,4) and closes the figure.
    while (it.hasNext()) {
        const QString t = it.next().captured();
        if (t[0].isLetter()) {
            if (t[0].isLower()) {
                error = QStringLiteral("relative path command ") + t;
                return std::nullopt;
            }
            command = t[0];
            if (command == QLatin1Char('Z')) {
                path.closeSubpath();
            }
            continue;
        }
        // Catches numbers before the first command, where command is still null, and numbers after
        // a Z.
        if (command != QLatin1Char('M') && command != QLatin1Char('L')) {
            error = QStringLiteral("a number outside a move or line in \"") + d + "\"";
            return std::nullopt;
        }
        if (!haveX) {
            x = t.toDouble();
            haveX = true;
            continue;
        }
        const QPointF p(x, t.toDouble());
        haveX = false;
        if (command == QLatin1Char('M')) {
            path.moveTo(p);
            command = QLatin1Char('L');  // further pairs after a move are lines
        } else {
            path.lineTo(p);
        }
    }
    // Nothing but commands, numbers, commas and blanks may stand in the data.
    rest.remove(token);
    // The loop above steps over what the pattern does not match: in "M 0 0 C 1 1" it would take
    // the last pair as a line. The C is still left here and refuses the data, as does an x without
    // its y.
    rest.remove(QRegularExpression(QStringLiteral("[\\s,]")));
    if (!rest.isEmpty() || haveX) {
        error = QStringLiteral("path data this reader does not draw: \"") + d + "\"";
        return std::nullopt;
    }
    return path;
}

void draw(QPainter& p, const QPainterPath& shape, const Style& s) {
    p.setBrush(s.fill == QLatin1String("none") ? QBrush(Qt::NoBrush) : QBrush(QColor(s.fill)));
    if (s.stroke == QLatin1String("none")) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen{QColor(s.stroke)};
        // The width is in drawing units and grows with the painter's scale: 2 in a 64-unit box
        // drawn at 128 pixels comes out 4 pixels wide.
        pen.setWidthF(s.strokeWidth);
        pen.setCapStyle(s.cap);
        // SVG joins lines with a miter by default, whereas QPen would bevel them.
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
    }
    p.drawPath(shape);
}

}  // namespace

std::optional<QImage> renderSvgIcon(const QString& svgPath, int size, QString& error) {
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read ") + svgPath;
        return std::nullopt;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QXmlStreamReader xml(&file);
    bool sawSvg = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const QString name = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("svg")) {
            const QStringList box = a.value(QLatin1String("viewBox"))
                                        .toString()
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (box.size() != 4 || box[2].toDouble() <= 0 || box[3].toDouble() <= 0) {
                error = QStringLiteral("the drawing needs a viewBox");
                return std::nullopt;
            }
            // A point is moved first and scaled second, the reverse of the call order. With
            // viewBox "10 10 64 64" and size 128, (10,10) lands on (0,0) and (74,74) on (128,128).
            // Each axis has its own factor, so a box that is not square is stretched.
            painter.scale(size / box[2].toDouble(), size / box[3].toDouble());
            painter.translate(-box[0].toDouble(), -box[1].toDouble());
            sawSvg = true;
            continue;
        }
        if (!sawSvg) {
            error = QStringLiteral("not an SVG drawing");
            return std::nullopt;
        }
        const std::optional<Style> style = styleOf(a, error);
        if (!style) {
            return std::nullopt;
        }
        QPainterPath shape;
        if (name == QLatin1String("rect")) {
            double x = 0, y = 0, w = 0, h = 0, rx = 0;
            // A missing width or height falls back to 0 and is caught by the size test; a missing
            // rx gives square corners.
            if (!number(a, "x", x, 0) || !number(a, "y", y, 0) || !number(a, "width", w, 0) ||
                !number(a, "height", h, 0) || !number(a, "rx", rx, 0) || w <= 0 || h <= 0) {
                error = QStringLiteral("a rect without a size");
                return std::nullopt;
            }
            shape.addRoundedRect(QRectF(x, y, w, h), rx, rx);
        } else if (name == QLatin1String("path")) {
            const std::optional<QPainterPath> path =
                pathOf(a.value(QLatin1String("d")).toString(), error);
            if (!path) {
                return std::nullopt;
            }
            shape = *path;
        } else {
            error = QStringLiteral("element <") + name + "> is not drawn by this reader";
            return std::nullopt;
        }
        draw(painter, shape, *style);
    }
    // The loop also ends at malformed XML, possibly after shapes were painted, so the error must
    // be asked for before the image is returned.
    if (xml.hasError() || !sawSvg) {
        error = xml.hasError() ? xml.errorString() : QStringLiteral("not an SVG drawing");
        return std::nullopt;
    }
    // Ended by hand because the return value is made before the local painter is destroyed.
    painter.end();
    return image;
}

}  // namespace qm::tools
