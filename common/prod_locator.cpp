/*
 * Answers where a product's program, data and readme files lie and what its settings keys are
 * called. A fixed table maps the product number to names and keys; the key is then looked up in
 * the install settings and its shelf placeholder expanded. While the test bed is on, ProgramSpecs
 * consults a separate test file first, and ProgramPath and the readme paths follow it because they
 * build on ProgramSpecs. The test flags are read in the constructor and kept, while paths are
 * looked up afresh at each call. An empty string means that nothing is known.
 */
#include "common/prod_locator.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/profile/profile.hpp"

namespace qm::common {

namespace {

// One row of the product table. An empty field means the product has no such name or key, and the
// methods that build on it then return an empty string or 0. Rows are filled by position, so a new
// field must be placed to match every initialiser below.
struct Product {
    int number = 0;
    std::string name;
    std::string programKey;
    std::string dataKey;
    std::string startupFile;
    std::string programName;
    std::string programReadme;
    std::string dataReadme;
};

// The maker's statement program and background servers carry names of our choosing: one word
// per product, used alike in the name and both keys.
constexpr std::string_view kStatementWord = "Statementer";
// Servers 26 to 33 add a two-digit number to this word, while 34 and 35 use the words below
// unchanged.
constexpr std::string_view kServerWord = "Dispatcher";
constexpr std::string_view kFurtherServerWords[] = {"Harvester", "Archivist"};

// The numbers are looked up by value, not by position, so rows may stand in any order and gaps are
// allowed: 18, 19, 22 and 23 have no row.
std::vector<Product> makeProducts() {
    std::vector<Product> p = {
        {1, "Fennick", "Fennick707Path", "Fennick707DataPath", "Fennick707Startup.Mjs",
         "Fennick707", "FennickReadme_F.Txt", "FennickReadme_D.Txt"},
        {2, "Harlowe", "Harlowe707Path", "Harlowe707DataPath", "Harlowe707Startup.Mjs",
         "Harlowe707", "HarloweReadme_F.Txt", "HarloweReadme_D.Txt"},
        {3, "Ledgerwise", "Ledgerwise707Path", "Ledgerwise707DataPath", "Ledgerwise707Startup.Mjs",
         "Ledgerwise707", "LedgerwiseReadme_F.Txt", "LedgerwiseReadme_D.Txt"},
        {4, "Crateway (Regular)", "Crateway707Path", "Crateway707DataPath",
         "CratewayReg707Startup.Mjs", "Crateway707", "CratewayRegularReadme_F.Txt",
         "CratewayRegularReadme_D.Txt"},
        {5, "Concierge", "CONCIERGE707ProgPath", "Tools707Data", "Concierge707Startup.Mjs", "",
         "CONCIERGE707Readme_F.Txt", "CONCIERGE707CReadme_D.Txt"},
        {6, "Ledgerwise Prep", "", "", "", "", "", ""},
        {7, "Brackwater", "BrackwaterProgPath", "BrackwaterData", "BrackwaterStartup.Mjs",
         "Brackwater", "BrackwaterReadme_F.Txt", "BrackwaterReadme_D.Txt"},
        {8, "Kindlemoor", "", "", "", "", "", ""},
        {9, "Vantry Desktop Dashboard", "", "", "", "", "", ""},
        {10, "Scheduler", "", "", "", "", "", ""},
        {11, "Helmsdale", "Helmsdale707Path", "Helmsdale707DataPath", "Helmsdale707Startup.Mjs",
         "Helmsdale707", "HelmsdaleReadme_F.Txt", "HelmsdaleReadme_D.Txt"},
        {12, "Almanac", "Almanac707ProgPath", "Tools707Data", "Almanac707Startup.Mjs", "",
         "ALMANAC707Readme_F.Txt", "ALMANAC707Readme_D.Txt"},
        // 13 and 14 keep their data where product 11 does.
        {13, "Bayforth", "Bayforth707Path", "Helmsdale707DataPath", "Bayforth707Startup.Mjs",
         "Bayforth707", "BayforthReadme_F.Txt", "BayforthReadme_D.Txt"},
        {14, "Pennacott", "Pennacott707ProgramPath", "Helmsdale707DataPath",
         "Pennacott707Startup.Mjs", "Pennacott707", "PennacottReadme_F.Txt",
         "PennacottReadme_D.Txt"},
        {15, "Quintrel", "QuintrelProgPath", "QuintrelData", "QuintrelStartup.Mjs", "Quintrel",
         "QuintrelReadme_F.Txt", ""},
        {16, "Vantry Connector", "SallowbyProgPath", "SallowbyData", "SallowbyStartup.Mjs",
         "Sallowby", "SallowbyReadme_F.Txt", "SallowbyReadme_D.Txt"},
        {17, "Marrowby", "MarrowbyProgPath", "MarrowbyData", "MarrowbyStartup.Mjs", "Marrowby",
         "MarrowbyReadme_F.Txt", "MarrowbyReadme_D.Txt"},
        {20, "Steelyard", "WeighStationProgPath", "Tools707Data", "", "", "", ""},
        {21, "Balancia", "Balancia707ProgPath", "Tools707Data", "Balancia707Startup.Mjs", "",
         "BalanciaReadme_F.Txt", "BalanciaReadme_D.Txt"},
        {25, "QM MessageHub", "Hub707ProgPath", "Hub707Data", "Hub707Startup.Mjs", "", "", ""},
    };
    // Derives both keys from the one word: 24 gets "StatementerProgPath" and "StatementerData".
    // Servers have no start-up file, program name or readmes here.
    const auto server = [](int number, const std::string& word) {
        return Product{number, word, word + "ProgPath", word + "Data", "", "", "", ""};
    };
    p.push_back(server(24, std::string(kStatementWord)));
    for (int n = 26; n <= 33; ++n) {
        // Number 26 gives index 3 and "Dispatcher03"; 33 gives 10 and "Dispatcher10", which needs
        // no padding zero.
        const int index = n - 23;
        p.push_back(
            server(n, std::string(kServerWord) + (index < 10 ? "0" : "") + std::to_string(index)));
    }
    p.push_back(server(34, std::string(kFurtherServerWords[0])));
    p.push_back(server(35, std::string(kFurtherServerWords[1])));
    return p;
}

// The table is built at the first call and never changed afterwards, so the returned pointer stays
// valid. An unknown number gives null, which column turns into an empty string.
const Product* productOf(int number) {
    static const std::vector<Product> products = makeProducts();
    for (const auto& p : products) {
        if (p.number == number) {
            return &p;
        }
    }
    return nullptr;
}

// The member pointer selects the field, which lets all the name and key getters share one lookup
// and one answer for unknown products.
std::string column(int number, std::string Product::*field) {
    const Product* p = productOf(number);
    return p == nullptr ? std::string() : p->*field;
}

// The range also takes in 25, the MessageHub, although its row is written out in the table and not
// made by the server helper.
bool isBackgroundServer(uint8_t product) {
    return product >= 24 && product <= 35;
}

// Products whose program path may be replaced by an entry in the ProgramTestSpecs section.
// Products outside this list use the installed path even while the test bed is on.
bool hasTestCopy(uint8_t product) {
    return product == 3 || product == 4 || product == 5 || product == 12 || product == 20 ||
           isBackgroundServer(product);
}

// The position of needle in text ignoring case, or npos.
size_t findIgnoringCase(std::string_view text, std::string_view needle) {
    const auto it =
        std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
            // The casts matter: std::toupper is undefined for negative values, which a plain char
            // above 127 can have.
            return std::toupper(static_cast<unsigned char>(a)) ==
                   std::toupper(static_cast<unsigned char>(b));
        });
    return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

// Text without leading digits counts as 0, so an unreadable flag or timeout acts like one that is
// not set.
long number(const std::string& s) {
    return std::strtol(s.c_str(), nullptr, 10);
}

// Sections of the one test file: the flags and the test folder, the test paths by product, and the
// server paths that come before those.
constexpr std::string_view kTestBedSection = "TestBedSpecs";
constexpr std::string_view kProgramTestSection = "ProgramTestSpecs";
constexpr std::string_view kServerTestSection = "BackgroundServerTesterProgramSpecs";

}  // namespace

