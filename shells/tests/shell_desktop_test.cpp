// Both shells on a real X server, on the real bridge and identity library: the customer
// window of the opening check, the shell, its calendar, About box (with its logo) and customer
// information window, each looked at for fit, paint and whole entry texts, and the shell shown
// again by the bridge after it was hidden. The delivered shell shows no test button. The scale
// panel follows a scripted scale service: unplugged, it says so in words, and it shows the
// weight again once the scale is back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPoint>
#include <QScrollArea>
#include <QWidget>
#include <filesystem>
#include <set>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "platform/qtui/qt_ui.hpp"
#include "shells/kit/shell_program.hpp"
#include "shells/tests/install_settings.hpp"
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
    testing::writeInstallSettings(env);
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    const std::string title(shell.title);
    const std::string& customer = tether::test::kCustomerWindowCaption;
    const std::string about = "  About " + std::string(shell.productName);
    auto scale = std::make_shared<calculators::testing::ScriptedScale>();
    scale->weigh(2.5);
    const auto shows = [](const char* label, std::string text) {
        return [label, text](const win::Window& w) { return w.text(label) == text; };
    };
    const std::string away = "Scale not answering on /dev/ttyUSB0.";
    bool testButtonShown = true;
    size_t logoColours = 0;
    bool suiteFirst = false;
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
                  // The suite's release under the program's name, its own version below it.
                  const auto top = [&](const char* label) {
                      return ui.widget(w, label)->mapTo(ui.topWidget(w), QPoint(0, 0)).y();
                  };
                  suiteFirst = top("?LOC:PROGNAME:2") < top("?LOC:SUITEBUILD") &&
                               top("?LOC:SUITEBUILD") < top("?LOC:PROGVERSION");
              })
        .steps([&](program::Smoke& s) {
            s.screenshot(about,
                         QM_SCREENSHOT_DIR "/" + std::string(shell.productName) + "-about.png");
        })
        .close(about)
        .opens(title, "?FILECUSTOMERINFOSCREEN", customer)
        .showsThroughBridge(shell.programCode)
        .steps([&](program::Smoke& s) { s.until(title, shows(panel::kReading, "2.50 lb")); })
        .then(title, [&](win::Window&, qtui::QtUi&) { scale->goesAway("/dev/ttyUSB0"); })
        .steps([&](program::Smoke& s) {
            s.until(title, shows(panel::kStatus, away))
                .until(title, shows(panel::kReading, "No Response"))
                .screenshot(title, QM_SCREENSHOT_DIR "/" + std::string(shell.productName) +
                                       "-unplugged.png");
        })
        .look(title)
        .then(title, [&](win::Window&, qtui::QtUi&) { scale->weigh(2.5); })
        .steps([&](program::Smoke& s) {
            s.until(title, shows(panel::kReading, "2.50 lb"))
                .until(title, shows(panel::kStatus, ""));
        })
        .screenshot(QM_SCREENSHOT_DIR "/" + std::string(shell.productName) + ".png");
    EXPECT_EQ(t.run(shellProgram(shell, {.scaleBridge = scale})), program::kExitOk);
    EXPECT_EQ(t.faults(), std::vector<std::string>{});
    EXPECT_EQ(t.seen(), (std::vector<std::string>{customer, title, "Calendar", about, customer,
                                                  title, title}));
    EXPECT_FALSE(testButtonShown);
    EXPECT_GE(emptyBelow, 0);
    EXPECT_LE(emptyBelow, kLeastRoom) << "the window opens taller than its content";
    // The About box shows the maker's logo, not an empty place.
    EXPECT_GT(logoColours, 2u);
    EXPECT_TRUE(suiteFirst)
        << "the About box names the suite's release before the program's own version";
}

TEST(ShellDesktop, Concierge) {
    tour(ShellId::Concierge);
}

TEST(ShellDesktop, Almanac) {
    tour(ShellId::Almanac);
}

}  // namespace
}  // namespace qm::shells
