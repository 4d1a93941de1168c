#pragma once
// The desktop's style: the platform's own, with its scroll bars, vertical and horizontal, and
// the frames of tab sheets drawn once into a picture kept by their look and state, and copied onto
// the window after that. Qt's raster painter splits a gradient or translucent fill taller than
// about a hundred lines among the threads of the global thread pool and waits for them; a scroll
// bar beside a window's content and a sheet's frame are such fills, drawn again at every repaint,
// so every keystroke woke the pool's eight threads. The pictures are copied in bands short
// enough to stay on the window thread, and look exactly as the platform style draws them.
// A standard icon asked for without a style option (the menu bar's extension button has one
// from its start) is read from its picture file when it is first drawn or measured: the first
// picture read loads every image format plugin, which a window need not wait for before it
// is shown.

#include <QProxyStyle>

namespace qm::qtui::detail {

class PaintCacheStyle : public QProxyStyle {
  public:
    // Over the style of that name (the application's when empty).
    explicit PaintCacheStyle(const QString& base = {});

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Scroll bars and tab frames at least this tall or this wide are kept as pictures: the
    // painter splits a fill of that many lines, and a horizontal bar's lines of that length
    // (a list's bar under its columns). Smaller ones Qt fills on the window thread anyway.
    static constexpr int kKeptFrom = 96;
};

// The mark of the control that has the keyboard where the platform style draws none or one
// that cannot be seen (a coloured tab, a flat tool button): a frame in the highlight colour.
void drawFocusMark(QPainter* painter, const QRect& rect, const QPalette& palette);

// Puts the desktop's style on the application unless it has it already.
void useDesktopStyle();

}  // namespace qm::qtui::detail
