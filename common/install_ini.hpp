#pragma once
// The install INI ("QMKInstall.Ini") as the suite's set-up writes it for one program folder:
// section "Quillmark" with the private folder, the two shelf folders and the paths of the
// products that the installation holds. cGenLib and cProdLocator read it.
//
// A folder-bound install (a private folder given, as in the build's program folder) keeps its
// private folder where it is told and its shelves in the program folder, the products' paths
// through the local-shelf placeholder so that they follow the shelf. A system install (no
// private folder) never writes to the program folder: its private folder, shelves and product
// data lie in the data folder of each user who runs a program (cGenLib's user-data
// placeholder), and only the programs' paths name the program folder.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::common {

// The key of a system install's INI in the program folder that names the administrator's
// settings (/etc/quillmark/QMKInstall.Ini): the entries an administrator may change, each
// read there first.
inline constexpr std::string_view kAdminSettingsKey = "AdminSettings";

// A folder value of the install INI that starts with this ("%UserData%/Private") names a folder
// in the data folder of the user who runs the program ($XDG_DATA_HOME/quillmark); cGenLib
// makes it, for that user alone, when it is first looked up.
inline constexpr std::string_view kUserDataPlaceholder = "%UserData%";

struct InstallFolders {
    std::string programFolder = {};  // where the programs, libraries and data files lie
    std::string privateFolder = {};  // the private data folder; empty for a system install
    std::string adminSettings = {};  // a system install's administrator's settings; may be empty
};

struct InstallEntry {
    std::string key;
    std::string value;
    // A folder of the users (private folder, shelves, data folders), which the administrator
    // of a system install may change; the other entries name the programs, the package's.
    bool usersFolder = false;
};

// The entries for the folders, in the order they are written.
std::vector<InstallEntry> installEntries(const InstallFolders& folders);

// Writes (or updates) the install INI at iniPath, keeping any other entries it holds; its
// folder is made (mode 0700) when missing. The folders it names are not made here: the set-up
// makes them where the installation will have them. False when the folders are not absolute
// or the file cannot be written. The file is left readable by every user (it names folders,
// no secrets), so that one system install serves them all.
bool writeInstallIni(const std::string& iniPath, const InstallFolders& folders);

// What keeps the install INI at iniPath from use, in words that follow its name ("is a
// folder", "holds no section [Quillmark] with the suite's folders"); empty when it is a
// settings file that names some folder of the suite, and when there is no file at all (the
// programs say then that they find no data folder).
std::string installIniFault(const std::string& iniPath);

// Writes the administrator's settings of a system install at path, unless a file is there
// already (an administrator's, kept as he left it): the users' folder entries with remarks
// that say what they are, readable by all; its folder is made (mode 0755) when missing. False
// when it cannot be written.
bool writeAdminSettings(const std::string& path);

}  // namespace qm::common
