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

bool makeFolders(const std::string& path, mode_t mode) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string part = path.substr(0, pos);
            if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
        return {
            {"PrivateDir", user + "/Private"},
            {"Cabinet", user},
            {"NetCabinet", user},
            {"Tools707", programs + "/"},
            {"Tools707Data", user + "/Data"},
            {"Hub707Data", user + "/Data"},
            {"Hub707ProgPath", programs + "/MessageHub"},
            {"WeighStationProgPath", programs + "/WeighStation"},
            {"CONCIERGE707ProgPath", programs + "/ConciergeStarter"},
            {"Almanac707ProgPath", programs + "/AlmanacStarter"},
        };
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
    if (folders.programFolder.empty() || folders.programFolder[0] != '/' ||
        (!folders.privateFolder.empty() && folders.privateFolder[0] != '/')) {
        return false;  // the programs look the folders up from anywhere: they must be absolute
    }
    const auto slash = iniPath.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(iniPath.substr(0, slash), 0700)) {
        return false;
    }
    for (const auto& e : installEntries(folders)) {
        if (!rt::iniWrite(iniPath, kSection, e.key, e.value)) {
            return false;
        }
    }
    return ::chmod(iniPath.c_str(), 0644) == 0;
}

}  // namespace qm::common
