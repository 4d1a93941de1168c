/*
 * Checks the path, folder, trace, document, bit and window helpers of cGenLib against a temporary
 * environment, with the real desktop replaced by recorders and headless windows. Folder lookups
 * read INI files at the time of the call, so one object sees settings written after it was made,
 * whereas the debug switch is settled by the time the constructor returns. Lookups that depend on
 * where the program file lies run in a child process from a copy of this test program, and
 * environment variables tell the child what to expect. Tests that change the current folder, the
 * document opener or the window port must put the old one back, since these outlast a single test.
 */
#include "common/gen_lib.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/install_ini.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/process.hpp"
#include "platform/os/window_port.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/command_line.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

using qm::common::cGenLib;
namespace fs = std::filesystem;

namespace {

// $XDG_DATA_HOME/quillmark as the test's environment sets it.
std::string userData(const qm::testkit::TempEnv& env) {
    return env.root() + "/data/quillmark";
}

// Sets one key of the install INI in the user's settings folder. The folder is made first, and
// repeated calls add keys to the same file, which the folder tests rely on.
void writeInstallIni(const qm::testkit::TempEnv& env, const std::string& key,
                     const std::string& value) {
    fs::create_directories(env.settings());
    qm::rt::iniWrite(env.settings() + "/QMKInstall.Ini", "Quillmark", key, value);
}

// A copy of this test program in a folder of its own (made), which the child tests below run
// in: its path.
std::string copyOfThisProgramIn(const std::string& folder) {
    fs::create_directories(folder);
    const std::string copy = folder + "/common_tests";
    // copy_file throws if the target is already there, so a test can make only one copy per
    // folder.
    fs::copy_file(qm::os::programPath(), copy);
    return copy;
}

}  // namespace

TEST(GenLib, PathTextsWithAndWithoutTrailingSeparators) {
    qm::testkit::TempEnv env;
    const cGenLib g;
    struct Case {
        const char* path;
        const char* add;
        const char* remove;
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"/Suite", "/Suite/", "/Suite"},
        {"/Suite/", "/Suite/", "/Suite"},
        {"/Suite//", "/Suite//", "/Suite/"},  // only one separator comes off
        {"/", "/", ""},
        {"/Suite/   ", "/Suite/", "/Suite"},
    };
    // Trailing blanks go before the separator is looked at, so "/Suite/   " counts as already
    // ending in one. RemoveBS turns "/" into an empty text, which callers can't tell from a blank
    // path.
    for (const auto& c : cases) {
        EXPECT_EQ(g.AddBS(c.path), c.add) << c.path;
        EXPECT_EQ(g.RemoveBS(c.path), c.remove) << c.path;
    }
    EXPECT_EQ(g.QmLongPath("/a "), "/a");
}

TEST(GenLib, FolderAndNameParts) {
    qm::testkit::TempEnv env;
    const cGenLib g;
    struct DirCase {
        const char* path;
        uint8_t flag;
        const char* dir;
    } dirs[] = {
        {"/Suite/Prog", 0, "/Suite"},
        {"/Suite/Prog", 1, "/Suite/"},
        {"/Prog", 0, ""},
        {"/Prog", 1, "/"},
        {"Prog", 1, ""},
        {"/Suite/Sub/", 0, "/Suite/Sub"},
    };
    // Flag 1 keeps the separator at the end of the folder. It matters most for "/Prog", where flag
    // 0 gives an empty text and flag 1 gives "/". A name without a separator has no folder under
    // either meaning, so no "/" is made up for it.
    for (const auto& c : dirs) {
        EXPECT_EQ(g.ExtractDirFromPathname(c.path, c.flag), c.dir) << c.path;
    }
    struct NameCase {
        const char* path;
        const char* name;
        const char* withExt;
    } names[] = {
        {"/Suite/Prog.exe", "Prog", "Prog.exe"},
        {"/Suite/archive.tar.gz", "archive.tar", "archive.tar.gz"},
        {"/Suite/Prog", "Prog", "Prog"},
        {"/Suite/", "", ""},
        {"Data.ini", "Data", "Data.ini"},
        {"", "", ""},
    };
    // Only the last dot starts the extension, so "archive.tar.gz" without it is "archive.tar". A
    // path that ends in a separator has no name.
    for (const auto& c : names) {
        EXPECT_EQ(g.ExtractNameFromPathname(c.path, 0), c.name) << c.path;
        EXPECT_EQ(g.ExtractNameFromPathname(c.path, 1), c.withExt) << c.path;
    }
}

