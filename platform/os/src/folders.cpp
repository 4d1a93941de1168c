#include "platform/os/folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/os/error.hpp"
#include "platform/os/files.hpp"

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

// $HOME, else the account's home folder, without trailing separators; empty when unknown.
std::string homeFolder() {
    std::string home = absoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid());
            pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
            home = pw->pw_dir;
        }
    }
    return home.empty() ? home : stripTrailingSeparators(home);
}

// Why an existing folder may not hold our runtime objects; empty when it is ours alone.
std::string unsafeFolderReason(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        return "is a link";
    }
    if (!S_ISDIR(st.st_mode)) {
        return "is not a folder";
    }
    if (st.st_uid != getuid()) {
        return "belongs to user " + std::to_string(st.st_uid);
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("is open to other users (mode ") + mode + ")";
    }
    return {};
}

// Creates a private folder, or checks that an existing one is ours alone. Every post to a
// window asks for the runtime folder, so a folder that is already there is only looked at.
// A refusal says why in `why`.
bool ensurePrivateFolder(const std::string& path, std::string& why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ||
            lstat(path.c_str(), &st) != 0) {
            why = std::string("cannot be made (") + std::strerror(errno) + ")";
            setLastErrorFromErrno();
            return false;
        }
    }
    why = unsafeFolderReason(st);
    if (!why.empty()) {
        setLastError(err::kAccessDenied);
        return false;
    }
    return true;
}

// Makes the missing folders above a path (each the user's alone, as every folder we make).
void makeParents(const std::string& path) {
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        createFolder(path.substr(0, pos));
    }
}

// The suite's folder in one of the user's base folders: the variable's, else the default
// under the home folder; empty when no home folder is known.
std::string suiteFolderIn(const char* variable, const char* underHome) {
    std::string base = absoluteEnv(variable);
    if (base.empty()) {
        const std::string home = homeFolder();
        if (home.empty()) {
            return {};
        }
        base = joinPath(home, underHome);
    }
    return joinPath(stripTrailingSeparators(base), "quillmark");
}

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    return name;
}

// Where the runtime objects go when the usual folder may not be used: a folder that only the
// user can make, in the user's own cache folder, one per machine (a home folder may be shared
// between machines, runtime objects never are).
std::string replacementRuntimeFolder() {
    const std::string cache = userCacheFolder();
    return cache.empty() ? cache : joinPath(cache, "runtime-" + hostName());
}

// Says once per process and folder that a folder was refused: a program started from a
// terminal shows it, one started from the desktop leaves it in the session's journal.
void reportRefusal(const std::string& folder, const std::string& why, const std::string& instead) {
    static auto* m = new std::mutex();  // never destroyed: any thread may ask until exit
    static auto* told = new std::set<std::string>();
    std::lock_guard lock(*m);
    if (!told->insert(folder).second) {
        return;
    }
    reportToUser("the runtime folder " + folder + " " + why + " and is not used; " +
                 (instead.empty() ? std::string("no private folder could be made either")
                                  : "using the private folder " + instead + " instead"));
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
    const std::string base = absoluteEnv("XDG_RUNTIME_DIR");
    const std::string folder = !base.empty() ? joinPath(stripTrailingSeparators(base), "quillmark")
                                             : "/tmp/quillmark-" + std::to_string(getuid());
    std::string why;
    if (ensurePrivateFolder(folder, why)) {
        return folder;
    }
    // Another user may make /tmp/quillmark-<uid> first, or a folder may have been opened up:
    // our locks and shared memory must not lie where others can plant or read them.
    const std::string instead = replacementRuntimeFolder();
    std::string whyNot;
    bool usable = false;
    if (!instead.empty()) {
        makeParents(instead);
        usable = ensurePrivateFolder(instead, whyNot);
    }
    reportRefusal(folder, why, usable ? instead : std::string());
    if (!usable) {
        setLastError(err::kAccessDenied);
        return {};
    }
    return instead;
}

std::string userDataFolder() {
    return suiteFolderIn("XDG_DATA_HOME", ".local/share");
}

std::string userCacheFolder() {
    return suiteFolderIn("XDG_CACHE_HOME", ".cache");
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
