// The suite installed into a temporary prefix as `cmake --install` and the Debian package lay it
// out: every program, library and data file of the build's program folder in
// <prefix>/lib/quillmark, a link in <prefix>/bin for every program, desktop entries that start
// programs through those links with an icon that is there, the install INI naming the installed
// program folder; and the installed libraries, loaded by a program in that folder, find their
// data there and rate and compute zones.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/ini.hpp"
#include "sectorgrid/sectorgrid.h"
#include "sectorgrid/zone_query.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildMark = "QM_INSTALLED_HOST_CHILD";

// What the build's program folder holds that is not installed: the builders of the data files,
// the scale simulator the tests talk to, and libraries that only tests load.
const std::set<std::string> kBuildOnly = {"ratebuild", "zonebuild", "countrybuild", "ScaleSim",
                                          "libqm_load_probe.so", "libqm_shared_state_probe.so"};

bool executable(const fs::path& p) {
    return fs::is_regular_file(p) && ::access(p.c_str(), X_OK) == 0 && p.extension() != ".so";
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_regular_file()) {
            names.insert(e.path().filename().string());
        }
    }
    return names;
}

class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix_ = new qm::testkit::TempFolder;
        installed_ = qm::testkit::runProgram({QM_CMAKE, "--install", QM_BUILD_DIR, "--prefix",
                                              prefix_->path().string()}) == 0;
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

    static fs::path prefix() { return prefix_->path(); }
    static fs::path programFolder() { return prefix() / QM_INSTALL_DIR; }

    static inline qm::testkit::TempFolder* prefix_ = nullptr;
    static inline bool installed_ = false;
};

TEST_F(Installed, EveryFileOfTheBuildsProgramFolderLandsInTheInstalledOne) {
    std::set<std::string> expected;
    for (const std::string& name : filesIn(fs::path(QM_BUILD_DIR) / "bin")) {
        if (kBuildOnly.count(name) == 0) {
            expected.insert(name);
        }
    }
    for (const char* must : {"libTariffCore.so", "libSectorGrid.so", "libMarkupStore.so",
                             "libSwitchboard.so", "libTether.so", "Schedula.Tps", "ZoneChart.tps",
                             "ZcExceptions.txt", "QMKInstall.Ini", "QmInstallIni"}) {
        EXPECT_EQ(expected.count(must), 1u) << must << " is not in the build's program folder";
    }
    EXPECT_EQ(filesIn(programFolder()), expected);
    EXPECT_TRUE(fs::is_directory(programFolder() / "Data"));
    EXPECT_TRUE(fs::is_directory(programFolder() / "Private"));
}

TEST_F(Installed, EveryProgramHasItsLinkInBin) {
    std::set<std::string> programs;
    for (const std::string& name : filesIn(programFolder())) {
        if (executable(programFolder() / name)) {
            programs.insert(name);
        }
    }
    ASSERT_EQ(programs.count("QmInstallIni"), 1u);
    std::set<std::string> links;
    for (const auto& e : fs::directory_iterator(prefix() / "bin")) {
        ASSERT_TRUE(e.is_symlink()) << e.path();
        EXPECT_TRUE(fs::read_symlink(e.path()).is_relative()) << "the package moves the prefix";
        EXPECT_EQ(fs::canonical(e.path()), fs::canonical(programFolder() / e.path().filename()));
        links.insert(e.path().filename().string());
    }
    EXPECT_EQ(links, programs);
}

TEST_F(Installed, DesktopEntriesStartProgramsThroughTheirLinksWithTheSuitesIcon) {
    const fs::path apps = prefix() / "share" / "applications";
    ASSERT_TRUE(fs::is_directory(apps)) << "no program with a window declares a desktop entry";
    int entries = 0;
    for (const auto& e : fs::directory_iterator(apps)) {
        ++entries;
        const std::string text = qm::testkit::readFile(e.path().string());
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
        EXPECT_NE(text.find("\nIcon=quillmark\n"), std::string::npos);
        const auto exec = text.find("\nExec=");
        ASSERT_NE(exec, std::string::npos);
        const std::string program = text.substr(exec + 6, text.find('\n', exec + 1) - exec - 6);
        EXPECT_TRUE(fs::is_symlink(prefix() / "bin" / program)) << program;
        const auto name = text.find("\nName=");
        ASSERT_NE(name, std::string::npos);
        EXPECT_NE(text[name + 6], '\n') << "a desktop entry needs a name";
    }
    EXPECT_GT(entries, 0);
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share/icons/hicolor/scalable/apps/quillmark.svg"));
}

