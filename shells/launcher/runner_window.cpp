#include "shells/launcher/runner_window.hpp"

#include "common/launch_settings.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/window/modeless.hpp"
#include "shells/launcher/banner_window.hpp"

namespace qm::shells::launcher {

namespace launch = common::launch;

namespace {
constexpr std::string_view kProcedure = "Main";
}  // namespace

RunnerWindow::RunnerWindow(Launch& launch, const win::WindowSettings& settings)
    : launch_(launch), settings_(settings) {}

RunnerWindow::~RunnerWindow() {
    inbox_.reset();  // its thread posts to the window
}

win::Level RunnerWindow::Init() {
    window().setCaption(" Runner App Hidden Window");
    window().add({
        {.kind = win::ControlKind::Button, .label = "?BTNLAUNCHBANNER", .text = "Launch Banner"},
        {.kind = win::ControlKind::Button, .label = "?BTNKILLBANNER", .text = "Kill Banner"},
        {.kind = win::ControlKind::Button, .label = "?CLOSE", .text = "Close"},
    });
    setCloseControl("?CLOSE");
    window().hideWindow();
    Open();
    const int32_t shell = launch::readWindow(launch_.spec.programCode, launch::kAppWindowKey);
    if (launch::liveWindow(shell)) {
        // The user asked for the shell: the running one comes to the front, over the windows
        // he worked in since (its window takes the messages of its handle as its events).
        foundShellRunning_ = true;
        os::postWindowMessage(shell, win::events::BringToFront, 0, 0);
        return win::Level::Notify;
    }
    link_ = std::make_unique<common::WindowLink>(window());
    launch_.runnerWindow = link_->handle();
    launch_.runner = this;
    // The bridge reaches the window from the shell's process; the message is taken on the
    // inbox's thread and handed to the window as its event.
    inbox_ = os::WindowInbox::open(launch_.runnerWindow, [this](const os::WindowMessage& m) {
        if (m.message == launch::kSignedOnMessage) {
            window().post(kShellSignedOn);
        }
    });
    settings_.Fetch(kProcedure, window());
    return win::Level::Benign;
}

win::Level RunnerWindow::Kill() {
    stopBanner();
    inbox_.reset();
    launch_.runner = nullptr;
    const win::Level level = WindowManager::Kill();
    if (wasOpened() && link_) {
        settings_.Update(kProcedure, window());
    }
    return level;
}

win::Level RunnerWindow::TakeAccepted() {
    const win::Level level = WindowManager::TakeAccepted();
    if (field() == window().id("?BTNLAUNCHBANNER")) {
        startBanner();
    } else if (field() == window().id("?BTNKILLBANNER")) {
        stopBanner();
    }
    return level;
}

win::Level RunnerWindow::TakeWindowEvent() {
    const win::Level level = WindowManager::TakeWindowEvent();
    switch (eventCode()) {
        case win::events::OpenWindow:
            post(kStartShell);
            break;
        case kStartShell:
            startBanner();
            runShell();
            if (!launch_.banner.open()) {
                // Without a banner nothing waits for the sign-on: the launcher's work is done.
                post(win::events::CloseWindow);
            }
            break;
        case kShellSignedOn:
            post(win::events::CloseWindow);
            break;
        default:
            break;
    }
    return level;
}

void RunnerWindow::startBanner() {
    if (launch_.bannerOff || launch_.banner.open()) {
        return;
    }
    launch::writeWindow(launch_.spec.programCode, launch::kRunnerWindowKey, launch_.runnerWindow);
    launch_.bannerStopped = false;
    launch_.banner = win::startModeless(std::make_unique<BannerWindow>(launch_, settings_));
}

void RunnerWindow::stopBanner() {
    launch_.bannerStopped = true;
    launch_.banner.post(win::events::CloseWindow);
}

void RunnerWindow::runShell() {
    const std::string program =
        os::joinPath(launch_.services.programFolder, suiteProgramFile(launch_.spec.programFile));
    if (os::exists(program)) {
        launch_.services.starter.start({program});
    }
}

}  // namespace qm::shells::launcher
