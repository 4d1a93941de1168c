/*
 * Builds the application frame's menus and opens address check windows from them. Init sets up the
 * menus, fetches the frame's placement and posts kOpenCheck to itself. That event and the
 * Addresses item both end in openCheck, so start-up and menu use take one path. Kill stores the
 * placement again.
 */
#include "webtools/pointverify/windows/main_menu.hpp"

#include <memory>

#include "platform/window/edit_menu.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/modeless.hpp"
#include "webtools/pointverify/windows/check_window.hpp"

namespace qm::webtools::pointverify {

namespace {

using win::ControlKind;

constexpr const char* kProcedure = "MainMenu";
constexpr const char* kAddresses = "?ADDRESSES";
constexpr const char* kExit = "?EXIT";

}  // namespace

win::Level MainMenu::Init() {
    win::Window& w = window();
    w.setCaption(kPointVerifyFrameTitle);
    w.setFrame(true);
    w.add({
        {.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
        win::printSetupItem("?FILEMENU"),
        {.kind = ControlKind::Item, .label = kExit, .text = "E&xit", .parent = "?FILEMENU"},
    });
    // The Edit menu stands between File and Check.
    w.add(win::editMenu());
    w.add({
        {.kind = ControlKind::Menu, .label = "?CHECKMENU", .text = "&Check"},
        {.kind = ControlKind::Item,
         .label = kAddresses,
         .text = "Addresses",
         .parent = "?CHECKMENU"},
    });
    w.add(win::windowMenu());
    w.setWindowSize(300, 60);
    setCloseControl(kExit);
    Open();
    places_.Fetch(kProcedure, w);
    // Posted rather than called, so the first check window opens from TakeWindowEvent and not
    // inside Init.
    post(kOpenCheck);
    return win::Level::Benign;
}

void MainMenu::openCheck() {
    // The check window keeps a reference to places_, so this frame must outlive each window it
    // starts.
    win::startModeless(std::make_unique<CheckAddressWindow>(AddressRecord{}, places_));
}

win::Level MainMenu::TakeAccepted() {
    if (field() == window().id(kAddresses)) {
        openCheck();
    }
    return WindowManager::TakeAccepted();
}

win::Level MainMenu::TakeWindowEvent() {
    if (eventCode() == kOpenCheck) {
        openCheck();
    }
    return WindowManager::TakeWindowEvent();
}

win::Level MainMenu::Kill() {
    const win::Level l = WindowManager::Kill();
    // A frame that never opened has no placement worth keeping, so the stored one is left alone.
    if (wasOpened()) {
        places_.Update(kProcedure, window());
    }
    return l;
}

}  // namespace qm::webtools::pointverify
