// WeighStation on a real X server, with no scale connected and with a simulated scale on its
// first port: the window, which starts hidden, shown by the bridge's show signal, and its scale
// configuration dialog, each looked at for fit, paint and whole entry texts and choices.

#include <gtest/gtest.h>

#include <QComboBox>
#include <filesystem>
#include <memory>

#include "platform/profile/profile.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"
#include "tools/scalesim/scale_sim.hpp"
#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/program/ask_windows.hpp"
#include "weighstation/program/calibration_window.hpp"
#include "weighstation/program/commands.hpp"
#include "weighstation/program/configure.hpp"
#include "weighstation/program/station.hpp"
#include "weighstation/program/weighstation_program.hpp"

namespace qm::station {

namespace sim = qm::scalesim;
namespace {

// A scale on the first port, found there by the dialog.
class ScaleOnFirstPort {
  public:
    explicit ScaleOnFirstPort(sim::Protocol protocol = sim::Protocol::R465)
        : scale_(protocol, {.pounds = 2.5}) {
        const std::string priv = env_.path("private");
        std::filesystem::create_directories(priv);
        put(profile::QMINI_GETQMFOLDER() + "/QMKInstall.Ini", "Quillmark", "PrivateDir", priv);
        put(priv + "/Steelyard.Ini", "SerialPorts", "COM1", scale_.portPath());
        steelyard_ = priv + "/Steelyard.Ini";
    }
    bool valid() const { return scale_.valid(); }
    // The dialog opens on the scale and its line, as it was last set up.
    void hookedUp() const { put(steelyard_, "Scale1", "Hookup", "66 66 1 9600 0 8"); }

