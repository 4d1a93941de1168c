// The configuration dialogs and the calibration wizard for real, offscreen, against the
// simulator: a KTP-9 chosen and connected through the widgets, the two questions answered,
// an R465 calibrated page by page. Each saves a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>

#include "platform/profile/profile.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/user.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"
#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"
#include "weighstation/program/ask_windows.hpp"
#include "weighstation/program/calibration_window.hpp"
#include "weighstation/program/configure_window.hpp"

namespace qm::station {
namespace {

namespace sim = scalesim;

// Creates the folder if needed and adds the optional suffix from the environment: the name
// "weighstation-model" with a suffix of "-b" ends in "weighstation-model-b.png", and without one
// in "weighstation-model.png".
std::string screenshotPath(const char* name) {
    const char* suffix = std::getenv("QM_SCREENSHOT_SUFFIX");
    QDir().mkpath(QM_SCREENSHOT_DIR);
    return std::string(QM_SCREENSHOT_DIR) + "/" + name + (suffix != nullptr ? suffix : "") + ".png";
}

// Gives each test its own folder, settings file and offscreen desktop. Members are built in the
// order declared, and that order counts: the file path needs the folder, and the stored placements
// need the path.
class DialogSmoke : public ::testing::Test {
  protected:
    // The desktop below needs the application before the fixture's members are made.
    QApplication& app_ = testkit::qtApp();
    testkit::TempEnv env_;
    std::string ini_ = env_.path("Steelyard.Ini");
    win::WindowSettings places_{ini_};
    qtui::Desktop desktop_;
    rt::HookRecorder hooks_;  // after the desktop: message boxes come here
};

// Connects the simulated scale through the dialog, answers the load question that interrupts it,
// and checks both the message and what was written to the settings file.
TEST_F(DialogSmoke, AKtp9IsChosenAndConnected) {
    scale::testing::Bench bench(sim::Protocol::Ktp9, {.pounds = 2.5});
    Station station(ini_);
    // Entry 1 is the first real model; choosing entry 0 disconnects, as a later test does.
    const std::string model = modelChoices(station, 0).at(1).SMQ_MODELNAME;
    const std::string c = "   Configure Scale1";
    std::string message;
    program::Smoke smoke;
    // These calls only line up the steps; they run inside during(), while ConfigureScale holds the
    // dialog open. The message is read in a step because the window is gone once the dialog
    // returns.
    smoke.set(c, "?LISTSCALEMODEL", model)
        .set(c, "?LISTCOMMPORT", "  COM1")
        .set(kMaxWeightCaption, "?LOC:SPECIFIEDMAXWEIGHT", "150")
        .press(kMaxWeightCaption, "?OK")
        .then(c, [&](win::Window& w, qtui::QtUi&) { message = w.text("?LOC:ERRORMESSAGE"); })
        .screenshot(c, screenshotPath("weighstation-configure"))
        .press(c, "?CLOSE");
    smoke.during([&] { ConfigureScale(station, places_, 1); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(message, "Scale model Kestrelon R461 successfully identified at Comm Port 1.");
    EXPECT_EQ(profile::QMINI_GET({.section = "Scale1", .key = "Hookup", .file = ini_}, ""),
              "67 70 1 9600 2 7");
    // The 150 typed into the load question has to reach the file unchanged.
    EXPECT_EQ(profile::QMINI_GET({.section = "Scale1", .key = "MaxLoad", .file = ini_}, ""), "150");
}

// Enter on a widget, as the keyboard sends it.
void pressEnter(QWidget* at) {
    // sendEvent delivers directly and leaves ownership with the caller, so events on the stack are
    // fine and each has been handled when the call returns. The release follows the press so that
    // no key is left held down.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(at, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(at, &release);
}

// The dialog opens as wide as its choices need and keeps that width while they change; Enter
// presses the button in hand, and on a list the dialog's OK.
TEST_F(DialogSmoke, TheConfigureDialogKeepsItsWidthAndEnterPressesTheFocusedButton) {
    scale::testing::Bench bench(sim::Protocol::Ktp9, {.pounds = 2.5});
    Station station(ini_);
    const std::string model = modelChoices(station, 0).at(1).SMQ_MODELNAME;
    const std::string c = "   Configure Scale1";
    std::vector<int> widths;
    std::vector<std::string> cut;
    // Runs at four moments: on opening, after the model is chosen, after the load question is
    // answered, and after it is answered a second time. It also notes each visible list that is
    // narrower than its own size hint, which would cut off its text.
    const auto look = [&](win::Window& w, qtui::QtUi& ui) {
        widths.push_back(ui.topWidget(w)->width());
        for (const char* list :
             {"?LISTSCALEMODEL", "?LISTCOMMPORT", "?LISTBAUDRATE", "?LISTPARITY"}) {
            const QWidget* combo = ui.widget(w, list);
            if (combo->isVisible() && combo->width() < combo->sizeHint().width()) {
                cut.push_back(list);
            }
        }
    };
    // No step presses a close button. The last Enter, on the parity list, has to press the
    // dialog's OK, or ConfigureScale would not return. In the same way, the second OK on the load
    // question can only succeed if Enter on the button opened it.
    program::Smoke smoke;
    smoke.then(c, look)
        .set(c, "?LISTSCALEMODEL", model)
        .then(c, look)
        .set(c, "?LISTCOMMPORT", "  COM1")
        .set(kMaxWeightCaption, "?LOC:SPECIFIEDMAXWEIGHT", "150")
        .press(kMaxWeightCaption, "?OK")
        .then(c, look)
        .then(c, [](win::Window& w, qtui::QtUi&) { win::user::focus(w, "?BTNSPECIFYMAXWEIGHT"); })
        .then(c, [](win::Window& w,
                    qtui::QtUi& ui) { pressEnter(ui.widget(w, "?BTNSPECIFYMAXWEIGHT")); })
        .press(kMaxWeightCaption, "?OK")
        .then(c, look)
        .then(c, [](win::Window& w, qtui::QtUi&) { win::user::focus(w, "?LISTPARITY"); })
        .then(c, [](win::Window& w, qtui::QtUi& ui) { pressEnter(ui.widget(w, "?LISTPARITY")); });
    smoke.during([&] { ConfigureScale(station, places_, 1); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    // Checked first because the loop below would also pass with too few widths, or none.
    ASSERT_EQ(widths.size(), 4u);
    for (const int width : widths) {
        EXPECT_EQ(width, widths.front());
    }
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// The rows that come and go with a connection (Retry, the port settings, the buttons for the
// connected scale, Disconnect among them) keep their room: the dialog keeps its size from
// the start through a connect and a disconnect.
TEST_F(DialogSmoke, TheConfigureDialogKeepsItsSizeThroughAConnectAndADisconnect) {
    scale::testing::Bench bench(sim::Protocol::Ktp9, {.pounds = 2.5});
    Station station(ini_);
    const std::vector<ModelChoice> models = modelChoices(station, 0);
    const std::string c = "   Configure Scale1";
    std::vector<QSize> sizes;
    std::vector<bool> disconnectShown;
    // Records the size together with whether Disconnect is visible, so the test can tell that the
    // state really changed between looks.
    const auto look = [&](win::Window& w, qtui::QtUi& ui) {
        sizes.push_back(ui.topWidget(w)->size());
        disconnectShown.push_back(!w.hidden("?BTNDISCONNECTSCALE"));
    };
    program::Smoke smoke;
    smoke.then(c, look)
        .set(c, "?LISTSCALEMODEL", models.at(1).SMQ_MODELNAME)
        .set(c, "?LISTCOMMPORT", "  COM1")
        .set(kMaxWeightCaption, "?LOC:SPECIFIEDMAXWEIGHT", "150")
        .press(kMaxWeightCaption, "?OK")
        .then(c, look)
        .set(c, "?LISTSCALEMODEL", models.at(0).SMQ_MODELNAME)
        .then(c, look)
        .press(c, "?CLOSE");
    smoke.during([&] { ConfigureScale(station, places_, 1); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    // Hidden, shown, hidden again: this proves that the connect and the disconnect took place,
    // without which three equal sizes would mean nothing.
    EXPECT_EQ(disconnectShown, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(sizes.size(), 3u);
    for (const QSize& size : sizes) {
        EXPECT_EQ(size, sizes.front());
    }
}

// Choosing "<Other>" and typing a name must return the typed text, not the entry from the list.
TEST_F(DialogSmoke, TheModelQuestionTakesATypedModel) {
    program::Smoke smoke;
    smoke.set(kModelCaption, "?LISTMODEL", "<Other>")
        .set(kModelCaption, "?LOC:SPECIFIEDMODEL", "R480")
        .screenshot(kModelCaption, screenshotPath("weighstation-model"))
        .press(kModelCaption, "?OK");
    SpecifiedModel got;
    smoke.during([&] { got = SpecifyCorrectModel(68, places_); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(got.text, "R480");
}

// Walks the wizard through its three buttons on a driver that is already open, with the scale's
// answers prepared beforehand.
TEST_F(DialogSmoke, AnR465IsCalibratedPageByPage) {
    scale::testing::Bench bench(sim::Protocol::R465);
    scale::cKestrelonR465Driver driver;
    ASSERT_EQ(scale::testing::openOnCom1(driver), 0);
    // The answers are queued in the order the calibration asks for them, each framed by a line
    // feed in front and a carriage return and the byte 3 behind. Another order would give a page
    // the wrong answer.
    for (const char* answer : {"CAL", "CLSFR.05", "LOAD 0", "LOAD 5", "CAL"}) {
        bench.sim.script("\n" + std::string(answer) + "\r\x03");
    }
    const std::string c = kCalibrationCaption;
    program::Smoke smoke;
    // Long enough for the answers to a step to arrive before the next button is pressed.
    smoke.pause = std::chrono::milliseconds(1500);  // each step's answers come on a worker
    smoke.press(c, "?BTNSTARTCALIBRATION")
        .press(c, "?BTNSCALEISCLEAR")
        .press(c, "?BTNWEIGHTPLACED")
        .screenshot(c, screenshotPath("weighstation-calibrated"))
        .press(c, "?CLOSE");
    smoke.during([&] { CalibrateR465(driver, places_); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    // Compares only the last 12 characters: six one-letter commands, each followed by a carriage
    // return. What the driver sent before them is left out of the check.
    EXPECT_EQ(bench.sim.received().substr(bench.sim.received().size() - 12), "R\ra\ra\ra\ra\rx\r");
}

}  // namespace
}  // namespace qm::station
