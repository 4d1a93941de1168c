// The suite installed into a temporary prefix as `cmake --install` and the Debian package lay it
// out: every program, library and data file of the build's program folder in
// <prefix>/lib/quillmark, a link in <prefix>/bin and a manual page for every program a user
// starts, desktop entries that pass the desktop's validator and start programs through those
// links with an icon that is there in every size, the install INI naming the installed
// program folder and readable by all; the installed libraries, loaded by a program in that
// folder, find their data there and rate and compute zones; and the package passes lintian.
//
// An installation owned by root serves ordinary users: every program, started as another
// account with a home of its own, answers --help and --version without a window, opens its
// windows (the shells past the customer window), and nothing is ever written under the prefix.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/data_file_problem.hpp"
#include "common/gen_lib.hpp"
#include "packaging/tests/document_paths.hpp"
#include "packaging/tests/other_user.hpp"
#include "platform/net/loopback_server.hpp"
#include "platform/os/folders.hpp"
#include "platform/profile/profile.hpp"
#include "platform/report/qt/qt_printer.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/ini.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "sectorgrid/sectorgrid.h"
#include "sectorgrid/zone_query.hpp"
#include "shells/kit/shell_constants.hpp"
#include "shells/kit/shell_program.hpp"
#include "shells/support/page_module.hpp"
#include "shells/support/testing/loaded_objects.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/program/smoke.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"
#include "tether/tests/customer_steps.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildMark = "QM_INSTALLED_HOST_CHILD";

// What the build's program folder holds that is not installed: the builders of the data files,
// the scale simulator and the maker's site stand-in the tests talk to, and libraries that only
// tests load.
// How long a program may take to show a window: longer under the sanitizers, where programs run
// several times slower.
constexpr std::chrono::seconds patience(std::chrono::seconds plain) {
    return plain * QM_TEST_SLOWDOWN;
}

const std::set<std::string> kBuildOnly = {"ratebuild", "zonebuild", "countrybuild", "ScaleSim",
                                          "MakerSiteStandIn", "iconrender", "libqm_load_probe.so",
                                          "libqm_shared_state_probe.so", "qm_exit_host",
                                          // the bridge's module list and the customer file,
                                          // which programs run from the build's folder keep in
                                          // its shelf and cabinet there
                                          "QmkModules.Tps", "CustInfo.Tps", "CustInfoSaved003.Tps"};

// Installed beside the programs for the set-up and for trying the web-tools clients, but not
// programs a user starts: no link on the path.
const std::set<std::string> kNotOnThePath = {"QmInstallIni", "WebToolsStandIn"};

// The programs with a window of their own at start, and a word of the caption it shows.
const std::map<std::string, std::string> kWindowPrograms = {
    {"TariffDesk", "TariffDesk"},   {"GazetteDesk", "GazetteDesk"},
    {"SectorDesk", "SectorDesk"},   {"MassMatch", "MassMatch"},
    {"PieceTally", "PieceTally"},   {"MassReckoner", "MassReckoner"},
    {"UnitSwap", "UnitSwap"},       {"OverseasDesk", "OverseasDesk"},
    {"PointVerify", "PointVerify"},
};

// The programs with a version text of their own, which --version prints beside the suite's.
const std::map<std::string, std::string> kOwnVersions = {
    {"Concierge", "20.22.07.10"},        {"Almanac", "20.22.07.10"},
    {"ConciergeStarter", "20.22.07.10"}, {"AlmanacStarter", "20.22.07.10"},
    {"WeighStation", "v2018-07-30"},     {"MessageHub", "C7.2 v9.1.11313.1 of 10/27/2014"},
};

// The servers that run hidden until a program of the suite shows their window.
const std::set<std::string> kHiddenServers = {"WeighStation", "MessageHub"};

bool executable(const fs::path& p) {
    return fs::is_regular_file(p) && ::access(p.c_str(), X_OK) == 0 && p.extension() != ".so";
}

bool elfFile(const fs::path& p) {
    char head[4] = {};
    std::ifstream(p, std::ios::binary).read(head, sizeof head);
    return std::string(head, sizeof head) ==
           "\x7f"
           "ELF";
}

// The dynamic-section lines of a program or library ("NEEDED", "RUNPATH", "RPATH" ...).
std::string dynamicSection(const fs::path& p) {
    return qm::testkit::commandOutput("readelf -d '" + p.string() + "'");
}

// The folders of the loaded objects named libqm_platform.so.
std::vector<fs::path> loadedPlatformLibraries() {
    std::vector<fs::path> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const fs::path path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.filename() == "libqm_platform.so") {
                static_cast<std::vector<fs::path>*>(data)->push_back(
                    fs::canonical(path).parent_path());
            }
            return 0;
        },
        &found);
    return found;
}

// The libraries that a dynamic section names and the folder holds (the suite's own).
std::vector<std::string> suiteLibrariesNeeded(const std::string& dynamic, const fs::path& folder) {
    std::vector<std::string> names;
    const std::string mark = "Shared library: [";
    for (size_t at = dynamic.find(mark); at != std::string::npos; at = dynamic.find(mark, at + 1)) {
        const size_t begin = at + mark.size();
        const std::string name = dynamic.substr(begin, dynamic.find(']', begin) - begin);
        if (fs::exists(folder / name)) {
            names.push_back(name);
        }
    }
    return names;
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

// The programs and libraries of a folder.
std::vector<fs::path> elfFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const std::string& name : filesIn(folder)) {
        if (elfFile(folder / name)) {
            files.push_back(folder / name);
        }
    }
    return files;
}

// A key's value in a desktop entry ("" when it has none).
std::string entryValue(const std::string& entry, const std::string& key) {
    const auto at = entry.find("\n" + key + "=");
    if (at == std::string::npos) {
        return {};
    }
    const auto start = at + key.size() + 2;
    return entry.substr(start, entry.find('\n', start) - start);
}

// How a window stands on the X server: its class (the second word of WM_CLASS) and whether
// it carries an icon for the task bar and the window manager.
struct XLook {
    std::string windowClass;
    bool icon = false;
};

std::vector<XLook> xLooksNow(const std::string& display, const std::string& search) {
    const std::string x = "DISPLAY=" + display + " ";
    std::istringstream ids(
        qm::testkit::commandOutput(x + "xdotool search --onlyvisible " + search + " 2>/dev/null"));
    std::vector<XLook> looks;
    for (std::string id; std::getline(ids, id);) {
        const std::string wmClass =
            qm::testkit::commandOutput(x + "xprop -notype -id " + id + " WM_CLASS 2>/dev/null");
        const auto last = wmClass.rfind('"');
        const auto first = last == std::string::npos ? last : wmClass.rfind('"', last - 1);
        XLook look;
        if (first != std::string::npos) {
            look.windowClass = wmClass.substr(first + 1, last - first - 1);
        }
        look.icon =
            qm::testkit::commandOutput(x + "xprop -len 16 -id " + id + " _NET_WM_ICON 2>/dev/null")
                .find("_NET_WM_ICON(CARDINAL) =") != std::string::npos;
        looks.push_back(look);
    }
    return looks;
}

// The same, once every window found carries its icon or a few seconds have passed: a program
// gives its windows the icon after their first map, as soon as it takes its first events.
std::vector<XLook> xLooks(const std::string& display, const std::string& search) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<XLook> looks = xLooksNow(display, search);
        const bool allIcons =
            std::all_of(looks.begin(), looks.end(), [](const XLook& look) { return look.icon; });
        if ((allIcons && !looks.empty()) || std::chrono::steady_clock::now() >= until) {
            return looks;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The code of an ELF file as objdump reads it.
std::vector<std::string> disassembly(const fs::path& file) {
    return linesOf(qm::testkit::commandOutput("objdump -d --no-show-raw-insn -j .text '" +
                                              file.string() + "'"));
}

// How often the code moves the stack down by a page and touches it there (a stack-clash
// probe: GCC's "or $0x0,(%rsp)", Clang's "mov $0x0,(%rsp)"), as it must for every frame
// larger than a page.
size_t stackProbes(const std::vector<std::string>& lines) {
    size_t probes = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& next = lines[i + 1];
        if (lines[i].find("sub    $0x1000,%rsp") != std::string::npos &&
            next.find("$0x0,(%rsp)") != std::string::npos &&
            (next.find("\tor") != std::string::npos || next.find("\tmov") != std::string::npos)) {
            ++probes;
        }
    }
    return probes;
}

// The first instruction of every function in the code, by its address (one label for
// functions that share their code).
std::map<unsigned long, std::string> firstInstructions(const std::vector<std::string>& lines) {
    std::map<unsigned long, std::string> first;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& head = lines[i];  // "0000000000012340 <name>:"
        if (head.size() < 3 || head.substr(head.size() - 2) != ">:" ||
            head.find(" <") == std::string::npos) {
            continue;
        }
        const std::string& next = lines[i + 1];  // "   12340:\tendbr64"
        const auto tab = next.find('\t');
        first[std::stoul(head, nullptr, 16)] =
            tab == std::string::npos ? next : next.substr(tab + 1);
    }
    return first;
}

// The functions another object may call in a library (its dynamic symbols), or a program's
// main, by name with their addresses.
std::map<std::string, unsigned long> entryFunctions(const fs::path& file, bool library) {
    std::map<std::string, unsigned long> functions;
    const std::string listing = qm::testkit::commandOutput(
        std::string(library ? "nm -D --defined-only '" : "nm --defined-only '") + file.string() +
        "'");
    for (const std::string& line : linesOf(listing)) {
        std::istringstream words(line);
        std::string address, type, name;
        if (words >> address >> type >> name && (type == "T" || type == "W") &&
            (library || name == "main")) {
            functions[name] = std::stoul(address, nullptr, 16);
        }
    }
    return functions;
}

// One release of the suite: its version, date (yyyy-mm-dd) and items, as one text.
std::string releaseText(const std::string& version, const std::string& date,
                        const std::vector<std::string>& items) {
    std::string text = version + " of " + date;
    for (const std::string& item : items) {
        text += "\n- " + item;
    }
    return text;
}

