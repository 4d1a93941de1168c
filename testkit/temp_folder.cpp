#include "testkit/temp_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "platform/runtime/ini.hpp"
#include "testkit/process.hpp"

namespace qm::testkit {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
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
