#include "common/install_ini.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/ini.hpp"

namespace qm::common {

namespace {

constexpr const char* kSection = "Quillmark";

// The keys the set-up writes (installEntries), any one of which makes a file install settings.
constexpr std::string_view kInstallKeys[] = {
    "PrivateDir",           "Cabinet",
    "NetCabinet",           "Tools707",
    "Tools707Data",         "Hub707Data",
    "Hub707ProgPath",       "WeighStationProgPath",
    "CONCIERGE707ProgPath", "Almanac707ProgPath",
};

}  // namespace

std::string installIniFault(const std::string& iniPath) {
    std::string content;
    std::string fault;
    switch (rt::readWholeFile(iniPath, content, rt::kLargestSettingsFile, &fault)) {
        case rt::ReadResult::Missing:
            return {};
        case rt::ReadResult::Failed:
            return fault;
        case rt::ReadResult::Ok:
            break;
    }
    const rt::IniDocument ini(content);
    const bool names = std::any_of(std::begin(kInstallKeys), std::end(kInstallKeys),
                                   [&](std::string_view k) { return ini.value(kSection, k); });
    return names ? std::string() : "holds no section [Quillmark] with the suite's folders";
}

namespace {

std::string withoutTrailingSeparator(std::string s) {
    while (s.size() > 1 && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

}  // namespace

std::vector<InstallEntry> installEntries(const InstallFolders& folders) {
    const std::string programs = withoutTrailingSeparator(folders.programFolder);
    if (folders.privateFolder.empty()) {
        // A system install: the program folder is read-only, and whatever a program writes
        // (the private folder, the shelves and the product data below them) lies in the data
        // folder of the user who runs it. An administrator may name a shared network shelf.
        const std::string user(kUserDataPlaceholder);
        std::vector<InstallEntry> entries = {
            {"PrivateDir", user + "/Private", true},
            {"Cabinet", user, true},
            {"NetCabinet", user, true},
            {"Tools707", programs + "/"},
            {"Tools707Data", user + "/Data", true},
            {"Hub707Data", user + "/Data", true},
            {"Hub707ProgPath", programs + "/MessageHub"},
            {"WeighStationProgPath", programs + "/WeighStation"},
            {"CONCIERGE707ProgPath", programs + "/ConciergeStarter"},
            {"Almanac707ProgPath", programs + "/AlmanacStarter"},
        };
        if (!folders.adminSettings.empty()) {
            entries.push_back({std::string(kAdminSettingsKey), folders.adminSettings});
        }
        return entries;
    }
    // Every program of the suite lies in the one program folder, its data below it in "Data".
    return {
        {"PrivateDir", withoutTrailingSeparator(folders.privateFolder)},
        {"Cabinet", programs},
        {"NetCabinet", programs},
        {"Tools707", "%CB%/"},
        {"Tools707Data", "%CB%/Data"},
        {"Hub707Data", "%CB%/Data"},
        {"Hub707ProgPath", "%CB%/MessageHub"},
        {"WeighStationProgPath", "%CB%/WeighStation"},
        {"CONCIERGE707ProgPath", "%CB%/ConciergeStarter"},
        {"Almanac707ProgPath", "%CB%/AlmanacStarter"},
    };
}

bool writeInstallIni(const std::string& iniPath, const InstallFolders& folders) {
    const auto absolute = [](const std::string& p) { return p.empty() || p[0] == '/'; };
    if (folders.programFolder.empty() || !absolute(folders.programFolder) ||
        !absolute(folders.privateFolder) || !absolute(folders.adminSettings) ||
        (!folders.privateFolder.empty() && !folders.adminSettings.empty())) {
        // The programs look the folders up from anywhere: they must be absolute. A build's
        // folder of its own has no administrator.
        return false;
    }
    const auto slash = iniPath.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        !rt::makeFolders(iniPath.substr(0, slash), 0700)) {
        return false;
    }
    for (const auto& e : installEntries(folders)) {
        if (!rt::iniWrite(iniPath, kSection, e.key, e.value)) {
            return false;
        }
    }
    return ::chmod(iniPath.c_str(), 0644) == 0;
}

bool writeAdminSettings(const std::string& path) {
    // What the administrator's file says about itself; its entries follow in their section.
    static constexpr std::string_view kAdminRemarks =
        "; Quillmark: the settings of this installation that an administrator may change.\n"
        "; The package keeps this file as it is edited here at every upgrade. The programs read a\n"
        "; setting here first, then in QMKInstall.Ini of the program folder (the package's own);\n"
        "; a user's own ~/.config/quillmark/QMKInstall.Ini, when he has one, comes before both.\n"
        ";   PrivateDir    the private folder (the calculators' settings, the scales)\n"
        ";   Cabinet       the shelf: the customer file, statistics, the bridge's module list\n"
        ";   NetCabinet    a shared network shelf for all users, e.g. NetCabinet=/srv/quillmark\n"
        ";   Tools707Data, Hub707Data   the product data of the tools and of MessageHub\n"
        "; %UserData% is the data folder of the user who runs a program\n"
        "; ($XDG_DATA_HOME/quillmark, ~/.local/share/quillmark).\n";
    if (path.empty() || path[0] != '/') {
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return true;  // the administrator's, kept
    }
    const auto slash = path.find_last_of('/');
    if (slash > 0 && !rt::makeFolders(path.substr(0, slash), 0755)) {
        return false;
    }
    const bool written = rt::iniUpdate(
        path,
        [](rt::IniDocument& ini) {
            ini = rt::IniDocument(kAdminRemarks);
            // The users' folders of a system install, whatever its program folder.
            for (const InstallEntry& e : installEntries({.programFolder = "/"})) {
                if (e.usersFolder && !ini.set(kSection, e.key, e.value)) {
                    return false;
                }
            }
            return true;
        },
        true);
    return written && ::chmod(path.c_str(), 0644) == 0;
}

}  // namespace qm::common