// The releases of a Debian changelog as dpkg reads it, newest first.
std::vector<std::string> changelogReleases(const std::string& changelogFile) {
    std::vector<std::string> releases;
    std::string version;
    std::string date;
    std::vector<std::string> items;
    bool changes = false;
    const auto done = [&] {
        if (!version.empty()) {
            releases.push_back(releaseText(version, date, items));
        }
        version.clear();
        items.clear();
        changes = false;
    };
    for (const std::string& line : linesOf(qm::testkit::commandOutput(
             "dpkg-parsechangelog -l '" + changelogFile + "' --all --format rfc822"))) {
        if (line.empty()) {
            done();
        } else if (line.rfind("Version: ", 0) == 0) {
            version = line.substr(9);
        } else if (line.rfind("Timestamp: ", 0) == 0) {
            const std::time_t when = std::stoll(line.substr(11));
            std::tm utc{};
            ::gmtime_r(&when, &utc);
            char day[16] = {};
            std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
            date = day;
        } else if (line == "Changes:") {
            changes = true;
        } else if (changes && line.rfind("   * ", 0) == 0) {
            items.push_back(line.substr(5));
        } else if (changes && line.rfind("     ", 0) == 0 && !items.empty()) {
            items.back() += " " + line.substr(line.find_first_not_of(' '));
        }
    }
    done();
    return releases;
}

// The releases an AppStream description lists, newest first as it lists them.
std::vector<std::string> appStreamReleases(const std::string& xml) {
    const auto attribute = [](const std::string& tag, const std::string& name) {
        const auto at = tag.find(name + "=\"");
        return at == std::string::npos
                   ? std::string()
                   : tag.substr(at + name.size() + 2,
                                tag.find('"', at + name.size() + 2) - at - name.size() - 2);
    };
    const auto unescaped = [](std::string text) {
        for (const auto& [entity, character] :
             {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
            for (auto at = text.find(entity); at != std::string::npos;
                 at = text.find(entity, at + 1)) {
                text.replace(at, entity.size(), character);
            }
        }
        return text;
    };
    std::vector<std::string> releases;
    for (size_t at = xml.find("<release "); at != std::string::npos;
         at = xml.find("<release ", at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        const size_t end = xml.find("</release>", at);
        std::vector<std::string> items;
        for (size_t li = xml.find("<li>", at); li < end; li = xml.find("<li>", li + 1)) {
            items.push_back(unescaped(xml.substr(li + 4, xml.find("</li>", li) - li - 4)));
        }
        releases.push_back(releaseText(attribute(tag, "version"), attribute(tag, "date"), items));
    }
    return releases;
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
    for (const char* must :
         {"libTariffCore.so", "libSectorGrid.so", "libMarkupStore.so", "libSwitchboard.so",
          "libTether.so", "libqm_platform_net.so", "libqm_platform_hid.so", "libqm_shell_pages.so",
          "Schedula.Tps", "ZoneChart.tps", "ZcExceptions.txt", "QMKInstall.Ini", "QmInstallIni"}) {
        EXPECT_EQ(expected.count(must), 1u) << must << " is not in the build's program folder";
    }
    EXPECT_EQ(filesIn(programFolder()), expected);
    // Nothing to write into: what programs write lies in each user's own folders.
    for (const auto& e : fs::directory_iterator(programFolder())) {
        EXPECT_FALSE(e.is_directory()) << e.path();
    }
}

// The platform is one shared library beside the programs, so that each process-wide object
// (hooks, queue registry, handle table, window port) exists once in a process whatever
// libraries it loads; and everything finds it there, wherever the prefix lies.
TEST_F(Installed, ProgramsAndLibrariesLinkTheOnePlatformLibraryBesideThem) {
    const fs::path platform = programFolder() / "libqm_platform.so";
    ASSERT_TRUE(fs::is_regular_file(platform));
    const std::vector<fs::path> files = elfFilesIn(programFolder());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const std::string dynamic = dynamicSection(file);
        EXPECT_NE(dynamic.find("(RUNPATH)            Library runpath: [$ORIGIN]"),
                  std::string::npos)
            << "the installed file looks beside itself only:\n"
            << dynamic;
        EXPECT_EQ(dynamic.find("(RPATH)"), std::string::npos) << dynamic;
        EXPECT_EQ(dynamic.find(QM_BUILD_DIR), std::string::npos) << dynamic;
        const std::string resolved = qm::testkit::commandOutput("ldd '" + file.string() + "'");
        // The platform's own libraries (its network and HID layers among them) and
        // everything of the suite that a file needs lie beside it.
        for (const std::string& needed : suiteLibrariesNeeded(dynamic, programFolder())) {
            EXPECT_NE(resolved.find(needed + " => " + (programFolder() / needed).string()),
                      std::string::npos)
                << resolved;
        }
        if (name.rfind("libqm_platform", 0) == 0) {
            continue;
        }
        EXPECT_NE(dynamic.find("Shared library: [libqm_platform.so]"), std::string::npos)
            << dynamic;
        EXPECT_NE(resolved.find("libqm_platform.so => " + platform.string()), std::string::npos)
            << resolved;
    }
    EXPECT_GE(files.size(), 20u) << "the programs and libraries of the folder";
}

TEST_F(Installed, EveryProgramHasItsLinkInBin) {
    std::set<std::string> programs;
    for (const std::string& name : filesIn(programFolder())) {
        if (executable(programFolder() / name)) {
            programs.insert(name);
        }
    }
    for (const std::string& tool : kNotOnThePath) {
        ASSERT_EQ(programs.erase(tool), 1u) << tool;
    }
    std::set<std::string> links;
    for (const auto& e : fs::directory_iterator(prefix() / "bin")) {
        ASSERT_TRUE(e.is_symlink()) << e.path();
        EXPECT_TRUE(fs::read_symlink(e.path()).is_relative()) << "the package moves the prefix";
        EXPECT_EQ(fs::canonical(e.path()), fs::canonical(programFolder() / e.path().filename()));
        links.insert(e.path().filename().string());
    }
    EXPECT_EQ(links, programs);
    // Each with its manual page.
    for (const std::string& program : programs) {
        const fs::path page = prefix() / "share/man/man1" / (program + ".1.gz");
        ASSERT_TRUE(fs::is_regular_file(page)) << page;
        const std::string text = qm::testkit::commandOutput("gzip -dc '" + page.string() + "'");
        EXPECT_NE(text.find(".TH " + program + " 1"), std::string::npos) << text;
        EXPECT_NE(text.find("QM_TRACE"), std::string::npos) << text;
        // Where it keeps things, and documents that are there.
        EXPECT_NE(text.find("\n.SH FILES\n.TP\n.I $XDG_CONFIG_HOME/quillmark\n"), std::string::npos)
            << program;
        EXPECT_NE(text.find("\n.I $XDG_DATA_HOME/quillmark\n"), std::string::npos) << program;
        // The install settings in the order a program reads them: the user's own, the
        // administrator's, the program folder's.
        for (const char* says :
             {"read first, before the administrator's and the program folder's",
              ".I /etc/quillmark/QMKInstall.Ini\nthe administrator's install settings, read after "
              "the user's own and before the program\nfolder's"}) {
            EXPECT_NE(text.find(says), std::string::npos) << program << ": " << says;
        }
        for (const char* document : {"README.md", "UsersGuide.html"}) {
            EXPECT_NE(text.find("/usr/share/doc/quillmark/" + std::string(document)),
                      std::string::npos)
                << program;
            EXPECT_TRUE(fs::is_regular_file(prefix() / "share/doc/quillmark" / document))
                << document;
        }
        // The page reads without a complaint of the formatter.
        EXPECT_EQ(qm::testkit::commandOutput("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 "
                                             "-l -Tutf8 -Z '" +
                                             page.string() + "' 2>&1 >/dev/null"),
                  "")
            << program;
    }
    // A serial scale's user learns of the group, a USB scale's of the rule.
    const std::string station = qm::testkit::commandOutput(
        "gzip -dc '" + (prefix() / "share/man/man1/WeighStation.1.gz").string() + "'");
    for (const char* says :
         {".SH SCALE ACCESS", ".B dialout", "60\\-quillmark\\-scales.rules", "Steelyard.Ini"}) {
        EXPECT_NE(station.find(says), std::string::npos) << says << "\n" << station;
    }
}

TEST_F(Installed, HelpFindsTheUsersGuideInTheProgramFolderAndTheDocumentsHoldItWithTheReadme) {
    const std::string guide = qm::testkit::readFile(QM_BUILD_DIR "/bin/UsersGuide.html");
    ASSERT_NE(guide.find("<h1>Quillmark User's Guide</h1>"), std::string::npos);
    EXPECT_EQ(qm::testkit::readFile((programFolder() / "UsersGuide.html").string()), guide);
    const fs::path docs = prefix() / "share/doc/quillmark";
    EXPECT_EQ(qm::testkit::readFile((docs / "UsersGuide.html").string()), guide);
    const std::string readme = qm::testkit::readFile((docs / "README.md").string());
    EXPECT_EQ(readme.rfind("# Quillmark mailing suite", 0), 0u);
    // The README's pictures beside it, where its links look for them.
    for (size_t at = 0; (at = readme.find("](docs/", at)) != std::string::npos; ++at) {
        const std::string picture = readme.substr(at + 2, readme.find(')', at) - at - 2);
        EXPECT_TRUE(fs::is_regular_file(docs / picture)) << picture;
    }
}

// The boxes of a damaged or missing file name the installed README in full.
TEST_F(Installed, TheRemedyOfADamagedFileNamesTheInstalledReadme) {
    const std::string readme = qm::common::readmeLocation(programFolder().string());
    EXPECT_EQ(readme, (prefix() / "share/doc/quillmark/README.md").string());
    EXPECT_NE(qm::testkit::readFile(readme).find("\n## A missing or damaged data file\n"),
              std::string::npos)
        << readme;
    EXPECT_NE(qm::common::shippedFileRemedy((programFolder() / "Schedula.Tps").string())
                  .find(" in " + readme + "."),
              std::string::npos);
}

TEST_F(Installed, DesktopEntriesStartProgramsThroughTheirLinksWithTheSuitesIcon) {
    const fs::path apps = prefix() / "share" / "applications";
    ASSERT_TRUE(fs::is_directory(apps)) << "no program with a window declares a desktop entry";
    std::map<std::string, std::string> started;  // entry name -> program
    std::set<std::string> categories;
    for (const auto& e : fs::directory_iterator(apps)) {
        const std::string text = qm::testkit::readFile(e.path().string());
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(qm::testkit::commandOutput("desktop-file-validate '" + e.path().string() +
                                             "' 2>&1; echo status=$?"),
                  "status=0\n");
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
        EXPECT_NE(text.find("\nIcon=quillmark\n"), std::string::npos);
        EXPECT_NE(text.find("\nKeywords="), std::string::npos);
        const auto exec = text.find("\nExec=");
        ASSERT_NE(exec, std::string::npos);
        const std::string program = text.substr(exec + 6, text.find('\n', exec + 1) - exec - 6);
        EXPECT_TRUE(fs::is_symlink(prefix() / "bin" / program)) << program;
        const auto name = text.find("\nName=");
        ASSERT_NE(name, std::string::npos);
        const std::string shown = text.substr(name + 6, text.find('\n', name + 1) - name - 6);
        EXPECT_FALSE(shown.empty()) << "a desktop entry needs a name";
        EXPECT_TRUE(started.emplace(shown, program).second) << "two entries named " << shown;
        // The windows of the program tie themselves to the entry by its file name and their
        // class.
        EXPECT_EQ(e.path().filename().string(), "quillmark-" + shown + ".desktop");
        EXPECT_EQ(entryValue(text, "StartupWMClass"), shown);
        // It says what the program whose windows it names does: a shell's entry the shell's
        // words, not its launcher's.
        const std::vector<std::string> help = linesOf(
            qm::testkit::commandOutput("'" + (programFolder() / shown).string() + "' --help"));
        EXPECT_EQ(entryValue(text, "Comment"), help.size() > 2 ? help[2] : "") << shown;
        categories.insert(entryValue(text, "Categories"));
        // The hidden servers' entries name their windows for the docks and stay off the menu
        // and the software centres: started from there, a server would show nothing.
        const fs::path metainfo =
            prefix() / "share/metainfo" / ("invalid.quillmark." + shown + ".metainfo.xml");
        const bool server = kHiddenServers.count(program) != 0;
        EXPECT_EQ(entryValue(text, "NoDisplay"), server ? "true" : "false");
        if (server) {
            EXPECT_FALSE(fs::exists(metainfo)) << metainfo;
            continue;
        }
        // The software centres describe it, with its picture where the README has one.
        ASSERT_TRUE(fs::is_regular_file(metainfo)) << metainfo;
        const std::string described = qm::testkit::readFile(metainfo.string());
        EXPECT_NE(described.find("<launchable type=\"desktop-id\">" + e.path().filename().string() +
                                 "</launchable>"),
                  std::string::npos);
        EXPECT_NE(described.find("<binary>" + program + "</binary>"), std::string::npos);
        std::string lower = shown;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(described.find("docs/" + lower + ".png</image>") != std::string::npos,
                  fs::exists(fs::path(QM_SOURCE_DIR) / "docs" / (lower + ".png")))
            << described;
        const std::string validated = qm::testkit::commandOutput(
            "appstreamcli validate --no-net '" + metainfo.string() + "' 2>&1; echo status=$?");
        EXPECT_NE(validated.find("status=0\n"), std::string::npos) << validated;
    }
    EXPECT_GT(categories.size(), 3u) << "every program in the one category";
    std::map<std::string, std::string> expected = {{"Concierge", "ConciergeStarter"},
                                                   {"Almanac", "AlmanacStarter"}};
    for (const auto& [program, caption] : kWindowPrograms) {
        expected.emplace(program, program);
    }
    for (const std::string& server : kHiddenServers) {
        expected.emplace(server, server);
    }
    EXPECT_EQ(started, expected);
    const fs::path icons = prefix() / "share/icons/hicolor";
    EXPECT_TRUE(fs::is_regular_file(icons / "scalable/apps/quillmark.svg"));
    for (const char* size :
         {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        const fs::path png = icons / size / "apps/quillmark.png";
        ASSERT_TRUE(fs::is_regular_file(png)) << png;
        EXPECT_EQ(qm::testkit::readFile(png.string()).substr(1, 3), "PNG") << png;
    }
    const std::string rule =
        qm::testkit::readFile((prefix() / "lib/udev/rules.d/60-quillmark-scales.rules").string());
    EXPECT_NE(rule.find("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1241\", "
                        "ATTRS{idProduct}==\"e002\", TAG+=\"uaccess\""),
              std::string::npos)
        << rule;
}

TEST_F(Installed, TheInstallIniNamesTheInstalledProgramsAndEachUsersOwnFolders) {
    const std::string folder = programFolder().string();
    const std::string ini = (programFolder() / "QMKInstall.Ini").string();
    EXPECT_EQ(qm::testkit::fileMode(ini), 0644u) << "every user reads it";
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "CONCIERGE707ProgPath", ""),
              folder + "/ConciergeStarter");
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "PrivateDir", ""), "%UserData%/Private");
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "Cabinet", ""), "%UserData%");
    // The folders are the administrator's, in the prefix's configuration folder (/etc for
    // the package's /usr).
    const std::string admin = (prefix() / "etc/quillmark/QMKInstall.Ini").string();
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "AdminSettings", ""), admin);
    EXPECT_EQ(qm::testkit::fileMode(admin), 0644u) << "every user reads it";
    EXPECT_EQ(qm::rt::iniRead(admin, "Quillmark", "NetCabinet", ""), "%UserData%");
    EXPECT_EQ(qm::rt::iniRead(admin, "Quillmark", "Hub707ProgPath", "<none>"), "<none>");
    // Without --program-dir the tool takes its own folder.
    qm::testkit::TempFolder out;
    ASSERT_EQ(qm::testkit::runProgram({(programFolder() / "QmInstallIni").string(), "--output",
                                       out.file("QMKInstall.Ini")}),
              0);
    EXPECT_EQ(qm::rt::iniRead(out.file("QMKInstall.Ini"), "Quillmark", "Hub707ProgPath", ""),
              folder + "/MessageHub");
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

