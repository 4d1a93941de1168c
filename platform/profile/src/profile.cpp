/*
 * Turns an entry's file argument into a full path and hands the read, write or removal to the
 * runtime's ini functions. The entry calls all go through resolveFile, which asks for the settings
 * folder, and so has it made, when the argument holds no separator. The environment is looked up
 * anew each time.
 */
#include "platform/profile/profile.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/ini.hpp"

namespace qm::profile {

namespace {

std::string slashes(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    // Returning a string copies the name out of getpwuid's static storage, which a later call may
    // overwrite.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        return pw->pw_dir;
    }
    return {};
}

std::string configHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return xdg;
    }
    return joinPath(homeFolder(), ".config");
}

}  // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string f = slashes(folder);
    std::string n = slashes(name);
    // Stops at one character so that the root folder stays "/".
    while (f.size() > 1 && f.back() == '/') {
        f.pop_back();
    }
    n.erase(0, n.find_first_not_of('/') == std::string::npos ? n.size() : n.find_first_not_of('/'));
    if (f.empty()) {
        return n;
    }
    return f == "/" ? f + n : f + "/" + n;
}

std::string QMINI_GETQMFOLDER() {
    const std::string folder = joinPath(configHome(), "quillmark");
    rt::makeFolders(folder);
    return folder;
}

std::string resolveFile(std::string_view file) {
    const std::string f = slashes(file);
    if (f.empty()) {
        return joinPath(QMINI_GETQMFOLDER(), kDefaultFileName);
    }
    // A separator anywhere leaves the path as given: "sub/x.ini" is relative to the working
    // directory, not to the settings folder.
    if (f.find('/') == std::string::npos) {
        return joinPath(QMINI_GETQMFOLDER(), f);
    }
    return f;
}

std::string QMINI_GET(const ProfileEntry& entry, std::string_view dflt) {
    return rt::iniRead(resolveFile(entry.file), entry.section, entry.key, dflt);
}

bool QMINI_PUT(const ProfileEntry& entry, std::string_view value) {
    return rt::iniWrite(resolveFile(entry.file), entry.section, entry.key, value, entry.flush);
}

bool QMINI_REMOVE(const ProfileEntry& entry) {
    return rt::iniRemove(resolveFile(entry.file), entry.section, entry.key);
}

}  // namespace qm::profile
