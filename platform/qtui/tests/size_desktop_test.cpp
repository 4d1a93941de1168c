// The size a window reopens at, under a window manager, through the settings file as programs
// keep it: a window made wider for a long text while it was open reopens at the size its
// content asks for, and one the user resized through the desktop reopens at his size.

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qtui/desktop.hpp"
#include "platform/qtui/tests/managed_desktop.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "testkit/shown_window.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::qtui {
namespace {

using win::ControlKind;

constexpr const char* kSection = "Main";

// Opens at what the settings keep for it and keeps its place and size there when it closes.
class KeptWindow : public win::WindowManager {
  public:
    KeptWindow(const std::vector<win::ControlDef>& defs, const win::WindowSettings& settings)
        : settings_(settings) {
        window().setCaption("Test");
        window().add(defs);
        settings_.Fetch(kSection, window());
        Open();
        testkit::drain(window());
    }
    void close() {
        Kill();
        settings_.Update(kSection, window());
    }

  private:
    const win::WindowSettings& settings_;
};

class SizeUnderAWindowManager : public ::testing::Test, protected ManagedDesktop {
  protected:
    void SetUp() override { ASSERT_TRUE(manager.running()); }
    testkit::TempFolder folder;
    const win::WindowSettings settings{folder.file("Program.ini")};
    const std::vector<win::ControlDef> controls{
        {.kind = ControlKind::String, .label = "?Status", .text = "Ready"},
        {.kind = ControlKind::Prompt, .label = "?Caption", .text = "Name:"},
        {.kind = ControlKind::Button, .label = "?OK", .text = "OK"}};
};

// Every kind of captioned control, given the longest text it shows while its window is open:
// a prompt or a button widens the window, a display keeps the place it had (its text is cut);
// either way the window reopens at its content's size.
TEST_F(SizeUnderAWindowManager, AWindowWidenedByALongTextReopensAtItsContentsSize) {
    const std::string longText(180, 'W');
    struct Case {
        const char* label;
        bool widens;
    };
    for (const Case c : {Case{"?Status", false}, Case{"?Caption", true}, Case{"?OK", true}}) {
        const char* label = c.label;
        SCOPED_TRACE(label);
        std::filesystem::remove(settings.path());
        QSize first;
        {
            KeptWindow w(controls, settings);
            QWidget* top = ui.topWidget(w.window());
            ASSERT_TRUE(testkit::framed(top));
            first = top->size();
            w.window().setText(label, longText);
            testkit::pump(300);
            if (c.widens) {
                ASSERT_GT(top->width(), first.width()) << "the text did not widen the window";
            } else {
                EXPECT_EQ(top->width(), first.width()) << "a display widened its window";
            }
            w.window().setText(label, "Done");
            testkit::pump(100);
            w.close();
        }
        for (int opening = 1; opening <= 2; ++opening) {
            KeptWindow again(controls, settings);
            QWidget* top = ui.topWidget(again.window());
            ASSERT_TRUE(testkit::framed(top));
            EXPECT_EQ(top->size(), first) << "opening " << opening;
            again.close();
        }
    }
}

// The user's size comes from the desktop (here xdotool asks the window manager for it, as a
// drag of the border does); it is kept, and a long text set after it does not replace it.
TEST_F(SizeUnderAWindowManager, TheSizeTheUserGaveIsKeptAndNotTheOneATextTookAfter) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    QSize given;
    {
        KeptWindow w(controls, settings);
        QWidget* top = ui.topWidget(w.window());
        ASSERT_TRUE(testkit::framed(top));
        given = top->size() + QSize(120, 40);
        // The desktop counts the screen's pixels, the window its own (twice as large at twice
        // the scale).
        const QSize pixels = given * top->devicePixelRatioF();
        const std::string resize = "xdotool windowsize " + std::to_string(top->winId()) + " " +
                                   std::to_string(pixels.width()) + " " +
                                   std::to_string(pixels.height());
        ASSERT_EQ(std::system(resize.c_str()), 0);
        for (int i = 0; i < 100 && top->size() != given; ++i) {
            testkit::pump(20);
        }
        ASSERT_EQ(top->size(), given);
        // A prompt's text widens the window beyond the user's size.
        w.window().setText("?Caption", std::string(260, 'W'));
        testkit::pump(300);
        ASSERT_GT(top->width(), given.width());
        w.window().setText("?Caption", "Name:");
        w.close();
    }
    KeptWindow again(controls, settings);
    QWidget* top = ui.topWidget(again.window());
    ASSERT_TRUE(testkit::framed(top));
    // Kept in dialog units: within one of them.
    const auto [du, dv] = ui.dialogUnit(again.window());
    EXPECT_NEAR(top->width(), given.width(), du);
    EXPECT_NEAR(top->height(), given.height(), dv);
}

}  // namespace
}  // namespace qm::qtui
