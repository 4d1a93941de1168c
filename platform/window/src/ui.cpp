#include "platform/window/ui.hpp"

#include <atomic>

#include "platform/runtime/process_wide.hpp"
#include "platform/window/headless.hpp"

namespace qm::win {

namespace {

// One backend per process, also seen by the copies of this library inside shared libraries.
struct Installed {
    std::atomic<Ui*> ui{nullptr};
    HeadlessUi fallback{false};
};

Installed& state() {
    return rt::processWide<Installed>("qm.win.ui");
}
std::atomic<Ui*>& installed() {
    return state().ui;
}
Ui& fallback() {
    return state().fallback;
}

}  // namespace

Ui& ui() {
    Ui* u = installed().load();
    return u != nullptr ? *u : fallback();
}

Ui* setUi(Ui* u) {
    return installed().exchange(u);
}

void setCursor(Cursor c) {
    ui().setCursor(c);
}

BusyCursor::BusyCursor() : previous_(ui().cursor()) {
    ui().setCursor(Cursor::Wait);
}

BusyCursor::~BusyCursor() {
    ui().setCursor(previous_);
}

}  // namespace qm::win
