#pragma once
// The desktop the window-manager tests stand on: the toolkit's application, a home of the test's
// own (the manager's files stay in it), a window manager that frames windows, and the Qt layer.

#include <QApplication>
#include <string>

#include "platform/qtui/desktop.hpp"
#include "testkit/shown_window.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::qtui {

struct ManagedDesktop {
    QApplication& app = testkit::desktopApp();
    testkit::TempEnv env;
    const std::string home = env.desktopHome();
    const testkit::FramingWindowManager manager;
    Desktop desktop;
    QtUi& ui = desktop.ui();
};

}  // namespace qm::qtui