// What an administrator set in the installation's configuration folder is what an installed
// program reads, and another install over it keeps it.
TEST_F(Installed, AnInstalledProgramReadsTheAdministratorsSettingsFirst) {
    const std::string admin = (prefix() / "etc/quillmark/QMKInstall.Ini").string();
    const std::string shipped = qm::testkit::readFile(admin);
    ASSERT_TRUE(qm::rt::iniWrite(admin, "Quillmark", "NetCabinet", "/srv/quillmark"));
    const std::string edited = qm::testkit::readFile(admin);
    ASSERT_EQ(qm::testkit::runProgram(
                  {QM_CMAKE, "--install", QM_BUILD_DIR, "--prefix", prefix().string()}),
              0);
    EXPECT_EQ(qm::testkit::readFile(admin), edited) << "the install replaced the administrator's";
    const fs::path host = programFolder() / "install-check";
    fs::copy_file("/proc/self/exe", host);
    fs::permissions(host, fs::perms::owner_all);
    qm::testkit::TempEnv env;
    EXPECT_EQ(qm::testkit::runProgram({host.string(), "--gtest_also_run_disabled_tests",
                                       "--gtest_filter=InstalledHost.DISABLED_ReportsItsNetShelf"},
                                      {std::string(kChildMark) + "=/srv/quillmark"}),
              0)
        << "the installed host's test failed (its output is above)";
    fs::remove(host);
    qm::testkit::writeFile(admin, shipped);
}

// What the installed documents say of where things are is what the installation holds and what
// its programs use, as an installed program finds its folders for a user of its own: every
// path that the README, the user's guide and the manual pages name, and in their tables and
// the pages' file lists, the files said to lie in a folder.
TEST_F(Installed, TheDocumentsNameWhatTheInstallationHoldsAndTheProgramsUse) {
    EXPECT_EQ(qm::installtest::knownProgramFilesMissing(programFolder()),
              std::vector<std::string>{});
    const qm::testkit::TempFolder folder;
    const fs::path home = folder.path() / "user";
    const fs::path run = folder.path() / "run";
    fs::create_directories(home);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    const std::string said = folder.file("folders");
    const fs::path host = programFolder() / "install-check";
    fs::copy_file("/proc/self/exe", host);
    fs::permissions(host, fs::perms::owner_all);
    const int rc = qm::testkit::runProgram(
        {host.string(), "--gtest_also_run_disabled_tests",
         "--gtest_filter=InstalledHost.DISABLED_SaysWhereItKeepsThings"},
        {std::string(kChildMark) + "=" + said, "HOME=" + home.string(),
         "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=" + run.string()});
    fs::remove(host);
    ASSERT_EQ(rc, 0) << "the installed host's test failed (its output is above)";
    std::map<std::string, std::string> folders;
    for (const std::string& line : linesOf(qm::testkit::readFile(said))) {
        folders[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    const qm::installtest::Installation at{.prefix = prefix(),
                                           .build = QM_BUILD_DIR,
                                           .source = QM_SOURCE_DIR,
                                           .user = {.home = home.string(),
                                                    .settings = folders["settings"],
                                                    .privateFolder = folders["private"],
                                                    .shelf = folders["shelf"],
                                                    .productData = folders["data"],
                                                    .documents = folders["documents"],
                                                    .runtime = folders["runtime"]}};
    for (const std::string& f : {at.user.settings, at.user.privateFolder, at.user.shelf,
                                 at.user.productData, at.user.documents, at.user.runtime}) {
        EXPECT_EQ(f.rfind(home.string() + "/", 0) == 0 || f.rfind(run.string() + "/", 0) == 0, true)
            << f << ": a folder of the user's";
    }

    using qm::installtest::NamedPath;
    std::vector<NamedPath> named;
    const fs::path docs = prefix() / "share/doc/quillmark";
    for (const NamedPath& p : qm::installtest::pathsInMarkdown(
             qm::testkit::readFile((docs / "README.md").string()), "README.md")) {
        named.push_back(p);
    }
    for (const NamedPath& p : qm::installtest::pathsInHtml(
             qm::testkit::readFile((docs / "UsersGuide.html").string()), "UsersGuide.html")) {
        named.push_back(p);
    }
    for (const auto& e : fs::directory_iterator(prefix() / "share/man/man1")) {
        for (const NamedPath& p : qm::installtest::pathsInManPage(
                 qm::testkit::commandOutput("gzip -dc '" + e.path().string() + "'"),
                 e.path().filename().string())) {
            named.push_back(p);
        }
    }
    EXPECT_GT(named.size(), 200u) << "the documents' paths, found";
    std::map<std::pair<std::string, std::string>, std::vector<NamedPath>> rows;
    for (const NamedPath& p : named) {
        EXPECT_EQ(qm::installtest::pathFault(p, at), "") << p.document << ":\n" << p.context;
        rows[{p.document, p.context}].push_back(p);
    }
    for (const auto& [where, row] : rows) {
        EXPECT_EQ(qm::installtest::rowFault(row, at), "") << where.first << ":\n" << where.second;
    }
}

// The package's changelog holds the suite's history, whose releases every AppStream
// description lists with their dates and items; the newest is the version the programs say.
TEST_F(Installed, TheSoftwareCentresListTheReleasesOfTheChangelog) {
    const qm::testkit::TempFolder folder;
    const std::string changelog = folder.file("changelog");
    qm::testkit::writeFile(
        changelog,
        qm::testkit::commandOutput("gzip -dc '" +
                                   (prefix() / "share/doc/quillmark/changelog.gz").string() + "'"));
    const std::vector<std::string> releases = changelogReleases(changelog);
    ASSERT_FALSE(releases.empty());
    const std::string newest = releases.front().substr(0, releases.front().find(' '));
    const std::string version =
        qm::testkit::commandOutput("'" + (programFolder() / "TariffDesk").string() + "' --version");
    EXPECT_EQ(version.rfind("TariffDesk (Quillmark) " + newest + ", built ", 0), 0u) << version;
    size_t described = 0;
    for (const auto& e : fs::directory_iterator(prefix() / "share/metainfo")) {
        SCOPED_TRACE(e.path().filename().string());
        ++described;
        EXPECT_EQ(appStreamReleases(qm::testkit::readFile(e.path().string())), releases);
    }
    EXPECT_EQ(described, kWindowPrograms.size() + 2) << "the window programs and the two shells";
}

// Hardened as the distribution's packages are: every program and library of the program
// folder has its relocations read-only and bound at start, every program is position-
// independent, and in the Release build that a packager makes, the code carries its stack
// protection, its stack-clash probes (where a frame is larger than a page) and its control-flow
// marks: every function that another object may call (a library's dynamic symbols, a program's
// main) begins with endbr64. (A program's own IBT and
// SHSTK note needs the C library's start files to carry theirs, which Debian 12's do not.)
TEST_F(Installed, EveryProgramAndLibraryCarriesTheHardeningFlags) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build is linked without the hardening flags (CMakeLists.txt)";
#endif
    ASSERT_NE(qm::testkit::commandOutput("command -v hardening-check"), "")
        << "hardening-check (devscripts) is missing: scripts/setup.sh installs it";
    const std::vector<fs::path> files = elfFilesIn(programFolder());
    size_t probed = 0;  // files with stack-clash probes
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const bool library = file.extension() == ".so";
        const std::string report =
            qm::testkit::commandOutput("hardening-check '" + file.string() + "' 2>&1");
        std::vector<std::string> wanted = {" Read-only relocations: yes\n",
                                           " Immediate binding: yes\n"};
        if (!library) {
            wanted.push_back(" Position Independent Executable: yes\n");
        }
        if (QM_HARDENED_BUILD) {
            wanted.push_back(" Stack protected: yes\n");
        }
        for (const std::string& line : wanted) {
            EXPECT_NE(report.find(line), std::string::npos) << line << report;
        }
        if (!QM_HARDENED_BUILD) {
            continue;
        }
        // Probes only stand where a frame is larger than a page, which few functions have.
        const std::vector<std::string> code = disassembly(file);
        probed += stackProbes(code) > 0 ? 1 : 0;
        const std::map<std::string, unsigned long> entries = entryFunctions(file, library);
        EXPECT_FALSE(entries.empty());
        const std::map<unsigned long, std::string> first = firstInstructions(code);
        for (const auto& [function, address] : entries) {
            const auto found = first.find(address);
            ASSERT_NE(found, first.end()) << function << ": objdump found no code there";
            EXPECT_EQ(found->second.rfind("endbr64", 0), 0u) << function << ": " << found->second;
        }
    }
    EXPECT_GE(files.size(), 20u) << "the programs and libraries of the folder";
    if (QM_HARDENED_BUILD) {
        EXPECT_GT(probed, 0u) << "no file with stack-clash probes";
    }
}

