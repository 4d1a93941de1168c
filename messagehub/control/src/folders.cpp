/*
 * Works out the hub's data, upload and message folders from the install settings. Data and upload
 * folders are checked on each call and made when missing, while the message folders are only put
 * together as text. A blank result stands for failure, and the methods that are given a queue also
 * record the reason there.
 */
#include "messagehub/control/src/folders.hpp"

#include "common/gen_lib.hpp"
#include "platform/os/files.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::hub {

InstallFolders InstallFolders::fromInstallSettings() {
    const common::cGenLib lib;
    // The order must follow the members of InstallFolders: private folder, shelf, network shelf.
    return {lib.QmPrivDir(0), lib.QmDir(0), lib.QmNetDir(0)};
}

bool validateCreateFolder(const std::string& path) {
    if (os::isDirectory(path)) {
        return true;
    }
    os::createFolder(path);
    // This second look at the disk decides the result, so a folder that another process made in
    // the meantime counts as success.
    return os::isDirectory(path);
}

std::string Folders::basicDataFolder() const {
    // Without this test a blank private folder would turn into "/Hub" at the root of the file
    // system.
    if (install_.privateDir.empty()) {
        return {};
    }
    std::string folder = install_.privateDir + "/Hub";
    return validateCreateFolder(folder) ? folder : std::string();
}

std::string Folders::baseDataFolder(ErrorQueue& errors) const {
    std::string folder = basicDataFolder();
    if (folder.empty()) {
        errors.record(301, "Bad Basic Data Folder");
    }
    return folder;
}

// The base folder is checked before n, so a bad n still makes "Hub", and a bad base is reported
// first. With the private folder /data/qm, n 1 gives /data/qm/Hub/StatsUpload.
std::string Folders::inputFolder(int32_t n, ErrorQueue& errors) const {
    const std::string base = basicDataFolder();
    if (base.empty()) {
        errors.record(401, "Bad Basic Data Folder");
        return {};
    }
    const char* leaf = n == 1 ? "/StatsUpload" : n == 2 ? "/FileUpload" : nullptr;
    if (leaf == nullptr) {
        errors.record(401, "Bad Function #" + std::to_string(n));
        return {};
    }
    std::string folder = base + leaf;
    if (!validateCreateFolder(folder)) {
        errors.record(401, "Validate/Create failed");
        return {};
    }
    return folder;
}

std::string Folders::regIniPath() const {
    return custsettings::customerSettingsPath(shelves());
}

std::string Folders::baseMessageFolder() const {
    // A blank shelf gives the bare relative name, as the shelf comes back blank then.
    return install_.shelf.empty() ? std::string("Messages") : install_.shelf + "/Messages";
}

std::string Folders::specificMessageFolder(int32_t n) const {
    switch (n) {
        case 1:
            return baseMessageFolder() + "/General";
        case 2:
            return baseMessageFolder() + "/Upgrades";
        default:
            return {};
    }
}

}  // namespace qm::hub