TEST(GenLib, TraceLinesComeInTheOrderOfTheSteps) {
    qm::testkit::TempEnv env;
    qm::testkit::ScopedCommandLine cl({"/debug"});
    qm::rt::HookRecorder rec;
    const cGenLib g;
    // The switch must be on, or the list below would be empty for the wrong reason.
    ASSERT_EQ(g.DEBUGACTIVE, 1);
    g.ExtractDirFromPathname("Prog", 0);
    g.ExtractNameFromPathname("/Suite/", 1);
    g.ExtractNameFromPathname("", 1);  // no line for a blank name
    g.AddBS("/x");                     // no trace of its own
    const std::vector<std::string> expected = {
        "cGenLib.ExtractDirFromPathname loc:result=",
        "cGenLib.qmLongpath sResult=",
        "cGenLib.ExtractNameFromPathname loc:File & loc:Ext=",
    };
    // The whole list is compared, so a missing, additional or swapped line fails, and so would a
    // trace line from the constructor.
    EXPECT_EQ(rec.debugLines(), expected);
    rec.clear();
    g.ODSGen(std::string(3000, 'x'));
    // Asserted, because the next line reads element 0.
    ASSERT_EQ(rec.debugLines().size(), 1u);
    EXPECT_EQ(rec.debugLines()[0].size(), 1999u);  // the cut takes the line end with it
}

TEST(GenLib, TheDebugSwitch) {
    qm::testkit::TempEnv env;
    struct Case {
        std::vector<std::string> args;
        uint8_t on;
    } cases[] = {
        {{"/debug"}, 1},    {{"/DEBUG"}, 1},  {{"debug=Y"}, 1}, {{"debug=y"}, 1},
        {{"debug=yes"}, 0}, {{"debug=n"}, 0}, {{}, 0},          {{"other=1"}, 0},
    };
    const std::string old = fs::current_path();
    fs::current_path(env.root());  // no debug.txt here
    // The "/debug" switch and the value Y are taken in either case, but the value must be that one
    // letter: "debug=yes" leaves the trace off.
    for (const auto& c : cases) {
        qm::testkit::ScopedCommandLine cl(c.args);
        EXPECT_EQ(cGenLib().DEBUGACTIVE, c.on) << (c.args.empty() ? "" : c.args[0]);
    }
    // An empty debug.txt in the current folder is enough to turn the switch on, without help from
    // the command line.
    qm::testkit::writeFile(env.path("debug.txt"), "");
    {
        qm::testkit::ScopedCommandLine cl({});
        EXPECT_EQ(cGenLib().DEBUGACTIVE, 1);
    }
    fs::current_path(old);
}

TEST(GenLib, NoTraceWhileTheSwitchIsOff) {
    qm::testkit::TempEnv env;
    qm::testkit::ScopedCommandLine cl({});
    const std::string old = fs::current_path();
    fs::current_path(env.root());
    qm::rt::HookRecorder rec;
    const cGenLib g;
    // The current folder matters only while g is made: a debug.txt in the folder the tests were
    // started from could turn the switch on. It can go back before the calls that must stay
    // silent.
    fs::current_path(old);
    writeInstallIni(env, "Cabinet", "/Shelf");
    g.QmDir(1);
    g.AppExecDir(1);
    g.ExtractNameFromPathname("/a/b.c", 1);
    g.ODSGen("x");
    EXPECT_TRUE(rec.debugLines().empty());
}

TEST(GenLib, FoldersComeFromTheInstallIni) {
    qm::testkit::TempEnv env;
    const cGenLib g;
    EXPECT_EQ(g.WindowsDir(1), env.settings() + "/");
    EXPECT_EQ(g.WindowsDir(0), env.settings());
    // g was made before the INI exists and is used again after it is written, so a value kept from
    // this first lookup would fail the checks below.
    EXPECT_EQ(g.QmDir(1), "");  // no install INI at all
    EXPECT_EQ(g.GlobalSettingsInipath(), "");
    writeInstallIni(env, "Cabinet", "/opt/shelf/");
    writeInstallIni(env, "PrivateDir", "D:");
    EXPECT_EQ(g.QmDir(1), "/opt/shelf/");
    EXPECT_EQ(g.QmDir(0), "/opt/shelf");
    // "D:" without a separator would mean the current folder of that drive, so flag 1 adds one.
    EXPECT_EQ(g.QmPrivDir(1), "D:/");  // a bare drive names its root
    EXPECT_EQ(g.QmPrivDir(0), "D:");
    EXPECT_EQ(g.QmNetDir(1), "");
    // No network shelf: the global settings file lies on the local shelf.
    EXPECT_EQ(g.GlobalSettingsInipath(), "/opt/shelf/QMKGlobalSettings.Ini");
    writeInstallIni(env, "NetCabinet", "/net/shelf");
    // The network shelf takes over from the local one as soon as it is named, although Cabinet is
    // still set.
    EXPECT_EQ(g.GlobalSettingsInipath(), "/net/shelf/QMKGlobalSettings.Ini");
    EXPECT_EQ(g.QmNewLabelItem("Missing", 1), "");
}

