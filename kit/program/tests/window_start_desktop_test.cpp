// The programs of the suite started as a user starts them, on a desktop whose window manager
// starts at the same moment: the program just before openbox, or openbox just before the
// program. Whichever wins, the program's window ends up on the screen in a frame of the
// manager's; a second start of the program brings the first one's window to the front (also
// from behind another window, and minimised) and ends; and a window's place is kept to the
// pixel from one start to the next, at the top edge of the screen too.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"
#include "testkit/x_windows.hpp"

namespace qm::program {
namespace {

using namespace std::chrono_literals;
using Id = testkit::XWindows::Id;

struct Program {
    const char* file;
    const char* caption;  // a word of its first window's title
    int trials;           // starts in each order
};

std::ostream& operator<<(std::ostream& o, const Program& p) {
    return o << p.file;
}

// TariffDesk, where users met it, as often as it takes to meet the race; the others often
// enough to show that each stands on the one mechanism.
const Program kPrograms[] = {
    {"TariffDesk", "TariffDesk", 10},    {"GazetteDesk", "GazetteDesk", 3},
    {"SectorDesk", "SectorDesk", 3},     {"MassMatch", "MassMatch", 3},
    {"MassReckoner", "MassReckoner", 3}, {"PieceTally", "PieceTally", 3},
    {"UnitSwap", "UnitSwap", 3},         {"OverseasDesk", "OverseasDesk", 3},
    {"PointVerify", "PointVerify", 3},
};

enum class Order { ProgramFirst, ManagerFirst };

// One desktop: an X server of its own and a user's folders, for one program's starts.
class Desktop {
  public:
    Desktop()
        : server_(static_cast<int>(
                      std::lround(testkit::desktopScreen().width * testkit::desktopScale())),
                  static_cast<int>(
                      std::lround(testkit::desktopScreen().height * testkit::desktopScale()))) {
        env_.desktopHome();
        env_.set("DISPLAY", server_.display());
        env_.set("QT_QPA_PLATFORM", "xcb");
        ownPrivateFolder();
        windows_.emplace(server_.display());
    }
    bool running() const { return server_.running(); }
    testkit::XWindows& windows() { return *windows_; }

  private:
    // The scale calculators keep their windows' places in the private folder that the install
    // INI names, which for the build's programs is one beside them: desktops at the same time
    // would move each other's windows. Each desktop's programs get a folder of its own, by an
    // install INI in the desktop's settings folder that is the build's with that one changed.
    void ownPrivateFolder() {
        const std::string folder = env_.path("private");
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(env_.settings());
        const std::regex privateDir("^PrivateDir=.*$", std::regex::multiline);
        testkit::writeFile(env_.settings() + "/QMKInstall.Ini",
                           std::regex_replace(testkit::readFile(testkit::binFile("QMKInstall.Ini")),
                                              privateDir, "PrivateDir=" + folder));
    }

