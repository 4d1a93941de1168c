// A shell starts without Qt WebEngine: once its window is up, no library of the web engine is
// loaded and no OpenGL context made. The first page the user asks for loads the page module
// with the engine, and the page is drawn in its window on the X server.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QOpenGLContext>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "testkit/program/smoke.hpp"
#include "shells/kit/shell_program.hpp"
#include "shells/support/page_module.hpp"
#include "shells/support/testing/loaded_objects.hpp"
#include "shells/tests/install_settings.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"
#include "tether/tests/customer_steps.hpp"

namespace qm::shells {
namespace {

using support::testing::objectLoaded;

constexpr QRgb kPageColour = 0xff2a6fd6;

// The share of the pixels that are the page's colour.
double pageColourShare(const QImage& image) {
    qsizetype same = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            same += image.pixel(x, y) == kPageColour ? 1 : 0;
        }
    }
    return image.isNull() ? 0.0 : double(same) / double(image.width() * image.height());
}

QWidget* pageWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("qm::shells::support::PageWindow") && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

struct Loaded {
    bool webEngine = false;
    bool module = false;
    bool shareContext = false;
    bool openGlDriver = false;  // Mesa's or another vendor's, which a context loads
};

Loaded loadedNow() {
    return {.webEngine = objectLoaded("libQt6WebEngine"),
            .module = objectLoaded(support::kPageModule),
            .shareContext = QOpenGLContext::globalShareContext() != nullptr,
            .openGlDriver = objectLoaded("_dri.so") || objectLoaded("libGLX_mesa")};
}

void opensAPage(ShellId id) {
    // Chromium's sandbox cannot start for the super-user or in many containers; the test shows
    // its own page only.
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
    testkit::desktopApp();
    const ShellConstants& shell = shellConstants(id);
    testkit::TempEnv env;
    testing::writeInstallSettings(env);
    const std::string page = env.path("page.html");
    testkit::writeFile(page,
                       "<!doctype html><html><body style='margin:0;background:#2a6fd6'>"
                       "<h1 style='color:white'>Support</h1></body></html>");
    const auto viewer =
        std::make_shared<support::ModulePageViewer>(testkit::binFile(support::kPageModule));
    const std::string title(shell.title);
    Loaded atStart;
    Loaded withPage;
    double drawn = 0.0;
    QImage look;  // the page window as the X server has it
    program::Smoke smoke;
    smoke.patience = std::chrono::seconds(60);  // the web engine's first start
    tether::test::fillCustomerWindow(smoke)
        .then(title,
              [&](win::Window&, qtui::QtUi&) {
                  atStart = loadedNow();
                  viewer->show({.caption = "Support", .address = "file://" + page});
              })
        .until(title,
               [&](const win::Window&) {
                   QWidget* w = pageWindow();
                   look = w != nullptr ? w->screen()->grabWindow(w->winId()).toImage() : QImage();
                   drawn = pageColourShare(look);
                   return drawn > 0.5;
               })
        .then(title, [&](win::Window&, qtui::QtUi&) { withPage = loadedNow(); })
        .close(title);
    EXPECT_EQ(smoke.run(shellProgram(shell, {.viewer = viewer})), program::kExitOk);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_FALSE(atStart.webEngine);
    EXPECT_FALSE(atStart.module);
    EXPECT_FALSE(atStart.shareContext);
    EXPECT_FALSE(atStart.openGlDriver);
    EXPECT_TRUE(withPage.webEngine);
    EXPECT_TRUE(withPage.module);
    EXPECT_TRUE(withPage.shareContext);
    EXPECT_GT(drawn, 0.5) << "the page's colour on the X server";
    QDir().mkpath(QM_SCREENSHOT_DIR);
    look.save(QString::fromStdString(QM_SCREENSHOT_DIR "/" + std::string(shell.productName) +
                                     "-page.png"));
}

TEST(ShellPageModule, ConciergeLoadsTheWebEngineWithItsFirstPage) {
    opensAPage(ShellId::Concierge);
}

TEST(ShellPageModule, AlmanacLoadsTheWebEngineWithItsFirstPage) {
    opensAPage(ShellId::Almanac);
}

// The programs themselves, as a user starts them: when their first window is on the screen,
// neither the web engine nor an OpenGL driver is in the process.
TEST(ShellPageModule, TheProgramsStartWithoutTheWebEngine) {
    using namespace std::chrono_literals;
    testkit::desktopApp();  // the X server, in DISPLAY
    for (const char* name : {"Concierge", "Almanac"}) {
        SCOPED_TRACE(name);
        testkit::TempEnv env;
        testing::writeInstallSettings(env);
        const std::string path = testkit::binFile(name);
        testkit::PipedChild program([&](int said) {
            ::setpgid(0, 0);  // with the scale service that its bridge starts
            ::dup2(said, STDERR_FILENO);
            char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
            ::execv(path.c_str(), argv);
            return 127;
        });
        // The window manager's word for the program's windows: its process number on them.
        std::string windows;
        for (int i = 0; i < 300 && windows.empty(); ++i) {
            std::this_thread::sleep_for(100ms);
            windows = testkit::commandOutput("xdotool search --onlyvisible --pid " +
                                             std::to_string(program.pid()) + " 2>/dev/null");
        }
        const std::string maps =
            testkit::readFile("/proc/" + std::to_string(program.pid()) + "/maps");
        program.signalGroup(SIGTERM);
        program.stop(10s);
        ASSERT_NE(windows, "") << "no window; the program said: " << program.output();
        EXPECT_NE(maps.find("libQt6Widgets"), std::string::npos);
        for (const char* absent :
             {"libQt6WebEngine", support::kPageModule, "_dri.so", "libGLX_mesa"}) {
            EXPECT_EQ(maps.find(absent), std::string::npos) << absent;
        }
    }
}

// A module that is not there leaves the pages to the system's browser, with the reason.
TEST(ShellPageModule, AMissingModuleSaysWhyPagesGoElsewhere) {
    const testkit::TempFolder folder;
    const support::PageModule missing(folder.file(support::kPageModule));
    EXPECT_EQ(missing.viewer(), nullptr);
    EXPECT_NE(missing.failure().find(support::kPageModule), std::string::npos) << missing.failure();
    EXPECT_FALSE(objectLoaded("libQt6WebEngine"));
}

}  // namespace
}  // namespace qm::shells
