#include "platform/window/ui.hpp"

#include <atomic>

#include "platform/window/headless.hpp"

namespace qm::win {

namespace {

// One backend per process, which the windows of the suite's libraries show through.
struct Installed {
    std::atomic<Ui*> ui{nullptr};
    HeadlessUi fallback{false};
};

Installed& state() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new Installed();
    return *object;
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