    testkit::TempEnv env_;
    testkit::XServer server_;
    std::optional<testkit::XWindows> windows_;
};

// A start of the program; ended with SIGTERM, as the session ends it, and waited for.
class Started : public testkit::SpawnedProgram {
  public:
    explicit Started(const Program& p) : SpawnedProgram(testkit::binFile(p.file)) {}
    ~Started() {
        signal(SIGTERM);
        exited(10s);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
};

class WindowStart : public ::testing::TestWithParam<Program> {};

// Why a program the test started shows no window: it ended (and how), or runs without one.
std::string withoutWindow(Started& program) {
    return program.exited(0ms) ? "it ended with status " + std::to_string(program.status())
                               : "it runs without one";
}

// A second start while the first runs: it ends, and the first one's window is in front.
void secondStartBringsUp(const Program& p, testkit::XWindows& x, Id first) {
    Started second(p);
    EXPECT_TRUE(second.exited(20s)) << "the second start went on running";
    bool inFront = false;
    for (int i = 0; i < 100 && !inFront; ++i) {
        inFront = x.viewable(first) && x.inFront(first);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(inFront) << "active " << x.active() << ", the first's " << first;
}

TEST_P(WindowStart, ItsWindowIsFramedWhicheverStartsFirstAndASecondStartBringsItUp) {
    const Program& p = GetParam();
    for (const Order order : {Order::ProgramFirst, Order::ManagerFirst}) {
        for (int trial = 1; trial <= p.trials; ++trial) {
            SCOPED_TRACE(
                (order == Order::ProgramFirst ? "program first, start " : "manager first, start ") +
                std::to_string(trial));
            Desktop desktop;
            ASSERT_TRUE(desktop.running());
            testkit::XWindows& x = desktop.windows();
            std::optional<testkit::FramingWindowManager> manager;
            std::optional<Started> program;
            if (order == Order::ManagerFirst) {
                manager.emplace(testkit::FramingWindowManager::Start::AtOnce);
            }
            program.emplace(p);
            if (order == Order::ProgramFirst) {
                manager.emplace(testkit::FramingWindowManager::Start::AtOnce);
            }
            const std::optional<Id> window = x.waitForWindow(program->pid(), p.caption, 30s);
            ASSERT_TRUE(window) << "no window: " << withoutWindow(*program);
            ASSERT_TRUE(x.waitUntilFramed(*window, 15s))
                << (x.viewable(*window) ? "on the screen, but not framed" : "never mapped");
            if (trial == p.trials) {
                x.openOther("Another program");
                secondStartBringsUp(p, x, *window);
                x.minimise(*window);
                secondStartBringsUp(p, x, *window);
            }
        }
    }
}

// Where the window's frame stands once the program has placed it: the place it comes to and
// keeps for a moment.
std::optional<QRect> settledFrame(testkit::XWindows& x, Id window) {
    std::optional<QRect> last;
    int same = 0;
    for (int i = 0; i < 100 && same < 10; ++i) {
        const auto now = x.frame(window);
        same = now == last ? same + 1 : 0;
        last = now;
        std::this_thread::sleep_for(50ms);
    }
    return last;
}

// A window closed where the user put it comes back there to the pixel, start after start: at
// the top edge of the screen, at its left edge, and at places between two dialog units, to the
// desktop's pixel at a larger scale too.
TEST_P(WindowStart, ItsWindowComesBackWhereItClosedToThePixel) {
    const Program& p = GetParam();
    Desktop desktop;
    ASSERT_TRUE(desktop.running());
    testkit::XWindows& x = desktop.windows();
    const testkit::FramingWindowManager manager;
    ASSERT_TRUE(manager.running());
    const testkit::ScreenSize screen = testkit::desktopScreen();
    const double scale = testkit::desktopScale();
    for (const auto& [wantedLeft, wantedTop] :
         {std::pair{137, 0}, std::pair{0, 101}, std::pair{251, 113}}) {
        int left = 0;
        int top = 0;
        {
            Started program(p);
            const std::optional<Id> window = x.waitForWindow(program.pid(), p.caption, 30s);
            ASSERT_TRUE(window) << "no window: " << withoutWindow(program);
            ASSERT_TRUE(x.waitUntilFramed(*window, 15s)) << "not framed";
            const auto first = settledFrame(x, *window);
            ASSERT_TRUE(first);
            // As far as the whole frame stays on the screen (a window as wide as the screen
            // stands at its left edge), in the desktop's pixels: at a larger scale also at one
            // that lies within a pixel of the program's.
            const int roomAcross = static_cast<int>(std::lround(screen.width * scale));
            const int roomDown = static_cast<int>(std::lround(screen.height * scale));
            left = std::max(0, std::min(wantedLeft, roomAcross - first->width()));
            top = std::max(0, std::min(wantedTop, roomDown - first->height()));
            SCOPED_TRACE("closed at " + std::to_string(left) + "," + std::to_string(top));
            x.move(*window, left, top);
            const auto moved = settledFrame(x, *window);
            ASSERT_TRUE(moved);
            ASSERT_EQ(moved->topLeft(), QPoint(left, top)) << "not moved there";
            // Closed as the user closes it: after the move, in the order the desktop tells it.
            x.closeBox(*window);
            EXPECT_TRUE(program.exited(20s)) << "its close box did not end it";
        }
        SCOPED_TRACE("closed at " + std::to_string(left) + "," + std::to_string(top));
        for (int reopening = 1; reopening <= 3; ++reopening) {
            Started program(p);
            const std::optional<Id> window = x.waitForWindow(program.pid(), p.caption, 30s);
            ASSERT_TRUE(window) << "no window: " << withoutWindow(program);
            ASSERT_TRUE(x.waitUntilFramed(*window, 15s)) << "not framed";
            const auto stood = settledFrame(x, *window);
            ASSERT_TRUE(stood);
            EXPECT_EQ(stood->topLeft(), QPoint(left, top)) << "start " << reopening;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowStart, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace qm::program
