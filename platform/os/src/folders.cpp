#include "platform/os/folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/os/error.hpp"

namespace qm::os {

namespace {

std::string absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/') {
        return {};  // the base directory rules ignore relative values
    }
    return v;
}

std::string stripTrailingSeparators(std::string s) {
    while (s.size() > 1 && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

// Creates a private folder, or checks that an existing one is ours alone. Every post to a
// window asks for the runtime folder, so a folder that is already there is only looked at.
bool ensurePrivateFolder(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ||
            lstat(path.c_str(), &st) != 0) {
            setLastErrorFromErrno();
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        setLastError(err::kAccessDenied);
        return false;
    }
    return true;
}

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::string runtimeFolder() {
    std::string base = absoluteEnv("XDG_RUNTIME_DIR");
    std::string folder;
    if (!base.empty()) {
        folder = joinPath(stripTrailingSeparators(base), "quillmark");
    } else {
        folder = "/tmp/quillmark-" + std::to_string(getuid());
    }
    return ensurePrivateFolder(folder) ? folder : std::string();
}

std::string userDataFolder() {
    std::string base = absoluteEnv("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = absoluteEnv("HOME");
        if (home.empty()) {
            if (const passwd* pw = getpwuid(getuid());
                pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
                home = pw->pw_dir;
            }
        }
        if (home.empty()) {
            return {};
        }
        base = joinPath(stripTrailingSeparators(home), ".local/share");
    }
    return joinPath(stripTrailingSeparators(base), "quillmark");
}

std::string programPath() {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) {
            setLastErrorFromErrno();
            return {};
        }
        if (static_cast<size_t>(n) < buf.size()) {
            return std::string(buf.data(), static_cast<size_t>(n));
        }
        buf.resize(buf.size() * 2);
    }
}

std::string currentFolder() {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) {
            setLastErrorFromErrno();
            return {};
        }
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

}  // namespace qm::os
