#pragma once
// Where a calculator keeps its own settings (window position, scale choice): a file in the
// private data folder that the install records, or in the settings folder where it records
// none, never a file at the root of the file system.

#include <string>

namespace qm::desktop {

std::string privateSettingsFile(const std::string& settingsFolder, const std::string& iniFile);

}  // namespace qm::desktop
