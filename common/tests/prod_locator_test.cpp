/*
 * Checks how a product number is turned into names, INI keys, folders and program paths. Fixed
 * tables give the key for a product, the install INI gives the recorded value, and placeholders in
 * it are expanded to shelf folders. When the test bed is switched on in its own INI in the private
 * folder, program lookups consult that file before the install INI. Some lookups also write to the
 * test bed file, so the order of calls within a test matters.
 */
#include "common/prod_locator.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/ini.hpp"
#include "testkit/temp_folder.hpp"

using qm::common::cProdLocator;
namespace fs = std::filesystem;

namespace {

// The install INI and the private folder of one test.
struct Install {
    qm::testkit::TempEnv env;
    std::string ini;
    std::string priv;
    // The private folder is recorded and created first, because the test bed file that the helpers
    // below write lies inside it.
    Install() {
        fs::create_directories(env.settings());
        ini = env.settings() + "/QMKInstall.Ini";
        priv = env.path("private");
        fs::create_directories(priv);
        put("PrivateDir", priv);
    }
    void put(const std::string& key, const std::string& value) const {
        qm::rt::iniWrite(ini, "Quillmark", key, value);
    }
    std::string testBed() const { return priv + "/SwitchboardServerTest.Ini"; }
    void testBedPut(const std::string& section, const std::string& key,
                    const std::string& v) const {
        qm::rt::iniWrite(testBed(), section, key, v);
    }
    // The default marks a missing entry, so a test can tell it from one stored as an empty text.
    std::string testBedGet(const std::string& section, const std::string& key) const {
        return qm::rt::iniRead(testBed(), section, key, "<none>");
    }
};

}  // namespace

TEST(ProdLocator, ProductTables) {
    Install in;
    const cProdLocator p;
    struct Row {
        int n;
        const char* name;
        const char* programKey;
        const char* dataKey;
        const char* startup;
        const char* programName;
        const char* programReadme;
        const char* dataReadme;
    } rows[] = {
        {1, "Fennick", "Fennick707Path", "Fennick707DataPath", "Fennick707Startup.Mjs",
         "Fennick707", "FennickReadme_F.Txt", "FennickReadme_D.Txt"},
        {4, "Crateway (Regular)", "Crateway707Path", "Crateway707DataPath",
         "CratewayReg707Startup.Mjs", "Crateway707", "CratewayRegularReadme_F.Txt",
         "CratewayRegularReadme_D.Txt"},
        {5, "Concierge", "CONCIERGE707ProgPath", "Tools707Data", "Concierge707Startup.Mjs", "",
         "CONCIERGE707Readme_F.Txt", "CONCIERGE707CReadme_D.Txt"},
        {6, "Ledgerwise Prep", "", "", "", "", "", ""},
        {13, "Bayforth", "Bayforth707Path", "Helmsdale707DataPath", "Bayforth707Startup.Mjs",
         "Bayforth707", "BayforthReadme_F.Txt", "BayforthReadme_D.Txt"},
        {14, "Pennacott", "Pennacott707ProgramPath", "Helmsdale707DataPath",
         "Pennacott707Startup.Mjs", "Pennacott707", "PennacottReadme_F.Txt",
         "PennacottReadme_D.Txt"},
        {15, "Quintrel", "QuintrelProgPath", "QuintrelData", "QuintrelStartup.Mjs", "Quintrel",
         "QuintrelReadme_F.Txt", ""},
        {16, "Vantry Connector", "SallowbyProgPath", "SallowbyData", "SallowbyStartup.Mjs",
         "Sallowby", "SallowbyReadme_F.Txt", "SallowbyReadme_D.Txt"},
        {20, "Steelyard", "WeighStationProgPath", "Tools707Data", "", "", "", ""},
        {25, "QM MessageHub", "Hub707ProgPath", "Hub707Data", "Hub707Startup.Mjs", "", "", ""},
        {26, "Dispatcher03", "Dispatcher03ProgPath", "Dispatcher03Data", "", "", "", ""},
        {33, "Dispatcher10", "Dispatcher10ProgPath", "Dispatcher10Data", "", "", "", ""},
    };
    for (const auto& r : rows) {
        // The key and file name lookups are given the number as a byte, while ProductName gets it
        // as an int.
        const auto n = static_cast<uint8_t>(r.n);
        EXPECT_EQ(p.ProductName(r.n), r.name) << r.n;
        EXPECT_EQ(p.ProgramPathKey(n, 1), r.programKey) << r.n;
        EXPECT_EQ(p.DataPathKey(n, 1), r.dataKey) << r.n;
        EXPECT_EQ(p.StartupFileName(n, 7), r.startup) << r.n;  // the platform changes nothing
        EXPECT_EQ(p.ProgramName(n), r.programName) << r.n;
        EXPECT_EQ(p.ProgramReadmeName(n, 1), r.programReadme) << r.n;
        EXPECT_EQ(p.DataReadmeName(n, 1), r.dataReadme) << r.n;
    }
    // Rows 24 and 26 to 35 each use one word alike in the name and both keys.
    for (int n = 24; n <= 35; ++n) {
        // Product 25 is left out because its name is QM MessageHub while its keys begin with
        // Hub707.
        if (n == 25) {
            continue;
        }
        const std::string name = p.ProductName(n);
        ASSERT_FALSE(name.empty()) << n;
        EXPECT_EQ(p.ProgramPathKey(static_cast<uint8_t>(n), 1), name + "ProgPath");
        EXPECT_EQ(p.DataPathKey(static_cast<uint8_t>(n), 1), name + "Data");
    }
    // Numbers without a product must give an empty text from every lookup; joining the results
    // lets one comparison cover all seven.
    for (int n : {0, 18, 19, 22, 23, 36, 255}) {
        const auto b = static_cast<uint8_t>(n);
        EXPECT_EQ(p.ProductName(n) + p.ProgramPathKey(b, 1) + p.DataPathKey(b, 1) +
                      p.StartupFileName(b, 1) + p.ProgramName(b) + p.ProgramReadmeName(b, 1) +
                      p.DataReadmeName(b, 1),
                  "")
            << n;
    }
    // As a byte, 300 would wrap to 44; the int lookup must find nothing for it either.
    EXPECT_EQ(p.ProductName(300), "");
}

