// The error window for real, offscreen: the rows of a refused start-up shown in its text,
// closed with its Close button, its place kept in the library's settings file; a screenshot.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <filesystem>

#include "testkit/program/smoke.hpp"
#include "messagehub/control/src/control.hpp"
#include "messagehub/control/src/error_window.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::hub {
namespace {

TEST(HubControlSmoke, TheErrorWindowShowsTheQueueAndCloses) {
    testkit::qtApp();
    testkit::TempEnv env;
    std::filesystem::create_directories(env.settings());
    HubControl& hub = HubControl::instance();
    // The instance is shared by the whole process, so state left by an earlier user has to go
    // first.
    hub.resetForTest();
    // Version 1 passes but size 15 is not 16, so initialize records 112 and then the general 101.
    const ClientGroup bad{1, 15, 0, 0};
    EXPECT_FALSE(hub.initialize(&bad));

    QDir().mkpath(QM_SCREENSHOT_DIR);
    qtui::Desktop desktop;
    const std::string c(ErrorQueueWindow::kCaption);
    std::string shown;
    program::Smoke smoke;
    smoke
        .then(c,
              [&](win::Window& w, qtui::QtUi& ui) {
                  // The text is copied while the window is open, because the label cannot be read
                  // after it closes.
                  shown = qobject_cast<QLabel*>(ui.widget(w, ErrorQueueWindow::kText))
                              ->text()
                              .toStdString();
              })
        .screenshot(c, std::string(QM_SCREENSHOT_DIR) + "/hubcontrol-errors.png")
        .press(c, std::string(ErrorQueueWindow::kClose));
    // displayErrorQueue returns only when its window closes, so the steps are set up beforehand
    // and run during the call; the press on Close ends it.
    smoke.during([&] { hub.displayErrorQueue(); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_NE(shown.find("Err#101:  Bad Input Group"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Err#112:  Bad Input Group Size"), std::string::npos) << shown;
    // With no settings object from a host, the window's place goes to the library's own file.
    EXPECT_NE(
        rt::iniRead(env.settings() + "/MessageHubControl.Ini", "Hub:DisplayErrQueue", "Width", ""),
        "");
    hub.resetForTest();
}

}  // namespace
}  // namespace qm::hub