// Where an installed program keeps things for the user of the home it is started with: one
// line a folder, which the test of the documents reads.
TEST(InstalledHost, DISABLED_SaysWhereItKeepsThings) {
    const char* out = std::getenv(kChildMark);
    ASSERT_NE(out, nullptr);
    const qm::common::cGenLib lib;
    std::ofstream(out) << "settings=" << qm::profile::QMINI_GETQMFOLDER() << "\n"
                       << "private=" << lib.QmPrivDir(0) << "\n"
                       << "shelf=" << lib.QmNetDir(0) << "\n"
                       << "data=" << lib.QmNewLabelItem("Tools707Data", 0) << "\n"
                       << "documents=" << qm::report::documentsFolder() << "\n"
                       << "runtime=" << qm::os::runtimeFolder() << "\n";
    EXPECT_EQ(lib.QmDir(0), lib.QmNetDir(0)) << "one shelf unless an administrator names another";
}

TEST(InstalledHost, DISABLED_ReportsItsNetShelf) {
    const char* expected = std::getenv(kChildMark);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(qm::common::cGenLib().QmNetDir(0), expected);
}

TEST(InstalledHost, RatesAndComputesZonesOnTheInstalledData) {
    if (std::getenv(kChildMark) == nullptr) {
        GTEST_SKIP() << "runs only in the copy inside an installed program folder";
    }
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    ASSERT_NE(here.string().find(QM_INSTALL_DIR), std::string::npos) << here;
    // The installed platform library, not the build's, and the libraries below share it.
    EXPECT_EQ(loadedPlatformLibraries(), std::vector<fs::path>{here});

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
    EXPECT_EQ(loadedPlatformLibraries(), std::vector<fs::path>{here});
}

// What cmake --install puts under the prefix, as its install_manifest.txt lists it. Every
// install of these tests writes the build's one, so this one runs the install script as cmake
// --install does and keeps the list the script writes.
std::set<std::string> installWithManifest(const fs::path& prefix, const fs::path& folder) {
    const std::string script = (folder / "install.cmake").string();
    const std::string list = (folder / "install_manifest.txt").string();
    qm::testkit::writeFile(script, "include(\"" QM_BUILD_DIR
                                   "/cmake_install.cmake\")\n"
                                   "file(WRITE \"" +
                                       list + "\" \"${CMAKE_INSTALL_MANIFEST_CONTENT}\")\n");
    if (qm::testkit::runProgram(
            {QM_CMAKE, "-DCMAKE_INSTALL_PREFIX=" + prefix.string(), "-P", script}) != 0) {
        return {};
    }
    const std::vector<std::string> lines = linesOf(qm::testkit::readFile(list));
    return {lines.begin(), lines.end()};
}

// The files and links under a folder (no folders).
std::set<std::string> entriesUnder(const fs::path& root) {
    std::set<std::string> found;
    if (!fs::exists(root)) {
        return found;
    }
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_symlink() || !e.is_directory()) {
            found.insert(e.path().string());
        }
    }
    return found;
}

// The README's commands that remove what cmake --install put under /usr/local, for this
// prefix and this list.
std::vector<std::string> readmeRemoval(const fs::path& prefix, const fs::path& manifest) {
    const std::string readme = qm::testkit::readFile(QM_SOURCE_DIR "/README.md");
    const size_t section = readme.find("\n### Removing it\n");
    if (section == std::string::npos) {
        return {};
    }
    const size_t block = readme.find("```sh\n", section);
    const size_t end = readme.find("```\n", block + 6);
    std::vector<std::string> commands;
    for (std::string line : linesOf(readme.substr(block + 6, end - block - 6))) {
        if (line.rfind("sudo ", 0) == 0) {
            line.erase(0, 5);
        }
        for (const auto& [from, to] : {std::pair<std::string, std::string>{
                                           "build-release/install_manifest.txt", manifest.string()},
                                       {"/usr/local", prefix.string()}}) {
            for (size_t at = line.find(from); at != std::string::npos;
                 at = line.find(from, at + to.size())) {
                line.replace(at, from.size(), to);
            }
        }
        commands.push_back(line);
    }
    return commands;
}

TEST(InstalledByCmake, TheManifestListsEverythingAndTheReadmesRemovalLeavesTheAdminsSettings) {
    const qm::testkit::TempFolder folder;
    const fs::path prefix = folder.path() / "usr" / "local";
    const std::set<std::string> listed = installWithManifest(prefix, folder.path());
    ASSERT_FALSE(listed.empty()) << "the install failed";
    const std::string settings = (prefix / "etc/quillmark/QMKInstall.Ini").string();
    std::set<std::string> there = entriesUnder(prefix);
    ASSERT_EQ(there.erase(settings), 1u) << "the administrator's settings";
    // The programs' links and the program folder's install settings among the rest.
    for (const char* must : {"bin/TariffDesk", "bin/Concierge", "lib/quillmark/QMKInstall.Ini",
                             "lib/quillmark/TariffDesk"}) {
        EXPECT_EQ(listed.count((prefix / must).string()), 1u) << must;
    }
    EXPECT_EQ(listed, there);

    const std::vector<std::string> removal =
        readmeRemoval(prefix, folder.path() / "install_manifest.txt");
    ASSERT_GE(removal.size(), 2u) << "the README's \"Removing it\" gives no commands";
    for (const std::string& command : removal) {
        const std::string said = qm::testkit::commandOutput(command + " 2>&1; echo status=$?");
        EXPECT_NE(said.find("status=0\n"), std::string::npos) << command << "\n" << said;
    }
    EXPECT_EQ(entriesUnder(prefix), std::set<std::string>{settings});
    for (const char* gone : {"lib/quillmark", "share/doc/quillmark"}) {
        EXPECT_FALSE(fs::exists(prefix / gone)) << gone;
    }
}

// The packages cpack makes into a folder: the package, and the one of its debugging symbols
// where cpack is asked for it (a .ddeb).
struct Packages {
    std::string deb;
    std::string ddeb;
};

Packages makePackages(const fs::path& folder, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {QM_CPACK,
                                     "-G",
                                     "DEB",
                                     "--config",
                                     std::string(QM_BUILD_DIR) + "/CPackConfig.cmake",
                                     "-B",
                                     folder.string()};
    args.insert(args.end(), options.begin(), options.end());
    Packages made;
    if (qm::testkit::runProgram(args) != 0) {
        return made;
    }
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == ".deb") {
            made.deb = e.path().string();
        } else if (e.path().extension() == ".ddeb") {
            made.ddeb = e.path().string();
        }
    }
    return made;
}

// What is wrong with a package's md5sums, which dpkg --verify checks its files against, for
// its content unpacked at ROOT: every file with its digest, by its path in the package.
std::string md5sumsFault(const std::string& package, const fs::path& root) {
    const fs::path control = root.string() + ".control";
    if (qm::testkit::runProgram({"/usr/bin/dpkg-deb", "-e", package, control.string()}) != 0) {
        return "dpkg-deb -e failed";
    }
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        files += e.is_regular_file() && !e.is_symlink() ? 1 : 0;
    }
    const std::string sums = qm::testkit::readFile((control / "md5sums").string());
    if (static_cast<size_t>(std::count(sums.begin(), sums.end(), '\n')) != files) {
        return "md5sums lists other files than the " + std::to_string(files) + " there:\n" + sums;
    }
    const std::string checked =
        qm::testkit::commandOutput("cd '" + root.string() + "' && md5sum -c --quiet '" +
                                   (control / "md5sums").string() + "' 2>&1; echo status=$?");
    return checked == "status=0\n" ? "" : checked;
}