TEST(GenLib, UserDataFoldersLieInTheRunningUsersDataFolderAndAreMadeForHimAlone) {
    qm::testkit::TempEnv env;
    const cGenLib g;
    struct Case {
        const char* key;
        const char* value;
        std::string expected;  // with its trailing separator
    };
    const Case cases[] = {
        {"PrivateDir", "%UserData%/Private", userData(env) + "/Private/"},
        {"Cabinet", "%userdata%", userData(env) + "/"},  // the placeholder's case does not count
        {"NetCabinet", "/srv/shared/shelf", "/srv/shared/shelf/"},  // a shared shelf as named
        {"Tools707Data", "%UserData%/Data", userData(env) + "/Data/"},
    };
    for (const Case& c : cases) {
        writeInstallIni(env, c.key, c.value);
    }
    // A second loop, so that the keys are read with all four in the file. These lookups also make
    // the folders whose rights are checked further down.
    for (const Case& c : cases) {
        EXPECT_EQ(g.QmNewLabelItem(c.key, 1), c.expected) << c.key;
    }
    EXPECT_EQ(g.QmPrivDir(0), userData(env) + "/Private");
    EXPECT_EQ(g.QmDir(0), userData(env));
    for (const char* made : {"", "/Private", "/Data"}) {
        const std::string folder = userData(env) + made;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        // The mask leaves just the permission bits, which must equal 0700: neither group nor
        // others may have a right, whatever the umask would have allowed.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all)
            << folder;
    }
    // A folder named without the placeholder is returned but not made.
    EXPECT_FALSE(fs::exists("/srv/shared/shelf"));
    // Another user (another data folder) gets folders of his own from the same install INI.
    env.set("XDG_DATA_HOME", env.path("other"));
    // The same g follows the changed variable, so the data folder is worked out anew and not kept
    // from the earlier calls.
    EXPECT_EQ(g.QmPrivDir(0), env.path("other") + "/quillmark/Private");
}

TEST(GenLib, TheSettingsLibrarysOwnFileIsTheSecondPlaceForAFolder) {
    qm::testkit::TempEnv env;
    const cGenLib g;
    fs::create_directories(env.settings());
    qm::rt::iniWrite(env.settings() + "/QMProfile.ini", "Quillmark", "Cabinet", "/own/shelf");
    // QmNewLabelItem looks in the install INI and stops there. QmLabelItem goes on to
    // QMProfile.ini, and QmDir takes the same longer way, until the install INI has the key.
    EXPECT_EQ(g.QmNewLabelItem("Cabinet", 0), "");
    EXPECT_EQ(g.QmLabelItem("Cabinet", 1), "/own/shelf/");
    EXPECT_EQ(g.QmDir(0), "/own/shelf");
    writeInstallIni(env, "Cabinet", "/install/shelf");
    EXPECT_EQ(g.QmDir(0), "/install/shelf");
}

TEST(GenLib, AProgramWithoutAnInstallIniInItsSettingsUsesTheOneBesideIt) {
    qm::testkit::TempEnv env;
    // A copy of this test program in a folder of its own, with an install INI beside it.
    const std::string folder = env.path("bin");
    const std::string copy = copyOfThisProgramIn(folder);
    qm::rt::iniWrite(folder + "/QMKInstall.Ini", "Quillmark", "Cabinet", folder);
    // The child gets its expectation through the environment and compares it itself; its exit code
    // 0 is all that comes back.
    env.set("QM_EXPECT_SHELF", folder);
    EXPECT_EQ(qm::testkit::runTestProcess(copy, "GenLibChild.DISABLED_ReportsItsShelf"), 0);
    // An install INI in the settings folder wins.
    writeInstallIni(env, "Cabinet", "/from/settings");
    env.set("QM_EXPECT_SHELF", std::string("/from/settings"));
    EXPECT_EQ(qm::testkit::runTestProcess(copy, "GenLibChild.DISABLED_ReportsItsShelf"), 0);
}

