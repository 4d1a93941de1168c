/*
 * Builds the application's frame with its menus and starts the other windows beside it without
 * waiting for them. The frame owns what they share: the paths of the countries files, and the
 * window positions, which the windows are given by reference, so the frame must outlive them. It
 * keeps a link to each rate window it starts, and through these links it passes on the news that
 * the countries browse has changed the list.
 */
#include "webtools/overseas/windows/main_frame.hpp"

#include <memory>

#include "common/gen_lib.hpp"
#include "platform/os/folders.hpp"
#include "platform/profile/profile.hpp"
#include "platform/window/frame.hpp"

#include "webtools/overseas/windows/country_window.hpp"
#include "webtools/overseas/windows/rate_window.hpp"
#include "webtools/overseas/windows/setup_window.hpp"

namespace qm::webtools::overseas {

namespace {

using win::ControlKind;

constexpr const char* kProcedure = "Main";
constexpr const char* kSetup = "?COMMUNICATIONSSETUP";
constexpr const char* kCountries = "?COUNTRIES";
constexpr const char* kExit = "?EXIT";
constexpr const char* kRates = "?INTERNATIONALRATES";
constexpr const char* kCountriesName = "COU.TPS";

}  // namespace

CountryFiles countryFiles() {
    const common::cGenLib lib;
    std::string privateFolder = lib.QmPrivDir(0);
    // Only the user's own copy has this fallback: without a private folder it is looked for in the
    // user's data folder. The shipped list is tied to the program's folder.
    if (privateFolder.empty()) {
        privateFolder = os::userDataFolder();
    }
    return {.shipped = profile::joinPath(lib.AppExecDir(0), kCountriesName),
            .own = profile::joinPath(privateFolder, kCountriesName)};
}

MainFrame::MainFrame(CountryFiles countries, std::string positionsFile)
    : countries_(std::move(countries)), places_(std::move(positionsFile)) {}

win::Level MainFrame::Init() {
    win::Window& w = window();
    w.setCaption(kOverseasDeskTitle);
    w.setFrame(true);
    w.add({
        {.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
        {.kind = ControlKind::Item,
         .label = kSetup,
         .text = "&Communications Setup",
         .parent = "?FILEMENU"},
        {.kind = ControlKind::Item,
         .label = kCountries,
         .text = "Co&untries",
         .parent = "?FILEMENU"},
        win::printSetupItem("?FILEMENU"),
        {.kind = ControlKind::Separator, .parent = "?FILEMENU"},
        {.kind = ControlKind::Item, .label = kExit, .text = "E&xit", .parent = "?FILEMENU"},
        {.kind = ControlKind::Menu, .label = "?CALCMENU", .text = "&Calculator"},
        {.kind = ControlKind::Item,
         .label = kRates,
         .text = "&International Rates",
         .parent = "?CALCMENU"},
    });
    w.add(win::windowMenu());
    w.setWindowSize(300, 60);
    setCloseControl(kExit);
    Open();
    places_.Fetch(kProcedure, w);
    return win::Level::Benign;
}

win::Level MainFrame::TakeWindowEvent() {
    const win::Level l = WindowManager::TakeWindowEvent();
    // The first rate window starts on the frame's own open event, after the base class has handled
    // it, and in the same way as from the menu.
    if (eventCode() == win::events::OpenWindow) {
        openRates();
    }
    return l;
}

void MainFrame::openRates() {
    // Links to closed windows are dropped before a new one is added, so the vector does not grow
    // with each window opened and closed. With three started and two closed since, one link stays
    // and the new one makes two.
    std::erase_if(rateWindows_, [](const win::WindowLink& l) { return !l.open(); });
    rateWindows_.push_back(win::startModeless(std::make_unique<RateWindow>(countries_, places_)));
}

win::Level MainFrame::TakeAccepted() {
    const win::ControlId f = field();
    if (f == window().id(kRates)) {
        openRates();
    } else if (f == window().id(kSetup)) {
        win::startModeless(std::make_unique<SetupWindow>(places_));
    } else if (f == window().id(kCountries)) {
        // The rate windows read the file again once the browse has changed it.
        win::startModeless(std::make_unique<CountryWindow>(countries_, places_, [this] {
            for (const win::WindowLink& l : rateWindows_) {
                // Each rate window receives this as an event in its TakeWindowEvent and reads the
                // file there.
                l.post(kReloadCountries);
            }
        }));
    }
    return WindowManager::TakeAccepted();
}

win::Level MainFrame::Kill() {
    const win::Level l = WindowManager::Kill();
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    return l;
}

}  // namespace qm::webtools::overseas