// The package, made once for the tests below.
class DebianPackage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        out_ = new qm::testkit::TempFolder;
        deb_ = makePackages(out_->path()).deb;
    }
    static void TearDownTestSuite() {
        delete out_;
        out_ = nullptr;
        deb_.clear();
    }
    void SetUp() override { ASSERT_FALSE(deb_.empty()) << "cpack made no package"; }

    static std::string file(std::string_view name) { return out_->file(name); }

    static inline qm::testkit::TempFolder* out_ = nullptr;
    static inline std::string deb_;
};

TEST_F(DebianPackage, HoldsTheInstalledLayoutUnderUsrAndItsInstallIniNamesIt) {
    const std::string& deb = deb_;
    EXPECT_EQ(qm::testkit::commandOutput("dpkg-deb -f '" + deb + "' Package"), "quillmark\n");
    const std::string depends = qm::testkit::commandOutput("dpkg-deb -f '" + deb + "' Depends");
    EXPECT_NE(depends.find("libqt6"), std::string::npos)
        << "the package depends on the Qt libraries it links";
    // No program links the web engine: the page module that loads it brings it in.
    EXPECT_NE(depends.find("libqt6webenginewidgets6"), std::string::npos) << depends;
    const std::string listing = qm::testkit::commandOutput("dpkg-deb -c '" + deb + "'");
    for (const char* path :
         {"./usr/lib/quillmark/libTariffCore.so", "./usr/lib/quillmark/libqm_shell_pages.so",
          "./usr/lib/quillmark/Schedula.Tps", "./usr/lib/quillmark/ZoneChart.tps",
          "./usr/lib/quillmark/QmInstallIni", "./usr/bin/TariffDesk -> ../lib/quillmark/TariffDesk",
          "./usr/share/icons/hicolor/scalable/apps/quillmark.svg",
          "./usr/share/doc/quillmark/copyright", "./usr/share/man/man1/TariffDesk.1.gz",
          "./etc/quillmark/QMKInstall.Ini"}) {
        EXPECT_NE(listing.find(path), std::string::npos) << path << "\n" << listing;
    }
    EXPECT_EQ(listing.find("./usr/bin/QmInstallIni"), std::string::npos);
    EXPECT_EQ(listing.find("./usr/bin/WebToolsStandIn"), std::string::npos);
    EXPECT_NE(listing.find("-rw-r--r-- root/root"), std::string::npos);
    // What a packager has to answer: no error and no warning.
    const std::string lintian = qm::testkit::commandOutput(
        "lintian --fail-on error,warning --tag-display-limit 0 '" + deb + "' 2>&1; echo status=$?");
    EXPECT_NE(lintian.find("status=0\n"), std::string::npos) << lintian;
    EXPECT_EQ(lintian.find("E: quillmark"), std::string::npos) << lintian;
    EXPECT_EQ(lintian.find("W: quillmark"), std::string::npos) << lintian;
    const std::string description =
        qm::testkit::commandOutput("dpkg-deb -f '" + deb + "' Description");
    EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 3) << description;
    const std::string unpacked = file("root");
    ASSERT_EQ(qm::testkit::runProgram({"/usr/bin/dpkg-deb", "-x", deb, unpacked}), 0);
    const std::string ini = unpacked + "/usr/lib/quillmark/QMKInstall.Ini";
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "CONCIERGE707ProgPath", ""),
              "/usr/lib/quillmark/ConciergeStarter");
    // The administrator's settings: in /etc, read first, and conffiles that dpkg keeps.
    EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", "AdminSettings", ""),
              "/etc/quillmark/QMKInstall.Ini");
    EXPECT_EQ(
        qm::rt::iniRead(unpacked + "/etc/quillmark/QMKInstall.Ini", "Quillmark", "NetCabinet", ""),
        "%UserData%");
    EXPECT_EQ(qm::testkit::commandOutput("dpkg-deb -I '" + deb + "' conffiles"),
              "/etc/quillmark/QMKInstall.Ini\n");
}

// What apt says and a packager's tools find: the size the package takes once installed, each
// file once, programs and libraries without the compilers' notes, the opener the programs use
// recommended, and every entry dated by the changelog's newest release, whatever the day it
// was made, so that the same sources make the same package.
TEST_F(DebianPackage, SaysItsSizeShipsEachFileOnceAndIsDatedByTheChangelog) {
    const std::string root = file("content");
    ASSERT_EQ(qm::testkit::runProgram({"/usr/bin/dpkg-deb", "-x", deb_, root}), 0);
    EXPECT_EQ(md5sumsFault(deb_, root), "");
    const long installed =
        std::stol(qm::testkit::commandOutput("dpkg-deb -f '" + deb_ + "' Installed-Size"));
    // dpkg counts whole KiB a file, which lies between the files' bytes and the disk's blocks.
    const long blocks = std::stol(qm::testkit::commandOutput("du -sk '" + root + "' | cut -f1"));
    EXPECT_LE(installed, blocks);
    uintmax_t bytes = 0;
    std::map<std::string, std::string> byContent;  // digest -> the first file with it
    size_t elves = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_symlink() || !e.is_regular_file()) {
            continue;
        }
        bytes += e.file_size();
        const std::string path = e.path().string();
        const std::string digest =
            qm::testkit::commandOutput("md5sum < '" + path + "' | cut -d' ' -f1");
        if (e.file_size() > 1024) {
            const auto [first, added] = byContent.emplace(digest, path);
            EXPECT_TRUE(added) << path << " is " << first->second << " again";
        }
        if (elfFile(e.path())) {
            ++elves;
            EXPECT_EQ(
                qm::testkit::commandOutput("readelf -SW '" + path + "' | grep -c ' .comment '"),
                "0\n")
                << path;
        }
    }
    EXPECT_GE(elves, 20u);
    EXPECT_GE(static_cast<uintmax_t>(installed), bytes / 1024);
    const std::string guide = "./usr/share/doc/quillmark/UsersGuide.html";
    const std::string listing = qm::testkit::commandOutput("TZ=UTC dpkg-deb -c '" + deb_ + "'");
    EXPECT_NE(listing.find(guide + " -> ../../../lib/quillmark/UsersGuide.html\n"),
              std::string::npos)
        << listing;

    EXPECT_EQ(qm::testkit::commandOutput("dpkg-deb -f '" + deb_ + "' Recommends"), "xdg-utils\n");

    const std::time_t released = std::stoll(qm::testkit::commandOutput(
        "dpkg-parsechangelog -l '" QM_SOURCE_DIR "/packaging/changelog' -S Timestamp"));
    std::tm utc{};
    ::gmtime_r(&released, &utc);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, " %Y-%m-%d %H:%M ./", &utc);
    const std::string control =
        qm::testkit::commandOutput("dpkg-deb --ctrl-tarfile '" + deb_ + "' | TZ=UTC tar -tvf -");
    size_t entries = 0;
    for (const std::string& line : linesOf(listing + control)) {
        ++entries;
        EXPECT_NE(line.find(stamp), std::string::npos) << line;
    }
    EXPECT_GT(entries, 100u);
}

// The debugging symbols come in a package of their own, which the packaging build makes: a
// file for every program and library under the build ID it carries, while the package's own
// files are stripped and name theirs. Other builds would make it out of their full debugging
// information, a minute's work here, and leave it to that build.
TEST(DebianPackageSymbols, EveryProgramAndLibraryHasItsSymbolsInTheDebugPackage) {
    if (!QM_HARDENED_BUILD) {
        GTEST_SKIP() << "the packaging build (Release, with the hardening flags) makes it";
    }
    const qm::testkit::TempFolder out;
    const Packages made = makePackages(
        out.path(), {"-D", "CPACK_DEBIAN_DEBUGINFO_PACKAGE=ON", "-D", "CPACK_STRIP_FILES=OFF"});
    ASSERT_FALSE(made.deb.empty()) << "cpack made no package";
    ASSERT_FALSE(made.ddeb.empty()) << "cpack made no package of the debugging symbols";
    EXPECT_EQ(qm::testkit::commandOutput("dpkg-deb -f '" + made.ddeb + "' Package"),
              "quillmark-dbgsym\n");
    EXPECT_EQ(qm::testkit::commandOutput("dpkg-deb -f '" + made.ddeb + "' Depends"),
              "quillmark (= 1.0.0)\n");
    const fs::path root = out.path() / "root";
    const fs::path symbols = out.path() / "symbols";
    ASSERT_EQ(qm::testkit::runProgram({"/usr/bin/dpkg-deb", "-x", made.deb, root.string()}), 0);
    ASSERT_EQ(qm::testkit::runProgram({"/usr/bin/dpkg-deb", "-x", made.ddeb, symbols.string()}), 0);
    EXPECT_EQ(md5sumsFault(made.deb, root), "");
    EXPECT_EQ(md5sumsFault(made.ddeb, symbols), "");
    size_t elves = 0;
    for (const fs::path& file : elfFilesIn(root / "usr/lib/quillmark")) {
        ++elves;
        const std::string name = file.filename().string();
        const std::string notes = qm::testkit::commandOutput("readelf -nW '" + file.string() + "'");
        const size_t at = notes.find("Build ID: ");
        ASSERT_NE(at, std::string::npos) << name;
        const std::string id = notes.substr(at + 10, notes.find('\n', at) - at - 10);
        const fs::path debug =
            symbols / "usr/lib/debug/.build-id" / id.substr(0, 2) / (id.substr(2) + ".debug");
        EXPECT_TRUE(fs::is_regular_file(debug)) << name << ": no " << debug;
        const std::string sections =
            qm::testkit::commandOutput("readelf -SW '" + file.string() + "'");
        EXPECT_EQ(sections.find(" .debug_"), std::string::npos) << name << " is not stripped";
        EXPECT_NE(sections.find(" .gnu_debuglink "), std::string::npos) << name;
        EXPECT_NE(qm::testkit::commandOutput("readelf -SW '" + debug.string() + "' 2>/dev/null")
                      .find(" .debug_line "),
                  std::string::npos)
            << name << ": its symbols hold no line tables";
    }
    EXPECT_GE(elves, 20u);
}