TEST(ProdLocator, PlaceholderExpansion) {
    Install in;
    in.put("Cabinet", "/Shelf");
    in.put("NetCabinet", "//srv/s");
    const cProdLocator p;
    // A placeholder counts only when a separator follows, and everything in front of it is
    // replaced along with it. That is why %NCB%/%CB%/x ends as /Shelf/x: %CB% is found first and
    // the %NCB% before it is dropped.
    struct Case {
        const char* path;
        const char* expanded;
    } cases[] = {
        {"%cb%/calcs/x.exe", "/Shelf/calcs/x.exe"},  // found in any case, the rest keeps its case
        {"  /Apps/x.exe", "/Apps/x.exe"},
        {"abc%NCB%/d", "//srv/s/d"},   // text in front of the placeholder is dropped
        {"%CB%Calcs", "%CB%Calcs"},    // no separator after it: not a placeholder
        {"%NCB%/%CB%/x", "/Shelf/x"},  // the local shelf is looked for first
        {"%CB%/", "/Shelf/"},
        {"/plain/Path  ", "/plain/Path"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.ExpandPath(c.path), c.expanded) << c.path;
    }
}

TEST(ProdLocator, PlaceholderWithoutAShelf) {
    Install in;
    const cProdLocator p;
    // With no Cabinet recorded the placeholder becomes an empty text and the rest of the path
    // stays.
    EXPECT_EQ(p.ExpandPath("%CB%/Calcs"), "/Calcs");
}

TEST(ProdLocator, DataFoldersAndProgramPaths) {
    Install in;
    in.put("Cabinet", "/Shelf");
    in.put("Tools707Data", "%CB%/Calcs/Data");
    in.put("Helmsdale707DataPath", "/srv/helmsdale/data/");
    in.put("CONCIERGE707ProgPath", "%CB%/ConciergeStarter");
    const cProdLocator p;
    // The last argument decides alone whether the folder ends in a separator: 1 gives one and 0
    // removes it, however the value was recorded.
    EXPECT_EQ(p.DataPath(5, 1, 1), "/Shelf/Calcs/Data/");
    EXPECT_EQ(p.DataPath(5, 1, 0), "/Shelf/Calcs/Data");
    EXPECT_EQ(p.DataPath(13, 1, 0), "/srv/helmsdale/data");
    // Product 14 shares its data key with product 13, so the one recorded folder answers for both.
    EXPECT_EQ(p.DataPath(14, 1, 1), "/srv/helmsdale/data/");
    for (uint8_t n : {6, 8, 9, 10}) {
        EXPECT_EQ(p.DataPath(n, 1, 1), "") << int(n);
    }
    EXPECT_EQ(p.ProgramSpecs(5, 1), "/Shelf/ConciergeStarter");
    // ProgramPath is the folder of what ProgramSpecs returns: /Shelf/ConciergeStarter loses its
    // last part and leaves /Shelf.
    EXPECT_EQ(p.ProgramPath(5, 1, 0), "/Shelf");
    EXPECT_EQ(p.ProgramPath(5, 1, 1), "/Shelf/");
    EXPECT_EQ(p.ProgramSpecs(12, 1), "");  // not recorded
    EXPECT_EQ(p.ProgramPath(12, 1, 1), "");
}