// Reads both flags once. A later change in the test file reaches this object only when the two
// setters run again.
cProdLocator::cProdLocator() {
    SetTestBed();
    SetAllowModelGenServer();
    M_TMPPRODNUMBER = 0;
}

cProdLocator::~cProdLocator() = default;

std::string cProdLocator::testBedRead(std::string_view section, std::string_view key,
                                      std::string_view dflt) const {
    const std::string file = ServerTestIniPath();
    return profile::QMINI_GET({.section = section, .key = key, .file = file}, dflt);
}

void cProdLocator::testBedWrite(std::string_view section, std::string_view key,
                                std::string_view value) const {
    const std::string file = ServerTestIniPath();
    profile::QMINI_PUT({.section = section, .key = key, .file = file}, value);
}

void cProdLocator::SetTestBed() {
    M_TESTBED = static_cast<uint8_t>(number(testBedRead(kTestBedSection, "IsTestBed", "0")));
    // A number such as 2 is reset to 0 in the file as well as in memory, so the next reader finds
    // a valid flag.
    if (M_TESTBED != 0 && M_TESTBED != 1) {
        M_TESTBED = 0;
        testBedWrite(kTestBedSection, "IsTestBed", "0");
    }
}

// Takes the number as it is, since ModelGenServerAllowed only asks whether it differs from 0.
void cProdLocator::SetAllowModelGenServer() {
    M_ALLOWMODELGENSERVER =
        static_cast<uint8_t>(number(testBedRead(kTestBedSection, "AllowModelGenServer", "0")));
}

