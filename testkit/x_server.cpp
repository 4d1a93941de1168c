/*
 * Sets up the desktop that tests run on: an X server sized from environment variables, an openbox
 * process to frame windows, and the application on that server. desktopApp() starts the server on
 * first use and sets DISPLAY before asking for the application. openbox inherits the environment
 * as it stands, so DISPLAY must name the server before a FramingWindowManager is made.
 */
#include "testkit/x_server.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "testkit/qt_app.hpp"

extern char** environ;

namespace qm::testkit {

namespace {

bool waitForMark(const std::string& path, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (::access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        ::usleep(20 * 1000);
    }
    return true;
}

}  // namespace

XServer::XServer(int width, int height, Access access)
    : server_({.width = width, .height = height, .access = access, .display = {}, .quiet = false}) {
    if (!server_.problem().empty()) {
        ADD_FAILURE() << server_.problem();
    }
}

FramingWindowManager::FramingWindowManager(Start start) {
    // openbox runs its start-up command once it manages the screen, so the manager is ready
    // when the command has left its mark.
    char folder[] = "/tmp/qm-openbox-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        ADD_FAILURE() << "no folder for openbox's start-up mark";
        return;
    }
    const std::string mark = std::string(folder) + "/ready";
    // Its own settings only: no session manager to talk to, no user's configuration.
    std::vector<std::string> words{"openbox", "--sm-disable"};
    if (start == Start::Ready) {
        words.insert(words.end(), {"--startup", "touch " + mark});
    }
    // The pointers lead into the strings of words, so the list must be complete by now: growing it
    // later could move the strings.
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv.data(), environ) != 0) {
        // A failed spawn may leave any value in pid_; -1 keeps running() false and the destructor
        // from signalling anything.
        pid_ = -1;
        ADD_FAILURE() << "openbox did not start (scripts/setup.sh installs it)";
    } else if (start == Start::Ready && !waitForMark(mark, std::chrono::seconds(20))) {
        // After a timeout pid_ stays set, so running() is still true and the destructor ends the
        // process.
        ADD_FAILURE() << "openbox did not take the screen within 20 s";
    }
    ::unlink(mark.c_str());
    ::rmdir(folder);
}

FramingWindowManager::~FramingWindowManager() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

double desktopScale() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double scale = factor != nullptr ? std::atof(factor) : 1.0;
    // Text without a number reads as 0 and, like a negative factor, falls back to 1.
    return scale > 0 ? scale : 1.0;
}

ScreenSize desktopScreen() {
    ScreenSize size;
    const char* asked = std::getenv("QM_DESKTOP_SCREEN");
    int width = 0;
    int height = 0;
    if (asked != nullptr && std::sscanf(asked, "%dx%d", &width, &height) == 2 && width > 0 &&
        height > 0) {
        size = {width, height};
    }
    return size;
}

QApplication& desktopApp() {
    static std::unique_ptr<XServer> server;
    if (server == nullptr) {
        const double scale = desktopScale();
        const ScreenSize screen = desktopScreen();
        // Device pixels are rounded, not cut: at 1.25 a 1366x768 screen becomes 1708x960.
        server = std::make_unique<XServer>(static_cast<int>(std::lround(screen.width * scale)),
                                           static_cast<int>(std::lround(screen.height * scale)));
        // Qt chooses its platform and display when the application is constructed, so both
        // variables must be set before qtApp() is called.
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return qtApp();
}

}  // namespace qm::testkit
