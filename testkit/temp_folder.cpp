/*
 * Makes and removes the temporary folders of tests, sets environment variables and puts them back,
 * and finds through /proc the processes that still carry a test's settings folder in their
 * environment. TempEnv joins the three: its folder comes first, its variables are then pointed
 * into it, and its destructor ends leftover processes before its members restore the variables and
 * remove the folder. The settings path, unique to each folder, is the mark by which those
 * processes are known.
 */
#include "testkit/temp_folder.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/runtime/ini.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"

namespace qm::testkit {

namespace fs = std::filesystem;

namespace {

// The parent of the process; 0 when it cannot be read.
pid_t parentOf(const fs::path& process) {
    const std::string stat = readFile((process / "stat").string());
    // pid (command) state ppid ...: the command may hold blanks and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // Reading on from the last parenthesis keeps the command out of the way: for "7 (a b) S 1" the
    // rest is " S 1", so state takes S and ppid takes 1.
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    return static_cast<pid_t>(ppid);
}

// The processes whose environment holds the variable exactly as given, other than this one
// and its own children (the test ends and waits for those itself, its X server last).
std::vector<pid_t> processesWith(const std::string& variable) {
    // Entries in environ end with a NUL. Matching it too keeps a longer value out: X=/a does not
    // match X=/ab.
    const std::string wanted = variable + '\0';
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid() || parentOf(entry.path()) == ::getpid()) {
            continue;
        }
        const std::string environ = readFile((entry.path() / "environ").string());
        // The entry must stand first or right after another's NUL, so a variable whose name merely
        // ends in the wanted one does not count.
        if (environ.rfind(wanted, 0) == 0 || environ.find('\0' + wanted) != std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

// Waits up to `patience` for the processes with the variable to end; true when none is left.
bool noneLeftWith(const std::string& variable, std::chrono::milliseconds patience) {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!processesWith(variable).empty()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp writes the chosen name over the X's in place, so the path is taken from the buffer
    // only afterwards.
    std::string pattern = (fs::temp_directory_path() / "qm-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::set<std::string> TempFolder::entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

ScopedEnv::~ScopedEnv() {
    // With a variable set twice, from "before" to 1 and then 2, saved_ holds "before" and 1;
    // undoing from the back ends at "before".
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

void ScopedEnv::set(const std::string& name, std::optional<std::string> value) {
    const char* old = ::getenv(name.c_str());
    // The old value is copied before setenv can overwrite it; nullopt records a variable that was
    // unset, as distinct from an empty one.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

TempEnv::TempEnv() : root_(folder_.path().string()) {
    fs::create_directories(root_ + "/config");
    fs::create_directories(root_ + "/run");
    fs::permissions(root_ + "/run", fs::perms::owner_all);
    env_.set("XDG_CONFIG_HOME", root_ + "/config");
    env_.set("XDG_RUNTIME_DIR", root_ + "/run");
    // The user's data and cache folders too (not made), so that no test writes into the real
    // ones.
    env_.set("XDG_DATA_HOME", root_ + "/data");
    env_.set("XDG_CACHE_HOME", root_ + "/cache");
}

TempEnv::~TempEnv() {
    using namespace std::chrono_literals;
    const std::string variable = "XDG_CONFIG_HOME=" + root_ + "/config";
    // The first round, 0, sends nothing and waits up to 10 s; SIGTERM and SIGKILL then get up to 5
    // s each. The processes are listed afresh for each signal.
    for (const int sig : {0, SIGTERM, SIGKILL}) {
        for (const pid_t pid : sig != 0 ? processesWith(variable) : std::vector<pid_t>{}) {
            ::kill(pid, sig);
        }
        if (noneLeftWith(variable, sig == 0 ? 10s : 5s)) {
            return;
        }
    }
}

std::string TempEnv::desktopHome() {
    const std::string home = path("home");
    std::filesystem::create_directories(home + "/Documents");
    set("HOME", home);
    return home + "/Documents";
}

std::string TempEnv::ownPrivateFolder() {
    const std::string folder = path("private");
    fs::create_directories(folder);
    fs::create_directories(settings());
    const std::string ini = settings() + "/QMKInstall.Ini";
    fs::copy_file(binFile("QMKInstall.Ini"), ini, fs::copy_options::overwrite_existing);
    if (!rt::iniWrite(ini, "Quillmark", "PrivateDir", folder)) {
        ADD_FAILURE() << "the private folder could not be named in " << ini;
    }
    return folder;
}

}  // namespace qm::testkit
