#pragma once
// Where the communications manager keeps its files, computed alike for MessageHub and for
// every program that feeds it, from the install settings' private and shelf folders. The base
// data folder and the upload folders are made (one level each) when missing; a missing private
// folder is never made.

#include <cstdint>
#include <string>

#include "messagehub/control/src/error_queue.hpp"
#include "tether/customer_settings/customer_settings.hpp"

namespace qm::hub {

struct InstallFolders {
    std::string privateDir;  // PrivateDir, without a trailing separator; blank when unset
    std::string shelf;       // Cabinet
    std::string netShelf;    // NetCabinet
    static InstallFolders fromInstallSettings();
};

class Folders {
  public:
    explicit Folders(InstallFolders install) : install_(std::move(install)) {}

    // Blank with 301 in the queue when there is no private folder or "Hub" cannot be made.
    std::string baseDataFolder(ErrorQueue& errors) const;
    // n 1: statistics uploads, 2: file uploads; blank with a 401 row otherwise.
    std::string inputFolder(int32_t n, ErrorQueue& errors) const;
    // The network shelf's RegDump.Ini, else the local shelf's; blank when neither is known.
    std::string regIniPath() const;
    custsettings::ShelfFolders shelves() const { return {install_.netShelf, install_.shelf}; }
    std::string baseMessageFolder() const;
    // 1 General, 2 Upgrades; blank for any other n.
    std::string specificMessageFolder(int32_t n) const;

  private:
    std::string basicDataFolder() const;
    InstallFolders install_;
};

// True when the folder exists or one level of it could be made now.
bool validateCreateFolder(const std::string& path);

}  // namespace qm::hub
