// The desktop's style: a tall scroll bar or tab frame drawn from its kept picture looks exactly
// as the platform style draws it, in each state, colouring and size, and a changed one is
// drawn anew. Its standard icons look as the platform's, read from their pictures when they
// are first used.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QStyleOptionTabWidgetFrame>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "platform/qtui/desktop.hpp"
#include "platform/qtui/src/paint_cache_style.hpp"
#include "testkit/files.hpp"
#include "testkit/pool_wakeups.hpp"
#include "testkit/qt_app.hpp"

namespace qm::qtui {
namespace {

// The platform's own style and the desktop's style that keeps its pictures, both of the
// application's style name.
struct BothStyles {
    QString name = QApplication::style()->name();
    std::unique_ptr<QStyle> platform{QStyleFactory::create(name)};
    detail::PaintCacheStyle kept{name};
};

struct Look {
    int position;
    QStyle::State pressed;
    QStyle::SubControls active;
};

// The scroll bar drawn by the style onto a white picture larger than itself, as its paint
// event draws it.
QImage drawn(const QStyle& style, const QScrollBar& bar, const Look& look) {
    QStyleOptionSlider o;
    o.initFrom(&bar);
    o.rect = bar.rect();
    o.orientation = Qt::Vertical;
    o.minimum = bar.minimum();
    o.maximum = bar.maximum();
    o.pageStep = bar.pageStep();
    o.singleStep = bar.singleStep();
    o.sliderPosition = look.position;
    o.sliderValue = look.position;
    o.subControls = QStyle::SC_All;
    o.activeSubControls = look.active;
    o.state |= look.pressed;
    QImage picture(bar.width() + 40, bar.height() + 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setClipRect(o.rect);  // as the scroll bar's own paint event is clipped
    style.drawComplexControl(QStyle::CC_ScrollBar, &o, &p, &bar);
    return picture;
}

TEST(PaintCacheStyle, ATallScrollBarLooksAsThePlatformDrawsItInEveryState) {
    testkit::qtApp();
    const BothStyles both;
    const auto& [name, platform, kept] = both;
    ASSERT_NE(platform, nullptr) << name.toStdString();
    QScrollBar bar(Qt::Vertical);
    bar.resize(14, 400);
    bar.setRange(0, 300);
    bar.setPageStep(100);
    const Look looks[] = {
        {0, {}, QStyle::SC_None},
        {150, {}, QStyle::SC_None},
        {300, {}, QStyle::SC_None},
        {150, QStyle::State_Sunken, QStyle::SC_ScrollBarSlider},
        {150, QStyle::State_MouseOver, QStyle::SC_ScrollBarAddPage},
    };
    // Twice over: first drawn into the pictures, then from them; each look after another one.
    for (int round = 0; round < 2; ++round) {
        for (const Look& l : looks) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", position " << l.position
                                              << ", state " << l.pressed);
            const QImage want = drawn(*platform, bar, l);
            EXPECT_EQ(drawn(kept, bar, l), want);
            EXPECT_NE(want, drawn(*platform, bar, {l.position == 0 ? 300 : 0, {}, {}}))
                << "the looks must differ for the test to tell them apart";
        }
    }
    // A short one is the platform's own drawing.
    bar.resize(14, detail::PaintCacheStyle::kKeptFrom - 1);
    EXPECT_EQ(drawn(kept, bar, looks[1]), drawn(*platform, bar, looks[1]));
}

// A sheet's frame in two colourings and two sizes, each after the other: each looks as the
// platform draws it, whatever was kept before.
TEST(PaintCacheStyle, ATabFrameLooksAsThePlatformDrawsItInEachColourAndSize) {
    testkit::qtApp();
    const BothStyles both;
    const auto& [name, platform, kept] = both;
    ASSERT_NE(platform, nullptr) << name.toStdString();
    const auto drawnFrame = [](const QStyle& style, QColor button, QSize size) {
        QStyleOptionTabWidgetFrame o;
        o.rect = QRect(QPoint(0, 24), size);
        o.state = QStyle::State_Enabled;
        o.palette.setColor(QPalette::Button, button);
        o.palette.setColor(QPalette::Window, button.lighter(110));
        o.tabBarRect = QRect(0, 0, 150, 26);
        o.selectedTabRect = QRect(0, 0, 80, 26);
        o.tabBarSize = QSize(150, 26);
        QImage picture(size.width() + 10, size.height() + 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter p(&picture);
        style.drawPrimitive(QStyle::PE_FrameTabWidget, &o, &p);
        return picture;
    };
    const QColor grey(0xef, 0xef, 0xef);
    const QColor blue(0x90, 0xb0, 0xe0);
    for (int round = 0; round < 2; ++round) {
        for (const QColor& c : {grey, blue}) {
            for (const QSize s : {QSize(400, 300), QSize(400, 301)}) {
                SCOPED_TRACE(::testing::Message() << "round " << round << ", "
                                                  << c.name().toStdString() << ", " << s.height());
                EXPECT_EQ(drawnFrame(kept, c, s), drawnFrame(*platform, c, s));
            }
        }
    }
    EXPECT_NE(drawnFrame(*platform, grey, {400, 300}), drawnFrame(*platform, blue, {400, 300}));
}

// A list's bar under its columns, 14 lines high and wider than the painter splits, and a tall
// one beside a window's content: once kept, each is drawn again and again on the window
// thread alone, without waking a thread of Qt's pool.
TEST(PaintCacheStyle, AWideOrTallScrollBarIsDrawnWithoutThePool) {
    testkit::qtApp();
    const detail::PaintCacheStyle kept(QApplication::style()->name());
    for (const auto& [orientation, size] :
         {std::pair{Qt::Horizontal, QSize(170, 14)}, {Qt::Vertical, QSize(14, 400)}}) {
        SCOPED_TRACE(size.width());
        QScrollBar bar(orientation);
        bar.resize(size);
        bar.setRange(0, 300);
        bar.setPageStep(100);
        QStyleOptionSlider o;
        o.initFrom(&bar);
        o.rect = bar.rect();
        o.orientation = orientation;
        o.maximum = 300;
        o.pageStep = 100;
        o.sliderPosition = 150;
        o.sliderValue = 150;
        o.subControls = QStyle::SC_All;
        const QSize pictureSize = size;  // a structured binding, which a lambda cannot take
        const auto draw = [&] {
            QImage picture(pictureSize, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            QPainter p(&picture);
            kept.drawComplexControl(QStyle::CC_ScrollBar, &o, &p, &bar);
        };
        draw();  // into the picture, as the platform draws it
        const long before = testkit::settledPoolWakeups();
        for (int i = 0; i < 20; ++i) {
            draw();
        }
        EXPECT_EQ(testkit::poolWakeups() - before, 0);
    }
}

// A group's frame, as a window's boxes draw it: as the platform draws it, and again and again
// without waking the pool.
TEST(PaintCacheStyle, AGroupFrameLooksAsThePlatformDrawsItWithoutThePool) {
    testkit::qtApp();
    const BothStyles both;
    const auto& [name, platform, kept] = both;
    ASSERT_NE(platform, nullptr) << name.toStdString();
    const auto drawnFrame = [](const QStyle& style, QSize size) {
        QStyleOptionFrame o;
        o.rect = QRect(QPoint(0, 10), size);
        o.state = QStyle::State_Enabled;
        o.lineWidth = 1;
        QImage picture(size.width() + 10, size.height() + 20, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter p(&picture);
        // As a window paints a box round its controls: clipped to what they leave of it.
        p.setClipRegion(QRegion(picture.rect()) - QRegion(20, 30, 40, 40));
        style.drawPrimitive(QStyle::PE_FrameGroupBox, &o, &p);
        return picture;
    };
    for (const QSize size : {QSize(300, 200), QSize(300, 201)}) {
        EXPECT_EQ(drawnFrame(kept, size), drawnFrame(*platform, size)) << size.height();
    }
    const long before = testkit::settledPoolWakeups();
    for (int i = 0; i < 20; ++i) {
        drawnFrame(kept, {531, 356});
    }
    EXPECT_EQ(testkit::poolWakeups() - before, 0);
}

TEST(PaintCacheStyle, StandardIconsLookAsThePlatformsOwn) {
    testkit::qtApp();
    const BothStyles both;
    const auto& [name, platform, kept] = both;
    ASSERT_NE(platform, nullptr) << name.toStdString();
    for (const QStyle::StandardPixmap sp :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning,
          QStyle::SP_DialogOkButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_ArrowDown,
          QStyle::SP_CustomBase}) {
        SCOPED_TRACE(static_cast<int>(sp));
        const QIcon ours = kept.standardIcon(sp);
        const QIcon theirs = platform->standardIcon(sp);
        EXPECT_EQ(ours.isNull(), theirs.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        for (const int size : {16, 32}) {
            EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size;
            EXPECT_EQ(ours.pixmap(size, QIcon::Disabled).toImage(),
                      theirs.pixmap(size, QIcon::Disabled).toImage())
                << size;
        }
    }
}

// The first picture a process reads loads the toolkit's image format plugins; a menu bar is
// made (a window with a menu opens) without them, and its extension button's icon is read when
// it is used.
TEST(PaintCacheStyle, AMenuBarIsMadeWithoutReadingAPicture) {
    const std::filesystem::path plugins =
        QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/imageformats";
    std::error_code ec;
    if (std::filesystem::is_empty(plugins, ec) || ec) {
        GTEST_SKIP() << "no image format plugins in " << plugins;
    }
    const auto pluginsLoaded = [] {
        return testkit::readFile("/proc/self/maps").find("/imageformats/") != std::string::npos;
    };
    testkit::qtApp();
    const Desktop desktop;
    ASSERT_FALSE(pluginsLoaded()) << "the test read a picture before";
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&File"));
    const auto* extension = bar.findChild<QToolButton*>();
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(pluginsLoaded());
    EXPECT_FALSE(extension->icon().pixmap(16).isNull());
    EXPECT_TRUE(pluginsLoaded());
}

TEST(PaintCacheStyle, TheDesktopPutsItOnTheApplication) {
    testkit::qtApp();
    const Desktop desktop;
    EXPECT_NE(dynamic_cast<const detail::PaintCacheStyle*>(QApplication::style()), nullptr);
    const QStyle* first = QApplication::style();
    const Desktop again;
    EXPECT_EQ(QApplication::style(), first) << "set once";
}

}  // namespace
}  // namespace qm::qtui
