// One rating of TariffDesk's main window with its screen update: user event 1222 through the
// window procedure, from the option state into the rate query, the engine on the shipped rate
// data, and every result text, line and list back into the window. Headless (the window model
// alone) and on the Qt backend offscreen, where the widgets are updated and drawn.
// Target: under 16 ms for one rating with the screen update (one frame at 60 Hz); the window
// must stay responsive while the user types.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>

#include "platform/qtui/desktop.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/window/headless.hpp"
#include "tariffcore/core/engine.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"

namespace {

using qm::tariffdesk::TariffDeskWindow;

std::string shippedDataFile() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "bin" / "Schedula.Tps").string();
}

// The window opened (its opening and first rating run), on a Priority Mail flat-rate envelope at
// retail.
void openOnPriorityMail(TariffDeskWindow& desk) {
    desk.Init();
    desk.dispatch({.code = qm::win::events::OpenWindow});
    qm::tariffdesk::OptionState& s = desk.state();
    s.mailingDate = qm::rt::date(3, 1, 2023);
    s.priceType = "101";
    s.mailClass = "204";
    s.mailPiece = "306";  // the flat-rate envelope: no weight unit needed
    s.mailPrep = "401";
    s.mailSort = "506";
    s.mailEntry = "601";
}

bool startEngine(benchmark::State& state) {
    const std::string file = shippedDataFile();
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("build the rate_data target first (build/bin/Schedula.Tps)");
        return false;
    }
    qm::tariff::Engine::instance().startWith(file);
    return true;
}

// The rating on the window model; the zone changes each time so that no two in a row agree.
void ratingOnTheModel(benchmark::State& state) {
    if (!startEngine(state)) {
        return;
    }
    qm::win::HeadlessUi ui;
    TariffDeskWindow desk({}, {});
    openOnPriorityMail(desk);
    int zone = 1;
    for (auto _ : state) {
        desk.window().setValue("?NZONE", zone);
        zone = zone % 8 + 1;
        desk.dispatch({.code = qm::tariffdesk::kComputeRateEvent});
    }
    if (desk.window().text("?SPOSTAGE") == "N/A") {
        state.SkipWithError(desk.window().text("?PROMPT:ERRMSG").c_str());
    }
}
BENCHMARK(ratingOnTheModel)->Unit(benchmark::kMillisecond);

// The same with the widgets updated and the window drawn after each rating.
void ratingOnScreen(benchmark::State& state) {
    if (!startEngine(state)) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_tariffdesk_rating";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    {
        qm::qtui::Desktop desktop;
        TariffDeskWindow desk({}, {});
        openOnPriorityMail(desk);
        QWidget* top = desktop.ui().topWidget(desk.window());
        int zone = 1;
        for (auto _ : state) {
            desk.window().setValue("?NZONE", zone);
            zone = zone % 8 + 1;
            desk.dispatch({.code = qm::tariffdesk::kComputeRateEvent});
            if (top != nullptr) {
                top->repaint();
            }
            QApplication::processEvents();
        }
        if (desk.window().text("?SPOSTAGE") == "N/A") {
            state.SkipWithError(desk.window().text("?PROMPT:ERRMSG").c_str());
        }
    }
}
BENCHMARK(ratingOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace
