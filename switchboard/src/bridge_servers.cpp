// What a sign-on sets going once the table lock is released: the server programs its program
// needs, and the handshake with a launcher waiting for the program's window.

#include <thread>

#include "common/launch_settings.hpp"
#include "common/prod_locator.hpp"
#include "platform/os/files.hpp"
#include "platform/os/process.hpp"
#include "platform/os/window_inbox.hpp"
#include "platform/runtime/command_line.hpp"
#include "switchboard/src/bridge.hpp"

namespace qm::bridge {

namespace {

// Starting a program means finding its path by code, adding the caller's words and launching it
// with the starter's own code as the last argument. After a sign-on this happens on one background
// thread, which first starts the servers the flags ask for and then tells the launcher the
// program's window. Starts keeps at most one such thread and joins it before another begins.
constexpr int32_t kLastProduct = 35;

}  // namespace

bool Bridge::startProgram(int32_t code, std::string_view tail) {
    if (code < 1 || code > kLastProduct) {
        return false;
    }
    // The range check has to come before this narrowing: 257 would otherwise become program 1.
    const std::string path = common::cProdLocator().ProgramSpecs(static_cast<uint8_t>(code), 0);
    if (path.empty() || !os::exists(path)) {
        return false;
    }
    std::vector<std::string> argv{path};
    for (std::string& word : rt::splitCommandWords(tail)) {
        argv.push_back(std::move(word));
    }
    argv.push_back("BridgeStartup=" + std::to_string(ownCode_.load()));
    // True means only that the process was launched, not that it has signed on.
    const bool started = os::Process::start(argv).has_value();
    std::this_thread::yield();
    return started;
}

void Bridge::Starts::begin(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    // Assigning to a std::thread that is still joinable ends the process, so the earlier work is
    // waited for. The mutex is held meanwhile, so the work itself must not call begin or await.
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::thread(std::move(work));
}

void Bridge::Starts::await() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Bridge::awaitStarts() {
    starts_.await();
}

void Bridge::startInBackground(const StartFlags& flags) {
    // The flags are copied because the thread can outlive the caller's object.
    starts_.begin([this, flags] {
        startServers(flags);
        tellLauncher(flags.code, flags.window);
    });
}

void Bridge::startServers(const StartFlags& flags) {
    const common::cProdLocator locator;
    const bool testBed = locator.IsTestBed() != 0;
    // A server signing on never starts the model generator.
    if (!code::isServer(ownCode_) && flags.firstHolder && testBed &&
        locator.ModelGenServerAllowed() != 0) {
        startProgram(code::kModelGenerator, {});
    }
    if (flags.scaleService) {
        startProgram(code::kScaleService, {});
    }
    if (flags.printServer) {
        startProgram(code::kPrintServer, {});
    }
    if (flags.modelSpecServer && testBed) {
        startProgram(code::kModelSpecServer, {});
    }
}

void Bridge::tellLauncher(int32_t code, int32_t window) {
    if (common::launch::settingsFile().empty()) {
        return;
    }
    const int32_t runnerWindow = common::launch::readWindow(code, common::launch::kRunnerWindowKey);
    // Without a waiting launcher (0) nothing is posted, but the window is still recorded below.
    if (runnerWindow != 0) {
        os::postWindowMessage(runnerWindow, common::launch::kSignedOnMessage, 0, 0);
    }
    common::launch::writeWindow(code, common::launch::kAppWindowKey, window);
}

void Bridge::clearLauncherWindow() {
    common::launch::writeWindow(ownCode_, common::launch::kAppWindowKey, 0);
}

}  // namespace qm::bridge
