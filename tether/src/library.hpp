#pragma once
// The library's state, one instance per loaded library: the host's objects, the identity, the
// module record, the customer information file and the version notice's state, with the calls
// into the bridge and the XML library. The exports talk to instance(); tests make their own.

#include <cstdint>

#include "common/gen_lib.hpp"
#include "common/prod_locator.hpp"
#include "platform/runtime/library_host.hpp"
#include "tether/src/customer_file.hpp"
#include "tether/src/identity.hpp"
#include "tether/src/module_record.hpp"
#include "tether/src/peers.hpp"
#include "tether/src/version_file.hpp"

namespace qm::tether {

class TetherLibrary {
  public:
    explicit TetherLibrary(Peers peers = {});
    static TetherLibrary& instance();

    // What happens when the library is loaded: the XML library's start-up group, the module
    // record handed to the bridge (results not examined).
    void load();
    void setPeers(const Peers& peers) { peers_ = peers; }

    // TETHER:INIT and TETHER:KILL, each acting once.
    void hostInit(void* errorObject, void* settingsObject);
    void hostKill();

    // APPINFO:INITIALIZE.
    uint8_t initialize(const void* group, int32_t length, uint8_t* fatal);
    // APPINFO:OPENCUSTOMERINFO.
    uint8_t openCustomerInfo();
    // APPINFO:LoadVersionControl.
    void loadVersionControl();
    // APPINFO:DOWNLOADEDVERSIONINFO.
    uint8_t downloadedVersionInfo(GRPDOWNLOADEDVERSIONTYPE& group) const;
    // NewVersionScreen, when it is due; true when it was shown.
    bool newVersionNotice();
    // APPINFO:CUSTOMERINFOWINDOW and APPINFO:ABOUTBOX.
    uint8_t customerWindow(uint8_t mode);
    void aboutBox();

    Identity& identity() { return identity_; }
    const ModuleRecord& module() const { return module_; }
    CustomerFile& customer() { return customer_; }
    const VersionState& versions() const { return versions_; }
    const common::cGenLib& genLib() const { return genLib_; }
    const common::cProdLocator& products() const { return products_; }
    const rt::LibraryHost& host() const { return host_; }
    // The settings file of the version notice's keys.
    std::string settingsFile() const;

  private:
    Peers peers_;
    rt::LibraryHost host_;
    common::cGenLib genLib_;
    common::cProdLocator products_;
    Identity identity_;
    ModuleRecord module_;
    CustomerFile customer_;
    VersionState versions_;
};

}  // namespace qm::tether
