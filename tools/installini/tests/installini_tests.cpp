/*
 * Checks the install INI from both ends: what writeInstallIni and the QmInstallIni program put
 * into it, and which folders cGenLib and cProdLocator then derive from it. Most tests work in a
 * TempEnv, whose settings and data folders stand in for the user's, so the INI has to be in place
 * there before the lookup objects are made. A private folder given to the writer selects a
 * folder-bound install, an empty one a system install. The last test reads the file the build left
 * beside its programs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "common/gen_lib.hpp"
#include "common/install_ini.hpp"
#include "common/prod_locator.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;

namespace {

// $XDG_DATA_HOME/quillmark as the test's environment sets it.
std::string userData(const qm::testkit::TempEnv& env) {
    return env.root() + "/data/quillmark";
}

// Runs the built program as a process of its own and gives back its exit status: 0 for written, 1
// for a file that could not be written, 2 for wrong usage.
int run(const std::vector<std::string>& args) {
    std::vector<std::string> all{qm::testkit::binFile("QmInstallIni")};
    all.insert(all.end(), args.begin(), args.end());
    return qm::testkit::runProgram(all);
}

}  // namespace

TEST(InstallIni, TheProgramsFindTheirProductsThroughIt) {
    qm::testkit::TempEnv env;
    const std::string bin = env.path("suite/bin");
    fs::create_directories(bin);
    const std::string ini = env.settings() + "/QMKInstall.Ini";
    // The program folder is passed with a trailing slash on purpose: the lookups below must still
    // give it with exactly one slash or none, as their last argument asks.
    ASSERT_TRUE(qm::common::writeInstallIni(ini, {bin + "/", env.path("private")}));
    struct stat st {};
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "every user of the install reads it";
    EXPECT_FALSE(fs::exists(env.path("private")));  // the set-up makes the folders

    const qm::common::cGenLib g;
    EXPECT_EQ(g.QmDir(0), bin);
    EXPECT_EQ(g.QmNetDir(1), bin + "/");
    EXPECT_EQ(g.QmPrivDir(0), env.path("private"));
    EXPECT_EQ(g.GlobalSettingsInipath(), bin + "/QMKGlobalSettings.Ini");
    const qm::common::cProdLocator p;
    EXPECT_EQ(p.ProgramSpecs(5, 1), bin + "/ConciergeStarter");
    EXPECT_EQ(p.ProgramSpecs(12, 1), bin + "/AlmanacStarter");
    EXPECT_EQ(p.ProgramSpecs(20, 1), bin + "/WeighStation");
    EXPECT_EQ(p.ProgramSpecs(25, 1), bin + "/MessageHub");
    EXPECT_EQ(p.DataPath(5, 1, 1), bin + "/Data/");
    EXPECT_EQ(p.DataPath(25, 1, 0), bin + "/Data");
    EXPECT_EQ(p.ServerTestIniPath(), env.path("private") + "/SwitchboardServerTest.Ini");
}

TEST(InstallIni, RewritingKeepsOtherEntriesAndRelativeFoldersAreRefused) {
    qm::testkit::TempEnv env;
    const std::string ini = env.path("QMKInstall.Ini");
    // An entry the writer does not know, put there first, must survive both rewrites, while
    // Cabinet follows the latest call from folder a to folder b.
    qm::rt::iniWrite(ini, "Quillmark", "Fennick707Path", "/opt/fennick/Fennick");
    ASSERT_TRUE(qm::common::writeInstallIni(ini, {env.path("a"), env.path("p")}));
    ASSERT_TRUE(qm::common::writeInstallIni(ini, {env.path("b"), env.path("p")}));
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "Cabinet"), env.path("b"));
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "Fennick707Path"), "/opt/fennick/Fennick");
    // Either folder being relative is enough for a refusal, so each is tried with the other one
    // absolute.
    EXPECT_FALSE(qm::common::writeInstallIni(ini, {"relative/bin", env.path("p")}));
    EXPECT_FALSE(qm::common::writeInstallIni(ini, {env.path("b"), "relative/private"}));
}

TEST(InstallIni, ASystemInstallKeepsWhatProgramsWriteInTheUsersDataFolder) {
    qm::testkit::TempEnv env;
    const std::string programs = env.path("usr/lib/quillmark");
    fs::create_directories(programs);
    const std::string ini = env.settings() + "/QMKInstall.Ini";
    ASSERT_TRUE(qm::common::writeInstallIni(ini, {programs, ""}));
    // The file holds the placeholder itself, not a folder, so one file can serve all users; the
    // lookups below show it replaced by this user's data folder.
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "PrivateDir"), "%UserData%/Private");

    const qm::common::cGenLib g;
    EXPECT_EQ(g.QmPrivDir(0), userData(env) + "/Private");
    EXPECT_EQ(g.QmDir(0), userData(env));
    EXPECT_EQ(g.QmNetDir(0), userData(env));
    const qm::common::cProdLocator p;
    // Programs are still found in the program folder; only what gets written moves to the user's
    // data folder.
    EXPECT_EQ(p.ProgramSpecs(5, 1), programs + "/ConciergeStarter");
    EXPECT_EQ(p.ProgramSpecs(12, 1), programs + "/AlmanacStarter");
    EXPECT_EQ(p.ProgramSpecs(20, 1), programs + "/WeighStation");
    EXPECT_EQ(p.ProgramSpecs(25, 1), programs + "/MessageHub");
    EXPECT_EQ(p.DataPath(5, 1, 0), userData(env) + "/Data");
    EXPECT_EQ(p.DataPath(25, 1, 0), userData(env) + "/Data");
    // The test does not make this folder itself, so it shows that the lookups above leave a usable
    // data folder behind.
    EXPECT_TRUE(fs::is_directory(userData(env) + "/Data"));
    EXPECT_TRUE(fs::is_empty(programs)) << "nothing is made in the program folder";
}

TEST(InstallIni, TheToolWritesASystemInstallsFileIntoTheUsersSettingsFolderByDefault) {
    qm::testkit::TempEnv env;
    ASSERT_FALSE(qm::testkit::binDir().empty());
    const std::string bin = env.path("prefix/bin");
    fs::create_directories(bin);
    // Neither --private-dir nor --output is given, so both defaults are tested at once: a system
    // install, written to the settings folder.
    ASSERT_EQ(run({"--program-dir", bin}), 0);
    const std::string ini = env.settings() + "/QMKInstall.Ini";
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "Cabinet"), "%UserData%");
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "PrivateDir"), "%UserData%/Private");
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "CONCIERGE707ProgPath"), bin + "/ConciergeStarter");
    EXPECT_TRUE(fs::is_empty(bin));
    EXPECT_FALSE(fs::exists(userData(env))) << "made by the programs when they first need it";
    // Told where, and with a private folder, it writes a folder-bound file there.
    const std::string other = env.path("other/bin");
    fs::create_directories(other);
    ASSERT_EQ(run({"--program-dir", other, "--private-dir", other + "/Private", "--output",
                   other + "/QMKInstall.Ini"}),
              0);
    EXPECT_EQ(qm::rt::iniRead(other + "/QMKInstall.Ini", "Quillmark", "PrivateDir"),
              other + "/Private");
    EXPECT_EQ(qm::rt::iniRead(other + "/QMKInstall.Ini", "Quillmark", "Cabinet"), other);
    // Two different failures: an option without a value is wrong usage and gives 2, while a
    // relative private folder parses well but is refused by the writer, which gives 1.
    EXPECT_EQ(run({"--bogus"}), 2);
    EXPECT_EQ(run({"--private-dir", "relative"}), 1);
}

// A system install as the package stages it: the program folder's file names the
// administrator's settings, written beside it with the users' folders (the programs' paths stay
// the package's); installed again, an administrator's file that is there is kept as he left it.
TEST(InstallIni, TheToolWritesTheAdministratorsSettingsUnlessTheyAreThere) {
    qm::testkit::TempEnv env;
    const std::string staged = env.path("stage");
    const std::string package = staged + "/usr/lib/quillmark/QMKInstall.Ini";
    const std::string admin = "/etc/quillmark/QMKInstall.Ini";
    const std::string adminStaged = staged + admin;
    // The INI must name the path the settings will have once installed, while the file itself is
    // written under the staging folder, hence two different paths.
    const std::vector<std::string> install = {"--program-dir",  "/usr/lib/quillmark", "--output",
                                              package,          "--admin-settings",   admin,
                                              "--admin-output", adminStaged};
    fs::create_directories(staged + "/usr/lib/quillmark");
    ASSERT_EQ(run(install), 0);
    EXPECT_EQ(qm::rt::iniRead(package, "Quillmark", "AdminSettings"), admin);
    // The fallback on the administrator's side makes a key that is missing there show up as a
    // mismatch.
    for (const char* key : {"PrivateDir", "Cabinet", "NetCabinet", "Tools707Data", "Hub707Data"}) {
        EXPECT_EQ(qm::rt::iniRead(adminStaged, "Quillmark", key, "<none>"),
                  qm::rt::iniRead(package, "Quillmark", key))
            << key;
    }
    // Here the fallback is the expected result: these keys must be absent from the administrator's
    // file.
    for (const char* key :
         {"Tools707", "Hub707ProgPath", "CONCIERGE707ProgPath", "AdminSettings"}) {
        EXPECT_EQ(qm::rt::iniRead(adminStaged, "Quillmark", key, "<none>"), "<none>") << key;
    }
    EXPECT_EQ(qm::testkit::fileMode(adminStaged), 0644u) << "every user reads it";
    EXPECT_EQ(qm::testkit::fileMode(staged + "/etc/quillmark"), 0755u);
    const std::string text = qm::testkit::readFile(adminStaged);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with a comment.
    EXPECT_EQ(text.rfind("; ", 0), 0u) << "it says what it holds:\n" << text;
    EXPECT_NE(text.find("NetCabinet=/srv/quillmark"), std::string::npos) << text;

    // The edit makes the file differ from what the tool would write, so a second run that replaced
    // it would show in the comparison of the whole text.
    ASSERT_TRUE(qm::rt::iniWrite(adminStaged, "Quillmark", "NetCabinet", "/srv/quillmark"));
    const std::string edited = qm::testkit::readFile(adminStaged);
    ASSERT_EQ(run(install), 0);
    EXPECT_EQ(qm::testkit::readFile(adminStaged), edited);

    // A build's folder of its own has no administrator; an output names a file to write.
    EXPECT_EQ(run({"--program-dir", staged, "--private-dir", staged + "/Private", "--output",
                   env.path("own.Ini"), "--admin-settings", admin}),
              1);
    // Without --admin-settings the INI could not name the file, so the program stops with the
    // usage text before it writes anything.
    EXPECT_EQ(run({"--program-dir", staged, "--admin-output", adminStaged}), 2);
}

// Uses no TempEnv, since the file under test is the one in the real build folder, bound to that
// folder with its own Private beside the programs.
TEST(InstallIni, TheBuildWroteOneBesideItsPrograms) {
    const std::string bin = qm::testkit::binDir();
    ASSERT_FALSE(bin.empty());
    EXPECT_EQ(qm::rt::iniRead(bin + "/QMKInstall.Ini", "Quillmark", "Cabinet"), bin);
    EXPECT_EQ(qm::rt::iniRead(bin + "/QMKInstall.Ini", "Quillmark", "PrivateDir"),
              bin + "/Private");
}
