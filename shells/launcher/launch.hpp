#pragma once
// One run of a launcher: what its runner window and its banner share. Both windows live on
// the GUI thread; the banner runs beside the hidden runner window as a modeless window.

#include <string>

#include "platform/os/window_port.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/modeless.hpp"
#include "shells/launcher/launcher_spec.hpp"
#include "shells/links/process_starter.hpp"
#include "shells/links/shell_links.hpp"

namespace qm::shells::launcher {

// What a launcher reaches outside its windows. starter and links must outlive the run.
struct LaunchServices {
    ProcessStarter& starter;
    ShellLinks& links;
    std::string programFolder;  // where the shell's program lies
};

struct Launch {
    const LauncherSpec& spec;
    LaunchServices services;
    bool bannerOff = false;
    bool problemShown = false;
    bool bannerStopped = false;  // the runner closes the banner itself (sign-on, its Kill Banner)
    win::WindowLink banner{};
    win::WindowManager* runner = nullptr;
    os::WindowHandle runnerWindow = 0;
};

// The write test of the launch settings file: a value written to section "BannerTest" reads
// back, and is cleared again. False when there is no file to write (no private folder).
bool launchFileWritable();

// The identity the banner's support pages carry: the launcher's own constants.
LinkIdentity launcherIdentity(const LauncherSpec& spec, const std::string& programFolder);

}  // namespace qm::shells::launcher