TEST_F(Installed, TheInstallIniAndAProgramStartedThroughItsLinkNameTheInstalledFolder) {
    const std::string folder = programFolder().string();
    EXPECT_EQ(
        qm::rt::iniRead((programFolder() / "QMKInstall.Ini").string(), "Quillmark", "Cabinet", ""),
        folder);
    // Without --program-dir the program takes its own folder, found through the link.
    qm::testkit::TempFolder out;
    ASSERT_EQ(
        qm::testkit::runProgram({(prefix() / "bin" / "QmInstallIni").string(), "--output",
                                 out.file("QMKInstall.Ini"), "--private-dir", out.file("Private")}),
        0);
    EXPECT_EQ(qm::rt::iniRead(out.file("QMKInstall.Ini"), "Quillmark", "Cabinet", ""), folder);
}

TEST_F(Installed, TheInstalledLibrariesFindTheirDataBesideTheProgram) {
    const fs::path host = programFolder() / "install-check";
    fs::copy_file("/proc/self/exe", host);
    fs::permissions(host, fs::perms::owner_all);
    qm::testkit::TempEnv env;
    EXPECT_EQ(qm::testkit::runProgram({host.string(), "--gtest_filter=InstalledHost.*"},
                                      {std::string(kChildMark) + "=1"}),
              0)
        << "the installed host's test failed (its output is above)";
    fs::remove(host);
}

TEST(InstalledHost, RatesAndComputesZonesOnTheInstalledData) {
    if (std::getenv(kChildMark) == nullptr) {
        GTEST_SKIP() << "runs only in the copy inside an installed program folder";
    }
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    ASSERT_NE(here.string().find(QM_INSTALL_DIR), std::string::npos) << here;

    void* engine = dlopen((here / "libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine, nullptr) << dlerror();
    auto* rate =
        reinterpret_cast<decltype(TARIFF_COMPUTERATE)*>(dlsym(engine, "TARIFF_COMPUTERATE"));
    ASSERT_NE(rate, nullptr);
    qm::testkit::Piece piece;  // Media Mail, 1 pound
    TYPRTQUERYDATA q = qm::testkit::query(piece);
    EXPECT_EQ(rate(&q, 0), 1) << q.H_ERRORDIAGNOSTIC.str();
    EXPECT_GT(+q.O_POSTAGE, 1.0);

    void* zones = dlopen((here / "libSectorGrid.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(zones, nullptr) << dlerror();
    auto* compute = reinterpret_cast<decltype(ZC_COMPUTEZONE)*>(dlsym(zones, "ZC_COMPUTEZONE"));
    ASSERT_NE(compute, nullptr);
    TYPZCQUERY z = qm::sectorgrid::clearedZoneQuery();
    z.EFFECTIVEDATE = qm::rt::date(11, 1, 2023);
    z.FROMZIP5 = "10001";
    z.TOZIP5 = "90001";
    EXPECT_EQ(compute(&z), 1) << z.FAILUREMSG.str();
    EXPECT_EQ(+z.ZONE, 8);
}

TEST(DebianPackage, HoldsTheInstalledLayoutUnderUsrAndItsInstallIniNamesIt) {
    qm::testkit::TempFolder out;
    ASSERT_EQ(qm::testkit::runProgram({QM_CPACK, "-G", "DEB", "--config",
                                       std::string(QM_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                       out.path().string()}),
              0);
    std::string deb;
    for (const auto& e : fs::directory_iterator(out.path())) {
        if (e.path().extension() == ".deb") {
            deb = e.path().string();
        }
    }
    ASSERT_FALSE(deb.empty()) << "cpack made no package";
    EXPECT_EQ(qm::testkit::commandOutput("dpkg-deb -f '" + deb + "' Package"), "quillmark\n");
    EXPECT_NE(qm::testkit::commandOutput("dpkg-deb -f '" + deb + "' Depends").find("libqt6"),
              std::string::npos)
        << "the package depends on the Qt libraries it links";
    const std::string listing = qm::testkit::commandOutput("dpkg-deb -c '" + deb + "'");
    for (const char* path :
         {"./usr/lib/quillmark/libTariffCore.so", "./usr/lib/quillmark/Schedula.Tps",
          "./usr/lib/quillmark/ZoneChart.tps", "./usr/lib/quillmark/QmInstallIni",
          "./usr/bin/QmInstallIni -> ../lib/quillmark/QmInstallIni",
          "./usr/share/icons/hicolor/scalable/apps/quillmark.svg"}) {
        EXPECT_NE(listing.find(path), std::string::npos) << path << "\n" << listing;
    }
    const std::string unpacked = out.file("root");
    ASSERT_EQ(qm::testkit::runProgram({"/usr/bin/dpkg-deb", "-x", deb, unpacked}), 0);
    EXPECT_EQ(
        qm::rt::iniRead(unpacked + "/usr/lib/quillmark/QMKInstall.Ini", "Quillmark", "Cabinet", ""),
        "/usr/lib/quillmark");
}

}  // namespace
