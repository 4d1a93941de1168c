/*
 * Stores and reads the window handles through which a launcher and a started program find each
 * other. readWindow and writeWindow take the path from settingsFile and the section name from
 * section, so both sides meet at the same entry as long as they run in the same session. A stored
 * handle can outlive its window, which is what liveWindow is there to tell.
 */
#include "common/launch_settings.hpp"

#include <cstdio>
#include <cstdlib>

#include "common/gen_lib.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/process.hpp"
#include "platform/os/window_inbox.hpp"
#include "platform/profile/profile.hpp"

namespace qm::common::launch {

std::string settingsFile() {
    const std::string folder = cGenLib().QmPrivDir(0);
    if (folder.empty() || !os::isDirectory(folder)) {
        return {};
    }
    return os::joinPath(folder, std::string(kFileName));
}

std::string section(int32_t programCode) {
    char text[48];
    // Two 32-bit numbers take at most 11 characters each, so the text fits the buffer.
    std::snprintf(text, sizeof text, "Banner%03d%d", programCode, os::sessionId());
    return text;
}

int32_t readWindow(int32_t programCode, std::string_view key) {
    const std::string file = settingsFile();
    if (file.empty()) {
        return 0;
    }
    const std::string value =
        profile::QMINI_GET({.section = section(programCode), .key = key, .file = file}, "0");
    // Text that does not start with a number yields 0, the same as a missing entry.
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

bool writeWindow(int32_t programCode, std::string_view key, int32_t window) {
    const std::string file = settingsFile();
    // A handle counts only while its program runs: the write does not wait for the disk,
    // which a start would otherwise wait for before its window shows.
    return !file.empty() && profile::QMINI_PUT({.section = section(programCode),
                                                .key = key,
                                                .file = file,
                                                .flush = rt::Flush::Later},
                                               std::to_string(window));
}

bool liveWindow(int32_t window) {
    // 0 stands for no window and is ruled out before either lookup.
    return window != 0 && (os::windowPort().isWindow(window) || os::windowInboxOpen(window));
}

}  // namespace qm::common::launch
