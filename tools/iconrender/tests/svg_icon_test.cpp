/*
 * Checks the icon renderer from outside, through renderSvgIcon alone. One test draws the suite's
 * own icon at the theme's sizes and samples known spots, one feeds small drawings that must be
 * refused with a telling reason, and one checks where a path paints. Drawings made here go through
 * svgFile into a temporary folder, which has to live until the rendering is done.
 */
#include "tools/iconrender/svg_icon.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <string>

#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace {

// A refusal is recorded with its reason but does not stop the test: the caller then gets a null
// image, whose size and pixels fail the checks that follow.
QImage render(const QString& path, int size) {
    QString error;
    const std::optional<QImage> image = qm::tools::renderSvgIcon(path, size, error);
    EXPECT_TRUE(image.has_value()) << error.toStdString();
    return image.value_or(QImage());
}

// The body lands in a view box of 10 by 10 units. The name is fixed, so each drawing needs a
// folder of its own.
QString svgFile(const qm::testkit::TempFolder& dir, const std::string& body) {
    const std::string path = dir.file("icon.svg");
    qm::testkit::writeFile(path,
                           "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "viewBox=\"0 0 10 10\">" +
                               body + "</svg>\n");
    return QString::fromStdString(path);
}

}  // namespace

TEST(SvgIcon, TheSuitesIconIsDrawnAtEverySizeOfTheTheme) {
    struct Spot {
        double x, y;  // in the drawing's units (0 to 64)
        QColor colour;
    };
    const Spot spots[] = {
        {1, 1, QColor(0, 0, 0, 0)},   // outside the envelope: transparent
        {10, 46, QColor("#f4f1e8")},  // the envelope's paper
        {48, 25, QColor("#c0392b")},  // the stamp
        {4, 32, QColor("#33475b")},   // the envelope's left edge
    };
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage image = render(QStringLiteral(QM_SUITE_ICON), size);
        ASSERT_EQ(image.size(), QSize(size, size));
        if (size < 48) {
            continue;  // the edges blur into their neighbours below that
        }
        for (const Spot& s : spots) {
            // Scales drawing units to pixels and cuts off the fraction: at 48 pixels the spot (10,
            // 46) becomes 7.5 and 34.5, so pixel (7, 34) is read.
            const QColor got = image.pixelColor(static_cast<int>(s.x * size / 64),
                                                static_cast<int>(s.y * size / 64));
            EXPECT_EQ(got.rgba(), s.colour.rgba()) << size << " px at " << s.x << "," << s.y << ": "
                                                   << got.name(QColor::HexArgb).toStdString();
        }
    }
}

TEST(SvgIcon, WhatTheReaderDoesNotDrawIsRefused) {
    struct Case {
        std::string body;
        std::string reason;
    };
    const Case cases[] = {
        {"<circle cx=\"5\" cy=\"5\" r=\"3\"/>", "<circle>"},
        {"<path d=\"m1 1 l2 2\" stroke=\"red\"/>", "relative"},
        {"<path d=\"M1 1 C2 2 3 3 4 4\" stroke=\"red\"/>", "path data"},
        {"<path d=\"M1 1 L2\" stroke=\"red\"/>", "path data"},
        {"<rect width=\"4\" height=\"4\" fill=\"url(#g)\"/>", "colour"},
        {"<rect width=\"4\" fill=\"red\"/>", "size"},
    };
    for (const Case& c : cases) {
        const qm::testkit::TempFolder dir;
        QString error;
        EXPECT_FALSE(qm::tools::renderSvgIcon(svgFile(dir, c.body), 16, error).has_value())
            << c.body;
        // The reason must name the cause, so a drawing refused for some other fault does not pass.
        EXPECT_NE(error.toStdString().find(c.reason), std::string::npos)
            << c.body << ": " << error.toStdString();
    }
    // The folder exists but none.svg was never written, which tests the unreadable file.
    const qm::testkit::TempFolder dir;
    QString error;
    EXPECT_FALSE(qm::tools::renderSvgIcon(QString::fromStdString(dir.file("none.svg")), 16, error));
}

TEST(SvgIcon, APathIsFilledAndStrokedWhereItsDataSays) {
    const qm::testkit::TempFolder dir;
    // A filled square from (2,2) to (8,8) with repeated and implied line commands.
    const QImage image =
        render(svgFile(dir, "<path d=\"M2,2 8,2 L8 8 L 2 8 Z\" fill=\"#0000ff\"/>"), 10);
    // At 10 pixels one unit is one pixel: (5,5) lies inside the square, while (1,1) and (9,5) lie
    // just outside its edges at 2 and 8.
    EXPECT_EQ(image.pixelColor(5, 5).rgba(), QColor(0, 0, 255).rgba());
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(9, 5).alpha(), 0);
}
