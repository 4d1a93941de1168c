#include "platform/window/ui.hpp"

#include <atomic>

#include "platform/window/headless.hpp"

namespace qm::win {

namespace {

std::atomic<Ui*>& installed() {
    static std::atomic<Ui*> current{nullptr};
    return current;
}

Ui& fallback() {
    static HeadlessUi headless(false);
    return headless;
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