// A system install: the package's install INI beside the programs names the administrator's
// settings, whose keys come first, one by one; a user's own install INI still comes before
// both.
TEST(GenLib, TheAdministratorsSettingsComeBeforeThoseOfThePackage) {
    qm::testkit::TempEnv env;
    const std::string folder = env.path("lib");
    const std::string copy = copyOfThisProgramIn(folder);
    fs::create_directories(env.path("etc"));
    const std::string admin = env.path("etc/QMKInstall.Ini");
    const std::string package = folder + "/QMKInstall.Ini";
    // Writes the INI of the package with the path of the administrator's file in it. The two shelf
    // keys are added afterwards, to the same file, so that path must survive iniWrite.
    ASSERT_TRUE(
        qm::common::writeInstallIni(package, {.programFolder = folder, .adminSettings = admin}));
    qm::rt::iniWrite(package, "Quillmark", "NetCabinet", "/package/net");
    qm::rt::iniWrite(package, "Quillmark", "Cabinet", "/package/shelf");
    struct Case {
        const char* adminText;  // nullptr: no such file
        const char* net;
        const char* shelf;
    } cases[] = {
        {"[Quillmark]\nNetCabinet=/srv/quillmark\n", "/srv/quillmark", "/package/shelf"},
        {"[Quillmark]\nNetCabinet=\nCabinet=/srv/shelf\n", "", "/srv/shelf"},
        {"[Other]\nNetCabinet=/srv/quillmark\n", "/package/net", "/package/shelf"},
        {nullptr, "/package/net", "/package/shelf"},
    };
    // A key that is present but empty still wins: "NetCabinet=" gives no network shelf and not
    // /package/net. A key in another section does not count, and a missing file leaves both values
    // to the package.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adminText == nullptr ? "no file" : c.adminText);
        // Takes away the file of the case before, without which the last case would still find
        // one; removing a file that isn't there is no error.
        fs::remove(admin);
        if (c.adminText != nullptr) {
            qm::testkit::writeFile(admin, c.adminText);
        }
        env.set("QM_EXPECT_NET", std::string(c.net));
        env.set("QM_EXPECT_SHELF", std::string(c.shelf));
        EXPECT_EQ(qm::testkit::runTestProcess(copy, "GenLibChild.DISABLED_ReportsItsShelf"), 0);
    }
    writeInstallIni(env, "Cabinet", "/from/settings");
    // Without this variable the child skips the network shelf, so this run checks the local one
    // alone.
    env.set("QM_EXPECT_NET", std::nullopt);
    env.set("QM_EXPECT_SHELF", std::string("/from/settings"));
    EXPECT_EQ(qm::testkit::runTestProcess(copy, "GenLibChild.DISABLED_ReportsItsShelf"), 0);
}

// Runs as the child of the tests above; the DISABLED_ prefix keeps it out of an ordinary run,
// where its variables are not set.
TEST(GenLibChild, DISABLED_ReportsItsShelf) {
    const char* expected = std::getenv("QM_EXPECT_SHELF");
    // Must stop here on null, since the next line would compare a std::string with a null pointer.
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(cGenLib().QmDir(0), expected);
    if (const char* net = std::getenv("QM_EXPECT_NET")) {
        EXPECT_EQ(cGenLib().QmNetDir(0), net);
    }
}

TEST(GenLib, TheProgramsOwnPathAndFolder) {
    qm::testkit::TempEnv env;
    const cGenLib g;
    const std::string self = qm::os::programPath();
    EXPECT_EQ(g.AppCompletePathName(), self);
    EXPECT_EQ(g.AppExecDir(1), fs::path(self).parent_path().string() + "/");
    // Holds only while the test program is built under this name; copyOfThisProgramIn gives its
    // copies the same one.
    EXPECT_EQ(g.AppFileName(0), "common_tests");
    EXPECT_EQ(g.DLLCompletePathName("NoSuchLibrary.dll"), "");
    // The C library is loaded in this process, but its folder differs between systems, so only the
    // file name is looked for.
    EXPECT_NE(g.DLLCompletePathName("libc.so.6").find("libc.so.6"), std::string::npos);
    EXPECT_EQ(g.IsWinNT(), 1);
}

