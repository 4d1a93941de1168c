#pragma once
// The launch settings file, LnchBnrCtrl.Ini in the private folder: how a launcher and the
// bridge meet. Per program code and desktop session, section "Banner" + the code with three
// digits + the session number ("Banner01210" for program 12 in session 10) holds the
// program's main window once it has signed on (AppHWnd, 0 after sign-off) and the window of
// the launcher that waits for it (RunnerHWnd, 0 when none waits). At a sign-on the bridge
// posts kSignedOnMessage to the runner window, then writes AppHWnd.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::common::launch {

inline constexpr std::string_view kFileName = "LnchBnrCtrl.Ini";
inline constexpr std::string_view kAppWindowKey = "AppHWnd";
inline constexpr std::string_view kRunnerWindowKey = "RunnerHWnd";
inline constexpr uint32_t kSignedOnMessage = 1036;

// The file's path; empty when the private folder does not exist.
std::string settingsFile();
// The section of a program code in this process's session.
std::string section(int32_t programCode);

// A window handle kept under the key; 0 when the file, the section or the key is missing.
int32_t readWindow(int32_t programCode, std::string_view key);
// False when there is no file to write to.
bool writeWindow(int32_t programCode, std::string_view key, int32_t window);

// Whether a handle names a window of this process or of another live process of the user.
bool liveWindow(int32_t window);

}  // namespace qm::common::launch
