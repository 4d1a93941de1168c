#pragma once
// One QApplication for the test program: off screen unless a display is given.

#include <QApplication>
#include <cstdlib>

namespace qm::qtui::test {

inline QApplication& app() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static int argc = 1;
    static char name[] = "qtui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

}  // namespace qm::qtui::test
