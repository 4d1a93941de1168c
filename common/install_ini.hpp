#pragma once
// The install INI ("QMKInstall.Ini") as the suite's set-up writes it for one program folder:
// section "Quillmark" with the private folder, the two shelf folders and the paths of the
// products that the installation holds, the latter through the local-shelf placeholder so that
// they follow the shelf. cGenLib and cProdLocator read it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qm::common {

struct InstallFolders {
    std::string programFolder;  // where the programs, libraries and data files lie
    std::string privateFolder;  // the private data folder
};

struct InstallEntry {
    std::string key;
    std::string value;
};

// The entries for the folders, in the order they are written.
std::vector<InstallEntry> installEntries(const InstallFolders& folders);

// Writes (or updates) the install INI at iniPath, keeping any other entries it holds; its
// folder is made (mode 0700) when missing. The folders it names are not made here: the set-up
// makes them where the installation will have them. False when the folders are not absolute
// or the file cannot be written.
bool writeInstallIni(const std::string& iniPath, const InstallFolders& folders);

// Makes a folder and every missing folder above it; true when it exists afterwards.
bool makeFolders(const std::string& path, mode_t mode);

}  // namespace qm::common