std::string cProdLocator::ServerTestIniPath() const {
    return rt::clip(genLib_.QmPrivDir(0)) + "/" + std::string(kTestBedFileName);
}

// Returns the configured test folder, or sets up a default one when the entry is empty. Storing
// that default means the next call finds the entry and leaves the flags alone.
std::string cProdLocator::TestProgramDir(uint8_t addBackslash) const {
    std::string folder = rt::clip(testBedRead(kTestBedSection, "ProgramDir", ""));
    if (!folder.empty()) {
        folder = genLib_.RemoveBS(folder);
    } else {
        // A folder of test copies the developer is meant to replace; the test bed stays off
        // until then.
        folder = rt::clip(genLib_.QmPrivDir(0)) + "/SwitchboardTest55";
        // Changes the file only; M_TESTBED keeps its value until SetTestBed reads the flag again.
        testBedWrite(kTestBedSection, "IsTestBed", "0");
        testBedWrite(kTestBedSection, "AllowModelGenServer", "0");
        testBedWrite(kTestBedSection, "ProgramDir", folder);
    }
    return addBackslash != 0 ? genLib_.AddBS(folder) : folder;
}

// Replaces a shelf placeholder by the folder it stands for. With the local shelf at "/srv/qm",
// "%CB%/MessageHub" becomes "/srv/qm/MessageHub". Text without a placeholder comes back with its
// outer blanks removed.
std::string cProdLocator::ExpandPath(std::string_view path) const {
    std::string_view s = rt::clipView(path);
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    struct Placeholder {
        std::string_view mark;
        bool network;
    };
    // The order of the two marks does not matter for a path that holds just one: "%NCB%/" does not
    // contain "%CB%/", because the N follows the percent sign.
    for (const Placeholder ph : {Placeholder{"%CB%/", false}, Placeholder{"%NCB%/", true}}) {
        const size_t at = findIgnoringCase(s, ph.mark);
        if (at == std::string_view::npos) {
            continue;
        }
        const std::string shelf = rt::clip(ph.network ? genLib_.QmNetDir(0) : genLib_.QmDir(0));
        // Whatever stands before the mark is dropped, and the mark's own slash is put back after
        // the shelf.
        return shelf + "/" + std::string(s.substr(at + ph.mark.size()));
    }
    return std::string(s);
}

// The platform is ignored here and in the getters below that take one: a product has the same keys
// and file names on every platform.
std::string cProdLocator::ProgramPathKey(uint8_t product, uint8_t) const {
    return column(product, &Product::programKey);
}

std::string cProdLocator::DataPathKey(uint8_t product, uint8_t) const {
    return column(product, &Product::dataKey);
}

std::string cProdLocator::StartupFileName(uint8_t product, uint8_t) const {
    return column(product, &Product::startupFile);
}

std::string cProdLocator::ProductName(int32_t product) const {
    return column(product, &Product::name);
}

std::string cProdLocator::ProgramReadmeName(uint8_t product, uint8_t) const {
    return column(product, &Product::programReadme);
}

std::string cProdLocator::DataReadmeName(uint8_t product, uint8_t) const {
    return column(product, &Product::dataReadme);
}

std::string cProdLocator::ProgramName(uint8_t product) const {
    return column(product, &Product::programName);
}

// QmNewLabelItem takes precedence; QmLabelItem is asked only when the first gives nothing.
std::string cProdLocator::installValue(const std::string& key) const {
    std::string value = genLib_.QmNewLabelItem(key, 0);
    if (value.empty()) {
        value = genLib_.QmLabelItem(key, 0);
    }
    return value;
}

// Finds the program path in a fixed order: the server test entry, the product's test entry, then
// the install settings. Test paths are returned as stored, without placeholder expansion; only an
// installed value goes through ExpandPath.
std::string cProdLocator::ProgramSpecs(uint8_t product, uint8_t platform) const {
    const std::string key = ProgramPathKey(product, platform);
    if (key.empty()) {
        return {};
    }
    if (M_TESTBED != 0) {
        // An entry that is empty or still holds the template mark does not end the search: servers
        // also count as having a test copy, so the next section is tried.
        if (isBackgroundServer(product)) {
            const std::string v = rt::clip(testBedRead(kServerTestSection, key, ""));
            if (!v.empty() && v.find(kTestServerMark) == std::string::npos) {
                return v;
            }
        }
        if (hasTestCopy(product)) {
            const std::string v = rt::clip(testBedRead(kProgramTestSection, key, ""));
            if (v.empty()) {
                // Leaves a template for the developer to fill in, made of the test folder, the
                // mark and the product number, ending in "12.Exe" for product 12. The mark is how
                // later calls recognise an entry that nobody has edited.
                testBedWrite(kProgramTestSection, key,
                             rt::clip(TestProgramDir(0)) + std::string(kTestServerMark) +
                                 std::to_string(product) + ".Exe");
            } else if (v.find(kTestServerMark) != std::string::npos) {
                return {};  // the template still waits for its real path
            } else {
                return v;
            }
        }
    }
    const std::string value = installValue(key);
    return value.empty() ? std::string() : ExpandPath(value);
}