  private:
    static void put(const std::string& file, const char* section, const char* key,
                    const std::string& value) {
        profile::QMINI_PUT({.section = section, .key = key, .file = file}, value);
    }
    testkit::TempEnv env_;
    sim::Simulator scale_;
    std::string steelyard_;
};

// The tour of the window and its configuration dialog; the picture only when asked for.
void tour(const std::string& picture) {
    const std::string title = windowTitle(0);
    const std::string configure = "   Configure Scale1";
    program::DesktopTour tour(title);
    tour.startsHidden(kProgramCode).opens(title, "?SINGLESCALEBTNCONFIGURE", configure);
    if (!picture.empty()) {
        tour.screenshot(picture);
    }
    // Its close box only hides it: the session's end ends it.
    tour.closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(weighStationProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), (std::vector<std::string>{title, configure}));
}

TEST(WeighStationDesktop, EveryWindowFitsPaintsAndShowsItsEntries) {
    testkit::desktopApp();
    testkit::TempEnv env;
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    tour(QM_SCREENSHOT_DIR "/WeighStation.png");
}

// With a scale connected the dialog opens on its model, port, baud rate and parity, and each
// list shows its choice whole.
TEST(WeighStationDesktop, WithAScaleConnectedTheDialogShowsItsChoicesWhole) {
    testkit::desktopApp();
    ScaleOnFirstPort scale;
    ASSERT_TRUE(scale.valid());
    scale.hookedUp();
    tour("");
}

// Set up in the dialog: the port, then the model, which the dialog finds there; it grows for
// the line of the model found and the buttons it shows then, its lists whole.
TEST(WeighStationDesktop, TheDialogGrowsForTheScaleItFinds) {
    testkit::desktopApp();
    ScaleOnFirstPort scale;
    ASSERT_TRUE(scale.valid());
    const std::string title = windowTitle(0);
    const std::string configure = "   Configure Scale1";
    const auto choose = [](const char* list, const char* text) {
        return [list, text](win::Window& w, qtui::QtUi& ui) {
            auto* box = qobject_cast<QComboBox*>(ui.widget(w, list));
            ASSERT_NE(box, nullptr) << list;
            const int i = box->findText(text, Qt::MatchContains);
            std::string rows;
            for (int r = 0; r < box->count(); ++r) {
                rows += " '" + box->itemText(r).toStdString() + "'";
            }
            ASSERT_GE(i, 0) << text << " is not among" << rows << "; the dialog says '"
                            << w.text("?LOC:ERRORMESSAGE") << "'";
            box->setCurrentIndex(i);
            emit box->activated(i);
        };
    };
    program::DesktopTour tour(title);
    tour.startsHidden(kProgramCode)
        .opensAndStays(title, "?SINGLESCALEBTNCONFIGURE", configure)
        .then(configure, choose("?LISTCOMMPORT", "COM1"))
        .then(configure, choose("?LISTSCALEMODEL", "R465"))
        .look(configure)
        .close(configure);
    tour.closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(weighStationProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
}

// A scale found whose load capacity the dialog cannot tell: the question it asks, looked at as
// the user meets it, answered, and asked again by its button.
TEST(WeighStationDesktop, TheLoadCapacityQuestionShowsWhole) {
    testkit::desktopApp();
    ScaleOnFirstPort scale(sim::Protocol::Ktp9);
    ASSERT_TRUE(scale.valid());
    const std::string title = windowTitle(0);
    const std::string configure = "   Configure Scale1";
    // The list's first model, as the dialog lists it.
    const std::string model = [] {
        const testkit::TempFolder folder;
        Station probe(folder.file("Probe.Ini"));
        return modelChoices(probe, 0).at(1).SMQ_MODELNAME;
    }();
    program::DesktopTour tour(title);
    tour.startsHidden(kProgramCode)
        .opensAndStays(title, "?SINGLESCALEBTNCONFIGURE", configure)
        .steps([&](program::Smoke& s) {
            s.set(configure, "?LISTCOMMPORT", "  COM1").set(configure, "?LISTSCALEMODEL", model);
        })
        .look(kMaxWeightCaption)
        .steps([&](program::Smoke& s) {
            s.set(kMaxWeightCaption, "?LOC:SPECIFIEDMAXWEIGHT", "150")
                .press(kMaxWeightCaption, "?OK");
        })
        .opens(configure, "?BTNSPECIFYMAXWEIGHT", kMaxWeightCaption)
        .close(configure);
    tour.closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(weighStationProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(),
              (std::vector<std::string>{title, configure, kMaxWeightCaption, kMaxWeightCaption}));
}

// The KTP-9 behind COM1 is unplugged and plugged in again, on the same port (a link that
// leads to the simulator's terminal, as /dev/serial/by-id/ leads to an adapter's): the window
// says in words which device does not answer, and shows the weight again once it is back.
TEST(WeighStationDesktop, AnUnpluggedScaleIsNamedAndTakenUpAgain) {
    testkit::desktopApp();
    testkit::TempEnv env;
    const std::string priv = env.path("private");
    std::filesystem::create_directories(priv);
    const std::string link = env.path("scale");
    auto scale =
        std::make_unique<sim::Simulator>(sim::Protocol::Ktp9, sim::ScaleState{.pounds = 2.5});
    ASSERT_TRUE(scale->valid());
    std::filesystem::create_symlink(scale->portPath(), link);
    const auto put = [](const std::string& file, const char* section, const char* key,
                        const std::string& value) {
        profile::QMINI_PUT({.section = section, .key = key, .file = file}, value);
    };
    put(profile::QMINI_GETQMFOLDER() + "/QMKInstall.Ini", "Quillmark", "PrivateDir", priv);
    put(priv + "/Steelyard.Ini", "SerialPorts", "COM1", link);
    put(priv + "/Steelyard.Ini", "Scale1", "Hookup", "67 70 1 9600 2 7");
    const std::string title = windowTitle(0);
    const auto shows = [](const char* label, std::string text) {
        return [label, text](const win::Window& w) { return w.text(label) == text; };
    };
    const std::string away = "Scale not answering on " + link + ".";
    program::DesktopTour tour(title);
    tour.startsHidden(kProgramCode)
        .steps(
            [&](program::Smoke& s) { s.until(title, shows("?LOC:SINGLESCALEDISPLAY", "2.50 lb")); })
        .then(title, [&](win::Window&, qtui::QtUi&) { scale->hangUp(); })
        .steps([&](program::Smoke& s) {
            s.until(title, shows("?SINGLESCALEERRMSG", away))
                .until(title, shows("?LOC:SINGLESCALEDISPLAY", "No Response"))
                .screenshot(title, QM_SCREENSHOT_DIR "/WeighStation-unplugged.png");
        })
        .look(title)
        .then(title,
              [&](win::Window&, qtui::QtUi&) {
                  scale = std::make_unique<sim::Simulator>(sim::Protocol::Ktp9,
                                                           sim::ScaleState{.pounds = 4});
                  std::filesystem::remove(link);
                  std::filesystem::create_symlink(scale->portPath(), link);
              })
        .steps([&](program::Smoke& s) {
            s.until(title, shows("?LOC:SINGLESCALEDISPLAY", "4.00 lb"))
                .until(title, shows("?SINGLESCALEERRMSG", ""));
        });
    tour.closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(weighStationProgram()), 0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
}

// The question for the model of a scale whose driver cannot tell it, looked at alone.
TEST(WeighStationDesktop, TheModelQuestionShowsWhole) {
    testkit::desktopApp();
    testkit::TempEnv env;
    const win::WindowSettings places(env.path("Steelyard.Ini"));
    program::DesktopTour tour(kModelCaption);
    EXPECT_EQ(tour.run(program::windowAlone(
                  [&] { return std::make_unique<SpecifyModelWindow>(68, places); })),
              0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), std::vector<std::string>{kModelCaption});
}

// The calibration wizard as it opens, before the user starts it; it closes only once it is
// done, so the tour ends it as the session's end does.
TEST(WeighStationDesktop, TheCalibrationWizardShowsWhole) {
    testkit::desktopApp();
    testkit::TempEnv env;
    const win::WindowSettings places(env.path("Steelyard.Ini"));
    scale::cKestrelonR465Driver driver;
    std::filesystem::create_directories(QM_SCREENSHOT_DIR);
    program::DesktopTour tour(kCalibrationCaption);
    tour.screenshot(QM_SCREENSHOT_DIR "/WeighStation-calibration.png");
    tour.closesWith([](win::Window& w, qtui::QtUi&) { w.post(win::events::CloseDown); });
    EXPECT_EQ(tour.run(program::windowAlone(
                  [&] { return std::make_unique<CalibrationWindow>(driver, places); })),
              0);
    EXPECT_EQ(tour.faults(), std::vector<std::string>{});
    EXPECT_EQ(tour.seen(), std::vector<std::string>{kCalibrationCaption});
}

}  // namespace
}  // namespace qm::station
