// Signals: posting them, the window hook that takes them in, BRIDGE:GETNEXTSIGNAL carrying
// out window commands, the background server and starting programs.

#include <thread>

#include "common/prod_locator.hpp"
#include "platform/os/files.hpp"
#include "platform/os/named_objects.hpp"
#include "platform/os/process.hpp"
#include "platform/os/window_port.hpp"
#include "platform/runtime/command_line.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/window/types.hpp"
#include "switchboard/src/bridge.hpp"

namespace qm::bridge {

namespace {

// A signal leaves as a registered window message posted to the target's main window, after a check
// that its code may be sent. In the receiving process the hook sorts it on the inbox's thread:
// ping answers set flags, a text notice fetches the texts, and the rest join a queue under its own
// mutex. The hook then wakes the program, whose getNextSignal empties the queue, carries out
// window commands itself and hands back only scale readings and texts. Target windows are looked
// up under the table lock, which is released before posting.
bool sendable(int32_t code) {
    return code == signal::kClose || code == signal::kCloseHiddenServer ||
           (code >= signal::kShow && code <= signal::kShowBottomRight) || code == signal::kPing ||
           code == signal::kNewScaleReading;
}

// A program may still show or ping its own window through the bridge.
bool refusedToSelf(int32_t code) {
    return code == signal::kClose || code == signal::kCloseHiddenServer || code == signal::kHide ||
           code == signal::kNewScaleReading;
}

// Where signals 205 to 209 place the window: x = (W - w) * kx / 2, y = (H - h) * ky / 2.
struct Placement {
    int32_t signal;
    int kx;
    int ky;
};
// With a screen 1000 wide and a window 400 wide, kx 0, 1 and 2 give x = 0, 300 and 600: left edge,
// centre, right edge.
constexpr Placement kPlacements[] = {
    {205, 1, 1}, {206, 0, 0}, {207, 2, 0}, {208, 0, 2}, {209, 2, 2},
};

}  // namespace

uint32_t Bridge::bridgeMessage() {
    // A 0 is not remembered as a result, so the next call tries to register again; the posting
    // methods treat 0 as failure.
    if (bridgeMessage_ == 0) {
        bridgeMessage_ = os::registerMessageName(kBridgeMessageName);
    }
    return bridgeMessage_;
}

bool Bridge::postSignal(int32_t target, int32_t code, intptr_t lParam) {
    if (!sendable(code) || (refusedToSelf(code) && target == ownWindow_)) {
        return false;
    }
    const uint32_t message = bridgeMessage();
    return message != 0 && os::postWindowMessage(target, message, code, lParam);
}

void Bridge::openInbox(int32_t window) {
    std::lock_guard lock(inboxMutex_);
    // One inbox per window: a second one would not be opened for a window already served.
    for (const auto& inbox : inboxes_) {
        if (inbox.window() == window) {
            return;
        }
    }
    auto inbox = os::WindowInbox::open(
        window, [this, window](const os::WindowMessage& m) { hook(window, m); });
    if (inbox) {
        inboxes_.push_back(std::move(*inbox));
    } else {
        rt::debugOut("Switchboard: no inbox for window " + std::to_string(window) +
                     "; signals will not reach it");
    }
}

void Bridge::closeInboxes() {
    // The wait comes before the mutex is taken, so the mutex is not held while servers are still
    // starting.
    awaitStarts();
    std::lock_guard lock(inboxMutex_);
    inboxes_.clear();
}

void Bridge::wakeProgram() {
    // The event carries no data; the program has to call getNextSignal to learn what came.
    os::windowPort().postMessage(ownWindow_, static_cast<uint32_t>(designatedEvent_.load()), 0, 0);
}

void Bridge::hook(int32_t window, const os::WindowMessage& m) {
    if (m.message != bridgeMessage()) {
        // Not ours: the window's own procedure takes it.
        os::windowPort().postMessage(window, m.message, m.wParam, m.lParam);
        return;
    }
    const auto code = static_cast<int32_t>(m.wParam);
    if (code == signal::kPingYes || code == signal::kPingNo) {
        // The answer is stored before the flag, so a reader that sees pingAnswered_ set also finds
        // this answer. The program is not woken: it polls backgroundServerPingAcknowledged.
        pingAnswer_ = code == signal::kPingYes;
        pingAnswered_ = true;
        return;
    }
    if (code == signal::kTextWaiting) {
        // The message only announces a text; the text itself does not travel with it.
        fetchOwnTexts();
    } else {
        std::lock_guard q(receivedMutex_);
        received_.push_back({code, static_cast<uint32_t>(m.lParam), {}});
    }
    wakeProgram();
}

std::optional<Bridge::Received> Bridge::takeReceived() {
    // The test for empty and the removal share one lock, so no other thread can take the last
    // entry between them.
    std::lock_guard q(receivedMutex_);
    if (received_.empty()) {
        return std::nullopt;
    }
    Received r = std::move(received_.front());
    received_.pop_front();
    return r;
}

bool Bridge::receivedEmpty() {
    std::lock_guard q(receivedMutex_);
    return received_.empty();
}

void Bridge::carryOut(int32_t code) {
    os::WindowPort& port = os::windowPort();
    const int32_t w = ownWindow_;
    const auto showWindow = [&] {
        if (port.isIconic(w)) {
            port.show(w, os::show::kRestore);
        }
        port.setForeground(w);
    };
    if (code == signal::kMinimise) {
        port.show(w, os::show::kMinimize);
    } else if (code == signal::kHide) {
        port.show(w, os::show::kHide);
    } else if (code == signal::kShowInFront) {
        // A hidden window need not be iconic, so the restore in showWindow alone would not bring
        // it back.
        port.show(w, os::show::kShow);
        showWindow();
        port.setForeground(w);
    } else {
        showWindow();
    }
    // Placement comes after showWindow, so a minimised window is measured at its restored size.
    // Codes without an entry leave the position alone.
    for (const Placement& p : kPlacements) {
        if (p.signal != code) {
            continue;
        }
        if (const auto r = port.rect(w)) {
            const int32_t width = r->right - r->left + 1;
            const int32_t height = r->bottom - r->top + 1;
            port.move(w, (port.screenWidth() - width) * p.kx / 2,
                      (port.screenHeight() - height) * p.ky / 2);
        }
    }
}

int32_t Bridge::getNextSignal(MSG1& out) {
    out.SIGNALCODE = 0;
    out.SENDERBRIDGEHANDLE = 0;
    out.TEXTMESSAGE.clear();
    fetchOwnTexts();
    // Window commands are used up here without returning: with a show, a hide and a text queued,
    // one call carries out the first two and returns the text.
    for (;;) {
        // The received signals are the process's own queue: no table lock for them.
        std::optional<Received> r = takeReceived();
        if (!r) {
            return 0;
        }
        if (r->code == signal::kClose || r->code == signal::kCloseHiddenServer) {
            // The close is posted as an event and the call returns 0, as for an empty queue; the
            // caller tells the two apart by wasClose or wasCloseHiddenServer.
            os::windowPort().postMessage(ownWindow_, win::events::CloseWindow, 0, 0);
            (r->code == signal::kClose ? closeTaken_ : closeHiddenTaken_) = true;
            return 0;
        }
        if (r->code == signal::kNewScaleReading || r->code == signal::kTextWaiting) {
            out.SIGNALCODE = r->code;
            out.SENDERBRIDGEHANDLE = r->sender;
            out.TEXTMESSAGE = r->text;
            // One call hands out one signal, so the program is woken again for what is left.
            if (!receivedEmpty()) {
                wakeProgram();
            }
            return r->code;
        }
        if (r->code >= signal::kShow && r->code <= signal::kShowBottomRight) {
            carryOut(r->code);
        }
    }
}

bool Bridge::signalTo(const RowFinder& find, int32_t signal) {
    NamedLock lock(kTableLockName);
    if (!readTableForQuery(lock)) {
        return false;
    }
    const int row = find(table_);
    // The window is copied while the lock is held, because table_ must not be read after the
    // release. Row 0 means that no program matched.
    const int32_t target = row != 0 ? table_.row(row).MAINWINDOWHANDLE : 0;
    lock.release();
    return row != 0 && postSignal(target, signal, ownHandle_);
}

void Bridge::signalNewScaleReading() {
    for (int n = ProgramTable::kFirstClientRow; n <= ProgramTable::kLastClientRow; ++n) {
        const PROGENTRY& r = table_.row(n);
        if (table_.inUse(n) && (r.BINARYINDICATORSA & bit::kNeedsScaleService) != 0 &&
            (r.BINARYINDICATORSA & bit::kNoScaleSignal) == 0) {
            // postSignal refuses this code for the process's own window, so a sender that uses the
            // scale itself is passed over. A failed post does not stop the loop.
            postSignal(r.MAINWINDOWHANDLE, signal::kNewScaleReading, ownHandle_);
        }
    }
}

bool Bridge::runApplication(int32_t code, std::string_view tail) {
    NamedLock lock(kTableLockName);
    if (!readTableForQuery(lock)) {
        return false;
    }
    const int row = table_.rowForSignal(code);
    if (row != 0) {
        const int32_t target = table_.row(row).MAINWINDOWHANDLE;
        lock.release();
        // For a running program the tail is not used; it is only shown.
        return postSignal(target, signal::kShow, ownHandle_);
    }
    // The lock must be free before the start, since the new program needs it for its own sign-on.
    lock.release();
    return startProgram(code, tail);
}

bool Bridge::isBackgroundServerRunning(int32_t& window) {
    window = 0;
    bool existed = false;
    // Opening the mutex only looks: a mutex nobody held goes again with this handle.
    const bool opened = os::NamedMutex::create(kBackgroundServerMutex, false, existed).has_value();
    os::WindowPort& port = os::windowPort();
    const auto published =
        static_cast<int32_t>(port.property(port.desktop(), kBackgroundServerMutex));
    // A window left on the desktop by a server that is gone does not count: unless the mutex
    // already existed, the result is 0.
    backgroundServerWindow_ = opened && existed ? published : 0;
    window = backgroundServerWindow_;
    return window != 0;
}

bool Bridge::pingBackgroundServer() {
    // Cleared before the ping goes out, so an older answer cannot pass for the new one and a quick
    // answer is not wiped.
    pingAnswered_ = false;
    int32_t window = 0;
    if (!isBackgroundServerRunning(window)) {
        return false;
    }
    const uint32_t message = bridgeMessage();
    return message != 0 && os::postWindowMessage(window, message, signal::kPing, ownWindow_);
}

// Returns 2 without a server, 3 while the answer is outstanding and 1 once it is in. Only with 1
// does answer mean anything; its 0 beside a 3 is not a no.
uint8_t Bridge::backgroundServerPingAcknowledged(uint8_t& answer) {
    answer = 0;
    int32_t window = 0;
    if (!isBackgroundServerRunning(window)) {
        return 2;
    }
    if (!pingAnswered_) {
        return 3;
    }
    answer = pingAnswer_ ? 1 : 0;
    return 1;
}

bool Bridge::signalToBackgroundServer(int32_t signal) {
    int32_t window = 0;
    // Pings are turned away because only pingBackgroundServer clears the earlier answer first.
    if (signal == signal::kPing || !isBackgroundServerRunning(window) || !sendable(signal)) {
        return false;
    }
    const uint32_t message = bridgeMessage();
    return message != 0 && os::postWindowMessage(window, message, signal, ownWindow_);
}

}  // namespace qm::bridge
