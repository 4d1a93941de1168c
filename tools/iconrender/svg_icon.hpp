#pragma once
// The suite's icon drawing, read from its SVG source: the few elements the icon uses (rect,
// with rounded corners, and path with move, line and close commands; fill, stroke, stroke
// width and round line caps), so that the PNG sizes of the icon theme are made at build time
// from the one drawing without an outside renderer. Anything else in the file is refused, so
// that a change to the drawing that this reader would not show cannot pass unnoticed.

#include <QImage>
#include <QString>
#include <optional>

namespace qm::tools {

// The icon drawn into a square image of `size` pixels (transparent background); nullopt with
// a reason in `error` when the file cannot be read or uses what this reader does not draw.
std::optional<QImage> renderSvgIcon(const QString& svgPath, int size, QString& error);

}  // namespace qm::tools
