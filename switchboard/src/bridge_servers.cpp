// What a sign-on sets going once the table lock is released: the server programs its program
// needs, and the handshake with a launcher waiting for the program's window.

#include <cstdio>
#include <thread>

#include "common/gen_lib.hpp"
#include "common/prod_locator.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/process.hpp"
#include "platform/os/window_inbox.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/command_line.hpp"
#include "switchboard/src/bridge.hpp"

namespace qm::bridge {

namespace {

constexpr uint32_t kLauncherMessage = 1036;
constexpr int32_t kLastProduct = 35;

}  // namespace

bool Bridge::startProgram(int32_t code, std::string_view tail) {
    if (code < 1 || code > kLastProduct) {
        return false;
    }
    const std::string path = common::cProdLocator().ProgramSpecs(static_cast<uint8_t>(code), 0);
    if (path.empty() || !os::exists(path)) {
        return false;
    }
    std::vector<std::string> argv{path};
    for (std::string& word : rt::splitCommandWords(tail)) {
        argv.push_back(std::move(word));
    }
    argv.push_back("BridgeStartup=" + std::to_string(ownCode_.load()));
    const bool started = os::Process::start(argv).has_value();
    std::this_thread::yield();
    return started;
}

void Bridge::startServers(const StartFlags& flags) {
    const common::cProdLocator locator;
    const bool testBed = locator.IsTestBed() != 0;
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

std::string Bridge::bannerFile() {
    const std::string folder = common::cGenLib().QmPrivDir(0);
    if (folder.empty() || !os::isDirectory(folder)) {
        return {};
    }
    return os::joinPath(folder, "LnchBnrCtrl.Ini");
}

std::string Bridge::bannerSection(int32_t code) {
    char section[48];
    std::snprintf(section, sizeof section, "Banner%03d%d", code, os::sessionId());
    return section;
}

void Bridge::tellLauncher(int32_t code, int32_t window) {
    const std::string file = bannerFile();
    if (file.empty()) {
        return;
    }
    const std::string section = bannerSection(code);
    const std::string runner =
        profile::QMINI_GET({.section = section, .key = "RunnerHWnd", .file = file}, "0");
    const auto runnerWindow = static_cast<int32_t>(std::strtol(runner.c_str(), nullptr, 10));
    if (runnerWindow != 0) {
        os::postWindowMessage(runnerWindow, kLauncherMessage, 0, 0);
    }
    profile::QMINI_PUT({.section = section, .key = "AppHWnd", .file = file},
                       std::to_string(window));
}

void Bridge::clearLauncherWindow() {
    const std::string file = bannerFile();
    if (!file.empty()) {
        profile::QMINI_PUT({.section = bannerSection(ownCode_), .key = "AppHWnd", .file = file},
                           "0");
    }
}

}  // namespace qm::bridge