std::string cProdLocator::ProgramPath(uint8_t product, uint8_t platform,
                                      uint8_t addBackslash) const {
    const std::string program = ProgramSpecs(product, platform);
    return program.empty() ? std::string() : genLib_.ExtractDirFromPathname(program, addBackslash);
}

// Takes no notice of the test bed: a test copy of a program works with the installed data.
// Products that share a data key get the same folder, as 5, 12, 20 and 21 do through
// "Tools707Data".
std::string cProdLocator::DataPath(uint8_t product, uint8_t platform, uint8_t addBackslash) const {
    const std::string key = DataPathKey(product, platform);
    if (key.empty()) {
        return {};
    }
    const std::string value = installValue(key);
    if (value.empty()) {
        return {};
    }
    const std::string expanded = ExpandPath(value);
    return addBackslash != 0 ? genLib_.AddBS(expanded) : genLib_.RemoveBS(expanded);
}

std::string cProdLocator::ProgramReadmePath(uint8_t product, uint8_t platform) const {
    // Asked for with its closing separator, because the file name is appended directly.
    const std::string folder = ProgramPath(product, platform, 1);
    const std::string name = ProgramReadmeName(product, platform);
    return folder.empty() || name.empty() ? std::string() : rt::clip(folder) + name;
}

std::string cProdLocator::DataReadmePath(uint8_t product, uint8_t platform) const {
    const std::string folder = ProgramPath(product, platform, 1);
    const std::string name = DataReadmeName(product, platform);
    return folder.empty() || name.empty() ? std::string() : rt::clip(folder) + name;
}

uint8_t cProdLocator::IsTestBed() const {
    return M_TESTBED;
}

uint8_t cProdLocator::ModelGenServerAllowed() const {
    // Both flags must be set; the server flag alone has no effect while the test bed is off.
    return M_TESTBED != 0 && M_ALLOWMODELGENSERVER != 0 ? 1 : 0;
}

// Gives "Fennick707SuppressBanner" for product 1. Products without a program name, such as 5 and
// 12, get no key, so SuppressBanner answers 0 for them without reading the settings.
std::string cProdLocator::SuppressBannerKey(uint8_t product) const {
    const std::string name = ProgramName(product);
    return name.empty() ? std::string() : name + "SuppressBanner";
}

std::string cProdLocator::StartupTimeoutKey(uint8_t product) const {
    const std::string name = ProgramName(product);
    return name.empty() ? std::string() : name + "StartupTimeout";
}

uint8_t cProdLocator::SuppressBanner(uint8_t product) const {
    const std::string key = SuppressBannerKey(product);
    if (key.empty()) {
        return 0;
    }
    const std::string file = genLib_.GlobalSettingsInipath();
    return static_cast<uint8_t>(
        number(profile::QMINI_GET({.section = "SuppressBanner", .key = key, .file = file}, "0")));
}

// 0 means that no timeout is set. The limits of SetStartupTimeout are not applied here, so a value
// edited by hand comes back as it stands.
int32_t cProdLocator::StartupTimeout(uint8_t product) const {
    const std::string key = StartupTimeoutKey(product);
    if (key.empty()) {
        return 0;
    }
    const std::string file = genLib_.GlobalSettingsInipath();
    return static_cast<int32_t>(number(
        profile::QMINI_GET({.section = "AppStartupTimeout", .key = key, .file = file}, "0")));
}

void cProdLocator::SetStartupTimeout(uint8_t product, int32_t seconds) const {
    const std::string key = StartupTimeoutKey(product);
    // Accepts 10 to 180 seconds, both included. Anything else, 9 or 181 for example, is ignored
    // without notice and the stored value stays.
    if (key.empty() || seconds < 10 || seconds > 180) {
        return;
    }
    const std::string file = genLib_.GlobalSettingsInipath();
    profile::QMINI_PUT({.section = "AppStartupTimeout", .key = key, .file = file},
                       std::to_string(seconds));
}

}  // namespace qm::common
