/*
 * Turns keys of the install INI into folder paths, and reads and writes the window positions of an
 * INI file. A folder request runs from folderItem through QmNewLabelItem and installSetting to
 * InstallIniPath, which picks the file again at each call, and falls back to QmLabelItem when that
 * gives nothing. Path helpers return new texts and use an empty one for "unset" or "not found", so
 * callers test for empty before they add a separator or a file name. The constructor sets
 * DEBUGACTIVE, which ODSGen tests at each call, so trace lines appear once construction has found
 * a debug sign.
 */
#include "common/gen_lib.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/address_opener.hpp"
#include "common/install_ini.hpp"
#include "common/split_string.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/process.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/command_line.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::common {

namespace {

// ODSGen keeps one character less than this, so a trace line has at most 1999 characters, its
// "cGenLib." prefix included.
constexpr size_t kTraceBuffer = 2000;
constexpr size_t kStoredPositionChars = 40;

std::string clipped(std::string_view s) {
    return rt::clip(s);
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        // The step through unsigned char is needed because tolower is undefined for negative
        // values, which a plain char above 127 can have.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// A whole number as the runtime converts text: leading digits with a sign, else 0.
LONG wholeNumber(const std::string& s) {
    return static_cast<LONG>(std::strtol(s.c_str(), nullptr, 10));
}

// A folder of the install INI that starts with the user-data placeholder lies in the data
// folder of whoever runs the program, so that one system install serves every user with
// folders of their own; it is made (for the user alone) when it is first looked up.
std::string expandUserData(std::string value) {
    const std::string_view mark = kUserDataPlaceholder;
    // The length is tested first, so a value shorter than the placeholder is returned unchanged.
    // Both sides are lower-cased for the comparison, so the INI may write the placeholder in
    // either case.
    if (value.size() < mark.size() || lower(value.substr(0, mark.size())) != lower(mark)) {
        return value;
    }
    const std::string base = os::userDataFolder();
    // Without a data folder the key counts as unset. Otherwise the rest of the value would become
    // a path of its own, starting at the root.
    if (base.empty()) {
        return {};
    }
    // What follows the placeholder is appended as it stands: with the base /data/u1 and the rest
    // /Cabinet the path is /data/u1/Cabinet.
    std::string path = base + value.substr(mark.size());
    rt::makeFolders(path, 0700);
    return path;
}

}  // namespace

// The record is made at the first call and lives until the program ends. Each cGenLib constructor
// fills the same record again through DetermineWinVersion.
OSVERSIONINFO& cGenLib::OsVersionGroup() {
    static OSVERSIONINFO group;
    return group;
}

cGenLib::cGenLib() {
    M_BISWINNT = 0;
    // This must come before the debug tests, because they return early and would leave M_BISWINNT
    // at 0.
    DetermineWinVersion();
    const rt::CommandLine cl = rt::programCommandLine();
    if (cl.hasSwitch("/debug")) {
        DEBUGACTIVE = 1;
        return;
    }
    // The debug value must be exactly y or Y once clipped; "yes" does not switch the trace on.
    if (lower(rt::clip(cl.value("debug"))) == "y") {
        DEBUGACTIVE = 1;
        return;
    }
    const std::string here = os::currentFolder();
    // The last sign is a debug.txt in the current folder, which need not be the program's folder.
    // It is looked for only when the command line gave no sign.
    if (!here.empty() && os::exists(os::joinPath(here, "debug.txt"))) {
        DEBUGACTIVE = 1;
    }
}

cGenLib::~cGenLib() = default;

void cGenLib::DetermineWinVersion() {
    OSVERSIONINFO& group = OsVersionGroup();
    if (winApi_.GetVersionEx(group, 0) == 0) {
        rt::message("Error reading OS version");
    }
    // The flag is only raised here, never lowered; the constructor clears it beforehand.
    if (group.PLATFORMID >= 2) {
        M_BISWINNT = 1;
    }
}

void cGenLib::ODSGen(std::string_view text) const {
    // Values other than 1 count as off. Callers have built their text by the time this is tested,
    // so a trace call has a cost even with the switch off.
    if (DEBUGACTIVE != 1) {
        return;
    }
    std::string line = "cGenLib." + clipped(text) + "\r\n";
    if (line.size() > kTraceBuffer - 1) {
        line.resize(kTraceBuffer - 1);
    }
    rt::debugOut(line);
}

std::string cGenLib::QmLongPath(std::string_view path) const {
    // File names here have one form only, so the long form of a path is the path itself.
    const std::string result = clipped(path);
    ODSGen("qmLongpath sResult=" + result);
    return result;
}

std::string cGenLib::AddBS(std::string_view path) const {
    std::string p = clipped(path);
    // An empty path stays empty. Adding the separator would turn an unset folder into the root.
    if (!p.empty() && p.back() != '/') {
        p.push_back('/');
    }
    return p;
}

std::string cGenLib::RemoveBS(std::string_view path) const {
    std::string p = clipped(path);
    // One separator comes off, not a run of them: "/a//" gives "/a/", and "/" gives an empty text.
    if (!p.empty() && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

std::string cGenLib::withSeparator(std::string_view path, BYTE addBackslash) const {
    return addBackslash != 0 ? AddBS(path) : RemoveBS(path);
}

std::string cGenLib::ExtractDirFromPathname(std::string_view pathName, BYTE addBackslash) const {
    const std::string p = clipped(pathName);
    const auto slash = p.find_last_of('/');
    std::string folder;
    if (slash != std::string::npos) {
        // The slash is kept in the cut, and withSeparator then decides about it: "/a/b.txt" gives
        // "/a/" or "/a". A name without a slash has no folder part and gives an empty text.
        folder = withSeparator(p.substr(0, slash + 1), addBackslash);
    }
    ODSGen("ExtractDirFromPathname loc:result=" + folder);
    return QmLongPath(folder);
}

std::string cGenLib::ExtractNameFromPathname(std::string_view pathName, BYTE withExtension) const {
    const std::string p = clipped(pathName);
    if (p.empty()) {
        return {};
    }
    const auto slash = p.find_last_of('/');
    const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    // The dot is searched in the last part alone, so a dot in a folder name does no harm. The last
    // dot counts and belongs to the extension: "/x.d/a.tar.gz" splits into "a.tar" and ".gz", and
    // ".ini" has an empty name.
    const auto dot = last.find_last_of('.');
    const std::string file = dot == std::string::npos ? last : last.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : last.substr(dot);
    if (withExtension != 0) {
        ODSGen("ExtractNameFromPathname loc:File & loc:Ext=" + file + ext);
        return file + ext;
    }
    ODSGen("ExtractNameFromPathname loc:File=" + file);
    return file;
}

std::string cGenLib::WindowsDir(BYTE addBackslash) const {
    const std::string folder =
        withSeparator(QmLongPath(profile::QMINI_GETQMFOLDER()), addBackslash);
    ODSGen("WindowsDir loc:windowsdir=" + folder);
    return folder;
}

std::string cGenLib::AppCompletePathName() const {
    const std::string path = os::programPath();
    ODSGen("AppCompletePathName loc:ComplPathName=" + path);
    return QmLongPath(path);
}

std::string cGenLib::AppExecDir(BYTE addBackslash) const {
    const std::string folder =
        withSeparator(QmLongPath(ExtractDirFromPathname(AppCompletePathName(), 0)), addBackslash);
    ODSGen("AppExecDir loc:appdir=" + folder);
    return folder;
}

std::string cGenLib::AppFileName(BYTE withExtension) const {
    const std::string result = ExtractNameFromPathname(AppCompletePathName(), withExtension);
    ODSGen("AppFileName loc:result=" + result);
    return result;
}

std::string cGenLib::DLLCompletePathName(std::string_view moduleFileName) const {
    const LONG module = winApi_.GetModuleHandle(clipped(moduleFileName));
    if (module == 0) {
        return {};
    }
    const std::string path = winApi_.ModuleFileName(module);
    ODSGen("DLLCompletePathName loc:ComplPathName=" + path);
    return QmLongPath(path);
}

// The Windows folder's file wins when both exist. When neither does, its path is still returned,
// so callers get a definite file name and must not take the result as proof that the file exists.
std::string cGenLib::InstallIniPath() const {
    const std::string inWindowsDir = WindowsDir(1) + std::string(kInstallIniName);
    if (os::exists(inWindowsDir)) {
        return inWindowsDir;
    }
    const std::string program = os::programPath();
    const auto slash = program.find_last_of('/');
    if (slash != std::string::npos) {
        const std::string beside = program.substr(0, slash + 1) + std::string(kInstallIniName);
        if (os::exists(beside)) {
            return beside;
        }
    }
    return inWindowsDir;
}

std::string cGenLib::installSetting(std::string_view keyName, std::string* from) const {
    const std::string ini = InstallIniPath();
    // Each read notes its file in from before asking, so after a second read the note names the
    // file that was asked last, which is the one whose answer is returned.
    const auto read = [&](const std::string& file, std::string_view dflt) {
        if (from != nullptr) {
            *from = file;
        }
        return profile::QMINI_GET(
            {.section = kInstallSection, .key = rt::clipView(keyName), .file = file}, dflt);
    };
    // The administrator's file is consulted only when the INI in use is not the Windows folder's
    // own.
    if (ini != WindowsDir(1) + std::string(kInstallIniName)) {
        // The program folder's file is the package's; what the administrator set in the file
        // it names comes first, key by key, so that an upgrade replaces only the package's.
        const std::string admin = clipped(profile::QMINI_GET(
            {.section = kInstallSection, .key = kAdminSettingsKey, .file = ini}, ""));
        // Only an absolute path is followed; a relative one would depend on the current folder.
        if (!admin.empty() && admin.front() == '/') {
            // No INI value holds a line break: the answer for a key the file does not have.
            constexpr std::string_view kMissing = "\n";
            // Any answer but the marker ends the search, an empty one included, so the
            // administrator's file can blank a key that the package's file sets.
            if (std::string value = read(admin, kMissing); value != kMissing) {
                return value;
            }
        }
    }
    return read(ini, "");
}

std::string cGenLib::InstallSettingSource(std::string_view keyName) const {
    std::string from;
    // The raw value is tested, before expandUserData, so asking for the source makes no folders. A
    // key set to blanks counts as not set.
    if (clipped(installSetting(keyName, &from)).empty()) {
        return {};
    }
    return std::string(keyName) + " in " + from;
}

std::string cGenLib::QmNewLabelItem(std::string_view keyName, BYTE addBackslash) const {
    std::string value = expandUserData(clipped(installSetting(keyName)));
    if (value.empty()) {
        return {};
    }
    if (value.size() == 2 && value[1] == ':') {
        value += "/";  // a bare drive names its root
    }
    const std::string path = withSeparator(QmLongPath(value), addBackslash);
    ODSGen("QmNewLabelItem loc:path=" + path);
    return path;
}

// This lookup names no file, so the profile layer decides where the key is read. folderItem uses
// it as the second choice.
std::string cGenLib::QmLabelItem(std::string_view keyName, BYTE addBackslash) const {
    const std::string value = expandUserData(clipped(
        profile::QMINI_GET({.section = kInstallSection, .key = rt::clipView(keyName)}, "")));
    if (value.empty()) {
        return {};
    }
    return withSeparator(QmLongPath(value), addBackslash);
}

std::string cGenLib::folderItem(std::string_view key, BYTE addBackslash,
                                std::string_view trace) const {
    // Both lookups are asked for the form with a separator, and the caller's wish is applied once,
    // below, whichever of them answered.
    std::string value = QmNewLabelItem(key, 1);
    if (value.empty()) {
        value = QmLabelItem(key, 1);
    }
    if (value.empty()) {
        return {};
    }
    const std::string path = withSeparator(QmLongPath(value), addBackslash);
    ODSGen(std::string(trace) + path);
    return path;
}

std::string cGenLib::QmPrivDir(BYTE addBackslash) const {
    return folderItem("PrivateDir", addBackslash, "qmPrivDir loc:path=");
}

std::string cGenLib::QmNetDir(BYTE addBackslash) const {
    return folderItem("NetCabinet", addBackslash, "QmNetDir loc:path=");
}

std::string cGenLib::QmDir(BYTE addBackslash) const {
    return folderItem("Cabinet", addBackslash, "qmDir qmDir=");
}

std::string cGenLib::GlobalSettingsInipath() const {
    // The shelf folder on the net comes before the local one. Both are asked for without a
    // separator because one is added below, and an empty folder must give an empty path instead of
    // a file in the root.
    std::string folder = QmNetDir(0);
    if (folder.empty()) {
        folder = QmDir(0);
    }
    const std::string path =
        folder.empty() ? std::string() : folder + "/" + std::string(kGlobalSettingsName);
    ODSGen("GlobalSettingsInipath loc:path=" + path);
    return path;
}

void cGenLib::OpenDocument(std::string_view text, std::string_view caption) const {
    std::string address = clipped(text);
    const std::string head = lower(address.substr(0, 8));
    // Anything but a web address with its scheme is opened as one, never as a file.
    if (!head.starts_with("http://") && !head.starts_with("https://")) {
        address = "http://" + address;
    }
    openAddress(address, caption);
}

// One common bit is enough: flags 4 with mask 6 gives 1.
BYTE cGenLib::IsBitSet(LONG flags, LONG mask) const {
    return (flags & mask) != 0 ? 1 : 0;
}

LONG cGenLib::SetBitFlag(LONG flags, LONG mask) const {
    return flags | mask;
}

LONG cGenLib::ClearBitFlag(LONG flags, LONG mask) const {
    return IsBitSet(flags, mask) == 1 ? (flags ^ mask) : flags;
}

BYTE cGenLib::IsWinNT() const {
    return M_BISWINNT;
}

void cGenLib::RestoreWindowPosition(std::string_view windowName, LONG window,
                                    std::string_view iniPath) const {
    std::string stored = profile::QMINI_GET(
        {.section = kWindowSection, .key = windowName, .file = rt::clipView(iniPath)}, "");
    // The cut comes before the split, so a second number that begins beyond 40 characters is not
    // seen and the window stays where it is.
    stored.resize(std::min(stored.size(), kStoredPositionChars));
    if (rt::clipView(stored).empty()) {
        return;
    }
    cSplitString words;
    words.Split(stored, 0);
    // Exactly two words, left and then top, are accepted; otherwise the window is not moved. A
    // word that is not a number counts as 0.
    if (words.NF() != 2) {
        return;
    }
    winApi_.SetWindowPosition(window, wholeNumber(words.GetWord(1)), wholeNumber(words.GetWord(2)),
                              0);
}

// Reads back the entry that SaveMdiChildWindowPosition wrote under the same window name and INI
// path.
void cGenLib::RestoreMdiChildWindowPosition(std::string_view windowName, LONG window,
                                            std::string_view iniPath) const {
    RestoreWindowPosition(windowName, window, iniPath);
}

void cGenLib::SaveMdiChildWindowPosition(std::string_view windowName, LONG childWindow,
                                         LONG mainWindow, std::string_view iniPath) const {
    RECT main;
    RECT child;
    winApi_.GetWindowPosition(mainWindow, main, 0);
    winApi_.GetWindowPosition(childWindow, child, 0);
    // The offset from the main window's corner is stored, not the screen position, so a moved main
    // window does not matter: a child at 150, 90 in a main window at 100, 50 is stored as "50 40".
    const LONG left = child.LEFT - main.LEFT;
    const LONG top = child.TOP - main.TOP;
    profile::QMINI_PUT(
        {.section = kWindowSection, .key = windowName, .file = rt::clipView(iniPath)},
        std::to_string(left) + " " + std::to_string(top));
}

}  // namespace qm::common
