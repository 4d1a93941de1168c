// iconrender SVG OUTFOLDER SIZE...: writes OUTFOLDER/<size>x<size>/apps/<name>.png for every
// size, drawn from the SVG (see svg_icon.hpp for what it draws).

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "tools/iconrender/svg_icon.hpp"

// Returns 2 for bad arguments and 1 when drawing or writing fails. Sizes are handled in turn, so
// icons already written stay when a later size fails.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: iconrender SVG OUTFOLDER SIZE...\n", stderr);
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    // Cuts at the last dot only: "a.b.svg" gives "a.b".
    const QString name = QFileInfo(svg).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        // Text that is no whole number clears ok.
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "iconrender: size %s\n", argv[i]);
            return 2;
        }
        QString error;
        const std::optional<QImage> image = qm::tools::renderSvgIcon(svg, size, error);
        if (!image) {
            std::fprintf(stderr, "iconrender: %s\n", qPrintable(error));
            return 1;
        }
        // Both %1 marks take the size: 48 gives "/48x48/apps".
        const QString folder =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1/apps").arg(size);
        const QString out = folder + "/" + name + ".png";
        // mkpath also succeeds when the folder exists, so a repeated run overwrites the icons.
        if (!QDir().mkpath(folder) || !image->save(out, "PNG")) {
            std::fprintf(stderr, "iconrender: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