TEST(GenLib, DocumentsAlwaysOpenAsWebAddresses) {
    qm::testkit::TempEnv env;
    std::vector<std::string> opened;
    auto old = qm::os::setDocumentOpener([&](const std::string& t) {
        opened.push_back(t);
        return true;
    });
    const cGenLib g;
    g.OpenDocument("https://example.com/Support ");
    g.OpenDocument("HTTP://EXAMPLE.COM");
    g.OpenDocument("hTTpS://x");
    g.OpenDocument("www.example.com/help");
    g.OpenDocument("/etc/passwd");
    // The recorder holds a reference to the local vector, so it has to be replaced before the test
    // ends.
    qm::os::setDocumentOpener(std::move(old));
    const std::vector<std::string> expected = {"https://example.com/Support", "HTTP://EXAMPLE.COM",
                                               "hTTpS://x", "http://www.example.com/help",
                                               "http:///etc/passwd"};
    EXPECT_EQ(opened, expected);
}

// An address that no browser takes is not lost silently: one box, with the caption the caller
// gives, says so and gives the whole address as it was to be opened.
TEST(GenLib, ADocumentThatNoOpenerTakesIsGivenWholeInABox) {
    qm::testkit::TempEnv env;
    qm::rt::HookRecorder rec;
    auto old = qm::os::setDocumentOpener([](const std::string&) { return false; });
    const cGenLib g;
    g.OpenDocument("www.example.com/help", "Open Home Page");
    qm::os::setDocumentOpener(std::move(old));
    // One message exactly, and asserted, because the lines below read the first.
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, "Open Home Page");
    EXPECT_NE(rec.messages()[0].text.find("\nhttp://www.example.com/help\n"), std::string::npos)
        << rec.messages()[0].text;
}

TEST(GenLib, BitFlags) {
    qm::testkit::TempEnv env;
    const cGenLib g;
    // 5 is 4 + 1, so clearing 4 leaves 1; clearing it again from 1 changes nothing.
    EXPECT_EQ(g.ClearBitFlag(5, 4), 1);
    EXPECT_EQ(g.ClearBitFlag(1, 4), 1);
    EXPECT_EQ(g.SetBitFlag(1, 4), 5);
    EXPECT_EQ(g.IsBitSet(5, 4), 1);
    EXPECT_EQ(g.IsBitSet(5, 2), 0);
    // 48 is 32 + 16 and shares only 16 with the mask 80, which is enough.
    EXPECT_EQ(g.IsBitSet(48, 16 | 64), 1);  // any bit of the mask
}

TEST(GenLib, WindowPositionsKeptInAnIniFile) {
    qm::testkit::TempEnv env;
    auto windows = std::make_shared<qm::os::HeadlessWindows>();
    auto old = qm::os::setWindowPort(windows);
    const auto main = windows->create({100, 50, 900, 650});
    const auto child = windows->create({92, 90, 292, 190});
    const std::string ini = env.path("Hub.ini");
    const cGenLib g;
    g.SaveMdiChildWindowPosition("LogViewer", child, main, ini);
    // The child's place is stored relative to the main window: 92 - 100 = -8 and 90 - 50 = 40.
    // Negative values must survive the round trip.
    EXPECT_EQ(qm::rt::iniRead(ini, "WindowCoordinates", "LogViewer"), "-8 40");
    windows->move(child, 0, 0);
    g.RestoreMdiChildWindowPosition("LogViewer", child, ini);
    // The stored pair is applied as it stands, without adding the main window's corner. The size
    // is not stored, so the window keeps its 200 by 100: -8 + 200 = 192 and 40 + 100 = 140.
    EXPECT_EQ(windows->rect(child), (qm::os::ScreenRect{-8, 40, 192, 140}));
    for (const char* bad : {"5", "1 2 3", ""}) {
        qm::rt::iniWrite(ini, "WindowCoordinates", "Other", bad);
        // Starts from 7, which none of the bad texts contains, so a position taken from part of
        // such a text would show. Anything but two numbers must leave the window where it is.
        windows->move(child, 7, 7);
        g.RestoreWindowPosition("Other", child, ini);
        EXPECT_EQ(windows->rect(child)->left, 7) << bad;
    }
    qm::os::setWindowPort(old);
}