TEST(ProdLocator, ReadmePaths) {
    Install in;
    in.put("QuintrelProgPath", "/opt/quintrel/Quintrel");
    const cProdLocator p;
    // The readme is looked for beside the program: the folder /opt/quintrel/ is joined with the
    // readme name from the product table.
    EXPECT_EQ(p.ProgramReadmePath(15, 1), "/opt/quintrel/QuintrelReadme_F.Txt");
    // Product 15 has no data readme name and no recorded data folder, and the answer is empty, not
    // a partial path.
    EXPECT_EQ(p.DataReadmePath(15, 1), "");
    EXPECT_EQ(p.ProgramReadmePath(17, 1), "");  // its program path is not recorded
    EXPECT_EQ(p.DataReadmePath(17, 1), "");
}

TEST(ProdLocator, AnInvalidTestBedSwitchIsReset) {
    Install in;
    in.testBedPut("TestBedSpecs", "IsTestBed", "2");
    in.testBedPut("TestBedSpecs", "AllowModelGenServer", "1");
    const cProdLocator p;
    EXPECT_EQ(p.IsTestBed(), 0);
    // The 2 is neither off nor on; it counts as off, and 0 is written back in its place.
    EXPECT_EQ(in.testBedGet("TestBedSpecs", "IsTestBed"), "0");
    EXPECT_EQ(p.ModelGenServerAllowed(), 0);  // set, but the test bed is off
}

TEST(ProdLocator, NoTestBedFileMeansNothingIsWritten) {
    Install in;
    const cProdLocator p;
    EXPECT_EQ(p.IsTestBed(), 0);
    // Unlike the invalid switch above, a missing file is left missing: asking for the switch must
    // not create it.
    EXPECT_FALSE(fs::exists(in.testBed()));
    EXPECT_EQ(p.ServerTestIniPath(), in.testBed());
}

TEST(ProdLocator, WithoutAPrivateFolderTheTestBedFileIsAtTheRoot) {
    qm::testkit::TempEnv env;
    const cProdLocator p;
    // No install INI is written here, so the private folder is empty and only the separator and
    // file name remain.
    EXPECT_EQ(p.ServerTestIniPath(), "/SwitchboardServerTest.Ini");
}

TEST(ProdLocator, TestBedProgramsAndTheirTemplates) {
    Install in;
    in.put("Almanac707ProgPath", "/opt/suite/AlmanacStarter");
    in.put("Fennick707Path", "/opt/fennick/Fennick");
    in.testBedPut("TestBedSpecs", "IsTestBed", "1");
    in.testBedPut("TestBedSpecs", "AllowModelGenServer", "3");
    in.testBedPut("TestBedSpecs", "ProgramDir", "/test/copies/");
    const cProdLocator p;
    ASSERT_EQ(p.IsTestBed(), 1);
    // A 3 here comes back as 1, whereas a 2 in IsTestBed is turned to 0.
    EXPECT_EQ(p.ModelGenServerAllowed(), 1);
    // The first lookup leaves a template to fill in and takes the installed program.
    EXPECT_EQ(p.ProgramSpecs(12, 1), "/opt/suite/AlmanacStarter");
    // The template is the test folder, then $$TestServer# with the product number, then .Exe; the
    // separator at the end of ProgramDir is not doubled.
    EXPECT_EQ(in.testBedGet("ProgramTestSpecs", "Almanac707ProgPath"),
              "/test/copies/$$TestServer#12.Exe");
    // The same call now answers differently because the first one stored the template, and an
    // unfilled template does not fall back to the installed program.
    EXPECT_EQ(p.ProgramSpecs(12, 1), "");  // until the template is replaced
    in.testBedPut("ProgramTestSpecs", "Almanac707ProgPath", "/Test/%CB%/Almanac");
    EXPECT_EQ(p.ProgramSpecs(12, 1), "/Test/%CB%/Almanac");  // exactly as written
    // Product 1 has no test copy.
    EXPECT_EQ(p.ProgramSpecs(1, 1), "/opt/fennick/Fennick");
    // The lookup of product 1 went straight to the install INI and left no template behind.
    EXPECT_EQ(in.testBedGet("ProgramTestSpecs", "Fennick707Path"), "<none>");
}

