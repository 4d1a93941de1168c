/*
 * Locates a product's start-up file through cProdLocator and passes key reads and writes on to the
 * profile functions. Init has to come first, since product code 0 leaves the path empty. Get and
 * Put both go through IniExists and IniPath, which share the path kept in M_MYSTARTUPINIPATH.
 */
#include "common/ini_helper.hpp"

#include "platform/profile/profile.hpp"

namespace qm::common {

cIniHelper::cIniHelper() {
    M_MYAPPCODE = 0;
    M_MYPLATFORMCODE = 0;
}

cIniHelper::~cIniHelper() = default;

void cIniHelper::Init(int32_t productCode, uint8_t platformCode) {
    M_MYAPPCODE = productCode;
    M_MYPLATFORMCODE = platformCode;
    // Forces IniPath to work the path out again; otherwise the previous product's file would stay
    // in use.
    M_MYSTARTUPINIPATH.clear();
}

std::string cIniHelper::IniPath() {
    if (!M_MYSTARTUPINIPATH.empty()) {
        return M_MYSTARTUPINIPATH;
    }
    if (M_MYAPPCODE == 0) {
        return {};
    }
    const auto product = static_cast<uint8_t>(M_MYAPPCODE);
    const std::string file = locator_.StartupFileName(product, M_MYPLATFORMCODE);
    const std::string folder = locator_.ProgramPath(product, M_MYPLATFORMCODE, 0);
    if (folder.empty() && file.empty()) {
        return {};
    }
    // Kept only once found, so an unknown path is looked up again at the next call. Folder
    // "/opt/qm" and file "Fennick707Startup.Mjs" give "/opt/qm/Data/Fennick707Startup.Mjs".
    M_MYSTARTUPINIPATH = rt::clip(folder) + "/Data/" + file;
    return M_MYSTARTUPINIPATH;
}

uint8_t cIniHelper::IniExists() {
    return winApi_.FileExists(IniPath(), 0);
}

rt::FixedText<120> cIniHelper::Get(std::string_view section, std::string_view key) {
    rt::FixedText<120> result;
    if (M_MYAPPCODE != 0 && IniExists() == 1) {
        const std::string file = IniPath();
        result = profile::QMINI_GET(
            {.section = rt::clipView(section), .key = rt::clipView(key), .file = file}, "");
    }
    return result;
}

void cIniHelper::Put(std::string_view section, std::string_view key, std::string_view value) {
    if (M_MYAPPCODE != 0 && IniExists() == 1) {
        const std::string file = IniPath();
        profile::QMINI_PUT(
            {.section = rt::clipView(section), .key = rt::clipView(key), .file = file}, value);
    }
}

}  // namespace qm::common
