#pragma once
// Folders and variables that a test owns: a fresh temporary folder removed afterwards, an
// environment variable set for the test's duration, and the XDG folders pointed into a
// temporary folder so that no test reads or writes the real settings or runtime folders.
//
//   qm::testkit::TempEnv env;               // XDG_CONFIG_HOME, XDG_RUNTIME_DIR inside it
//   writeFile(env.settings() + "/TariffCore.ini", "[Quillmark]\n");

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::testkit {

// A new empty folder under the system's temporary folder; it goes with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder (which need not exist).
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    // The names of the entries in the folder, hidden ones included.
    std::set<std::string> entries() const;

  private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) environment variables until the object goes, then puts the
// old values back, newest first.
//   ScopedEnv env("XDG_CONFIG_HOME", folder.path().string());
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const std::string& name, std::optional<std::string> value) {
        set(name, std::move(value));
    }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, std::optional<std::string> value);

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A temporary folder with config/ and run/ (mode 0700) inside, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR pointed at them until the object goes.
class TempEnv {
  public:
    TempEnv();
    // Waits for the programs still running in the folder's environment (a scale service that
    // the bridge started for a program the test ended goes a moment after it) to end, and
    // ends those that do not: one that outlived the folder would read the build's install
    // settings and write into the build's own private folder.
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    const std::string& root() const { return root_; }
    std::string path(std::string_view rel) const { return folder_.file(rel); }
    // $XDG_CONFIG_HOME/quillmark and $XDG_RUNTIME_DIR/quillmark (neither made yet).
    std::string settings() const { return root_ + "/config/quillmark"; }
    std::string runtime() const { return root_ + "/run/quillmark"; }

    // Points HOME at a home folder of its own with a Documents folder in it, as a desktop
    // user has, so that what a program saves for the user stays in the test's folder; the
    // Documents folder.
    std::string desktopHome();

    // Gives the build's programs that the test starts a private folder of the test's own,
    // path("private"), made here: the install INI of the settings folder, which they read
    // before the one beside them, becomes the build's with only PrivateDir changed. Without
    // it they keep the calculators' window places and the launch settings in the build's
    // bin/Private, which every test that starts them at the same time shares. The folder.
    std::string ownPrivateFolder();

    // Sets (or with nullopt unsets) a further variable until the object goes.
    void set(const std::string& name, std::optional<std::string> value) {
        env_.set(name, std::move(value));
    }

  private:
    TempFolder folder_;
    std::string root_;
    ScopedEnv env_;
};

}  // namespace qm::testkit
