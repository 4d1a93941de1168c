/*
 * Puts the ini file's name behind the folder that QmPrivDir gives, or behind the caller's settings
 * folder when that is empty.
 */
#include "kit/desktop/private_settings.hpp"

#include "common/gen_lib.hpp"
#include "platform/profile/profile.hpp"

namespace qm::desktop {

std::string privateSettingsFile(const std::string& settingsFolder, const std::string& iniFile) {
    std::string folder = common::cGenLib().QmPrivDir(0);
    if (folder.empty()) {
        folder = settingsFolder;
    }
    return profile::joinPath(folder, iniFile);
}

}  // namespace qm::desktop