TEST(ProdLocator, BackgroundServerTestersComeFirst) {
    Install in;
    in.testBedPut("TestBedSpecs", "IsTestBed", "1");
    in.testBedPut("TestBedSpecs", "ProgramDir", "/t");
    const cProdLocator p;
    const std::string key = p.ProgramPathKey(30, 1);
    // Both sections get an entry under the same key, so the answer shows which is searched first.
    in.testBedPut("BackgroundServerTesterProgramSpecs", key, "/real/tester");
    in.testBedPut("ProgramTestSpecs", key, "/other/copy");
    EXPECT_EQ(p.ProgramSpecs(30, 1), "/real/tester");
    in.testBedPut("BackgroundServerTesterProgramSpecs", key, "/t/$$TestServer#30.Exe");
    EXPECT_EQ(p.ProgramSpecs(30, 1), "/other/copy");  // a template there is passed over
}

TEST(ProdLocator, TheTestProgramFolderDefaultsAndSwitchesTheTestBedOff) {
    Install in;
    const cProdLocator p;
    const std::string dflt = in.priv + "/SwitchboardTest55";
    // No test bed file exists yet. This call creates it with both switches at 0 and the default
    // folder, stored without the separator that the argument 1 adds to the answer.
    EXPECT_EQ(p.TestProgramDir(1), dflt + "/");
    EXPECT_EQ(in.testBedGet("TestBedSpecs", "IsTestBed"), "0");
    EXPECT_EQ(in.testBedGet("TestBedSpecs", "AllowModelGenServer"), "0");
    EXPECT_EQ(in.testBedGet("TestBedSpecs", "ProgramDir"), dflt);
    in.testBedPut("TestBedSpecs", "ProgramDir", "/mine/");
    EXPECT_EQ(p.TestProgramDir(0), "/mine");
}

TEST(ProdLocator, LaunchSettings) {
    Install in;
    // Putting the shelf at the temporary root makes the global settings file land there, where the
    // test can look for it.
    in.put("Cabinet", in.env.root());
    const cProdLocator p;
    const std::string global = in.env.root() + "/QMKGlobalSettings.Ini";
    EXPECT_EQ(p.SuppressBannerKey(1), "Fennick707SuppressBanner");
    EXPECT_EQ(p.StartupTimeoutKey(7), "BrackwaterStartupTimeout");
    EXPECT_EQ(p.StartupTimeoutKey(5), "");
    // Timeouts from 10 to 180 seconds are accepted, both ends included. The values just outside
    // must not even create the file.
    for (int seconds : {9, 181}) {
        p.SetStartupTimeout(1, seconds);
        EXPECT_FALSE(fs::exists(global)) << seconds;
    }
    p.SetStartupTimeout(1, 10);
    EXPECT_EQ(p.StartupTimeout(1), 10);
    p.SetStartupTimeout(1, 180);
    EXPECT_EQ(p.StartupTimeout(1), 180);
    EXPECT_EQ(qm::rt::iniRead(global, "AppStartupTimeout", "Fennick707StartupTimeout"), "180");
    // A timeout for product 12 is not kept. The raw read below checks that it was not filed under
    // the bare suffix StartupTimeout, where products without a key of their own would collide.
    p.SetStartupTimeout(12, 30);
    EXPECT_EQ(p.StartupTimeout(12), 0);
    EXPECT_EQ(qm::rt::iniRead(global, "AppStartupTimeout", "StartupTimeout", "none"), "none");
    EXPECT_EQ(p.SuppressBanner(1), 0);
    qm::rt::iniWrite(global, "SuppressBanner", "Fennick707SuppressBanner", "1");
    EXPECT_EQ(p.SuppressBanner(1), 1);
    EXPECT_EQ(p.SuppressBanner(5), 0);
}
