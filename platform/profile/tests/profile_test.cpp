/*
 * Runs the settings library against real files in temporary folders. The fixture points
 * XDG_CONFIG_HOME at a fresh folder, so entries without a folder land there and not in the user's
 * own settings. The tests then store and read through the public calls and look at the disk for
 * paths and modes. The path joining tests need no fixture, since joinPath works on text alone.
 */
#include "platform/profile/profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

using qm::profile::joinPath;
using qm::profile::QMINI_GET;
using qm::profile::QMINI_GETQMFOLDER;
using qm::profile::QMINI_PUT;
using qm::testkit::fileMode;
using qm::testkit::ScopedEnv;
using qm::testkit::TempFolder;

namespace {

class Profile : public ::testing::Test {
  protected:
    // Declared first because the two members below are built from its path; it also outlives xdg,
    // which is destroyed before it.
    TempFolder config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().string()};
    std::string folder = config.file("quillmark");
};

}  // namespace

TEST_F(Profile, SettingsFolderIsMadeForTheOwnerAndHasNoTrailingSeparator) {
    // Must come before the first library call, because asking for the folder makes it.
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(QMINI_GETQMFOLDER(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(fileMode(folder), 0700u);
    EXPECT_NE(QMINI_GETQMFOLDER().back(), '/');
}

TEST_F(Profile, SettingsFolderFallsBackToHomeConfig) {
    TempFolder home;
    ScopedEnv h("HOME", home.path().string());
    for (const std::optional<std::string>& xdgValue :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/path")}) {
        // Laid over the fixture's value for one round. The last round's relative path is refused
        // because configHome accepts only a value that starts with '/'.
        ScopedEnv x("XDG_CONFIG_HOME", xdgValue);
        EXPECT_EQ(QMINI_GETQMFOLDER(), home.file(".config/quillmark"))
            << xdgValue.value_or("(unset)");
    }
    EXPECT_EQ(fileMode(home.file(".config")), 0700u) << "missing parents are made too";
}

TEST_F(Profile, PutThenGetRoundTripsInTheLibrarysOwnFile) {
    ASSERT_TRUE(QMINI_PUT({.section = "Quillmark", .key = "Cabinet"}, "/srv/cabinet  "));
    EXPECT_EQ(QMINI_GET({.section = "Quillmark", .key = "Cabinet"}), "/srv/cabinet  ");
    // Section and key match whatever their case; the default "x" would show up if the lookup
    // missed.
    EXPECT_EQ(QMINI_GET({.section = "QUILLMARK", .key = "cabinet"}, "x"), "/srv/cabinet  ");
    const std::string own = folder + "/" + std::string(qm::profile::kDefaultFileName);
    ASSERT_TRUE(std::filesystem::exists(own));
    EXPECT_EQ(fileMode(own), 0600u);
}

TEST_F(Profile, MissingEntriesGiveTheDefault) {
    EXPECT_EQ(QMINI_GET({.section = "Quillmark", .key = "PrivateDir"}), "");
    EXPECT_EQ(QMINI_GET({.section = "Scale1", .key = "Port", .file = "Scales.ini"}, "0"), "0");
    // Until here Scales.ini does not exist. With it in place, the next two reads miss by key alone
    // and then by section.
    ASSERT_TRUE(QMINI_PUT({.section = "Scale1", .key = "Model", .file = "Scales.ini"}, "7"));
    EXPECT_EQ(QMINI_GET({.section = "Scale1", .key = "Port", .file = "Scales.ini"}, "0"), "0");
    EXPECT_EQ(QMINI_GET({.section = "Scale2", .key = "Model", .file = "Scales.ini"}, "0"), "0");
    EXPECT_EQ(QMINI_GET({.section = "Scale1", .key = "Model"}, "none"), "none")
        << "another file is another store";
}

TEST_F(Profile, FileNamesResolveIntoTheSettingsFolder) {
    // The mixed path becomes folder + "/TariffCore.ini", because backslashes are turned before the
    // path is used.
    const std::string viaBackslash = QMINI_GETQMFOLDER() + "\\TariffCore.ini";
    ASSERT_TRUE(QMINI_PUT({.section = "Win", .key = "Main", .file = viaBackslash}, "10 20"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/TariffCore.ini"));
    EXPECT_EQ(QMINI_GET({.section = "Win", .key = "Main", .file = "TariffCore.ini"}), "10 20")
        << "a bare name lies in the settings folder";
    EXPECT_EQ(QMINI_GET({.section = "Win", .key = "Main", .file = folder + "/TariffCore.ini"}),
              "10 20");

    TempFolder elsewhere;
    const std::string other = elsewhere.file("Startup.ini");
    ASSERT_TRUE(QMINI_PUT({.section = "S", .key = "K", .file = other}, "v"));
    EXPECT_EQ(QMINI_GET({.section = "S", .key = "K", .file = other}), "v");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Startup.ini"));
}

TEST_F(Profile, AFailedPutIsReportedAndStoresNothing) {
    // The path has separators, so it is used as given, and its missing parent folders make the
    // write fail.
    EXPECT_FALSE(
        QMINI_PUT({.section = "S", .key = "K", .file = config.file("no/such/x.ini")}, "v"));
    // A line break in the value is refused; the read after it gets its default, so not even the
    // first line was stored.
    EXPECT_FALSE(QMINI_PUT({.section = "S", .key = "K"}, "two\nlines"));
    EXPECT_EQ(QMINI_GET({.section = "S", .key = "K"}, "d"), "d");
}

TEST(ProfilePaths, JoinPutsOneSeparatorBetween) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // For "/a/b//" and two backslashes before X.ini, the folder loses both trailing separators and
    // the name both leading ones, then a single '/' goes between.
    const std::vector<Case> cases = {
        {"/a/b", "X.ini", "/a/b/X.ini"},
        {"/a/b/", "X.ini", "/a/b/X.ini"},
        {"/a/b", "\\X.ini", "/a/b/X.ini"},
        {"/a/b/", "/X.ini", "/a/b/X.ini"},
        {"/a/b//", "\\\\X.ini", "/a/b/X.ini"},
        {"/", "X.ini", "/X.ini"},
        {"", "X.ini", "X.ini"},
        {"/a", "Data\\Start.ini", "/a/Data/Start.ini"},
        {"C:\\Suite\\", "X.ini", "C:/Suite/X.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    }
}