// What a program has loaded once its window is open, Qt's plugins and what they open by
// themselves (Qt's X plugin opens the X cursor library) among it, comes with the package: every
// library's package is one the package depends on, or one of theirs.
TEST_F(DebianPackage, WhatAProgramLoadsForItsWindowComesWithTheDependencies) {
    using namespace std::chrono_literals;
    // The packages it depends on, by name alone: "libc6 (>= 2.34), libx | liby" names three.
    std::string names;
    std::istringstream depends(qm::testkit::commandOutput("dpkg-deb -f '" + deb_ + "' Depends") +
                               ",");
    for (std::string one; std::getline(depends, one, ',');) {
        std::istringstream alternatives(one);
        for (std::string name; std::getline(alternatives, name, '|');) {
            std::istringstream words(name);
            if (words >> name) {
                names += " " + name;
            }
        }
    }
    std::set<std::string> brought;
    for (const std::string& line : linesOf(qm::testkit::commandOutput(
             "apt-cache depends --recurse --installed --no-recommends --no-suggests "
             "--no-conflicts --no-breaks --no-replaces --no-enhances" +
             names + " 2>/dev/null"))) {
        const std::string name = line.substr(
            line.find_first_not_of(" |") == std::string::npos ? 0 : line.find_first_not_of(" |"));
        brought.insert(name.rfind("Depends: ", 0) == 0 ? name.substr(9) : name);
    }
    ASSERT_GT(brought.size(), 10u) << names;
    const qm::testkit::XServer x(1366, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    qm::testkit::TempEnv env;
    qm::testkit::PipedChild program([&](int) {
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        const std::string path = std::string(QM_BUILD_DIR) + "/bin/TariffDesk";
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execv(path.c_str(), argv);
        return 127;
    });
    const auto mapped = [&] {
        return qm::testkit::commandOutput("DISPLAY=" + x.display() +
                                          " xdotool search --onlyvisible --pid " +
                                          std::to_string(program.pid()) + " 2>/dev/null") != "";
    };
    for (int i = 0; i < 300 * QM_TEST_SLOWDOWN && !mapped(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(mapped()) << "TariffDesk showed no window";
    std::set<std::string> libraries;
    for (const std::string& line :
         linesOf(qm::testkit::readFile("/proc/" + std::to_string(program.pid()) + "/maps"))) {
        const auto path = line.find(" /");
        if (path != std::string::npos && line.find(".so", path) != std::string::npos &&
            line.find(QM_BUILD_DIR) == std::string::npos) {
            libraries.insert(line.substr(path + 1));
        }
    }
    program.stop(5s);
    EXPECT_GT(libraries.size(), 40u);
    for (const std::string& library : libraries) {
        const std::string owner =
            qm::testkit::commandOutput("dpkg -S '" + library + "' 2>/dev/null | cut -d: -f1");
        if (owner.empty()) {
            continue;  // a file of no package (the locale archive's neighbours, a cache)
        }
        const std::string package = owner.substr(0, owner.find_first_of("\n,"));
        EXPECT_EQ(brought.count(package), 1u)
            << library << " (" << package << ") does not come with the package's dependencies";
    }
}

// As apt-get install --reinstall (and an upgrade) runs dpkg: installed into a root folder of
// its own, the administrator's edit of his settings survives the package installed again, and
// a purge takes them away.
TEST_F(DebianPackage, AnAdministratorsEditOfItsSettingsSurvivesTheNextInstall) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "dpkg installs as root (as in CI)";
    }
    const std::string root = file("system");
    for (const char* folder : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/etc"}) {
        fs::create_directories(root + folder);
    }
    qm::testkit::writeFile(root + "/var/lib/dpkg/status", "");
    // Not chrooted: the root folder holds no shell for the package's scripts.
    const std::string dpkg = "dpkg --root='" + root + "' --log=/dev/null --force-depends " +
                             "--force-script-chrootless ";
    const auto run = [&](const std::string& args) {
        return qm::testkit::commandOutput(dpkg + args + " 2>&1; echo status=$?");
    };
    const std::string install = "--install '" + deb_ + "'";
    std::string said = run(install);
    ASSERT_NE(said.find("status=0\n"), std::string::npos) << said;
    const std::string settings = root + "/etc/quillmark/QMKInstall.Ini";
    EXPECT_EQ(qm::rt::iniRead(settings, "Quillmark", "NetCabinet", ""), "%UserData%");
    ASSERT_TRUE(qm::rt::iniWrite(settings, "Quillmark", "NetCabinet", "/srv/quillmark"));
    const std::string edited = qm::testkit::readFile(settings);
    said = run(install);
    ASSERT_NE(said.find("status=0\n"), std::string::npos) << said;
    EXPECT_EQ(qm::testkit::readFile(settings), edited) << said;
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/lib/quillmark/TariffDesk"));
    said = run("--purge quillmark");
    ASSERT_NE(said.find("status=0\n"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(root + "/etc/quillmark")) << said;
    EXPECT_FALSE(fs::exists(root + "/usr/lib/quillmark")) << said;
}

}  // namespace

// ---- An installation owned by root, used by an ordinary user -------------------------------

namespace other {

using namespace std::chrono_literals;
using qm::installtest::Account;
using qm::installtest::UserDesktop;
using qm::installtest::UserProcess;

constexpr uid_t kNobody = 65534;
constexpr const char* kShellMark = "QM_INSTALLED_SHELL_CHILD";

// Every entry under a folder with what a write would change.
using Snapshot = std::map<std::string, std::tuple<uintmax_t, fs::file_time_type, fs::perms>>;

Snapshot snapshot(const fs::path& root) {
    Snapshot s;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const bool link = e.is_symlink();
        s[e.path().string()] = {link || !e.is_regular_file() ? 0 : e.file_size(),
                                link ? fs::file_time_type{} : e.last_write_time(),
                                fs::symlink_status(e.path()).permissions()};
    }
    return s;
}

std::vector<std::string> programsOnThePath(const fs::path& bin) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(bin)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace other

using namespace std::chrono_literals;

class InstalledForAll : public Installed {
  protected:
    void SetUp() override {
        Installed::SetUp();
        if (::geteuid() != 0) {
            GTEST_SKIP() << "starting programs as another account needs root (as in CI)";
        }
        // Owned by root; every account may read and enter, none but root write.
        for (fs::path p = prefix(); p != prefix().parent_path(); p = p.parent_path()) {
            ::chmod(p.c_str(), 0755);
        }
        before_ = other::snapshot(prefix());
    }
    void TearDown() override {
        if (!before_.empty()) {
            EXPECT_EQ(other::snapshot(prefix()), before_) << "a program wrote under the prefix";
        }
    }
    // A copy of this test program in the program folder (made before anything runs), whose
    // disabled tests open a shell with the installed libraries, as the installed shell would.
    fs::path installedHost() {
        const fs::path host = programFolder() / "install-check";
        fs::copy_file("/proc/self/exe", host, fs::copy_options::overwrite_existing);
        fs::permissions(host, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        before_ = other::snapshot(prefix());
        return host;
    }
    other::Snapshot before_;
};

TEST_F(InstalledForAll, EveryProgramAnswersHelpAndVersionWithoutAWindow) {
    const other::Account nobody(other::kNobody);
    const std::vector<std::string> programs = other::programsOnThePath(prefix() / "bin");
    ASSERT_GE(programs.size(), 15u);
    std::vector<std::string> tools(programs);
    for (const std::string& t : kNotOnThePath) {
        tools.push_back((programFolder() / t).string());
    }
    // What the account's home holds before: the runtime folder its session made.
    const other::Snapshot home = other::snapshot(nobody.home());
    for (const std::string& name : tools) {
        const std::string path = name.front() == '/' ? name : (prefix() / "bin" / name).string();
        const std::string base = fs::path(path).filename().string();
        for (const std::string ask : {"--help", "--version"}) {
            // No display at all: a program that tried to open a window would fail.
            other::UserProcess p(nobody, {path, ask}, {"QT_QPA_PLATFORM=xcb"});
            ASSERT_TRUE(p.ended(10s)) << base << " " << ask << " did not end";
            EXPECT_EQ(p.status(), 0) << base << " " << ask;
            const std::string out = p.output();
            const std::string head =
                ask == "--help" ? "Usage: " + base : base + " (Quillmark) 1.0.0, built ";
            EXPECT_EQ(out.rfind(head, 0), 0u) << base << " " << ask << ": " << out;
            if (ask == "--version") {
                // The program's own version on the second line, where it has one.
                const auto own = kOwnVersions.find(base);
                const std::string second = out.substr(std::min(out.size(), out.find('\n') + 1));
                EXPECT_EQ(second, own == kOwnVersions.end() ? "" : base + " " + own->second + "\n")
                    << base << ": " << out;
            }
            // It prints and ends: no settings folder, no shelf, no module list.
            const other::Snapshot after = other::snapshot(nobody.home());
            for (const auto& [entry, state] : after) {
                if (!home.contains(entry)) {
                    ADD_FAILURE() << base << " " << ask << " made " << entry;
                }
            }
            fs::remove_all(nobody.home() + "/.config");
            fs::remove_all(nobody.home() + "/.local");
        }
    }
}

TEST_F(InstalledForAll, EveryWindowProgramOpensAndKeepsWhatItWritesInTheUsersFolders) {
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    for (const uid_t uid : {other::kNobody, uid_t{0}}) {
        const other::Account account(uid);
        for (const auto& [program, caption] : kWindowPrograms) {
            SCOPED_TRACE(program + " as uid " + std::to_string(uid));
            other::UserProcess p(account, {(prefix() / "bin" / program).string()},
                                 {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"});
            std::vector<std::string> seen;
            EXPECT_TRUE(x.waitForWindow(p.pid(), caption, patience(30s), seen))
                << "windows seen: " << ::testing::PrintToString(seen);
            EXPECT_FALSE(p.ended(0ms)) << "ended with " << p.status();
            // Its windows are of its desktop entry's class (StartupWMClass=<program>), with
            // the suite's icon.
            const std::vector<XLook> looks =
                xLooks(x.display(), "--pid " + std::to_string(p.pid()));
            EXPECT_FALSE(looks.empty());
            for (const XLook& look : looks) {
                EXPECT_EQ(look.windowClass, program);
                EXPECT_TRUE(look.icon) << "a window without the suite's icon";
            }
            p.stop(5s);
        }
        EXPECT_TRUE(fs::is_directory(account.home() + "/.config/quillmark"));
    }
}

TEST_F(InstalledForAll, TheHiddenServersRunWithoutAnyBox) {
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const other::Account nobody(other::kNobody);
    for (const std::string program : {"WeighStation", "MessageHub"}) {
        SCOPED_TRACE(program);
        other::UserProcess p(nobody, {(prefix() / "bin" / program).string()},
                             {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"});
        // Signed on: the bridge's objects are in the user's runtime folder.
        const fs::path bridge = nobody.runtime() + "/quillmark";
        for (int i = 0;
             i < 300 * QM_TEST_SLOWDOWN && (!fs::is_directory(bridge) || fs::is_empty(bridge));
             ++i) {
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(!fs::is_directory(bridge) || fs::is_empty(bridge)) << "no sign-on";
        std::vector<std::string> seen;
        EXPECT_FALSE(x.waitForWindow(p.pid(), "", 2s, seen))
            << "a hidden server showed " << ::testing::PrintToString(seen);
        EXPECT_FALSE(p.ended(0ms)) << "ended with " << p.status();
        p.stop(5s);
    }
}

TEST_F(InstalledForAll, TheLaunchersStartTheirShellWhichAsksForTheCustomerDetails) {
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const other::Account nobody(other::kNobody);
    for (const std::string launcher : {"ConciergeStarter", "AlmanacStarter"}) {
        SCOPED_TRACE(launcher);
        other::UserProcess p(nobody, {(prefix() / "bin" / launcher).string()},
                             {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"});
        std::vector<std::string> seen;
        EXPECT_TRUE(x.waitForWindow(0, "Customer Information", patience(40s), seen))
            << "windows seen: " << ::testing::PrintToString(seen);
        // The shell's window (another process) belongs to the launcher's entry, with the icon.
        const std::string shellName = launcher.substr(0, launcher.find("Starter"));
        const std::vector<XLook> looks = xLooks(x.display(), "--name 'Customer Information'");
        ASSERT_FALSE(looks.empty());
        for (const XLook& look : looks) {
            EXPECT_EQ(look.windowClass, shellName);
            EXPECT_TRUE(look.icon);
        }
        // The shell runs in a process of its own: the one that shows the window.
        x.killOwnerOf("Customer Information");
        p.stop(5s);
    }
}

TEST_F(InstalledForAll, TheShellsOpenPastTheCustomerWindow) {
    const fs::path host = installedHost();
    for (const std::string shell : {"Concierge", "Almanac"}) {
        const other::Account nobody(other::kNobody);
        other::UserProcess p(
            nobody,
            {host.string(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=InstalledShell.DISABLED_OpensPastTheCustomerWindow"},
            {std::string(other::kShellMark) + "=" + shell, "QT_QPA_PLATFORM=offscreen"});
        ASSERT_TRUE(p.ended(120s)) << shell;
        EXPECT_EQ(p.status(), 0) << shell << "\n" << p.output();
        EXPECT_TRUE(fs::exists(nobody.home() + "/.local/share/quillmark/CustInfo.Tps")) << shell;
    }
}

// ---- Another user on the same machine -----------------------------------------------------

namespace other {

// Ordinary users whose programs another account (nobody) tries to get in the way of; one per
// test, as tests run at the same time and look at what their user owns.
constexpr uid_t kSharedMemoryOwner = 60123;
constexpr uid_t kRuntimeFolderOwner = 60124;
constexpr uid_t kShelfOwner = 60125;
constexpr uid_t kSupportPageUser = 60126;
constexpr uid_t kForeignShelfOwner = 60127;
constexpr uid_t kScaleServiceUser = 60128;
// The shared shelf's group, with two users of the group and one outside it.
constexpr gid_t kShelfGroup = 60130;
constexpr uid_t kShelfPartner = 60131;
constexpr uid_t kShelfOutsider = 60132;

// The shared shelf as its administrator makes it: root's, for the shelf's group (2770).
std::string groupShelf(const qm::testkit::TempFolder& root) {
    ::chmod(root.path().c_str(), 0755);
    const std::string shelf = root.file("NetCabinet");
    fs::create_directory(shelf);
    EXPECT_EQ(::chown(shelf.c_str(), 0, kShelfGroup), 0);
    EXPECT_EQ(::chmod(shelf.c_str(), 02770), 0);
    return shelf;
}

// The account's own install settings, which name the shared shelf.
void nameTheShelf(const Account& account, const fs::path& programFolder, const std::string& shelf) {
    const std::string settings = account.home() + "/.config/quillmark";
    fs::create_directories(settings);
    const std::string ini = settings + "/QMKInstall.Ini";
    fs::copy_file(programFolder / "QMKInstall.Ini", ini, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(qm::rt::iniWrite(ini, "Quillmark", "NetCabinet", shelf));
    for (const std::string& f : {account.home() + "/.config", settings, ini}) {
        EXPECT_EQ(::chown(f.c_str(), account.uid(), account.gid()), 0) << f;
    }
}

// What the account owns in the system's shared-memory folder, which every user may list.
std::vector<std::string> sharedMemoryOf(uid_t uid) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("/dev/shm")) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && st.st_uid == uid) {
            names.push_back(e.path().string());
        }
    }
    return names;
}

// Ends (SIGKILL) every process of the account, found by its id in /proc: the programs that
// the test started as the account, and what those started in turn.
void endProcessesOf(uid_t uid) {
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        struct stat st {};
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            ::stat(e.path().c_str(), &st) == 0 && st.st_uid == uid) {
            ::kill(static_cast<pid_t>(std::stol(name)), SIGKILL);
        }
    }
}

// At the end of a test, whatever the account's programs left running or lying in the
// system's shared-memory folder goes, as a program stopped with a signal may leave both.
class LeavesNothing {
  public:
    explicit LeavesNothing(uid_t uid) : uid_(uid) {}
    ~LeavesNothing() {
        endProcessesOf(uid_);
        for (const std::string& left : sharedMemoryOf(uid_)) {
            fs::remove(left);
        }
    }
    LeavesNothing(const LeavesNothing&) = delete;
    LeavesNothing& operator=(const LeavesNothing&) = delete;

  private:
    uid_t uid_;
};

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Runs a command as the account and waits for it; its exit status.
int runAs(const Account& account, const std::vector<std::string>& args) {
    UserProcess p(account, args);
    return p.ended(20s) ? p.status() : -1;
}

}  // namespace other

// Names in /dev/shm are seen by every user and any user may take a free one. Another user
// who takes every name the owner's bridge had, once its last program has left, stops no later
// sign-on: a program of the owner's opens its window as before.
TEST_F(InstalledForAll, NamesAnotherUserTakesInTheSharedMemoryFolderStopNoProgram) {
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const other::Account owner(other::kSharedMemoryOwner);
    const other::LeavesNothing tidy(other::kSharedMemoryOwner);
    const other::Account squatter(other::kNobody);
    const std::string program = (prefix() / "bin" / "PieceTally").string();
    const std::vector<std::string> env = {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"};
    std::vector<std::string> seen;
    std::vector<std::string> names;
    {
        other::UserProcess p(owner, {program}, env);
        ASSERT_TRUE(x.waitForWindow(p.pid(), "PieceTally", patience(30s), seen))
            << ::testing::PrintToString(seen);
        names = other::sharedMemoryOf(owner.uid());
        p.stop(5s);
    }
    ASSERT_FALSE(names.empty()) << "the bridge's objects while the program ran";
    // Once the owner's programs have all ended, the other user finds every name free. What a
    // program that had to be killed could not tidy up goes as if it had ended in order.
    if (!other::waitUntil([&] { return other::sharedMemoryOf(owner.uid()).empty(); }, 10s)) {
        other::endProcessesOf(owner.uid());
        for (const std::string& left : other::sharedMemoryOf(owner.uid())) {
            fs::remove(left);
        }
    }
    std::vector<std::string> touch = {"/usr/bin/touch"};
    touch.insert(touch.end(), names.begin(), names.end());
    ASSERT_EQ(other::runAs(squatter, touch), 0) << "the other user takes every name";

    other::UserProcess again(owner, {program}, env);
    EXPECT_TRUE(x.waitForWindow(again.pid(), "PieceTally", patience(30s), seen))
        << "ended with " << again.status() << "; windows " << ::testing::PrintToString(seen);
    EXPECT_FALSE(again.ended(0ms)) << "ended with " << again.status();
    again.stop(5s);
    for (const std::string& name : names) {
        struct stat st {};
        EXPECT_EQ(::lstat(name.c_str(), &st) == 0 ? st.st_uid : 0u, other::kNobody)
            << name << ": the other user's file is left alone";
        fs::remove(name);
    }
}

// Without XDG_RUNTIME_DIR the runtime folder is /tmp/quillmark-<uid>, which another user may
// make first: it is refused, and the program goes on with a private folder of its own making.
TEST_F(InstalledForAll, ARuntimeFolderAnotherUserMadeFirstIsRefusedForAPrivateOne) {
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const other::Account owner(other::kRuntimeFolderOwner);
    const other::LeavesNothing tidy(other::kRuntimeFolderOwner);
    const other::Account squatter(other::kNobody);
    const std::string taken = "/tmp/quillmark-" + std::to_string(other::kRuntimeFolderOwner);
    fs::remove_all(taken);
    ASSERT_EQ(other::runAs(squatter, {"/bin/mkdir", "-m", "0777", taken}), 0);

    other::UserProcess p(owner, {(prefix() / "bin" / "PieceTally").string()},
                         {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR"});
    std::vector<std::string> seen;
    EXPECT_TRUE(x.waitForWindow(p.pid(), "PieceTally", patience(30s), seen))
        << "ended with " << p.status() << "; windows " << ::testing::PrintToString(seen);
    EXPECT_FALSE(p.ended(0ms)) << "ended with " << p.status();
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string own = owner.home() + "/.cache/quillmark/runtime-" + host;
    struct stat st {};
    ASSERT_EQ(::lstat(own.c_str(), &st), 0) << own;
    EXPECT_EQ(st.st_uid, other::kRuntimeFolderOwner);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::is_empty(own)) << "the bridge's objects went there";
    EXPECT_TRUE(fs::is_empty(taken)) << "nothing of the owner's went into the other's folder";
    p.stop(5s);
    other::endProcessesOf(other::kRuntimeFolderOwner);
    fs::remove_all(taken);
}

// A shared network shelf that every user may write (and that is not sticky): another user
// puts a link to the owner's own data file, or a data file of theirs, under the customer
// file's name. The owner's Concierge refuses it naming it, and writes nothing into either.
TEST_F(InstalledForAll, AForeignFileOnASharedShelfIsRefusedAndLeftAsItWas) {
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const qm::testkit::TempFolder sharedRoot;
    const std::string shelf = other::groupShelf(sharedRoot);
    const qm::tps::TableSchema notesLayout{.name = "notes",
                                           .prefix = "N",
                                           .fields = {qm::tps::str("NOTE", 40)},
                                           .key = {},
                                           .descending_key = false};
    struct Case {
        const char* name;
        std::function<void(const std::string& shelfFile, const std::string& ownersNotes,
                           const other::Account& squatter)>
            plant;
        std::string victim;  // whose bytes must stay: "notes" (the owner's) or "shelf"
    };
    const Case cases[] = {
        {"a link to the owner's notes",
         [](const std::string& f, const std::string& notes, const other::Account& squatter) {
             ASSERT_EQ(other::runAs(squatter, {"/bin/ln", "-s", notes, f}), 0);
         },
         "notes"},
        {"the other user's own data file",
         [&](const std::string& f, const std::string&, const other::Account&) {
             ASSERT_TRUE(
                 qm::tps::createTable(qm::tps::makeAddress(f, "notes"), notesLayout, 0666).ok());
             ::chmod(f.c_str(), 0666);
             ASSERT_EQ(::chown(f.c_str(), other::kNobody, other::kNobody), 0);
         },
         "shelf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const other::Account owner(other::kForeignShelfOwner, {other::kShelfGroup});
        const other::LeavesNothing tidy(other::kForeignShelfOwner);
        // Another user of the shelf's group, who may write the shelf.
        const other::Account squatter(other::kNobody, {other::kShelfGroup});
        other::nameTheShelf(owner, programFolder(), shelf);
        const std::string notes = owner.home() + "/notes.sqlite";
        ASSERT_TRUE(
            qm::tps::createTable(qm::tps::makeAddress(notes, "notes"), notesLayout, 0600).ok());
        ASSERT_EQ(::chown(notes.c_str(), other::kForeignShelfOwner, other::kForeignShelfOwner), 0);
        const std::string shelfFile = shelf + "/CustInfo.Tps";
        fs::remove(shelfFile);
        c.plant(shelfFile, notes, squatter);
        const std::string victim = c.victim == "notes" ? notes : shelfFile;
        const std::string before = qm::testkit::readFile(victim);

        other::UserProcess p(owner, {(prefix() / "bin" / "ConciergeStarter").string()},
                             {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"});
        std::vector<std::string> seen;
        EXPECT_TRUE(x.waitForWindow(0, "Customer File Refused", patience(40s), seen))
            << "windows seen: " << ::testing::PrintToString(seen);
        x.killOwnerOf("Customer File Refused");
        p.stop(5s);
        EXPECT_TRUE(qm::testkit::readFile(victim) == before) << victim << " was written";
        EXPECT_EQ(qm::tps::tableNames(victim).value_or(std::vector<std::string>{}),
                  std::vector<std::string>{"notes"});
        fs::remove(shelfFile);
    }
}

// The shared shelf of one group: the first user of the group to start a shell makes the
// customer file there for the group, a second user of the group opens the same file, and a
// third user outside the group is told at once, in one box, that he may not use the shelf
// (and which setting names it); so is every user when the shelf is open to all, or missing.
TEST_F(InstalledForAll, TwoUsersOfTheShelfsGroupKeepOneCustomerFileAndAThirdIsKeptOut) {
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const qm::testkit::TempFolder sharedRoot;
    const std::string shelf = other::groupShelf(sharedRoot);
    const std::string shared = shelf + "/CustInfo.Tps";
    const std::vector<std::string> env = {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"};
    const auto startsWith = [&](const other::Account& user, const std::string& window) {
        other::nameTheShelf(user, programFolder(), shelf);
        const other::LeavesNothing tidy(user.uid());
        other::UserProcess p(user, {(prefix() / "bin" / "ConciergeStarter").string()}, env);
        std::vector<std::string> seen;
        EXPECT_TRUE(x.waitForWindow(0, window, patience(40s), seen))
            << "windows seen: " << ::testing::PrintToString(seen);
        for (const std::string& name : seen) {
            EXPECT_EQ(name.find("Error"), std::string::npos) << name;
        }
        x.killOwnerOf(window);
        p.stop(5s);
    };
    const other::Account first(other::kShelfOwner, {other::kShelfGroup});
    startsWith(first, "Customer Information");
    struct stat made {};
    ASSERT_EQ(::stat(shared.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0660u);
    EXPECT_EQ(made.st_uid, other::kShelfOwner);
    EXPECT_EQ(made.st_gid, other::kShelfGroup);
    const std::string before = qm::testkit::readFile(shared);

    const other::Account second(other::kShelfPartner, {other::kShelfGroup});
    startsWith(second, "Customer Information");
    EXPECT_EQ(qm::tps::tableNames(shared).value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"CustomerInfo", "CustInfoVersionCtrl"}));

    const other::Account outsider(other::kShelfOutsider);
    startsWith(outsider, "Customer File Shelf");
    ASSERT_EQ(::chmod(shelf.c_str(), 01777), 0);
    startsWith(first, "Customer File Shelf");
    fs::remove_all(shelf);
    startsWith(second, "Customer File Shelf");
    EXPECT_FALSE(before.empty());
}

// An ordinary user's shell shows a support page that cannot be reached in a window of its own,
// and the session ends (SIGTERM) while that window is open. The web engine then runs sandboxed,
// as it does for every user but root: nothing of it reaches the user's terminal, and with
// traces asked for, its page is gone before the program ends.
TEST_F(InstalledForAll, AnUnreachableSupportPageAndTheSessionsEndWriteNothingToTheTerminal) {
    const fs::path host = installedHost();
    const other::LeavesNothing cleanUp(other::kSupportPageUser);
    const qm::testkit::TempFolder folder;
    for (const bool traces : {false, true}) {
        SCOPED_TRACE(traces ? "traces asked for" : "no traces");
        const other::Account user(other::kSupportPageUser);
        const std::string errors = folder.file(traces ? "traced" : "quiet");
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        other::UserProcess p(
            user,
            {host.string(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=InstalledShell.DISABLED_ShowsAnUnreachablePageUntilTheSessionEnds"},
            {"QT_QPA_PLATFORM=offscreen", traces ? "QM_TRACE=1" : "QM_TRACE"}, fd);
        ::close(fd);
        ASSERT_TRUE(p.ended(180s));
        EXPECT_EQ(p.status(), 0) << p.output();
        const std::string said = qm::testkit::readFile(errors);
        if (traces) {
            EXPECT_EQ(said.find("WebEnginePage still not deleted"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// The scale service's window, which a weight calculator's Open Steelyard shows, is of the class
// that an entry of its own names, so that a dock shows it with the program's name and icon.
TEST_F(InstalledForAll, TheScaleServicesWindowBelongsToItsOwnDesktopEntry) {
    std::map<std::string, std::string> startedByClass;
    for (const auto& e : fs::directory_iterator(prefix() / "share/applications")) {
        const std::string text = qm::testkit::readFile(e.path().string());
        startedByClass[entryValue(text, "StartupWMClass")] = entryValue(text, "Exec");
    }
    const other::UserDesktop x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const other::Account user(other::kScaleServiceUser);
    const other::LeavesNothing tidy(other::kScaleServiceUser);
    other::UserProcess p(user, {(prefix() / "bin" / "PieceTally").string()},
                         {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb"});
    std::vector<std::string> seen;
    ASSERT_TRUE(x.waitForWindow(p.pid(), "PieceTally", patience(30s), seen))
        << "windows seen: " << ::testing::PrintToString(seen);
    const std::string calculator = qm::testkit::commandOutput(
        "DISPLAY=" + x.display() + " xdotool search --onlyvisible --pid " +
        std::to_string(p.pid()) + " | head -n 1");
    ASSERT_NE(calculator, "");
    // File > Open Steelyard, from the keyboard.
    qm::testkit::commandOutput("DISPLAY=" + x.display() + " xdotool windowfocus --sync " +
                               calculator.substr(0, calculator.size() - 1) + " key alt+f s");
    const std::vector<std::string> own = x.visibleWindowsOf(p.pid());
    std::string station;
    for (int i = 0; i < 200 * QM_TEST_SLOWDOWN && station.empty(); ++i) {
        for (const std::string& name : x.visibleWindowsOf(0)) {
            if (std::find(own.begin(), own.end(), name) == own.end()) {
                station = name;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(station, "") << "no window of the scale service; the calculator shows "
                           << ::testing::PrintToString(own);
    std::string pattern;  // the name, as the regular expression xdotool takes
    for (const char c : station) {
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    const std::vector<XLook> looks = xLooks(x.display(), "--name '^" + pattern + "$'");
    ASSERT_FALSE(looks.empty()) << station;
    for (const XLook& look : looks) {
        EXPECT_EQ(startedByClass[look.windowClass], "WeighStation")
            << station << " is of the class " << look.windowClass;
        EXPECT_TRUE(look.icon);
    }
    p.stop(5s);
}

namespace qm::shells {

TEST(InstalledShell, DISABLED_ShowsAnUnreachablePageUntilTheSessionEnds) {
    const ShellConstants& shell = shellConstants(ShellId::Concierge);
    // The maker's site, which serves the support pages, at a loopback port where nothing
    // listens, in the user's own settings.
    const fs::path settings = fs::path(std::getenv("HOME")) / ".config/quillmark";
    fs::create_directories(settings);
    fs::permissions(settings, fs::perms::owner_all);
    const std::string site = "http://127.0.0.1:" + std::to_string(net::unusedLoopbackPort());
    testkit::writeFile((settings / "CoreData707.ini").string(),
                       "[WebSites]\nMakerSite=" + site + "\n");
    testkit::qtApp();
    const std::string title(shell.title);
    QString notice;
    bool engineAtStart = true;
    program::Smoke smoke;
    smoke.patience = 60s;  // the web engine's first start
    tether::test::fillCustomerWindow(smoke)
        .then(title,
              [&](win::Window&, qtui::QtUi&) {
                  engineAtStart = support::testing::objectLoaded("libQt6WebEngine") ||
                                  support::testing::objectLoaded(support::kPageModule);
              })
        .press(title, "?HELPGETSUPPORT:JOINSUPPORTSESSION")
        .until(title,
               [&](const win::Window&) {
                   for (QWidget* w : QApplication::topLevelWidgets()) {
                       if (w->inherits("qm::shells::support::PageWindow")) {
                           notice = w->property("notice").toString();
                       }
                   }
                   // The window says that it loads the page before it says why it could not.
                   return notice.startsWith("The page could not be loaded");
               })
        .then(title, [](win::Window&, qtui::QtUi&) { ::raise(SIGTERM); });
    EXPECT_EQ(smoke.run(shellProgram(shell)), program::kExitOk);
    // The page module of the program folder, loaded for the page and not before.
    EXPECT_FALSE(engineAtStart);
    EXPECT_TRUE(notice.startsWith(QString::fromStdString("The page could not be loaded: " + site)))
        << notice.toStdString();
}

TEST(InstalledShell, DISABLED_OpensPastTheCustomerWindow) {
    const char* which = std::getenv(other::kShellMark);
    ASSERT_NE(which, nullptr);
    const ShellConstants& shell =
        shellConstants(std::string(which) == "Almanac" ? ShellId::Almanac : ShellId::Concierge);
    testkit::qtApp();
    const std::string title(shell.title);
    bool shown = false;
    program::Smoke smoke;
    tether::test::fillCustomerWindow(smoke)
        .then(title, [&](win::Window&, qtui::QtUi&) { shown = true; })
        .close(title);
    EXPECT_EQ(smoke.run(shellProgram(shell)), program::kExitOk);
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_TRUE(shown);
}

}  // namespace qm::shells
