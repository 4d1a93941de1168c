/*
 * Shows the error queue's listing in one text control with a Close button. Init takes the text
 * once, so rows recorded while the window is open do not appear in it.
 */
#include "messagehub/control/src/error_window.hpp"

namespace qm::hub {

std::string ErrorQueueWindow::text(const ErrorQueue& errors) {
    return errors.listing().substr(0, kTextWidth);
}

win::Level ErrorQueueWindow::Init() {
    using K = win::ControlKind;
    win::Window& w = window();
    w.setCaption(std::string(kCaption));
    w.add({
        {.kind = K::Text, .label = std::string(kText), .text = text(errors_), .cell = {0, 0}},
        {.kind = K::Button, .label = std::string(kClose), .text = "Close", .cell = {1, 0}},
    });
    w.setWindowSize(300, 160);
    w.setFirstField(kText);
    setCloseControl(kClose);
    Open();
    // Comes after the default size is set, so that a stored place can replace 300 by 160.
    if (!settings_.path().empty()) {
        settings_.Fetch(kProcedure, w);
    }
    return win::Level::Benign;
}

win::Level ErrorQueueWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    // A window that never opened has no place of its own to store.
    if (wasOpened() && !settings_.path().empty()) {
        settings_.Update(kProcedure, window());
    }
    return l;
}

}  // namespace qm::hub
