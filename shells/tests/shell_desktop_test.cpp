// Both shells on a real X server, on the real bridge and identity library: the customer
// window of the opening check, the shell, its calendar, About box (with its logo) and customer
// information window, each looked at for fit, paint and whole entry texts, and the shell shown
// again by the bridge after it was hidden. The delivered shell shows no test button.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <filesystem>
#include <set>

#include "kit/program/desktop_tour.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "shells/kit/shell_program.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"
#include "tether/tests/customer_steps.hpp"

namespace qm::shells {
namespace {

size_t colours(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(image.pixel(x, y));
        }
    }
    return seen.size();
}

// Every window of the shells fits this screen without scrolling.
constexpr QSize kSmallScreen(1024, 768);
// What a window may leave free below its content (a layout's margins).
constexpr int kLeastRoom = 24;

// The height the window's content area has beyond what its content asks for.
int roomBelowContent(QWidget* top) {
    const auto* area = top->findChild<QScrollArea*>();
    if (area == nullptr || area->widget() == nullptr) {
        return -1;
    }
    return area->viewport()->height() - area->widget()->sizeHint().height();
}

// One shell per test: the identity library keeps the first customer file it opened for the
// life of the process.
void tour(ShellId id) {
    testkit::desktopApp();
    const ShellConstants& shell = shellConstants(id);
    testkit::TempEnv env;
    const std::string shelf = env.path("shelf");
    std::filesystem::create_directories(shelf);
    std::filesystem::create_directories(env.path("data"));
    std::filesystem::create_directories(env.settings());
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    testkit::writeFile(env.settings() + "/QMKInstall.Ini",
                       "[Quillmark]\nCabinet=" + shelf + "\nPrivateDir=" + shelf +
                           "\nTools707Data=" + env.path("data") + "\n");
    const std::string title(shell.title);
    const std::string& customer = tether::test::kCustomerWindowCaption;
    const std::string about = "  About " + std::string(shell.productName);
    bool testButtonShown = true;
    size_t logoColours = 0;
    int emptyBelow = -1;
    program::DesktopTour t(title);
    // The customer window keeps the Postmaster's room while it is hidden: with it, every part
    // of the form is on the screen at once.
    t.fitsWithoutScrolling(title, kSmallScreen)
        .fitsWithoutScrolling(customer, kSmallScreen)
        .first([&](program::Smoke& s) {
            tether::test::fillCustomerFields(s.then(customer, t.looker())).press(customer, "?OK");
        })
        .then(title,
              [&](win::Window& w, qtui::QtUi& ui) {
                  testButtonShown = ui.widget(w, "?BTNTEST")->isVisible();
                  emptyBelow = roomBelowContent(ui.topWidget(w));
                  w.select("?BTNCALENDAR");
              })
        .opens(title, "?BTNCALENDAR", "Calendar")
        .opensAndStays(title, "?HELPABOUT", about)
        .then(about,
              [&](win::Window& w, qtui::QtUi& ui) {
                  logoColours = colours(ui.widget(w, "?IMAGE1")->grab().toImage());
              })
        .close(about)
        .opens(title, "?FILECUSTOMERINFOSCREEN", customer)
        .showsThroughBridge(shell.programCode)
        .screenshot(QM_SCREENSHOT_DIR "/" + std::string(shell.productName) + ".png");
    EXPECT_EQ(t.run(shellProgram(shell)), program::kExitOk);
    EXPECT_EQ(t.faults(), std::vector<std::string>{});
    EXPECT_EQ(t.seen(),
              (std::vector<std::string>{customer, title, "Calendar", about, customer, title}));
    EXPECT_FALSE(testButtonShown);
    EXPECT_GE(emptyBelow, 0);
    EXPECT_LE(emptyBelow, kLeastRoom) << "the window opens taller than its content";
    // The About box shows the maker's logo, not an empty place.
    EXPECT_GT(logoColours, 2u);
}

TEST(ShellDesktop, Concierge) {
    tour(ShellId::Concierge);
}

TEST(ShellDesktop, Almanac) {
    tour(ShellId::Almanac);
}

}  // namespace
}  // namespace qm::shells
