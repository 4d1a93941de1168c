/*
 * Takes a named mutex to find out whether another instance runs, and uses the same name for a
 * desktop property that holds the window and for a local socket. Check decides the role: a first
 * instance keeps mutex, property and socket until Destruct, while a later one sends its request
 * over the socket and keeps nothing. M_MUTEXHANDLE is the state they share; while it is 0,
 * SetWindow and Destruct do nothing.
 */
#include "common/single_instance.hpp"

#include <chrono>
#include <thread>

#include "platform/os/error.hpp"
#include "platform/os/local_socket.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::common {

namespace {

// The first instance may have taken the mutex a moment before it listens.
constexpr auto kHandOverTime = std::chrono::milliseconds(1000);
// Granted to each attempt, not to the whole wait, so an attempt begun just before the hand-over
// deadline can outlast it.
constexpr auto kAnswerTime = std::chrono::milliseconds(2000);

bool askFirstInstance(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + kHandOverTime;
    for (;;) {
        if (os::sendLocalMessage(name, cSingleInstance::kShowRequest, kAnswerTime)) {
            return true;
        }
        // Tested only after a failed attempt, so the first instance is asked at least once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

cSingleInstance::cSingleInstance() {
    M_MUTEXNAME.clear();
    M_MUTEXHANDLE = 0;
}

cSingleInstance::~cSingleInstance() {
    Destruct();
}

uint8_t cSingleInstance::Check(std::string_view name, LONG window, uint8_t bringToFront) {
    M_MUTEXNAME = rt::clipView(name);
    const std::string mutexName = M_MUTEXNAME.str();
    BYTE existed = 0;
    M_MUTEXHANDLE = winApi_.CreateMutex(mutexName, existed, 0);
    if (M_MUTEXHANDLE == 0) {
        const std::string text = "The single-instance guard \"" + mutexName +
                                 "\" cannot be taken: " + os::errorText(os::lastError()) + " (" +
                                 std::to_string(os::lastError()) + ")";
        rt::debugOut(text);
        rt::message(text, "Single Instance", static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Exclamation);
        return 1;
    }
    if (existed != 0) {
        // With the handle closed and back at 0, this object's Destruct cannot remove the property,
        // which belongs to the first instance.
        winApi_.CloseHandle(M_MUTEXHANDLE, 0);
        M_MUTEXHANDLE = 0;
        if (bringToFront != 0) {
            askFirstInstance(mutexName);
        }
        return 0;
    }
    // Set before the server listens, so that a request arriving at once finds the property in
    // place.
    winApi_.SetProp(winApi_.GetDesktopWindow(), mutexName, window);
    // Later instances ask over the socket; the answer brings back the window the desktop's
    // property names then: a program whose window opens after this check names it there.
    auto server = os::LocalServer::listen(mutexName, [mutexName](const std::string& request) {
        if (request != kShowRequest) {
            return std::string("unknown");
        }
        const cWinAPI api;
        const auto window = static_cast<LONG>(api.GetProp(api.GetDesktopWindow(), mutexName));
        api.ShowWindow(window, os::show::kNormal);
        return std::string("shown");
    });
    if (server) {
        server_ = std::make_unique<os::LocalServer>(std::move(*server));
    } else {
        // Only traced: later instances still find the mutex taken and stop, but no window comes
        // back for them.
        rt::debugOut("The single-instance guard \"" + mutexName +
                     "\" cannot listen for later instances: " + os::errorText(os::lastError()));
    }
    return 1;
}

void cSingleInstance::SetWindow(LONG window) {
    if (M_MUTEXHANDLE != 0) {
        winApi_.SetProp(winApi_.GetDesktopWindow(), M_MUTEXNAME.view(), window);
    }
}

void cSingleInstance::Destruct() {
    if (M_MUTEXHANDLE == 0) {
        return;
    }
    // The server goes before the property, because its answer reads that property.
    server_.reset();
    winApi_.RemoveProp(winApi_.GetDesktopWindow(), M_MUTEXNAME.view());
    winApi_.ReleaseMutex(M_MUTEXHANDLE, 0);
    winApi_.CloseHandle(M_MUTEXHANDLE, 0);
    M_MUTEXHANDLE = 0;
}

}  // namespace qm::common
